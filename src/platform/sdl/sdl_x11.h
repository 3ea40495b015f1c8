// What the display asks of the X server directly, where SDL's own idea of a window can be wrong.
#pragma once
#include <SDL.h>

// The window's client area on the screen as the X server has it (absolute position and size).
// False when the window is not on X11.
bool X11WindowArea(SDL_Window* window, SDL_Rect* area);
// Whether a window manager is running on the window's screen (one that announces itself).
bool X11HasWindowManager(SDL_Window* window);
// Moves and resizes the window's client area directly: what a window manager would have done.
void X11PlaceWindow(SDL_Window* window, const SDL_Rect& area);
// Asks the window manager to show the window full screen, or no longer, and returns at once: the
// answer arrives as the window's next configure event. False where the window is not on X11 or no
// window manager runs; nothing is asked then.
bool X11AskFullscreen(SDL_Window* window, bool on);
// Asks the window manager to give the window's client area this place and size, and returns at once.
// False where the window is not on X11 or no window manager runs; nothing is asked then.
bool X11AskPlacement(SDL_Window* window, const SDL_Rect& area);
// Destroys the window with SDL_DestroyWindow, and then the colormap SDL made for it, which SDL 2.26
// leaves on the X server (one resource for every window ever made: one per game).
void X11DestroyWindow(SDL_Window* window);
