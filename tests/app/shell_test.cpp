// The shell's order of events: Start, its failures, Escape, switching away, a lost game, WinMain.
#include <gmock/gmock.h>

#include "app/play/game_summary.h"
#include "app/launcher/information_box.h"
#include "app/play/pause.h"
#include "app/settings/settings.h"
#include "device/sound.h"
#include "platform/input_device.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/window.h"
#include "support/test_system.h"
#include "shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::vector<std::string> kStartCalls = {
    "OpenSound",        "LoadResourceFile", "LoadLevelMap",     "LoadSpriteImages", "CreateParallaxSurface",
    "OpenInput",        "CreateObjectPool", "AllocObject",      "RewindBlockAnims", "BuildRemapTables"};
const std::vector<std::string> kDestroyCalls = {"FreeSpriteImages", "ReleaseParallaxSurface", "FreeLevelMap",
                                                "CloseInput", "CloseSound"};

TEST_F(ShellTest, StartBuildsTheGameInOrderAndRunsNoFrameBeforeItReturns) {
    int flips = NullFlipCount();
    ClickStart();
    EXPECT_EQ(doubles.calls, kStartCalls);
    ASSERT_TRUE(IsWindow(gameWindow));
    EXPECT_STREQ(GetClassName(gameWindow), GAME_CLASS);
    EXPECT_EQ(GetWindowStyle(gameWindow) & WS_POPUP, WS_POPUP);
    EXPECT_EQ(GetWindowExStyle(gameWindow), WS_EX_TOPMOST);
    Rect r;
    GetClientRect(gameWindow, &r);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
    EXPECT_EQ(GetForegroundWindow(), gameWindow);
    EXPECT_EQ(gameActive, 1);
    EXPECT_FALSE(NullCursorVisible());
    ASSERT_NE(FrontSurface, nullptr);
    EXPECT_EQ(GetSurfacePalette(FrontSurface), gamePalette);
    EXPECT_EQ(GetSurfacePalette(BackSurface), gamePalette);
    EXPECT_EQ(doubles.frames, 0);
    EXPECT_EQ(NullFlipCount(), flips);
    EXPECT_FALSE(quit);
    EXPECT_TRUE(NullMessageBoxes().empty());
}

struct FailCase {
    const char* name;
    void (*arrange)();
    std::vector<std::string> calls;   // after OpenSound; "(active)": the step's own release, before the window goes
    const char* why;
};

