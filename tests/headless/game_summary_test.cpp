// The end of a real game, headless: the last frame darkened under its score and the best scores,
// no tick meanwhile, and what ends it (a key, a pad button, its time), with the scores file written.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/best_scores.h"
#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/game_summary.h"
#include "app/launcher/launcher_pad.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "game/game_state.h"
#include "headless_fixture.h"
#include "platform/backend.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/surface.h"
#include "platform/touch_input.h"
#include "render/light.h"
#include "render/warp.h"
#include "res/replay_file.h"
#include "res/resource_file.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

using Frame = std::vector<uint8_t>;

class GameSummary : public HeadlessGameTest {
protected:
    GameSummary() : HeadlessGameTest("vx-summary-", 1766677200) {}
    void SetUp() override {
        HeadlessGameTest::SetUp();
        if (HasFatalFailure()) return;
        scores = folder / "state" / "scores.txt";
        fs::create_directories(scores.parent_path());
        std::ofstream(scores) << "vexmire-scores 1\n5000 100\n1000 200\n";
        SetBestScoresFile(scores.generic_string());
        replays = folder / "state" / "replays";
        SetReplayFolder(replays.generic_string());
    }
    void TearDown() override {
        CloseLauncherPad();
        SetBestScoresFile("");
        SetReplayFolder("");
        HeadlessGameTest::TearDown();
    }
    // The messages waiting, then one pass with the queue empty, `ms` later.
    static void Pass(uint32_t ms = 16) {
        int code = 0;
        Message m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) MessageLoopPass(&code);
        AdvanceNullClock(ms);
        MessageLoopPass(&code);
    }
    // A game played a little, then lost with `score`: the loop's pass that ends it, then the
    // summary's first picture. The game's last picture in *last.
    // `difficulty`: what the game says it was played at, set as it ends (the play is the same).
    void LoseAGame(int32_t score, Frame* last, int difficulty = 3) {
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        for (int i = 0; i < 30; ++i) Pass();
        gameState.score = score;
        gameState.difficulty = difficulty;
        gameState.gameOver = 1;   // as the loss of the last life sets it
        Pass();
        *last = Shown();
        ASSERT_TRUE(GameSummaryShowing());
        ASSERT_TRUE(IsWindow(gameWindow));
        Pass();
    }
    std::string ScoresText() const {
        std::ifstream in(scores);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<fs::path> Replays() const {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(replays, ec)) files.push_back(e.path());
        return files;
    }
    fs::path scores, replays;
};

TEST_F(GameSummary, EachLevelHasItsOwnTableShownUnderItsName) {
    std::ofstream(scores) << "vexmire-scores 2\n5000 100 3 LEVEL01.FMP\n1000 200 3 LEVEL01.FMP\n9000 300 3 LEVEL02.FMP\n";
    SetBestScoresFile(scores.generic_string());
    struct Case {
        const char* level;
        int rows;   // the level's scores, this game's among them
    } cases[] = {{"LEVEL01.FMP", 3}, {"LEVEL02.FMP", 2}};
    std::vector<Frame> titles;
    for (const Case& c : cases) {
        settings.game.level = c.level;
        Frame last;
        LoseAGame(2500, &last);
        const Frame summary = Shown();
        ASSERT_EQ(summary.size(), size_t(640 * 480));
        // Rows of the table by their dates, which every row has right of x 392 (the robot, in
        // sight as the game froze, stands further left).
        int rows = 0;
        bool before = false;
        for (int y = 176; y < 400; ++y) {
            bool text = false;
            for (int x = 392; x < 600; ++x) text = text || summary[size_t(y) * 640 + x] != ShadowRemap[last[size_t(y) * 640 + x]];
            rows += text && !before;
            before = text;
        }
        EXPECT_EQ(rows, c.rows) << c.level;
        titles.emplace_back(summary.begin() + 144 * 640, summary.begin() + 166 * 640);
        EndGameAndRelease();
        ForgetGameSummary();
    }
    EXPECT_NE(titles[0], titles[1]) << "the table's title does not name the level";
    settings.game.level = "";
    EXPECT_EQ(ScoresText(), "vexmire-scores 2\n9000 300 3 LEVEL02.FMP\n5000 100 3 LEVEL01.FMP\n"
                            "2500 1766677200 3 LEVEL01.FMP\n2500 1766677200 3 LEVEL02.FMP\n1000 200 3 LEVEL01.FMP\n");
}

