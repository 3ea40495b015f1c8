// Both present paths (the window surface and OpenGL) show the same picture, pixel for pixel, at a
// whole-number scale, also after part of the frame and then the palette changed. Needs a real X server with GL (Mesa's software rasterizer will do), so it runs
// from tests/e2e/same_picture.sh, which also compares real screenshots of the two.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/present_options.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"

namespace {

intptr_t Proc(Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProc(w, message, wParam, lParam);
}

void Pump(int rounds) {
    for (int r = 0; r < rounds; ++r) {
        Message m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
}

// What the window showed after a band of rows changed, then after the palette changed.
struct Shown {
    int width = 0, height = 0;
    bool gl = false;
    std::vector<uint32_t> stages[2];
};

void ReadShown(Shown* shown, int stage) {
    SdlLastPlacement(&shown->width, &shown->height);
    std::vector<uint32_t>& pixels = shown->stages[stage];
    pixels.resize(size_t(shown->width) * size_t(shown->height));
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x) pixels[size_t(y) * shown->width + x] = SdlShownPixel(x, y);
}

// A frame that uses every index in bands and single pixels, through a palette of distinct colours.
Shown ShowPattern(RendererChoice renderer, ScaleMode scale, const char* shot) {
    SetPresentOptions(PresentOptions{renderer, scale});
    Window* window = CreateWindowEx(0, "same picture", "same picture", WS_POPUP, 0, 0, 640, 480, nullptr, 0,
                                    nullptr, nullptr);
    Shown shown;
    if (!window) return shown;
    ShowWindow(window, SW_SHOW);
    VideoDevice* device = nullptr;
    Surface* front = nullptr;
    Palette* palette = nullptr;
    SurfaceDesc desc{};
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(i), uint8_t(i * 7 + 3), uint8_t(255 - i), 0};
    if (DirectDrawCreate(&device) == DD_OK &&
        SetCooperativeLevel(device, window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) == DD_OK &&
        SetDisplayMode(device, 640, 480, 8) == DD_OK && CreateSurface(device, &desc, &front) == DD_OK &&
        CreatePalette(device, DDPCAPS_8BIT, entries, &palette) == DD_OK) {
        Surface* back = AttachedSurface(front);
        SetPalette(front, palette);
        SetPalette(back, palette);
        SurfaceDesc d{};
        if (Lock(back, nullptr, &d, DDLOCK_WAIT) == DD_OK) {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) d.lpSurface[y * d.lPitch + x] = uint8_t((x / 3) ^ (y * 5) ^ (x * y));
            Unlock(back);
        }
        SdlKeepFrames(true);
        // The window manager makes the window full screen a little after it is shown.
        for (int i = 0; i < 40; ++i) {
            Pump(1);
            Flip(front, nullptr, DDFLIP_WAIT);
        }
        // Then a band of rows changes, and after it the palette: a path that sends only what changed
        // must still show the new rows, and every other row in its new colour.
        if (Lock(back, nullptr, &d, DDLOCK_WAIT) == DD_OK) {
            for (int y = 200; y < 233; ++y)
                for (int x = 37; x < 590; ++x) d.lpSurface[y * d.lPitch + x] = uint8_t(x * 3 + y);
            Unlock(back);
        }
        Flip(front, nullptr, DDFLIP_WAIT);
        ReadShown(&shown, 0);
        for (int i = 0; i < 256; ++i) entries[i] = {uint8_t(255 - i), uint8_t(i * 3), uint8_t(i * 11 + 5), 0};
        Palette* second = nullptr;
        if (CreatePalette(device, DDPCAPS_8BIT, entries, &second) == DD_OK) {
            SetPalette(front, second);
            SetPalette(back, second);
            Release(palette);
            palette = second;
        }
        Flip(front, nullptr, DDFLIP_WAIT);
        Flip(front, nullptr, DDFLIP_WAIT);
        ReadShown(&shown, 1);
        shown.gl = SdlDisplayUsesGl();
        if (shot) {
            // The screen itself, as a player sees it.
            std::string command = std::string("import -window root '") + shot + "' 2>/dev/null";
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", shot);
        }
        SdlKeepFrames(false);
    }
    if (front) Release(front);
    if (palette) Release(palette);
    if (device) Release(device);
    DestroyWindow(window);
    Pump(3);
    return shown;
}

TEST(SamePicture, WindowSurfaceAndGlShowTheSameFrame) {
    if (!std::getenv("VX_SAME_PICTURE")) GTEST_SKIP() << "needs an X server with GL: tests/e2e/same_picture.sh";
    WindowClass wc{};
    wc.windowProc = Proc;
    wc.className = "same picture";
    wc.background = BLACK_BRUSH;
    RegisterClass(&wc);
    const char* dir = std::getenv("VX_SAME_PICTURE");
    const std::string sdlShot = std::string(dir) + "/sdl.png", glShot = std::string(dir) + "/gl.png";
    Shown sdl = ShowPattern(RENDERER_SDL, SCALE_INTEGER, sdlShot.c_str());
    Shown gl = ShowPattern(RENDERER_GL, SCALE_INTEGER, glShot.c_str());
    ASSERT_FALSE(sdl.gl);
    ASSERT_TRUE(gl.gl) << "the GL path was not taken";
    ASSERT_GT(sdl.width, 0);
    ASSERT_EQ(gl.width, sdl.width);
    ASSERT_EQ(gl.height, sdl.height);
    for (int stage = 0; stage < 2; ++stage) {
        const std::vector<uint32_t>&a = sdl.stages[stage], &b = gl.stages[stage];
        ASSERT_EQ(a.size(), b.size());
        size_t differ = 0, first = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << "stage " << stage << ", first at " << first % sdl.width << "," << first / sdl.width
                              << ": surface " << std::hex << a[first] << ", GL " << b[first];
    }
    // Sharp on both: the same scale computed twice, equal within the rounding of the blends.
    Shown sdlSharp = ShowPattern(RENDERER_SDL, SCALE_SHARP, nullptr);
    Shown glSharp = ShowPattern(RENDERER_GL, SCALE_SHARP, nullptr);
    for (int stage = 0; stage < 2; ++stage) {
        const std::vector<uint32_t>&a = sdlSharp.stages[stage], &b = glSharp.stages[stage];
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        int most = 0;
        size_t at = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int c = 0; c < 24; c += 8) {
                int d = std::abs(int(a[i] >> c & 255) - int(b[i] >> c & 255));
                if (d > most) most = d, at = i;
            }
        EXPECT_LE(most, 2) << "stage " << stage << ", at " << at % sdlSharp.width << "," << at / sdlSharp.width
                           << ": surface " << std::hex << a[at] << ", GL " << b[at];
    }
}

}  // namespace
