// The launcher without a mouse: its focus, the keys that move and press it, Escape, and the
// Information box closed by keys, its button and the window's close.
#include <gmock/gmock.h>

#include "app/launcher/information_box.h"
#include "app/settings/options_screen.h"
#include "app/settings/options_window.h"
#include "shell_fixture.h"

namespace {

// Sends keys, focus changes and close requests to the launcher and checks where the focus goes,
// which windows open or close and how the loop ends. The Information and Options windows wait in a
// loop of their own inside the key press that opens them. A test therefore queues its actions on
// the open window with NullScriptEvent first and presses the key afterwards; the queued events run
// while the window waits. Where NullScriptLeft is checked, 0 shows that all of them had their
// turn.
constexpr uint32_t FOCUS_RING = 0xFFC94A;

class Launcher : public ShellTest {
protected:
    Window* StartButton() { return GetDlgItem(launcherWindow, ID_START); }
    Window* InfoButton() { return GetDlgItem(launcherWindow, ID_INFO); }
    Window* OptionsButton() { return GetDlgItem(launcherWindow, ID_OPTIONS); }
    // The queue is worked off after the press and again after the release, so the effect of the
    // press is complete before the release is sent.
    void Press(int vk, bool repeat = false) {
        WindowKeyEvent(launcherWindow, vk, true, 0, repeat);
        Drain();
        WindowKeyEvent(launcherWindow, vk, false);
        Drain();
    }
    // Whether the launcher's picture shows the focus ring just inside the button's outline.
    bool RingOn(Window* button) {
        Rect r{};
        GetClientRect(button, &r);
        int w = 0, h = 0;
        const uint32_t* px = WindowPixels(launcherWindow, &w, &h);
        int bx = -1, by = -1;
        // The buttons' places as WinMain makes them.
        if (button == StartButton()) bx = 106, by = 140;
        if (button == InfoButton()) bx = 114, by = 170;
        if (button == OptionsButton()) bx = 114, by = 200;
        // The picture is the launcher's, so the button's corner has to be added: Start-o-matic,
        // 120 x 30 at (106, 140), is sampled at (166, 141) on its top side and (108, 155) on its
        // left. A button that matches none of the three keeps -1 and counts as having no ring.
        return px && bx >= 0 && px[size_t(by + 1) * w + bx + r.right / 2] == FOCUS_RING &&
               px[size_t(by + r.bottom / 2) * w + bx + 2] == FOCUS_RING;
    }
};

TEST_F(Launcher, StartHasTheFocusShownAndTabOrAnArrowMovesItThroughTheButtonsInOrder) {
    EXPECT_EQ(GetFocus(), StartButton());
    EXPECT_TRUE(RingOn(StartButton()));
    EXPECT_FALSE(RingOn(InfoButton()));
    EXPECT_FALSE(RingOn(OptionsButton()));
    // Onwards: Start-o-matic, Information, Options and round again; back the other way.
    const struct {
        int vk;
        int then;   // the button's id
    } steps[] = {
        {VK_TAB, ID_INFO}, {VK_DOWN, ID_OPTIONS}, {VK_RIGHT, ID_START}, {VK_UP, ID_OPTIONS},
        {VK_LEFT, ID_INFO}, {VK_UP, ID_START},    {VK_TAB, ID_INFO},
    };
    // Each step goes on from the focus the last one left, so the order of the table matters. Right
    // from Options and Up from Start-o-matic are the two ends where the focus wraps round.
    for (const auto& step : steps) {
        Window* before = GetFocus();
        Press(step.vk);
        Window* now = GetDlgItem(launcherWindow, step.then);
        EXPECT_EQ(GetFocus(), now) << "key " << step.vk;
        EXPECT_TRUE(RingOn(now)) << "key " << step.vk;
        EXPECT_FALSE(RingOn(before)) << "key " << step.vk;
    }
    // Moving the focus must not press a button it passes.
    EXPECT_EQ(gameWindow, nullptr);
}

TEST_F(Launcher, KeepsItsSizeAndItsTwoButtonsWithOptionsBelowThem) {
    Rect client{};
    GetClientRect(launcherWindow, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    const struct {
        int id;
        const char* name;
        Rect place;   // in the launcher's client area
    } buttons[] = {
        {ID_START, "Start-o-matic", {106, 140, 226, 170}},
        {ID_INFO, "Information", {114, 170, 218, 200}},
        {ID_OPTIONS, "Options", {114, 200, 218, 230}},
    };
    for (const auto& b : buttons) {
        Window* w = GetDlgItem(launcherWindow, b.id);
        ASSERT_NE(w, nullptr) << b.name;
        char text[32] = {};
        GetWindowText(w, text, sizeof text);
        EXPECT_STREQ(text, b.name);
        Rect r{};
        GetClientRect(w, &r);
        // A client rectangle starts at (0, 0), so width and height are compared: 226 - 106 = 120
        // for Start-o-matic.
        EXPECT_EQ(r.right, b.place.right - b.place.left) << b.name;
        EXPECT_EQ(r.bottom, b.place.bottom - b.place.top) << b.name;
    }
}

TEST_F(Launcher, ReturnOrSpaceStartsAGameFromStartAndTheMouseStillWorks) {
    for (int vk : {VK_RETURN, VK_SPACE}) {
        EXPECT_EQ(GetFocus(), StartButton());
        Press(vk, true);   // a held key's repeat presses nothing
        EXPECT_FALSE(IsWindow(gameWindow));
        // Only the press is sent: it starts the game by itself, and the keyboard then belongs to
        // the game window.
        WindowKeyEvent(launcherWindow, vk, true);
        Drain();
        ASSERT_TRUE(IsWindow(gameWindow)) << "key " << vk;
        EXPECT_EQ(gameActive, 1);
        Key(VK_ESCAPE, true);
        Key(VK_ESCAPE, false);
        // After Escape the window stays with the summary until its time runs out; the next key can
        // be tried only when the launcher has the foreground again.
        EndSummary();
        ASSERT_FALSE(IsWindow(gameWindow));
        EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    }
    ClickStart();
    EXPECT_TRUE(IsWindow(gameWindow));
}

// Brought over a running game (Alt+Tab from it), the launcher hands the keyboard back to the game,
// which Escape then ends as ever; once the game is over the launcher keeps it.
TEST_F(Launcher, TheLauncherActivatedDuringAGameHandsTheKeyboardBackToIt) {
    ClickStart();
    ASSERT_TRUE(IsWindow(gameWindow));
    // The two events of a switch between windows, in their order: the game loses the focus, then
    // the launcher gets it.
    WindowFocusEvent(gameWindow, false);
    WindowFocusEvent(launcherWindow, true);
    Drain();
    EXPECT_EQ(GetForegroundWindow(), gameWindow);
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
    EndSummary();
    ASSERT_FALSE(IsWindow(gameWindow));
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);
    // The launcher loses and regains the focus with no game left, so there is nothing to hand the
    // keyboard to.
    WindowFocusEvent(launcherWindow, false);
    WindowFocusEvent(launcherWindow, true);
    EXPECT_EQ(GetForegroundWindow(), launcherWindow);
}

TEST_F(Launcher, EscapeClosesTheLauncherAndEndsTheLoopWithZero) {
    WindowKeyEvent(launcherWindow, VK_ESCAPE, true);
    Drain();
    EXPECT_TRUE(quit);
    // The fixture's exitCode starts at -100, so 0 shows that the loop has set it.
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(IsWindow(launcherWindow));
}

// One way to close a window. The function takes the window as an argument because it does not
// exist yet when the table is built, and a lambda that captures nothing converts to a plain
// function pointer.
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
             ASSERT_NE(ok, nullptr);
             SendMessage(ok, BM_CLICK, 0, 0);
         }},
        {"close", [](Window* box) { WindowCloseEvent(box); }},
    };
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), InfoButton());
    for (const CloseCase& c : cases) {
        // Written by the first scripted event and read by the second. Both refer to locals of this
        // round, so they have to run before it ends.
        Window* box = nullptr;
        NullScriptEvent([&box, &c] {
            box = GetForegroundWindow();
            ASSERT_STREQ(GetClassName(box), INFORMATION_CLASS);
            // A held key's repeat closes nothing.
            WindowKeyEvent(box, VK_RETURN, true, 0, true);
        });
        NullScriptEvent([&box, &c] { c.close(box); });
        WindowKeyEvent(launcherWindow, VK_RETURN, true);
        Drain();
        // Had the repeated Return closed the box, the second event would still be queued, since
        // Drain does not wait for it.
        EXPECT_EQ(NullScriptLeft(), 0u) << c.name;
        EXPECT_FALSE(IsWindow(box)) << c.name << " did not close the box";
        EXPECT_EQ(GetForegroundWindow(), launcherWindow) << c.name;
        EXPECT_EQ(GetFocus(), InfoButton()) << c.name;
        EXPECT_FALSE(quit) << c.name;
        EXPECT_EQ(gameWindow, nullptr) << c.name;
        // The key's release reaches the launcher, which acts on presses only.
        WindowKeyEvent(launcherWindow, VK_RETURN, false);
        Drain();
    }
}