TEST_F(ShellTest, EachFailingStepOfStartReleasesSaysWhyAndEndsTheProgram) {
    const FailCase cases[] = {
        {"display", [] { NullFailDisplayMode(true); }, {}, "640 x 480"},
        {"level file", [] { doubles.levelFileMissing = true; }, {"LoadResourceFile"}, "LEVEL01.FMP was found neither"},
        {"level map", [] { doubles.levelMapResult = -1; }, {"LoadResourceFile", "LoadLevelMap"}, "bad chunk"},
        {"sprite images",
         [] { doubles.spriteImagesResult = -1; },
         {"LoadResourceFile", "LoadLevelMap", "LoadSpriteImages", "FreeSpriteImages(active)", "FreeLevelMap"},
         "ROBOT.GFX is missing"},
        {"parallax",
         [] { doubles.parallaxResult = -1; },
         {"LoadResourceFile", "LoadLevelMap", "LoadSpriteImages", "CreateParallaxSurface",
          "FreeSpriteImages(active)", "FreeLevelMap"},
         "parallax surface"},
        {"object pool",
         [] { doubles.objectPoolResult = -1; },
         {"LoadResourceFile", "LoadLevelMap", "LoadSpriteImages", "CreateParallaxSurface", "OpenInput",
          "CreateObjectPool", "AllocObject", "RewindBlockAnims", "BuildRemapTables"},
         "object pool"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        quit = false;
        c.arrange();
        testing::internal::CaptureStderr();
        EXPECT_EQ(StartGame(), -1);
        std::string err = testing::internal::GetCapturedStderr();
        std::vector<std::string> expected = {"OpenSound"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        expected.insert(expected.end(), kDestroyCalls.begin(), kDestroyCalls.end());
        EXPECT_EQ(doubles.calls, expected);
        EXPECT_EQ(gameWindow, nullptr);
        EXPECT_EQ(directDraw, nullptr);
        EXPECT_EQ(FrontSurface, nullptr);
        EXPECT_TRUE(NullCursorVisible());
        EXPECT_THAT(StartErrorText(), HasSubstr(c.why));
        EXPECT_THAT(err, HasSubstr(c.why));
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        ASSERT_EQ(NullMessageBoxes().size(), 1u);
        EXPECT_EQ(NullMessageBoxes()[0].owner, launcherWindow);
        EXPECT_THAT(NullMessageBoxes()[0].text, HasSubstr(c.why));
        EXPECT_EQ(NullMessageBoxes()[0].type, MB_OK | MB_ICONERROR);
        // The loop then ends with a failure code; the launcher has not been closed.
        Drain();
        EXPECT_TRUE(quit);
        EXPECT_EQ(exitCode, EXIT_START_FAILED);
        EXPECT_TRUE(IsWindow(launcherWindow));
        EXPECT_EQ(doubles.frames, 0);
    }
}

TEST_F(ShellTest, EscapeEndsTheGameOnReleaseAndTheLauncherStays) {
    ClickStart();
    ASSERT_TRUE(IdlePass());
    Key(VK_ESCAPE, true);
    EXPECT_TRUE(IsWindow(gameWindow));
    EXPECT_EQ(gameActive, 1);
    ASSERT_TRUE(IdlePass());
    EXPECT_EQ(doubles.frames, 2);

    Window* game = gameWindow;
    Key(VK_ESCAPE, false);
    // The game is over: no tick runs, and its last picture stays with the score until the summary
    // is over (its one redraw of the view is no frame of the game).
    EXPECT_TRUE(IsWindow(game));
    EXPECT_EQ(gameActive, 0);
    ASSERT_TRUE(SummaryPass());
    EXPECT_EQ(doubles.frames, 3);
    EXPECT_EQ(doubles.ticks, 0);
    size_t mark = Mark();
    EndSummary();
    EXPECT_FALSE(IsWindow(game));
    EXPECT_EQ(gameActive, 0);
    EXPECT_EQ(CallsSince(mark), kDestroyCalls);
    EXPECT_EQ(directDraw, nullptr);
    EXPECT_TRUE(NullCursorVisible());
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    EXPECT_FALSE(quit);
    EXPECT_EQ(doubles.frames, 3);
    EXPECT_EQ(gameWindow, nullptr);
}

// The game's controls and keys bound to nothing: the window acts on none of them. No pause, no
// volume or mute change, no screenshot, no box, no frame drawn or call made between frames, and the
// game goes on in its window.
TEST_F(ShellTest, OtherKeysDoNothing) {
    ClickStart();
    ASSERT_TRUE(IdlePass());
    struct Restore {
        Settings kept = settings;
        ~Restore() { settings = kept; }
    } restore;
    settings.audio.volume = 50;   // a stray volume key either way would show
    const Settings before = settings;
    const size_t mark = Mark();
    const int flips = NullFlipCount();
    const struct {
        int vk, keyCode;
    } keys[] = {
        {VK_LEFT, DIK_LEFT},   {VK_CONTROL, DIK_LCONTROL}, {VK_SHIFT, DIK_LSHIFT}, {VK_MENU, DIK_LMENU},
        {VK_SPACE, DIK_SPACE}, {VK_RETURN, DIK_RETURN},    {VK_TAB, DIK_TAB},      {VK_F1, DIK_F1},
        {'Q', DIK_Q},          {'A', DIK_A},
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const auto& k : keys) {
        Key(k.vk, true, k.keyCode);
        Key(k.vk, false, k.keyCode);
    }
    const std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "") << "something was said (a screenshot saved?)";
    EXPECT_EQ(err, "");
    EXPECT_FALSE(GamePaused());
    EXPECT_EQ(settings.audio.volume, before.audio.volume);
    EXPECT_EQ(settings.audio.mute, before.audio.mute);
    EXPECT_EQ(settings.video.fullscreen, before.video.fullscreen);
    EXPECT_THAT(CallsSince(mark), ElementsAre());
    EXPECT_EQ(NullFlipCount(), flips);
    EXPECT_TRUE(NullMessageBoxes().empty());
    EXPECT_TRUE(IsWindow(gameWindow));
    EXPECT_EQ(gameActive, 1);
    // The next pass is a frame of the game, as before the keys.
    ASSERT_TRUE(IdlePass());
    EXPECT_EQ(NullFlipCount(), flips + 1);
}

TEST_F(ShellTest, SwitchingAwayPausesAndTheGameWaitsForThePlayerAfterComingBack) {
    ClickStart();
    ASSERT_TRUE(IdlePass());
    EXPECT_EQ(doubles.ticks, 0);

    // The paused picture is drawn and shown while the display is still the game's, then it is lost.
    size_t mark = Mark();
    int flips = NullFlipCount();
    WindowFocusEvent(gameWindow, false);
    Drain();
    EXPECT_TRUE(GamePaused());
    EXPECT_THAT(CallsSince(mark), ElementsAre("DrawParallax", "DrawBackgroundBlocks", "DrawShadows", "DrawSprites",
                                              "DrawForegroundBlocks", "DrawHud"));
    EXPECT_EQ(NullFlipCount(), flips + 1);
    EXPECT_EQ(gameActive, 0);
    EXPECT_EQ(IsLost(FrontSurface), DDERR_SURFACELOST);
    EXPECT_EQ(IsLost(BackSurface), DDERR_SURFACELOST);
    EXPECT_FALSE(DisplayMemoryAvailable());

    // Away: an idle pass runs no frame but waits; coming back arrives while it waits.
    AdvanceNullClock(90 * 1000);
    Window* game = gameWindow;
    NullScriptEvent([game] { WindowFocusEvent(game, true); });
    ASSERT_TRUE(MessageLoopPass(&exitCode));
    EXPECT_EQ(NullScriptLeft(), 0u);
    EXPECT_EQ(gameActive, 1);
    EXPECT_TRUE(DisplayMemoryAvailable());

    // Back, the game stays paused: each pass shows the paused picture (repairing the lost memory),
    // runs no tick and waits for the next message.
    for (int i = 0; i < 3; ++i) {
        flips = NullFlipCount();
        AdvanceNullClock(500);
        NullScriptEvent([] {});
        ASSERT_TRUE(IdlePass());
        EXPECT_EQ(NullFlipCount(), flips + 1);
    }
    EXPECT_TRUE(GamePaused());
    EXPECT_EQ(doubles.ticks, 0);
    EXPECT_EQ(IsLost(BackSurface), DD_OK);

    // The pause key ends it; the time away and the time paused are not played.
    Key(VK_PAUSE, true, DIK_PAUSE);
    Key(VK_PAUSE, false, DIK_PAUSE);
    EXPECT_FALSE(GamePaused());
    doubles.logTicks = false;
    AdvanceNullClock(35);
    ASSERT_TRUE(IdlePass());
    EXPECT_EQ(doubles.ticks, 3);   // the 35 ms since the pause ended
}

TEST_F(ShellTest, SwitchingAwayFromAPausedGameKeepsItsPauseAndAnEndingGameIsNotPaused) {
    ClickStart();
    ASSERT_TRUE(IdlePass());
    Key(VK_PAUSE, true, DIK_P);
    ASSERT_TRUE(GamePaused());
    WindowFocusEvent(gameWindow, false);
    WindowFocusEvent(gameWindow, true);
    Drain();
    EXPECT_TRUE(GamePaused()) << "switching away from a paused game resumed it";

    // Escape ends the game: its window's deactivation on the way out is no pause.
    Key(VK_PAUSE, true, DIK_P);
    ASSERT_FALSE(GamePaused());
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    ASSERT_TRUE(GameSummaryShowing());
    EXPECT_FALSE(GamePaused()) << "the window's deactivation on the way out paused the game";
    WindowFocusEvent(gameWindow, false);
    Drain();
    EXPECT_FALSE(GamePaused()) << "switching away from the summary paused the game";
    int flips = NullFlipCount();
    EndSummary();
    EXPECT_FALSE(IsWindow(gameWindow));
    EXPECT_EQ(NullFlipCount(), flips) << "a paused picture was shown on the way out";
}

TEST_F(ShellTest, TheMusicGoesOnAfterAReturnWithOnePhraseAtATime) {
    ClickStart();
    doubles.logTicks = false;
    auto play = [this](int ms) {
        for (int t = 0; t < ms; t += 16) {
            AdvanceNullClock(16);
            ASSERT_TRUE(IdlePass());
        }
    };
    play(1000);   // phrase 0 on the first tick, 100 ticks in
    WindowFocusEvent(gameWindow, false);
    Drain();
    AdvanceNullClock(8000);   // away for more than four phrases
    WindowFocusEvent(gameWindow, true);
    Drain();
    Key(VK_PAUSE, true, DIK_PAUSE);   // the player ends the pause the switch began
    play(3000);
    EXPECT_THAT(doubles.sounds, ElementsAre(SND_MUSIC1, SND_MUSIC1, SND_MUSIC1));
    EXPECT_THAT(doubles.soundTicks, ElementsAre(1, 194, 387));
}

TEST_F(ShellTest, ClicksAndKeysBehindTheInformationBoxAreNotSeenOnceItCloses) {
    Window* launcher = launcherWindow;
    // Start clicked, and a key pressed, while the box is open; then the box is closed.
    NullScriptEvent([launcher] {
        WindowMouseEvent(launcher, MOUSE_MOVE, 160, 155);
        WindowMouseEvent(launcher, MOUSE_DOWN, 160, 155);
        WindowMouseEvent(launcher, MOUSE_UP, 160, 155);
        WindowKeyEvent(launcher, VK_RETURN, true);
    });
    NullScriptEvent([] { WindowKeyEvent(GetForegroundWindow(), VK_ESCAPE, true); });
    ClickInformation();
    EXPECT_EQ(NullScriptLeft(), 0u);
    Drain();
    EXPECT_EQ(gameWindow, nullptr) << "a click behind the box started a game";
    EXPECT_EQ(gameActive, 0);
    // Once the box is closed the buttons work as before.
    ClickStart();
    EXPECT_TRUE(IsWindow(gameWindow));
}

TEST_F(ShellTest, ALostGameStopsAtTheFrameThatSetGameOverAndItsWindowGoesWhenTheSummaryIsOver) {
    ClickStart();
    doubles.logTicks = false;
    int ticksAtEnd = 0;
    doubles.onDamage = [&] {
        if (doubles.ticks == 2) gameState.gameOver = 1;
    };
    AdvanceNullClock(35);   // three ticks in one frame
    ASSERT_TRUE(IdlePass());
    ticksAtEnd = doubles.ticks;
    EXPECT_EQ(ticksAtEnd, 2);   // no tick after the one that lost the game; the frame is finished
    // Its last picture stays with the score, and no tick runs, until the summary is over.
    ASSERT_TRUE(GameSummaryShowing());
    EXPECT_TRUE(IsWindow(gameWindow));
    AdvanceNullClock(SUMMARY_SHOWN_MS - 100);
    ASSERT_TRUE(SummaryPass());
    EXPECT_TRUE(IsWindow(gameWindow)) << "the summary ended before its time";
    EXPECT_EQ(doubles.ticks, ticksAtEnd);
    AdvanceNullClock(100);
    size_t mark = Mark();
    ASSERT_TRUE(SummaryPass());
    EXPECT_EQ(doubles.ticks, ticksAtEnd);
    EXPECT_EQ(doubles.frames, 2);   // the game's frame, then the summary's one redraw of its view
    EXPECT_EQ(gameWindow, nullptr);
    EXPECT_EQ(gameActive, 0);
    std::vector<std::string> calls = CallsSince(mark);
    // Deactivation came first, so the release ran with the game inactive.
    EXPECT_THAT(calls, testing::Contains("FreeSpriteImages"));
    EXPECT_THAT(calls, testing::Not(testing::Contains("FreeSpriteImages(active)")));
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    EXPECT_FALSE(quit);
}

TEST_F(ShellTest, ASecondStartBeginsFromFreshState) {
    ClickStart();
    gameState.score = 4200;
    gameState.lives = -1;
    gameState.ammo[1] = 3;
    gameState.gameOver = 1;
    AdvanceNullClock(5);
    ASSERT_TRUE(IdlePass());
    EndSummary();
    ASSERT_EQ(gameWindow, nullptr);

    size_t mark = Mark();
    ClickStart();
    EXPECT_EQ(CallsSince(mark), kStartCalls);
    ASSERT_TRUE(IsWindow(gameWindow));
    EXPECT_EQ(gameState.gameOver, 0);
    EXPECT_EQ(gameState.score, 0);
    EXPECT_EQ(gameState.lives, 3);
    EXPECT_EQ(gameState.ammo[1], 50);
    EXPECT_EQ(gameActive, 1);
    ASSERT_TRUE(IdlePass());
    EXPECT_TRUE(IsWindow(gameWindow));
}

// A double click on Start, or a click on the launcher beside a windowed game, reaches the launcher's
// buttons while a game runs: the running game must stay the only one, and Escape must still end it.
TEST_F(ShellTest, TheLauncherButtonsDoNothingWhileAGameRuns) {
    ClickStart();
    Window* game = gameWindow;
    ASSERT_TRUE(IsWindow(game));

    size_t mark = Mark();
    ClickStart();
    ClickInformation();
    EXPECT_TRUE(CallsSince(mark).empty());
    EXPECT_EQ(gameWindow, game);
    EXPECT_TRUE(NullMessageBoxes().empty());
    EXPECT_FALSE(quit);

    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EndSummary();
    EXPECT_FALSE(IsWindow(game));
    EXPECT_EQ(directDraw, nullptr);
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);

    // Once the game is gone the buttons work again.
    mark = Mark();
    ClickStart();
    EXPECT_EQ(CallsSince(mark), kStartCalls);
    EXPECT_TRUE(IsWindow(gameWindow));
}

