// The display device: set-up, its failures, the palette and the releases.
#include <gtest/gtest.h>

#include "map/level_map.h"
#include "platform/video.h"
#include "shell_fixture.h"

namespace {

// Runs the display set-up, palette, focus and release code against a null video back end that can
// report what was presented and can be told to fail. The fixture supplies only a 640 x 480 popup
// window; a test calls SetupDisplay itself, so it can also check the state before or without a
// device. Live surface counts taken before and after show whether a release was complete.
class Display : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        window = CreateWindowEx(WS_EX_TOPMOST, GAME_CLASS, "VX Game Window", WS_POPUP, 0, 0, 640, 480, nullptr, 0,
                                TestInstance(), nullptr);
        ShowWindow(window, SW_SHOW);
    }
    void TearDown() override {
        // Runs before the window is destroyed, and also after tests that released the display or
        // failed to set it up.
        ReleaseDisplay();
        DestroyWindow(window);
        ShellTest::TearDown();
    }
    Window* window = nullptr;
};

TEST_F(Display, SetupMakesTheFlippingPairAndThePaletteGoesOnBoth) {
    ASSERT_EQ(SetupDisplay(window), 0);
    ASSERT_NE(directDraw, nullptr);
    EXPECT_EQ(SurfaceWidth(FrontSurface), 640);
    EXPECT_EQ(SurfaceHeight(FrontSurface), 480);
    EXPECT_EQ(BackSurface, AttachedSurface(FrontSurface));
    PixelFormat format{};
    GetPixelFormat(BackSurface, &format);
    EXPECT_EQ(format.dwRGBBitCount, 8u);

    // Green falls as the index rises, so entry 7 has green 255 - 7 = 248 and cannot be mistaken
    // for its red value 7.
    for (int i = 0; i < 256; ++i) levelMap.palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    CreateGamePalette();
    ASSERT_NE(gamePalette, nullptr);
    EXPECT_EQ(GetSurfacePalette(FrontSurface), gamePalette);
    EXPECT_EQ(GetSurfacePalette(BackSurface), gamePalette);
    EXPECT_EQ(PaletteEntries(gamePalette)[7].green, 248);

    // A flip shows the back buffer through that palette.
    SurfaceDesc d{};
    ASSERT_EQ(Lock(BackSurface, nullptr, &d, DDLOCK_WAIT), DD_OK);
    // Row 3, column 5, addressed through the pitch because rows may be wider than 640 bytes.
    d.lpSurface[3 * d.lPitch + 5] = 7;
    Unlock(BackSurface);
    ASSERT_EQ(Flip(FrontSurface, nullptr, DDFLIP_WAIT), DD_OK);
    int w = 0, h = 0, pitch = 0;
    const uint8_t* shown = NullPresentedPixels(&w, &h, &pitch);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown[3 * pitch + 5], 7);
    EXPECT_EQ(NullPresentedPalette()[7].green, 248);
}

TEST_F(Display, AFailedModeLeavesNothingOfTheDevice) {
    // A baseline rather than zero, so surfaces that exist before the test do not matter.
    int surfaces = LiveSurfaceCount();
    NullFailDisplayMode(true);
    EXPECT_EQ(SetupDisplay(window), -1);
    EXPECT_EQ(directDraw, nullptr);
    EXPECT_EQ(FrontSurface, nullptr);
    EXPECT_EQ(BackSurface, nullptr);
    EXPECT_EQ(LiveSurfaceCount(), surfaces);
    EXPECT_STRNE(DisplayErrorText(), "");
}

TEST_F(Display, NoWindowMeansNoExclusiveDisplay) {
    EXPECT_EQ(SetupDisplay(nullptr), -1);
    EXPECT_EQ(directDraw, nullptr);
}

TEST_F(Display, ReleaseIsSafeWhenNothingExistsAndTwice) {
    int surfaces = LiveSurfaceCount();
    ReleaseDisplay();
    ASSERT_EQ(SetupDisplay(window), 0);
    CreateGamePalette();
    // The two are the front and back surfaces; the palette is not counted.
    EXPECT_EQ(LiveSurfaceCount(), surfaces + 2);
    ReleaseDisplay();
    ReleaseDisplay();
    EXPECT_EQ(directDraw, nullptr);
    EXPECT_EQ(FrontSurface, nullptr);
    EXPECT_EQ(gamePalette, nullptr);
    EXPECT_EQ(LiveSurfaceCount(), surfaces);
}

TEST_F(Display, SwitchingAwayFromTheDisplayLosesItsMemoryUntilComingBack) {
    ASSERT_EQ(SetupDisplay(window), 0);
    WindowFocusEvent(window, false);
    EXPECT_EQ(IsLost(FrontSurface), DDERR_SURFACELOST);
    // While the window is inactive the loss cannot be repaired; the same call succeeds once focus
    // returns.
    EXPECT_NE(Restore(FrontSurface), DD_OK);
    WindowFocusEvent(window, true);
    EXPECT_EQ(Restore(FrontSurface), DD_OK);
    EXPECT_EQ(IsLost(BackSurface), DD_OK);
    // Releasing the device gives the memory back even while the window is inactive.
    WindowFocusEvent(window, false);
    ReleaseDisplay();
    EXPECT_TRUE(DisplayMemoryAvailable());
}

}  // namespace
