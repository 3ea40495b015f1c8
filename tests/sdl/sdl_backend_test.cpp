// The SDL backend under SDL's dummy video driver: events become messages, the display shows frames
// through the palette, scaled whole-numbered and centred, and Alt+Enter leaves full screen.
#include <gmock/gmock.h>

#include <random>
#include <string>
#include <vector>

#include "platform/picture_fit.h"
#include "platform/present_options.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "platform/window.h"

using ::testing::ElementsAre;

namespace {

std::vector<std::string> heard;

intptr_t Proc(Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_ACTIVATE: heard.push_back(wParam ? "activate" : "deactivate"); return 0;
    case WM_KEYDOWN: heard.push_back("down:" + std::to_string(wParam)); return 0;
    case WM_KEYUP: heard.push_back("up:" + std::to_string(wParam)); return 0;
    case WM_CLOSE: heard.push_back("close"); return 0;
    case WM_COMMAND: heard.push_back("command:" + std::to_string(LowWord(wParam))); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
    }
}

class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override {
        WindowClass wc{};
        wc.windowProc = Proc;
        wc.className = "sdl test";
        wc.background = GRAY_BRUSH;
        RegisterClass(&wc);
        window = CreateWindowEx(0, "sdl test", "sdl test", WS_POPUP, 0, 0, 640, 480, nullptr, 0, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        SdlPushFocus(window, true);   // what the window system says once the window is up
        Pump();
        heard.clear();
    }
    void TearDown() override {
        DestroyWindow(window);
        Pump();
    }
    static void Pump() {
        Message m;
        for (int i = 0; i < 200 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
    }
    // A 640 x 480 full-screen display with a back buffer, both with the palette of `entries`.
    void OpenDisplay(const PaletteEntry entries[256], VideoDevice** device, Surface** front, Palette** palette) {
        ASSERT_EQ(DirectDrawCreate(device), DD_OK);
        ASSERT_EQ(SetCooperativeLevel(*device, window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(SetDisplayMode(*device, 640, 480, 8), DD_OK);
        SurfaceDesc desc{};
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        ASSERT_EQ(CreateSurface(*device, &desc, front), DD_OK);
        ASSERT_EQ(CreatePalette(*device, DDPCAPS_8BIT, entries, palette), DD_OK);
        SetPalette(*front, *palette);
        SetPalette(AttachedSurface(*front), *palette);
    }
    Window* window = nullptr;
};

TEST_F(SdlBackend, KeysBecomeVirtualKeyMessages) {
    const char* names[] = {"Escape", "Left", "Up", "Right", "Down", "Left Ctrl", "Right Shift", "A", "7", "Return"};
    for (const char* name : names) {
        SdlPushKey(window, name, true);
        SdlPushKey(window, name, false);
    }
    Pump();
    EXPECT_THAT(heard, ElementsAre("down:27", "up:27", "down:37", "up:37", "down:38", "up:38", "down:39", "up:39",
                                   "down:40", "up:40", "down:17", "up:17", "down:16", "up:16", "down:65", "up:65",
                                   "down:55", "up:55", "down:13", "up:13"));
}

TEST_F(SdlBackend, FocusAndCloseRequestsBecomeActivationAndClose) {
    SdlPushFocus(window, false);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    SdlPushFocus(window, true);
    SdlPushClose(window);
    Pump();
    EXPECT_THAT(heard, ElementsAre("deactivate", "activate", "close"));
    EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(SdlBackend, TheDisplayShowsTheBackBufferThroughThePalette) {
    SetPresentOptions(PresentOptions{RENDERER_SDL, SCALE_INTEGER});
    PaletteEntry entries[256] = {};
    entries[9] = {200, 100, 50, 0};
    VideoDevice* device = nullptr;
    Surface* front = nullptr;
    Palette* palette = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(entries, &device, &front, &palette));
    Surface* back = AttachedSurface(front);
    SurfaceDesc d{};
    ASSERT_EQ(Lock(back, nullptr, &d, DDLOCK_WAIT), DD_OK);
    d.lpSurface[10 * d.lPitch + 20] = 9;
    for (int y = 100; y < 104; ++y)
        for (int x = 100; x < 104; ++x) d.lpSurface[y * d.lPitch + x] = 9;
    Unlock(back);
    SdlKeepFrames(true);
    ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
    int w = 0, h = 0;
    const std::vector<uint32_t>& frame = SdlLastFrame(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[10 * 640 + 20], 0xFFC86432u);
    EXPECT_EQ(frame[0], 0xFF000000u);

    // Full screen: the frame placed by the output the renderer really has (the dummy screen).
    int outW = 0, outH = 0;
    Rect placed = SdlLastPlacement(&outW, &outH);
    EXPECT_GE(outW, 640);
    EXPECT_GE(outH, 480);
    Rect expected = FitPicture(outW, outH, 640, 480);
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    EXPECT_EQ(placed.right, expected.right);
    EXPECT_EQ(placed.bottom, expected.bottom);
    const int fullW = outW, fullH = outH;
    // What the window shows, in whatever pixel format the window system gave it.
    const int scale = (placed.right - placed.left) / 640;
    EXPECT_EQ(SdlShownPixel(placed.left + 20 * scale, placed.top + 10 * scale), 0xFFC86432u);
    EXPECT_EQ(SdlShownPixel(placed.left + 21 * scale, placed.top + 10 * scale), 0xFF000000u);

    // Sharp: the picture fills the output's height, and the middle of a 4 x 4 block keeps its
    // colour after the filter.
    SetPresentOptions(PresentOptions{RENDERER_SDL, SCALE_SHARP});
    ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
    Rect sharp = SdlLastPlacement(&outW, &outH);
    Rect filled = FillPicture(outW, outH, 640, 480);
    EXPECT_EQ(sharp.left, filled.left);
    EXPECT_EQ(sharp.bottom, filled.bottom);
    const double f = double(sharp.bottom - sharp.top) / 480;
    EXPECT_EQ(SdlShownPixel(sharp.left + int(102 * f), sharp.top + int(102 * f)), 0xFFC86432u);
    SetPresentOptions(PresentOptions{RENDERER_SDL, SCALE_INTEGER});

    // Alt+Enter leaves full screen for a window and comes back; a plain Enter is a key. Each
    // present after a switch places the frame in the new output, not in the one seen before.
    EXPECT_FALSE(SdlDisplayWindowed());
    SdlPushKey(window, "Return", true, true);
    SdlPushKey(window, "Return", false, true);
    Pump();
    EXPECT_TRUE(SdlDisplayWindowed());
    EXPECT_TRUE(heard.empty());
    ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
    placed = SdlLastPlacement(&outW, &outH);
    EXPECT_EQ(outW, 640);
    EXPECT_EQ(outH, 480);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, 640);
    EXPECT_EQ(placed.bottom, 480);
    SdlPushKey(window, "Return", true, true);
    Pump();
    EXPECT_FALSE(SdlDisplayWindowed());
    ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
    placed = SdlLastPlacement(&outW, &outH);
    EXPECT_EQ(outW, fullW);
    EXPECT_EQ(outH, fullH);
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.bottom, expected.bottom);

    Release(front);
    Release(palette);
    Release(device);
}

// Frames that change in a few places are redrawn only there, yet the window shows each whole frame
// exactly as a full redraw shows it, in both scale modes and across a change of palette.
TEST_F(SdlBackend, FramesChangedInPlacesShowAsWhenDrawnWhole) {
    PaletteEntry entries[256], other[256];
    for (int i = 0; i < 256; ++i) {
        entries[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
        other[i] = {uint8_t(i * 3), uint8_t(i), uint8_t(200 - i), 0};
    }
    VideoDevice* device = nullptr;
    Surface* front = nullptr;
    Palette* palette = nullptr;
    Palette* otherPalette = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenDisplay(entries, &device, &front, &palette));
    ASSERT_EQ(CreatePalette(device, DDPCAPS_8BIT, other, &otherPalette), DD_OK);
    SetFramePacing(false);
    Surface* back = AttachedSurface(front);
    std::mt19937 rng(3);
    auto paint = [&](int boxes) {
        SurfaceDesc d{};
        ASSERT_EQ(Lock(back, nullptr, &d, DDLOCK_WAIT), DD_OK);
        for (int b = 0; b < boxes; ++b) {
            const int x0 = int(rng() % 640), y0 = int(rng() % 480), w = 1 + int(rng() % 40), h = 1 + int(rng() % 30);
            for (int y = y0; y < std::min(480, y0 + h); ++y)
                for (int x = x0; x < std::min(640, x0 + w); ++x) d.lpSurface[y * d.lPitch + x] = uint8_t(rng());
        }
        Unlock(back);
    };
    auto shown = [] {
        int outW = 0, outH = 0;
        Rect p = SdlLastPlacement(&outW, &outH);
        std::vector<uint32_t> pixels;
        for (int y = p.top; y < p.bottom; ++y)
            for (int x = p.left; x < p.right; ++x) pixels.push_back(SdlShownPixel(x, y));
        return pixels;
    };
    for (ScaleMode mode : {SCALE_INTEGER, SCALE_SHARP}) {
        const ScaleMode away = mode == SCALE_INTEGER ? SCALE_SHARP : SCALE_INTEGER;
        SetPresentOptions(PresentOptions{RENDERER_SDL, mode});
        paint(400);
        ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", round " << round);
            paint(round == 0 ? 0 : 3);
            if (round == 2) SetPalette(front, otherPalette);
            if (round == 3) SetPalette(front, palette);
            ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
            const std::vector<uint32_t> partly = shown();
            // Another scale mode and back: two flips bring the same frame back, drawn whole.
            SetPresentOptions(PresentOptions{RENDERER_SDL, away});
            ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
            SetPresentOptions(PresentOptions{RENDERER_SDL, mode});
            ASSERT_EQ(Flip(front, nullptr, DDFLIP_WAIT), DD_OK);
            ASSERT_EQ(partly, shown());
        }
    }
    SetPresentOptions(PresentOptions{RENDERER_SDL, SCALE_INTEGER});
    SetFramePacing(true);
    Release(front);
    Release(otherPalette);
    Release(palette);
    Release(device);
}

TEST_F(SdlBackend, AClickOnAButtonCommandsItsWindow) {
    Window* button = CreateWindowEx(0, "button", "Go", WS_CHILD | WS_VISIBLE, 100, 100, 120, 30, window, 1234,
                                    nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    UpdateWindow(window);
    Pump();   // painted, so the window's picture is on screen
    SdlPushMouse(window, 0, 150, 110);
    SdlPushMouse(window, 1, 150, 110);
    SdlPushMouse(window, 2, 150, 110);
    Pump();
    EXPECT_THAT(heard, ElementsAre("command:1234"));
}

}  // namespace