TEST_F(ShellTest, WithoutAGameTheLoopWaitsInsteadOfSpinning) {
    bool ran = false;
    NullScriptEvent([&] { ran = true; });
    ASSERT_TRUE(MessageLoopPass(&exitCode));
    EXPECT_TRUE(ran);
    EXPECT_EQ(doubles.frames, 0);

    ClickStart();
    NullScriptEvent([] {});
    ASSERT_TRUE(IdlePass());
    EXPECT_EQ(NullScriptLeft(), 1u);   // a running game never waits
    EXPECT_EQ(doubles.frames, 1);
}

TEST_F(ShellTest, TheInformationBoxShowsEightLinesThenTheKeysTheSettingsBind) {
    std::string caption, className, text;
    bool painted = false;
    NullScriptEvent([&] {
        Window* box = GetForegroundWindow();
        char title[64] = "";
        GetWindowText(box, title, sizeof title);
        caption = title;
        className = GetClassName(box);
        int w = 0, h = 0;
        const uint32_t* px = WindowPixels(box, &w, &h);
        painted = px && w > 0 && h > 0;
        WindowKeyEvent(box, VK_RETURN, true);
    });
    ClickInformation();
    EXPECT_EQ(NullScriptLeft(), 0u);
    EXPECT_EQ(caption, "Vexmire Preview");
    EXPECT_EQ(className, INFORMATION_CLASS);
    EXPECT_TRUE(painted);
    EXPECT_TRUE(NullMessageBoxes().empty()) << "the system's box instead of ours";

    text = InformationBoxText();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(text.substr(0, InformationText().size()), InformationText());
    EXPECT_THAT(lines[0], HasSubstr("README"));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Early preview, I am aware of all the faults, this is a 'slightly' playable demo (alpha).");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "DISCLAIMER: You use this software at your own risk, the author will not be held "
                        "resposible for any loss of anything by any means at all.");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Use arrow keys to move, ctrl to fire, shift to change weapons. ESC to exit (or lose all lives)");
    // Below it, the keys as the settings bind them.
    const std::vector<std::string> keys(lines.begin() + 8, lines.end());
    EXPECT_THAT(keys, ::testing::IsSupersetOf({"Fire: Left Ctrl, Right Ctrl", "Change weapon: Left Shift, Right Shift",
                                               "Pause: Pause, P", "Options (while paused): Tab, O", "Mute: M",
                                               "Screenshot: F12",
                                               "Full screen or a window: Alt+Enter"}));
    EXPECT_THAT(text, HasSubstr("Volume down: -, Keypad -; up: =, Keypad +"));
    settings.keys.fire = {0x39};   // Space
    settings.keys.screenshot = {};
    EXPECT_THAT(InformationBoxText(), HasSubstr("\nFire: Space\n"));
    settings.keys.fire = {0x33, 0x39};   // the comma key named as the settings file spells it
    EXPECT_THAT(InformationBoxText(), HasSubstr("\nFire: Comma, Space\n"));
    EXPECT_THAT(InformationBoxText(), HasSubstr("\nScreenshot: (no key)\n"));
    ResetSettings();
    EXPECT_EQ(gameWindow, nullptr);
}

