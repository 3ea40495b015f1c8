// The launcher and its Information box driven by a pad: SDL's virtual gamepad, under the dummy
// drivers, through the real launcher, loop and input backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/launcher/information_box.h"
#include "app/launcher/launcher_pad.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_test_hooks.h"
#include "platform/window.h"
#include "render/warp.h"
#include "res/sprite_images.h"
#include "support/test_system.h"

namespace {

// The virtual gamepad's axes and buttons, in SDL's game-controller order.
enum { LEFTX, LEFTY };
enum { A, B, X, Y, BACK, GUIDE, START, LSTICK, RSTICK, LSHOULDER, RSHOULDER, DUP, DDOWN, DLEFT, DRIGHT };

int pad = -1;
// What the hook does while the Information box waits: first let go of everything, then press this.
int boxButton = -1;
int boxStep = 0;

// A pass that would wait finds something at once (a harmless move of the pointer), so that no
// pass of these tests sleeps.
void NoSleep() { SdlPushMouse(GetForegroundWindow(), 0, 2, 2); }

void WhileBoxWaits() {
    NoSleep();
    if (std::string(GetClassName(GetForegroundWindow())) != INFORMATION_CLASS) return;
    if (boxStep == 0) {
        for (int b : {A, B}) SdlSetVirtualButton(pad, b, false);
    } else if (boxStep == 1) {
        SdlSetVirtualButton(pad, boxButton, true);
    }
    ++boxStep;
}

class LauncherPad : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        // The dummy driver never gives a window SDL's keyboard focus, without which SDL drops pad input.
        SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        static const Instance instance{nullptr, 0};
        haveData = CreateWarpTexture() == 0;
        RegisterWindowClasses(&instance);
        ASSERT_NE(OpenLauncher(&instance, SW_SHOW), nullptr);
        // Plugged in once the launcher is up: found on the device change, as a player's would be.
        pad = SdlAttachVirtualJoystick(true, 6, 15, 0);
        ASSERT_GE(pad, 0);
        SdlPushFocus(launcherWindow, true);
        SdlOnWait(NoSleep);
        Settle();
        ASSERT_EQ(GetForegroundWindow(), launcherWindow);
    }
    void TearDown() override {
        SdlOnWait(nullptr);
        if (IsWindow(gameWindow)) DestroyWindow(gameWindow);
        gameWindow = nullptr;
        if (IsWindow(launcherWindow)) DestroyWindow(launcherWindow);
        launcherWindow = nullptr;
        Message m;
        for (int i = 0; i < 200 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        }
        CloseLauncherPad();
        SdlDetachVirtualJoysticks();
        FreeSpriteImages();
        FreeWarpTexture();
    }
    // Loop passes (each waits at most a moment for something to happen) until `done` holds, or 20 passes.
    template <typename Done>
    bool RunUntil(Done done) {
        for (int i = 0; i < 20 && !done(); ++i) Settle();
        return done();
    }
    // Every message worked off, then a pass with none (which reads the pad).
    void Settle() {
        Message m;
        for (int i = 0; i < 50 && !quit && PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE); ++i) Passes(1);
        Passes(1);
    }
    void Passes(int n) {
        for (int i = 0; i < n && !quit; ++i) quit = !MessageLoopPass(&exitCode);
    }
    // Passes until the pad was read `n` times.
    void Polls(int n) {
        for (int i = 0; i < n && !quit; ++i) Settle();
    }
    Window* StartButton() { return GetDlgItem(launcherWindow, ID_START); }
    Window* InfoButton() { return GetDlgItem(launcherWindow, ID_INFO); }
    bool haveData = false;
    bool quit = false;
    int exitCode = -100;
};

