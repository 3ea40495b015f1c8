// The SDL display: the game window on the whole desktop, the 8-bit frame through the palette to RGB,
// scaled sharply keeping 4:3, paced by vsync.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/palette_convert.h"
#include "platform/picture_fit.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/sdl_x11.h"

static SdlWindow* display = nullptr;
// The frame in RGB as it was last handed to SDL, kept only when a test asks to see it.
static bool keepFrames = false;
static std::vector<uint32_t> lastFrame;
static int lastWidth = 0, lastHeight = 0;
// Where the last present put the frame, and in what output.
static SDL_Rect lastPlacement{};
static int lastOutWidth = 0, lastOutHeight = 0;
// How long a window manager may take to answer a size request before its answer counts as a refusal.
static constexpr Uint64 kSizeAnswerMs = 400;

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

// A renderer without vsync (software rendering, a virtual screen) returns from a present at once;
// the flip then waits out the rest of the display's refresh period, as a flip that waits would.
static void PaceWithoutVsync(SdlWindow* w) {
    static Uint64 due = 0;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC)) return;
    int hz = 60;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    Uint64 frequency = SDL_GetPerformanceFrequency(), period = frequency / Uint64(hz);
    Uint64 now = SDL_GetPerformanceCounter();
    if (due == 0 || now > due + period) {
        due = now + period;   // late by more than a period: start counting again from here
        return;
    }
    while (now < due) {
        Uint64 left = (due - now) * 1000 / frequency;
        SDL_Delay(left > 1 ? Uint32(left - 1) : 0);
        now = SDL_GetPerformanceCounter();
    }
    due += period;
}

SDL_Rect FitRect(int outWidth, int outHeight, int width, int height) {
    Rect r = FitPicture(outWidth, outHeight, width, height);
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// SDL takes a size it asked for as granted, and keeps it when no answer comes: a window manager that
// refuses to shrink the window sends none, and without a window manager nobody carries out full
// screen at all. Either way the renderer then draws for a size the window does not have. So before
// each present the display compares SDL's idea with the X server's: a refused size becomes SDL's
// size, and full screen that nobody made is made here.
static void MatchWindowSystem(SdlWindow* w) {
    SDL_Rect real;
    if (!X11WindowArea(w->sdl, &real)) return;
    if (w->windowed) {
        if (SDL_GetTicks64() < w->sizeAskedAt + kSizeAnswerMs) return;
        int believedW = 0, believedH = 0;
        SDL_GetWindowSize(w->sdl, &believedW, &believedH);
        if (real.w != believedW || real.h != believedH) SDL_SetWindowSize(w->sdl, real.w, real.h);
        return;
    }
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w->sdl)), &screen) != 0) return;
    if (!SDL_RectEquals(&real, &screen) && !X11HasWindowManager(w->sdl)) X11PlaceWindow(w->sdl, screen);
}

void PresentTexture(SdlWindow* w) {
    if (!w->renderer || !w->texture) return;
    if (w->isDisplay) MatchWindowSystem(w);
    // Every present places the frame anew in what the renderer really draws to now.
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(w->renderer, &ow, &oh) != 0) SDL_GetWindowSizeInPixels(w->sdl, &ow, &oh);
    SDL_Rect dst = FitRect(ow, oh, w->textureWidth, w->textureHeight);
    if (w->isDisplay) {
        lastPlacement = dst;
        lastOutWidth = ow;
        lastOutHeight = oh;
    }
    if (w->isDisplay) SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    else SDL_SetRenderDrawColor(w->renderer, 128, 128, 128, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    SDL_RenderPresent(w->renderer);
    if (w->isDisplay) PaceWithoutVsync(w);
}

void ToggleDisplayWindowed(SdlWindow* w) {
    if (!w->windowed) {
        SDL_SetWindowFullscreen(w->sdl, 0);
        SDL_SetWindowBordered(w->sdl, SDL_TRUE);
        SDL_SetWindowResizable(w->sdl, SDL_TRUE);
        SDL_SetWindowMinimumSize(w->sdl, 640, 480);
        SDL_SetWindowSize(w->sdl, 640, 480);
        SDL_SetWindowPosition(w->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        w->sizeAskedAt = SDL_GetTicks64();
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
    if (keepFrames) {
        lastFrame.resize(size_t(width) * size_t(height));
        ConvertPaletteFrame(pixels, pitch, width, height, palette, lastFrame.data(), width * 4);
        lastWidth = width;
        lastHeight = height;
    }
    SDL_UnlockTexture(display->texture);
    PresentTexture(display);
}

void SdlKeepFrames(bool keep) { keepFrames = keep; }

bool SdlDisplayWindowed() { return display && display->windowed; }

const std::vector<uint32_t>& SdlLastFrame(int* width, int* height) {
    *width = lastWidth;
    *height = lastHeight;
    return lastFrame;
}

Rect SdlLastPlacement(int* outWidth, int* outHeight) {
    *outWidth = lastOutWidth;
    *outHeight = lastOutHeight;
    return Rect{lastPlacement.x, lastPlacement.y, lastPlacement.x + lastPlacement.w, lastPlacement.y + lastPlacement.h};
}