// Ignored lines of the settings file: the launcher's one line counts them, the Information box lists
// them with their numbers (as many as fit, the rest counted).
TEST_F(ShellTest, IgnoredSettingsLinesAreCountedOnTheLauncherAndListedInTheInformationBox) {
    const std::string folder = MakeTempFolder("vx-ignored-");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/vexmire.ini";
    struct Case {
        const char* text;
        const char* note;
        std::vector<std::string> listed;
    } cases[] = {
        {"[video]\nscale = 2\n", "", {}},
        {"[video]\nscale = 9\n", "1 line of vexmire.ini was ignored: Information shows which",
         {"\nline 2: video.scale: '9' is not a whole number from 1 to 8; keeping 1"}},
        {"[video]\nscale = 9\n[audio]\nloud\n", "2 lines of vexmire.ini were ignored: Information shows which",
         {"\nline 2: video.scale: '9'", "\nline 4: not a 'key = value' line"}},
    };
    for (const Case& c : cases) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(c.text, f);
        std::fclose(f);
        ASSERT_EQ(LoadSettings(path.c_str()), 0);
        EXPECT_EQ(IgnoredLinesNote(), c.note) << c.text;
        const std::string text = InformationBoxText();
        EXPECT_EQ(text.find("Ignored in") != std::string::npos, !c.listed.empty()) << text;
        for (const std::string& line : c.listed) EXPECT_THAT(text, HasSubstr(line)) << c.text;
    }
    const std::string fewer = InformationBoxText(1);
    EXPECT_THAT(fewer, HasSubstr("\nline 2: "));
    EXPECT_EQ(fewer.find("\nline 4: "), std::string::npos);
    EXPECT_THAT(fewer, ::testing::EndsWith("\n(and 1 more)"));
    std::remove(path.c_str());
    std::remove(folder.c_str());
    ResetSettings();
}

