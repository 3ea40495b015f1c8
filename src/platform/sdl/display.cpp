// The SDL display: the game window on the whole desktop, the 8-bit frame through the palette to RGB,
// scaled sharply keeping 4:3, paced by vsync.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/backend.h"
#include "platform/palette_convert.h"
#include "platform/sdl/sdl_windows.h"

static SdlWindow* display = nullptr;

bool EnsureTexture(SdlWindow* w, int width, int height) {
    if (!w->renderer) {
        // Sharp pixels: nearest-neighbour scaling for every texture made from here on.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        Uint32 flags = w->isDisplay ? SDL_RENDERER_PRESENTVSYNC : 0;
        w->renderer = SDL_CreateRenderer(w->sdl, -1, flags | SDL_RENDERER_ACCELERATED);
        if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, flags);
        if (!w->renderer) w->renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_SOFTWARE);
        if (!w->renderer) {
            std::fprintf(stderr, "vexmire: no renderer for a window: %s\n", SDL_GetError());
            return false;
        }
    }
    if (w->texture && (w->textureWidth != width || w->textureHeight != height)) {
        SDL_DestroyTexture(w->texture);
        w->texture = nullptr;
    }
    if (!w->texture) {
        w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!w->texture) {
            std::fprintf(stderr, "vexmire: no texture for a window: %s\n", SDL_GetError());
            return false;
        }
        w->textureWidth = width;
        w->textureHeight = height;
    }
    return true;
}

void PresentTexture(SdlWindow* w) {
    if (!w->renderer || !w->texture) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(w->renderer, &ow, &oh);
    double scale = std::min(double(ow) / w->textureWidth, double(oh) / w->textureHeight);
    if (scale >= 1.0) scale = double(int(scale));
    int dw = std::max(1, int(w->textureWidth * scale)), dh = std::max(1, int(w->textureHeight * scale));
    SDL_Rect dst{(ow - dw) / 2, (oh - dh) / 2, dw, dh};
    if (w->isDisplay) SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    else SDL_SetRenderDrawColor(w->renderer, 128, 128, 128, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    SDL_RenderPresent(w->renderer);
}

void ToggleDisplayWindowed(SdlWindow* w) {
    if (!w->windowed) {
        SDL_SetWindowFullscreen(w->sdl, 0);
        SDL_SetWindowBordered(w->sdl, SDL_TRUE);
        SDL_SetWindowResizable(w->sdl, SDL_TRUE);
        SDL_SetWindowMinimumSize(w->sdl, 640, 480);
        SDL_SetWindowSize(w->sdl, 640, 480);
        SDL_SetWindowPosition(w->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        w->windowed = true;
    } else {
        SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        w->windowed = false;
    }
}

int BackendSetDisplayMode(Window* window, int width, int height) {
    SdlWindow* w = FindSdlWindow(window);
    if (!w) return -1;
    w->isDisplay = true;
    // The mode itself stays; the window covers the desktop and the frame is scaled to it.
    if (SDL_SetWindowFullscreen(w->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        std::fprintf(stderr, "vexmire: full screen refused, staying in a window: %s\n", SDL_GetError());
    if (w->renderer) {
        SDL_DestroyTexture(w->texture);
        w->texture = nullptr;
        SDL_DestroyRenderer(w->renderer);
        w->renderer = nullptr;
    }
    if (!EnsureTexture(w, width, height)) {
        w->isDisplay = false;
        return -1;
    }
    w->windowed = false;
    display = w;
    return 0;
}

void BackendRestoreDisplayMode() {
    if (!display) return;
    SDL_SetWindowFullscreen(display->sdl, 0);
    display->isDisplay = false;
    display = nullptr;
}

void BackendPresent(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry palette[256]) {
    if (!display || !EnsureTexture(display, width, height)) return;
    void* out = nullptr;
    int outPitch = 0;
    if (SDL_LockTexture(display->texture, nullptr, &out, &outPitch) != 0) return;
    ConvertPaletteFrame(pixels, pitch, width, height, palette, static_cast<uint32_t*>(out), outPitch);
    SDL_UnlockTexture(display->texture);
    PresentTexture(display);
}