TEST_F(Launcher, OptionsOpensItsScreenWhichEscapeDoneOrTheWindowsCloseShuts) {
    const CloseCase cases[] = {
        {"Escape", [](Window* box) { WindowKeyEvent(box, VK_ESCAPE, true); }},
        {"Done", [](Window* box) {
             // Up from the page strip reaches the last row.
             WindowKeyEvent(box, VK_UP, true);
             WindowKeyEvent(box, VK_RETURN, true);
         }},
        {"close", [](Window* box) { WindowCloseEvent(box); }},
    };
    // Up from Start-o-matic wraps round to the last button.
    Press(VK_UP);
    ASSERT_EQ(GetFocus(), OptionsButton());
    for (const CloseCase& c : cases) {
        Window* box = nullptr;
        NullScriptEvent([&box] {
            box = GetForegroundWindow();
            ASSERT_STREQ(GetClassName(box), OPTIONS_CLASS);
            EXPECT_TRUE(OptionsScreenOpen());
            Rect r{};
            GetClientRect(box, &r);
            EXPECT_EQ(r.right, OPTIONS_WIDTH);
            EXPECT_EQ(r.bottom, OPTIONS_HEIGHT);
        });
        NullScriptEvent([&box, &c] { c.close(box); });
        WindowKeyEvent(launcherWindow, VK_RETURN, true);
        Drain();
        EXPECT_EQ(NullScriptLeft(), 0u) << c.name;
        EXPECT_FALSE(IsWindow(box)) << c.name << " did not close the screen";
        EXPECT_FALSE(OptionsScreenOpen()) << c.name;
        EXPECT_EQ(GetForegroundWindow(), launcherWindow) << c.name;
        EXPECT_EQ(GetFocus(), OptionsButton()) << c.name;
        EXPECT_FALSE(quit) << c.name;
        EXPECT_EQ(gameWindow, nullptr) << c.name;
        WindowKeyEvent(launcherWindow, VK_RETURN, false);
        Drain();
    }
}

TEST_F(Launcher, ClosingTheLauncherWhileTheBoxIsOpenEndsTheProgram) {
    Press(VK_TAB);
    // Arrives while the box waits in its own loop. The quit has to end that loop and still reach
    // the outer one, or Drain would not see it.
    NullScriptEvent([] { WindowCloseEvent(launcherWindow); });
    WindowKeyEvent(launcherWindow, VK_SPACE, true);
    Drain();
    EXPECT_TRUE(quit);
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