TEST_F(GameSummary, AGameAtAnotherDifficultyIsKeptWithItAndShownSo) {
    Frame atThree, atFive;
    LoseAGame(2500, &atThree);
    const Frame summaryAtThree = Shown();
    EndGameAndRelease();
    ForgetGameSummary();
    LoseAGame(2500, &atFive, 5);
    const Frame summaryAtFive = Shown();
    EXPECT_EQ(ScoresText(), "vexmire-scores 2\n5000 100 3 LEVEL01.FMP\n2500 1766677200 3 LEVEL01.FMP\n"
                            "2500 1766677200 5 LEVEL01.FMP\n1000 200 3 LEVEL01.FMP\n");
    ASSERT_EQ(CurrentBestScores().size(), 4u);
    EXPECT_EQ(CurrentBestScores()[2].difficulty, 5);
    // Text is what differs from the darkened last frame. The score line is longer ("at difficulty
    // 5"), and a line below the table says what the row's "(5)" means.
    auto textIn = [](const Frame& summary, const Frame& last, int top, int bottom) {
        int n = 0, right = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 640; ++x)
                if (summary[size_t(y) * 640 + x] != ShadowRemap[last[size_t(y) * 640 + x]]) ++n, right = std::max(right, x);
        return std::make_pair(n, right);
    };
    ASSERT_EQ(summaryAtFive.size(), size_t(640 * 480));
    const auto scoreAtThree = textIn(summaryAtThree, atThree, 96, 118), scoreAtFive = textIn(summaryAtFive, atFive, 96, 118);
    EXPECT_GT(scoreAtFive.second, scoreAtThree.second + 50) << "the score line does not name the difficulty";
    // (The robot, redrawn in sight as the game froze, stands below row 414.)
    EXPECT_EQ(textIn(summaryAtThree, atThree, 404, 414).first, 0) << "a legend at difficulty 3";
    EXPECT_GT(textIn(summaryAtFive, atFive, 404, 414).first, 100) << "no legend under the table";
}

TEST_F(GameSummary, TheLastFrameStaysDarkenedUnderTheScoreAndTheBestScoresWithNoTick) {
    Frame last;
    LoseAGame(2500, &last);
    EXPECT_EQ(ScoresText(), "vexmire-scores 2\n5000 100 3 LEVEL01.FMP\n2500 1766677200 3 LEVEL01.FMP\n"
                            "1000 200 3 LEVEL01.FMP\n");
    const GameState atEnd = gameState;
    const Frame summary = Shown();
    ASSERT_EQ(summary.size(), last.size());
    // Every pixel is the last frame's through the shadow table, but where the text is.
    std::vector<int> rowsWithText(480, 0);
    int left = 640, right = 0;
    for (size_t i = 0; i < summary.size(); ++i) {
        if (summary[i] == ShadowRemap[last[i]]) continue;
        const int x = int(i % 640), y = int(i / 640);
        ++rowsWithText[size_t(y)];
        if (y < 82) left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_NEAR((left + right) / 2, 320, 6) << "GAME OVER is not centred";
    // Lines of text: the title, the score, "Best scores" and one row per best score (below them,
    // the robot blinking at the start of a game is shown in sight).
    int lines = 0;
    std::string bands;
    for (int y = 1; y < 400; ++y)
        if (rowsWithText[size_t(y)] && !rowsWithText[size_t(y) - 1]) ++lines, bands += " " + std::to_string(y);
    EXPECT_EQ(lines, 3 + 3) << "the table has three rows; text begins on rows" << bands;
    for (int y = 0; y < 50; ++y) EXPECT_EQ(rowsWithText[size_t(y)], 0) << "text over the HUD's row " << y;

    // Four seconds and a half: the picture stands, no tick runs.
    for (int i = 0; i < 280; ++i) Pass();
    EXPECT_TRUE(IsWindow(gameWindow));
    EXPECT_EQ(Shown(), summary);
    EXPECT_EQ(gameState.logicClock, atEnd.logicClock) << "a tick ran during the summary";
    EXPECT_EQ(gameState.score, 2500);
}

TEST_F(GameSummary, AKeyAPadButtonOrFiveSecondsEndIt) {
    const int pad = NullAttachJoystick("Test Pad");
    OpenLauncherPad();
    struct Case {
        const char* what;
        void (*press)();   // once the first second has passed
    } cases[] = {
        {"a key", [] { WindowKeyEvent(gameWindow, VK_SPACE, true, DIK_SPACE); }},
        {"a pad button", [] {
             JoyState s{};
             s.rgbButtons[2] = 0x80;
             NullSetJoystickState(0, s);
         }},
        {"a click or a tap on the game", [] {
             WindowMouseEvent(gameWindow, MOUSE_DOWN, 320, 240);
             WindowMouseEvent(gameWindow, MOUSE_UP, 320, 240);
         }},
        {"a finger on a touch control", [] {
             NoteTouch(TOUCH_SWITCH, TOUCH_DOWN, 0, 0);
             NoteTouch(TOUCH_SWITCH, TOUCH_UP, 0, 0);
         }},
        {"five seconds", [] { AdvanceNullClock(SUMMARY_SHOWN_MS); }},
    };
    for (const Case& c : cases) {
        NullSetJoystickState(pad, JoyState{});
        Frame last;
        LoseAGame(100, &last);
        // Keys and buttons of the first second are the game's: fire hammered as the last life went.
        WindowKeyEvent(gameWindow, VK_SPACE, true, DIK_SPACE);
        JoyState held{};
        held.rgbButtons[0] = 0x80;
        NullSetJoystickState(pad, held);
        WindowMouseEvent(gameWindow, MOUSE_DOWN, 320, 240);
        WindowMouseEvent(gameWindow, MOUSE_UP, 320, 240);
        NoteTouch(TOUCH_FIRE, TOUCH_DOWN, 0, 0);
        NoteTouch(TOUCH_FIRE, TOUCH_UP, 0, 0);
        Pass(500);
        NullSetJoystickState(pad, JoyState{});
        Pass(500);
        ASSERT_TRUE(IsWindow(gameWindow)) << c.what << ": ended in its first second";
        // A held key's repeat ends nothing; the mute key mutes as always.
        WindowKeyEvent(gameWindow, VK_SPACE, true, DIK_SPACE, true);
        const bool muted = settings.audio.mute;
        WindowKeyEvent(gameWindow, 'M', true, DIK_M);
        Pass();
        EXPECT_NE(settings.audio.mute, muted) << c.what;
        ASSERT_TRUE(IsWindow(gameWindow)) << c.what << ": a repeat or the mute key ended it";
        c.press();
        Pass();
        EXPECT_FALSE(IsWindow(gameWindow)) << c.what;
        EXPECT_FALSE(GameSummaryShowing()) << c.what;
        EXPECT_EQ(directDraw, nullptr) << c.what;
    }
    const std::string row = "100 1766677200 3 LEVEL01.FMP\n";
    EXPECT_THAT(ScoresText(), testing::HasSubstr("\n" + row + row + row + row + row));
}

TEST_F(GameSummary, EscapeEndsTheGameWithItsSummaryAndAPausedGameIsShownUnpaused) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    for (int i = 0; i < 30; ++i) Pass();
    gameState.score = 7000;
    Pass();
    const Frame last = Shown();
    WindowKeyEvent(gameWindow, VK_PAUSE, true, DIK_P);
    NullScriptEvent([] {});   // a paused game waits for the next message
    Pass();
    WindowKeyEvent(gameWindow, VK_ESCAPE, true);
    WindowKeyEvent(gameWindow, VK_ESCAPE, false);
    Pass();
    ASSERT_TRUE(GameSummaryShowing());
    EXPECT_EQ(ScoresText(), "vexmire-scores 2\n7000 1766677200 3 LEVEL01.FMP\n5000 100 3 LEVEL01.FMP\n"
                            "1000 200 3 LEVEL01.FMP\n");
    // The game's own frame under the text, darkened once, not the paused picture darkened again.
    const Frame summary = Shown();
    size_t same = 0;
    for (size_t i = 0; i < summary.size(); ++i) same += summary[i] == ShadowRemap[last[i]];
    EXPECT_GT(same, summary.size() * 9 / 10);
    AdvanceNullClock(SUMMARY_SHOWN_MS);
    int code = 0;
    MessageLoopPass(&code);
    EXPECT_FALSE(IsWindow(gameWindow));
}

