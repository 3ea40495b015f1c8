// What the SDL backend's window and display files share: each top-level window's SDL counterpart.
#pragma once
#include <SDL.h>

struct Window;

struct SdlWindow {
    Window* window = nullptr;
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;   // the window picture, or the display's frame
    int textureWidth = 0, textureHeight = 0;
    bool isDisplay = false;           // shows the game's frames through the palette
    bool windowed = false;            // the display switched to a resizable window (Alt+Enter)
    Uint64 sizeAskedAt = 0;           // when the window last asked the window manager for a size
};

SdlWindow* FindSdlWindow(const Window* window);
SdlWindow* FindSdlWindowById(Uint32 windowId);
// Makes sure a renderer and a streaming texture of width x height exist for the window.
bool EnsureTexture(SdlWindow* w, int width, int height);
// FitPicture as an SDL rectangle.
SDL_Rect FitRect(int outWidth, int outHeight, int width, int height);
// Shows the window's texture, centred at the largest scale that keeps its shape (whole numbers when
// the window is at least as big as the texture).
void PresentTexture(SdlWindow* w);
// Alt+Enter on the display: desktop full screen <-> a resizable window of at least 640 x 480.
void ToggleDisplayWindowed(SdlWindow* w);