TEST_F(LauncherPad, TheDpadOrTheStickMovesTheFocusBetweenTheButtons) {
    EXPECT_EQ(GetFocus(), StartButton());
    struct Move {
        const char* name;
        int axis, value, button;
    } moves[] = {
        {"d-pad down", -1, 0, DDOWN}, {"d-pad up", -1, 0, DUP},      {"d-pad right", -1, 0, DRIGHT},
        {"stick left", LEFTX, -32768, -1}, {"stick down", LEFTY, 32767, -1}, {"stick up", LEFTY, -32768, -1},
    };
    for (const Move& m : moves) {
        Window* other = GetFocus() == StartButton() ? InfoButton() : StartButton();
        if (m.button >= 0) SdlSetVirtualButton(pad, m.button, true);
        else SdlSetVirtualAxis(pad, m.axis, m.value);
        EXPECT_TRUE(RunUntil([&] { return GetFocus() == other; })) << m.name;
        // Held, it moves the focus once; let go, nothing moves.
        Polls(2);
        EXPECT_EQ(GetFocus(), other) << m.name << " held";
        if (m.button >= 0) SdlSetVirtualButton(pad, m.button, false);
        else SdlSetVirtualAxis(pad, m.axis, 0);
        Polls(1);
        EXPECT_EQ(GetFocus(), other) << m.name << " let go";
    }
    // A stick only nudged (within half its travel) moves nothing.
    Window* focus = GetFocus();
    SdlSetVirtualAxis(pad, LEFTX, 9000);
    Polls(2);
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_FALSE(IsWindow(gameWindow));
}

TEST_F(LauncherPad, TheFirstButtonPressesStartAndTheLauncherIgnoresAButtonStillHeldWhenItComesBack) {
    ASSERT_TRUE(haveData) << "no data set beside the test, where the build puts it";
    ASSERT_EQ(GetFocus(), StartButton());
    SdlSetVirtualButton(pad, A, true);
    ASSERT_TRUE(RunUntil([] { return IsWindow(gameWindow) || StartErrorText()[0]; }));
    ASSERT_TRUE(IsWindow(gameWindow)) << StartErrorText();
    // The game ends with A still held (it is also fire): back at the launcher that is no press.
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    Polls(3);
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    EXPECT_FALSE(IsWindow(gameWindow)) << "a button held from the game started another";
    SdlSetVirtualButton(pad, A, false);
    Polls(1);
    SdlSetVirtualButton(pad, A, true);
    EXPECT_TRUE(RunUntil([] { return IsWindow(gameWindow); })) << "a fresh press did not start a game";
}

TEST_F(LauncherPad, StartBeginsAGameWhicheverButtonHasTheFocus) {
    ASSERT_TRUE(haveData) << "no data set beside the test, where the build puts it";
    SetFocus(InfoButton());
    SdlSetVirtualButton(pad, START, true);
    ASSERT_TRUE(RunUntil([] { return IsWindow(gameWindow) || StartErrorText()[0]; }));
    EXPECT_TRUE(IsWindow(gameWindow)) << StartErrorText();
    EXPECT_EQ(GetClassName(GetForegroundWindow()), std::string(GAME_CLASS));
}

TEST_F(LauncherPad, TheSecondButtonClosesTheLauncherAndEndsTheProgramWithZero) {
    SdlSetVirtualButton(pad, B, true);
    EXPECT_TRUE(RunUntil([this] { return quit; }));
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(launcherWindow));
}

TEST_F(LauncherPad, TheInformationBoxClosesWithTheFirstOrTheSecondButton) {
    for (int button : {A, B}) {
        SetFocus(InfoButton());
        boxButton = button;
        boxStep = 0;
        SdlOnWait(WhileBoxWaits);
        // The first button opens the box (the loop inside it waits, and the hook presses `button`).
        SdlSetVirtualButton(pad, A, true);
        Polls(1);
        SdlOnWait(NoSleep);
        EXPECT_GE(boxStep, 2) << "button " << button << ": the box never waited for the pad";
        EXPECT_EQ(GetForegroundWindow(), launcherWindow) << "button " << button << " did not close the box";
        EXPECT_EQ(GetFocus(), InfoButton());
        EXPECT_FALSE(quit) << "button " << button << " closed the launcher too";
        EXPECT_FALSE(IsWindow(gameWindow));
        SdlSetVirtualButton(pad, button, false);
        Polls(1);
    }
}

}  // namespace
