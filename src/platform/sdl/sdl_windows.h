// What the SDL backend's window and display files share: each top-level window's SDL counterpart.
#pragma once
#include <SDL.h>

#include "platform/surface.h"

struct Window;

struct SdlWindow {
    Window* window = nullptr;
    SDL_Window* sdl = nullptr;
    int pictureWidth = 0, pictureHeight = 0;   // the window picture, or the display's frame
    // Where the picture went in the last output, and that output's size: borders are cleared only
    // when the output changes.
    SDL_Rect placed{};
    int outWidth = 0, outHeight = 0;
    bool outputStale = true;
    bool isDisplay = false;           // shows the game's frames through the palette
    bool madeForGl = false;           // created as an OpenGL window for the GL present path
    bool windowed = false;            // the display switched to a resizable window (Alt+Enter)
    Uint64 geometryCheckAt = 0;       // when to compare SDL's idea of the window with the X server's
};

SdlWindow* FindSdlWindow(const Window* window);
SdlWindow* FindSdlWindowById(Uint32 windowId);
// FitPicture as an SDL rectangle.
SDL_Rect FitRect(int outWidth, int outHeight, int width, int height);
// The window's geometry may have changed (a window event): the next present looks again.
void DisplayGeometryChanged(SdlWindow* w);
// Shows the display's last frame again (an expose while the game is paused).
void RepresentDisplay(SdlWindow* w);
// Alt+Enter on the display: desktop full screen <-> a resizable window of at least 640 x 480.
// Returns the window's scale afterwards, 0 for full screen, -1 on a page's canvas (whose full
// screen is the browser's).
int ToggleDisplayWindowed(SdlWindow* w);
// The display window is about to be hidden: a compositor may apply the end of full screen only
// with a picture shown after it (weston otherwise keeps its black full-screen backdrop over every
// other window), so full screen ends first, with the last frame shown again. X11 needs none of this.
void EndDisplayFullscreen(SdlWindow* w);
// The game window is being destroyed: whatever the display holds for it goes.
void ForgetDisplayWindow(SdlWindow* w);
// Whether windows made for the game's display should be OpenGL windows.
bool DisplayWantsGl();