TEST_F(ShellTest, TheLauncherShowsTheLogoOverItsWholeClientAreaUnderItsButtons) {
    int w = 0, h = 0;
    const uint32_t* px = WindowPixels(launcherWindow, &w, &h);
    ASSERT_NE(px, nullptr);
    // 328 x 268 is the framed size: the client area is the logo's, with no grey band beside it.
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    Rect client{};
    ASSERT_TRUE(GetClientRect(launcherWindow, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(px[0], 0xFF0000u);               // the logo's top row, the file's last
    EXPECT_EQ(px[1 * w + 5], 0x0000FFu);
    EXPECT_EQ(px[239 * w + 319], 0x0000FFu);
    for (int y = 1; y < h; y += 7) EXPECT_NE(px[y * w + w - 1], 0x808080u) << "grey at the right, row " << y;
    for (int x = 0; x < w; x += 7) EXPECT_NE(px[(h - 1) * w + x], 0x808080u) << "grey at the bottom, column " << x;
    EXPECT_NE(px[150 * w + 160], 0x0000FFu);   // a button lies over the logo
    EXPECT_NE(px[185 * w + 160], 0x0000FFu);
}

TEST_F(ShellTest, ClosingTheLauncherEndsTheLoopWithZero) {
    WindowCloseEvent(launcherWindow);
    Drain();
    EXPECT_TRUE(quit);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(launcherWindow));
}

TEST_F(ShellTest, WinMainRunsLauncherGameEscapeAndCloseToExitCodeZero) {
    ResetPlatform();
    doubles.calls.clear();
    NullScriptEvent([] {
        WindowMouseEvent(launcherWindow, MOUSE_DOWN, 160, 185);
        WindowMouseEvent(launcherWindow, MOUSE_UP, 160, 185);
    });
    NullScriptEvent([] { WindowKeyEvent(GetForegroundWindow(), VK_SPACE, true); });   // closes the Information box
    NullScriptEvent([] {
        WindowMouseEvent(launcherWindow, MOUSE_DOWN, 160, 155);
        WindowMouseEvent(launcherWindow, MOUSE_UP, 160, 155);
    });
    doubles.onHud = [] {
        AdvanceNullClock(16);
        if (doubles.frames == 5) {
            WindowKeyEvent(gameWindow, VK_ESCAPE, true);
            WindowKeyEvent(gameWindow, VK_ESCAPE, false);
        }
        // The summary's redraw of the last view: its time then runs out.
        if (doubles.frames == 6) AdvanceNullClock(SUMMARY_SHOWN_MS);
    };
    NullScriptEvent([] { WindowCloseEvent(launcherWindow); });
    EXPECT_EQ(WinMain(TestInstance(), nullptr, "", SW_SHOWNORMAL), 0);
    EXPECT_EQ(NullScriptLeft(), 0u);
    EXPECT_EQ(doubles.frames, 6);
    ASSERT_GE(doubles.calls.size(), 3u);
    EXPECT_EQ(doubles.calls.front(), "CreateWarpTexture");
    EXPECT_THAT(std::vector<std::string>(doubles.calls.end() - 2, doubles.calls.end()),
                ElementsAre("FreeSpriteImages", "FreeWarpTexture"));
}

TEST_F(ShellTest, WinMainEndsWithMinusOneBeforeAnyWindowWhenTheWarpTextureFails) {
    ResetPlatform();
    doubles.calls.clear();
    doubles.warpResult = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(TestInstance(), nullptr, "", SW_SHOWNORMAL), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("PARALAYR.GFX is missing"));
    EXPECT_THAT(doubles.calls, ElementsAre("CreateWarpTexture"));
    EXPECT_EQ(launcherWindow, nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // Started from a desktop: the same words in a box, before the program ends.
    ASSERT_EQ(NullMessageBoxes().size(), 1u);
    EXPECT_EQ(NullMessageBoxes()[0].owner, nullptr);
    EXPECT_EQ(NullMessageBoxes()[0].caption, "Vexmire");
    EXPECT_THAT(NullMessageBoxes()[0].text, HasSubstr("PARALAYR.GFX is missing"));
    EXPECT_EQ(NullMessageBoxes()[0].type, MB_OK | MB_ICONERROR);

    // With no display to show a box on, only the terminal hears of it.
    NullClearMessageBoxes();
    NullFailWindowCreation(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(TestInstance(), nullptr, "", SW_SHOWNORMAL), -1);
    testing::internal::GetCapturedStderr();
    NullFailWindowCreation(false);
    EXPECT_TRUE(NullMessageBoxes().empty());
}

TEST_F(ShellTest, WinMainEndsWhenNoLauncherCanBeOpened) {
    ResetPlatform();
    doubles.calls.clear();
    NullFailWindowCreation(true);
    testing::internal::CaptureStderr();
    int code = WinMain(TestInstance(), nullptr, "", SW_SHOWNORMAL);
    std::string err = testing::internal::GetCapturedStderr();
    NullFailWindowCreation(false);
    EXPECT_EQ(code, EXIT_NO_WINDOW);
    EXPECT_THAT(err, HasSubstr("launcher window could not be opened"));
    EXPECT_THAT(doubles.calls, ElementsAre("CreateWarpTexture", "FreeWarpTexture"));
    EXPECT_EQ(NullScriptLeft(), 0u);
}

TEST_F(ShellTest, TheGameWindowHidesThePointerEvenWhenAskedForACursor) {
    ClickStart();
    EXPECT_EQ(SendMessage(gameWindow, WM_SETCURSOR, 0, 0), 1);
    EXPECT_FALSE(NullCursorVisible());
    SendMessage(launcherWindow, WM_SETCURSOR, 0, 0);   // the launcher's class cursor is the arrow
    EXPECT_TRUE(NullCursorVisible());
}

}  // namespace