TEST_F(GameSummary, TheGameIsSavedWholeAsItsSummaryBeginsNotWhenItEnds) {
    struct Case {
        const char* what;
        bool lost;
        int end;
    } cases[] = {
        {"lost", true, REPLAY_END_GAMEOVER},
        {"Escape", false, REPLAY_END_ESCAPE},
    };
    for (const Case& c : cases) {
        fs::remove_all(replays);
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        // Long enough for the game to be written as it goes.
        for (int i = 0; i < 400; ++i) Pass();
        gameState.score = 1200;
        if (c.lost) {
            gameState.gameOver = 1;
            Pass();
        } else {
            WindowKeyEvent(gameWindow, VK_ESCAPE, true);
            WindowKeyEvent(gameWindow, VK_ESCAPE, false);
            Pass();
        }
        ASSERT_TRUE(GameSummaryShowing()) << c.what;
        // A kill now, during the summary, would lose nothing: the replay is there, whole, with its end.
        const std::vector<fs::path> saved = Replays();
        ASSERT_EQ(saved.size(), 1u) << c.what << ": a part file left, or no replay";
        ReplayData r;
        std::string error;
        ASSERT_EQ(ReadReplayFile(saved[0].string(), &r, &error), 0) << c.what << ": " << error;
        EXPECT_EQ(r.endReason, c.end) << c.what;
        EXPECT_EQ(r.finalScore, 1200) << c.what;
        EXPECT_GE(r.ticks, 400u) << c.what;
        AdvanceNullClock(SUMMARY_SHOWN_MS);
        Pass();
        EXPECT_FALSE(IsWindow(gameWindow)) << c.what;
        EXPECT_EQ(Replays(), saved) << c.what << ": the end of the summary saved it again";
    }
}

}  // namespace
