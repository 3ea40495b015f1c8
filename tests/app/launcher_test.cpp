// The launcher without a mouse: its focus, the keys that move and press it, Escape, and the
// Information box closed by keys, its button and the window's close.
#include <gmock/gmock.h>

#include "app/information_box.h"
#include "shell_fixture.h"

namespace {

// Drives the launcher through window events on the null backend, then checks the focus, the
// foreground window, the drawn pixels or the loop's exit state. Events are only queued until Drain
// works them off. The Information box keeps Drain from returning while it is open, so whatever
// should happen inside it is scripted before the key that opens it.
constexpr uint32_t FOCUS_RING = 0xFFC94A;

class Launcher : public ShellTest {
protected:
    Window* StartButton() { return GetDlgItem(launcherWindow, ID_START); }
    Window* InfoButton() { return GetDlgItem(launcherWindow, ID_INFO); }
    // Only the key-down carries the repeat flag. Both events go to the launcher, even if the press
    // has opened another window.
    void Press(int vk, bool repeat = false) {
        WindowKeyEvent(launcherWindow, vk, true, 0, repeat);
        Drain();
        WindowKeyEvent(launcherWindow, vk, false);
        Drain();
    }
    // Whether the launcher's picture shows the focus ring just inside the button's outline.
    bool RingOn(Window* button) {
        // Samples two pixels, one on the ring's top edge and one on its left. For Start, 120 x 30
        // at (106, 140), they are (166, 141) and (108, 155). A window that is neither button keeps
        // bx at -1 and gives false.
        Rect r{};
        GetClientRect(button, &r);
        int w = 0, h = 0;
        const uint32_t* px = WindowPixels(launcherWindow, &w, &h);
        int bx = -1, by = -1;
        // The buttons' places as WinMain makes them.
        if (button == StartButton()) bx = 106, by = 140;
        if (button == InfoButton()) bx = 114, by = 170;
        return px && bx >= 0 && px[size_t(by + 1) * w + bx + r.right / 2] == FOCUS_RING &&
               px[size_t(by + r.bottom / 2) * w + bx + 2] == FOCUS_RING;
    }
};

TEST_F(Launcher, StartHasTheFocusShownAndTabOrAnArrowMovesIt) {
    EXPECT_EQ(GetFocus(), StartButton());
    EXPECT_TRUE(RingOn(StartButton()));
    EXPECT_FALSE(RingOn(InfoButton()));
    // With two buttons every key swaps the focus, whatever its direction.
    for (int vk : {VK_TAB, VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT, VK_TAB}) {
        Window* before = GetFocus();
        Press(vk);
        Window* other = before == StartButton() ? InfoButton() : StartButton();
        EXPECT_EQ(GetFocus(), other) << "key " << vk;
        EXPECT_TRUE(RingOn(other)) << "key " << vk;
        EXPECT_FALSE(RingOn(before)) << "key " << vk;
    }
    EXPECT_EQ(gameWindow, nullptr);
}

TEST_F(Launcher, ReturnOrSpaceStartsAGameFromStartAndTheMouseStillWorks) {
    for (int vk : {VK_RETURN, VK_SPACE}) {
        EXPECT_EQ(GetFocus(), StartButton());
        Press(vk, true);   // a held key's repeat presses nothing
        EXPECT_FALSE(IsWindow(gameWindow));
        // Sent without Press, whose release would go to the launcher after the game has opened.
        WindowKeyEvent(launcherWindow, vk, true);
        Drain();
        ASSERT_TRUE(IsWindow(gameWindow)) << "key " << vk;
        EXPECT_EQ(gameActive, 1);
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, false);
        EndSummary();
        // The next round needs the game gone, since the launcher's buttons do nothing while one
        // runs.
        ASSERT_FALSE(IsWindow(gameWindow));
        EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    }
    ClickStart();
    EXPECT_TRUE(IsWindow(gameWindow));
}

TEST_F(Launcher, EscapeClosesTheLauncherAndEndsTheLoopWithZero) {
    WindowKeyEvent(launcherWindow, VK_ESCAPE, true);
    Drain();
    EXPECT_TRUE(quit);
    // exitCode starts at -100, so the zero was written by the loop.
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(launcherWindow));
}

struct CloseCase {
    const char* name;
    void (*close)(Window* box);
};

TEST_F(Launcher, TheInformationBoxClosesWithReturnSpaceEscapeItsButtonOrTheWindowsClose) {
    const CloseCase cases[] = {
        {"Return", [](Window* box) { WindowKeyEvent(box, VK_RETURN, true); }},
        {"Space", [](Window* box) { WindowKeyEvent(box, VK_SPACE, true); }},
        {"Escape", [](Window* box) { WindowKeyEvent(box, VK_ESCAPE, true); }},
        {"OK", [](Window* box) {
             Window* ok = GetDlgItem(box, ID_INFO_OK);
             // A failure here leaves only this lambda, not the test.
             ASSERT_NE(ok, nullptr);
             SendMessage(ok, BM_CLICK, 0, 0);
         }},
        {"close", [](Window* box) { WindowCloseEvent(box); }},
    };
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), InfoButton());
    for (const CloseCase& c : cases) {
        Window* box = nullptr;
        // Two separate events, so the box handles the repeat before the real close. If the repeat
        // closed it, the second event would stay unrun and NullScriptLeft would give 1.
        NullScriptEvent([&box, &c] {
            box = GetForegroundWindow();
            ASSERT_STREQ(GetClassName(box), INFORMATION_CLASS);
            // A held key's repeat closes nothing.
            WindowKeyEvent(box, VK_RETURN, true, 0, true);
        });
        NullScriptEvent([&box, &c] { c.close(box); });
        WindowKeyEvent(launcherWindow, VK_RETURN, true);
        Drain();
        EXPECT_EQ(NullScriptLeft(), 0u) << c.name;
        EXPECT_FALSE(IsWindow(box)) << c.name << " did not close the box";
        EXPECT_EQ(GetForegroundWindow(), launcherWindow) << c.name;
        // The next round's Return relies on this focus to open the box again.
        EXPECT_EQ(GetFocus(), InfoButton()) << c.name;
        EXPECT_FALSE(quit) << c.name;
        EXPECT_EQ(gameWindow, nullptr) << c.name;
        // The key's release reaches the launcher, which acts on presses only.
        WindowKeyEvent(launcherWindow, VK_RETURN, false);
        Drain();
    }
}

TEST_F(Launcher, ClosingTheLauncherWhileTheBoxIsOpenEndsTheProgram) {
    Press(VK_TAB);
    // The close arrives inside the box's own loop, yet the quit must still reach the outer one.
    NullScriptEvent([] { WindowCloseEvent(launcherWindow); });
    WindowKeyEvent(launcherWindow, VK_SPACE, true);
    Drain();
    EXPECT_TRUE(quit);
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
