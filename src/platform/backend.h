// What each backend (sdl/ or null/) provides to the backend-independent platform code.
#pragma once
#include <cstdint>

#include "platform/surface.h"

struct Window;

// Puts `window` up as the game's display of width x height (desktop full screen on SDL).
int BackendSetDisplayMode(Window* window, int width, int height);
// The largest whole multiple of 640 x 480 a window can have on the screen, 0 when unknown.
int BackendLargestWindowScale();
// The display's window to full screen or back to a window, as Alt+Enter does; nothing when it is so.
void BackendSetDisplayFullscreen(Window* window, bool on);
// Gives the display back (the mode the desktop had).
void BackendRestoreDisplayMode();
// Shows an 8-bit frame through its palette and waits until it is on screen.
void BackendPresent(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry palette[256]);


// Windows. Each top-level window has a counterpart in the backend; children live only in the
// window layer, which draws them into their parent's picture. x and y CW_USEDEFAULT: the backend
// places the window (centred on the screen the mouse pointer is on).
// `owner` (top-level, or null): the new window is a dialog of it, kept at its own size over it.
int BackendCreateWindow(Window* window, const char* title, int x, int y, int width, int height,
                        uint32_t style, uint32_t exStyle, Window* owner = nullptr);
void BackendDestroyWindow(Window* window);
void BackendShowWindow(Window* window, bool show);
void BackendSetWindowIcon(Window* window, const uint32_t* argb, int width, int height);
// The window's client picture changed (0x00RRGGBB pixels, rows `width` apart).
void BackendPresentWindow(Window* window, const uint32_t* pixels, int width, int height);
// Turns what the window system has queued into the window layer's event calls below; with
// `wait`, first waits for something to happen.
void BackendPumpEvents(bool wait);
void BackendShowCursor(bool visible);
int BackendMessageBox(Window* owner, const char* text, const char* caption, uint32_t type);
// Whether there is a display to show windows on; nothing is said either way.
bool BackendCanShowWindows();
// Forgets the keyboard and mouse input the window system holds for the program and has not handed on yet.
void BackendDiscardInput();

// What the window layer offers the backends: window-system events as they arrive.
enum MouseEvent { MOUSE_MOVE, MOUSE_DOWN, MOUSE_UP, MOUSE_LEAVE };
// keyCode: the key's code (DIK_*) when known, else 0; repeat: a held key's auto-repeat.
void WindowKeyEvent(Window* window, int virtualKey, bool down, int keyCode = 0, bool repeat = false);
void WindowFocusEvent(Window* window, bool focused);
void WindowCloseEvent(Window* window);
// A joystick was attached (or detached): WM_DEVICECHANGE is posted to every top-level window.
void WindowDeviceChangeEvent(bool arrival);
void WindowExposeEvent(Window* window);
// The player switched the display's window between full screen (scale 0) and a window of that
// scale of 640 x 480 (Alt+Enter): WM_SIZE is posted to it.
void WindowDisplayModeEvent(Window* window, int scale);
// (x, y) in the client area of the top-level `window`; the layer finds the child under it.
void WindowMouseEvent(Window* window, MouseEvent event, int x, int y);
// The wheel turned by `notches` (away from the player > 0) over the top-level `window`.
void WindowWheelEvent(Window* window, int notches);
// The window that owns the display: deactivating it loses every surface.
void SetDisplayWindow(Window* window);
// Brings a top-level window to the front and asks for the keyboard for it.
void BackendRaiseWindow(Window* window);
