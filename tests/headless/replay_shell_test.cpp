// Replays in the game program, on the null backend with the default data set: every game saved to
// the replay folder (the newest 20 kept, one warning when it cannot be written), and a saved game
// played back through Start at real speed, paused with the game's pause, fast-forwarded, and
// stopped with the tick when it differs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/pause.h"
#include "app/records/replay.h"
#include "app/records/replay_shell.h"
#include "app/launcher/shell.h"
#include "game/damage.h"
#include "game/game_state.h"
#include "game/weapons.h"
#include "headless_fixture.h"
#include "platform/backend.h"
#include "platform/input_device.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/system.h"
#include "render/warp.h"
#include "res/sprite_images.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> Saved(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ReplayShell : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = BuiltDataSetDir();
        ASSERT_FALSE(data.empty()) << "no data set in " << VX_BINARY_DIR << "/data-set, which the build makes";
        home = fs::current_path();
        run = fs::temp_directory_path() / ("vx_replay_shell_" + std::to_string(getpid()));
        fs::remove_all(run);
        fs::create_directories(run);
        fs::copy_file(data / "VXDATA.GWP", run / "VXDATA.GWP");
        fs::current_path(run);
        NullClearMessageBoxes();
        SetNullTickCount(50000);
        SetNullCalendarTime(1766677200);   // 2025-12-25, 15:40:00 UTC
        static const Instance instance{nullptr, 0};
        ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
        RegisterWindowClasses(&instance);
        SetReplayFolder((run / "replays").string());
    }
    void TearDown() override {
        if (run.empty()) return;
        EndGameAndRelease();
        SetNextGameDifficulty(3);
        for (int key : {0xCD, 0x1D, DIK_TAB}) NullSetKey(key, false);
        SetReplayFolder("");
        ForgetReplayToPlay();
        fs::current_path(home);
        fs::remove_all(run);
    }
    // A game of uneven frames (1 or 2 ticks, now and then none) walking right and firing, ended
    // as Escape ends it.
    static void PlayAGame(int frames) {
        ASSERT_EQ(StartGame(), 0) << StartErrorText();
        for (int i = 0; i < frames; ++i) {
            NullSetKey(0xCD, i % 200 < 120);
            NullSetKey(0x1D, i % 7 == 0);
            AdvanceNullClock(i % 9 == 4 ? 3 : 16);
            RunFrame(FrontSurface, BackSurface);
        }
        NullSetKey(0xCD, false);
        NullSetKey(0x1D, false);
        DestroyWindow(gameWindow);
        gameWindow = nullptr;
    }
    // Message loop passes at 16 ms each until the game window is gone; how many ran.
    static int LoopUntilTheWindowIsGone(int most, const std::function<void(int)>& each = nullptr) {
        int pass = 0;
        for (; IsWindow(gameWindow) && pass < most; ++pass) {
            if (each) each(pass);
            AdvanceNullClock(16);
            int code = 0;
            if (!MessageLoopPass(&code)) break;
        }
        return pass;
    }
    fs::path home, run;
};

TEST_F(ReplayShell, EveryGameIsSavedWithDateTimeAndScoreAndPlaysBackThroughStart) {
    PlayAGame(700);
    const int32_t score = gameState.score;
    const std::vector<fs::path> saved = Saved(run / "replays");
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filename().string().substr(0, 20), ReplayFileName(1766677200, 0).substr(0, 20));
    EXPECT_EQ(saved[0].filename().string(), ReplayFileName(1766677200, score));
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(saved[0].string(), &r, &error), 0) << error;
    EXPECT_EQ(r.endReason, REPLAY_END_ESCAPE);
    EXPECT_EQ(r.frames, 700u);
    EXPECT_GT(r.frameRuns.size(), 3u) << "frames of 0, 1 and 2 ticks";

    ASSERT_EQ(SetReplayToPlay(saved[0].string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    EXPECT_EQ(gameSeed, r.seed);
    uint32_t ticksBeforeFast = 0, ticksAfterFast = 0;
    int passes = LoopUntilTheWindowIsGone(100);
    // The game's pause holds the replay too: 2 s go by, and it goes on where it stopped.
    TogglePause(BackSurface);
    const uint32_t ticksBeforePause = PlaybackTicks();
    AdvanceNullClock(2000);
    TogglePause(BackSurface);
    passes += LoopUntilTheWindowIsGone(1);
    EXPECT_LE(PlaybackTicks(), ticksBeforePause + 2) << "the paused time is not played";
    passes += LoopUntilTheWindowIsGone(5000, [&](int pass) {
        // 20 frames with the fast-forward key held: eight times the speed.
        if (pass == 100) {
            NullSetKey(DIK_TAB, true);
            ticksBeforeFast = PlaybackTicks();
        }
        if (pass == 120) {
            ticksAfterFast = PlaybackTicks();
            NullSetKey(DIK_TAB, false);
        }
    });
    EXPECT_EQ(gameWindow, nullptr) << "the replay's end closes the game window";
    EXPECT_GE(ticksAfterFast - ticksBeforeFast, 20u * 16 * 8 / 10 - 16);
    EXPECT_LT(passes, 700 - 60) << "fast-forward shortened it";
    EXPECT_EQ(gameState.score, score);
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
    EXPECT_EQ(Saved(run / "replays").size(), 1u) << "watching a replay saves none";
    // Start plays it again, Escape ends it early without a message.
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    LoopUntilTheWindowIsGone(30);
    ASSERT_TRUE(IsWindow(gameWindow));
    PostMessage(gameWindow, WM_KEYUP, VK_ESCAPE, 0);
    LoopUntilTheWindowIsGone(10);
    EXPECT_FALSE(IsWindow(gameWindow));
    EXPECT_TRUE(NullMessageBoxes().empty());
}

TEST_F(ReplayShell, AReplayThatGoesItsOwnWayStopsWithAMessageNamingTheTick) {
    PlayAGame(400);
    const fs::path saved = Saved(run / "replays").at(0);
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(saved.string(), &r, &error), 0) << error;
    // From tick 150 on, the robot holds still: its position differs at the check after tick 200.
    uint32_t at = 0;
    std::vector<ReplayWordRun> words;
    for (const ReplayWordRun& run : r.words)
        for (uint32_t i = 0; i < run.count; ++i, ++at) words.push_back({uint8_t(at >= 150 ? 0 : run.word), 1});
    r.words = words;
    ASSERT_EQ(WriteReplayFile((run / "changed.vxr").string(), EncodeReplay(r), &error), 0) << error;
    ASSERT_EQ(SetReplayToPlay((run / "changed.vxr").string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    LoopUntilTheWindowIsGone(2000);
    EXPECT_EQ(gameWindow, nullptr);
    ASSERT_EQ(NullMessageBoxes().size(), 1u);
    EXPECT_NE(NullMessageBoxes()[0].text.find("at tick 200: "), std::string::npos) << NullMessageBoxes()[0].text;
    EXPECT_EQ(NullMessageBoxes()[0].owner, launcherWindow);

    // Made on another data set: refused before its first tick, with a message saying so.
    ASSERT_EQ(ReadReplayFile(saved.string(), &r, &error), 0) << error;
    r.fingerprint ^= 1;
    ASSERT_EQ(WriteReplayFile((run / "other.vxr").string(), EncodeReplay(r), &error), 0) << error;
    ASSERT_EQ(SetReplayToPlay((run / "other.vxr").string(), false, &error), 0) << error;
    NullClearMessageBoxes();
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    LoopUntilTheWindowIsGone(20);
    EXPECT_FALSE(IsWindow(gameWindow));
    ASSERT_EQ(NullMessageBoxes().size(), 1u);
    EXPECT_NE(NullMessageBoxes()[0].text.find("another data set"), std::string::npos) << NullMessageBoxes()[0].text;
    EXPECT_NE(NullMessageBoxes()[0].text.find("tick 0"), std::string::npos) << NullMessageBoxes()[0].text;
}

// The presented frame's 640 x 480 pixels, as palette indices.
std::vector<uint8_t> PresentedFrame() {
    int w = 0, h = 0, pitch = 0;
    const uint8_t* p = NullPresentedPixels(&w, &h, &pitch);
    std::vector<uint8_t> out;
    for (int y = 0; p && y < h; ++y) out.insert(out.end(), p + y * pitch, p + y * pitch + w);
    return out;
}

// Where two frames differ: left, top, right, bottom (exclusive); left > right when nowhere.
std::array<int, 4> DifferingBox(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::array<int, 4> box{640, 480, 0, 0};
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            const int x = int(i % 640), y = int(i / 640);
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
        }
    return box;
}

TEST_F(ReplayShell, AWatchedReplaySaysReplayInACornerWithItsSpeedAndPlaysTheSameGame) {
    PlayAGame(300);
    const fs::path saved = Saved(run / "replays").at(0);
    std::string error;
    // Watched with --play: after 40 frames at real speed and 10 more fast-forwarded, the frame
    // beside the same frame drawn again (no time gone by, so no tick) without the sign.
    ASSERT_EQ(SetReplayToPlay(saved.string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    std::vector<std::vector<uint8_t>> plain, signed_;
    for (int i = 0; i < 50; ++i) {
        if (i == 40) SetPlaybackSpeed(8);
        AdvanceNullClock(16);
        RunFrame(FrontSurface, BackSurface);
        if (i != 39 && i != 49) continue;
        signed_.push_back(PresentedFrame());
        ForgetReplayToPlay();
        RunFrame(FrontSurface, BackSurface);
        plain.push_back(PresentedFrame());
        ASSERT_EQ(SetReplayToPlay(saved.string(), false, &error), 0) << error;
    }
    EXPECT_TRUE(PlaybackError().empty()) << PlaybackError();
    const std::array<int, 4> atOne = DifferingBox(plain[0], signed_[0]), atEight = DifferingBox(plain[1], signed_[1]);
    for (const auto& box : {atOne, atEight}) {
        ASSERT_LT(box[0], box[2]) << "no sign drawn";
        // Right of the high score's digits' left edge, below them, in the frame: no play hidden.
        EXPECT_GE(box[0], 464);
        EXPECT_GE(box[1], 40);
        EXPECT_LE(box[2], 624);
        EXPECT_LE(box[3], 64);
    }
    EXPECT_LT(atEight[0], atOne[0]) << "the speed is added while fast-forwarding";
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
}

TEST_F(ReplayShell, RecordWritesTheNextGameToItsFileAsWell) {
    const fs::path extra = run / "mine.vxr";
    SetRecordFile(extra.string());
    PlayAGame(150);
    ASSERT_TRUE(fs::exists(extra));
    const std::vector<fs::path> saved = Saved(run / "replays");
    ASSERT_EQ(saved.size(), 1u);
    {
        std::ifstream a(extra, std::ios::binary), b(saved[0], std::ios::binary);
        EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b)));
    }   // closed: Windows removes no open file
    // Only the next game: the one after it is saved in the folder alone.
    fs::remove(extra);
    SetNullCalendarTime(1766677300);
    PlayAGame(50);
    EXPECT_FALSE(fs::exists(extra));
    EXPECT_EQ(Saved(run / "replays").size(), 2u);
}

TEST_F(ReplayShell, AGamePlayedWithFireRepeatPlaysBackWithItWhateverTheSettingNow) {
    SetFireRepeat(true);
    PlayAGame(600);
    SetFireRepeat(false);
    const int32_t score = gameState.score;
    const fs::path saved = Saved(run / "replays").at(0);
    std::string error;
    ASSERT_EQ(SetReplayToPlay(saved.string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    EXPECT_TRUE(FireRepeat()) << "the replay's rules while it plays";
    LoopUntilTheWindowIsGone(2000);
    EXPECT_FALSE(IsWindow(gameWindow));
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
    EXPECT_EQ(gameState.score, score);
    EXPECT_FALSE(FireRepeat()) << "the player's setting back afterwards";
}

TEST_F(ReplayShell, AGameAtDifficultyFiveDiffersAndPlaysBackAtItWhileOneAtThreeIsWrittenAsEver) {
    // The header's options field (offset 6) of the replay saved last.
    auto optionsField = [this] {
        const fs::path saved = Saved(run / "replays").back();
        std::ifstream in(saved, std::ios::binary);
        char head[8] = {};
        in.read(head, 8);
        return int(uint8_t(head[6])) | int(uint8_t(head[7])) << 8;
    };
    PlayAGame(900);
    EXPECT_EQ(gameState.difficulty, 3);
    EXPECT_EQ(gameState.maxEnemies, 9);
    EXPECT_EQ(optionsField(), 0) << "a game at 3 has the options field every older replay has";
    const GameState atThree = gameState;
    fs::remove_all(run / "replays");

    SetNextGameDifficulty(5);
    PlayAGame(900);   // the same seed (the calendar time) and the same keys
    EXPECT_EQ(gameState.difficulty, 5);
    EXPECT_EQ(gameState.maxEnemies, 11);
    EXPECT_EQ(optionsField(), 5 << 1);
    EXPECT_TRUE(gameState.enemyCount != atThree.enemyCount || gameState.score != atThree.score ||
                gameState.lives != atThree.lives || gameState.spawnCountdown != atThree.spawnCountdown)
        << "difficulty 5 played as 3 did";
    const int32_t score = gameState.score, enemies = gameState.enemyCount;

    SetNextGameDifficulty(3);
    const fs::path saved = Saved(run / "replays").at(0);
    std::string error;
    ASSERT_EQ(SetReplayToPlay(saved.string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    EXPECT_EQ(gameState.difficulty, 5) << "the replay's difficulty while it plays";
    LoopUntilTheWindowIsGone(3000);
    EXPECT_FALSE(IsWindow(gameWindow));
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
    EXPECT_EQ(gameState.score, score);
    EXPECT_EQ(gameState.enemyCount, enemies);
    EXPECT_EQ(NextGameDifficulty(), 3) << "the player's difficulty back afterwards";
}

TEST_F(ReplayShell, OnlyTheNewestTwentyOfItsOwnReplaysAreKept) {
    const fs::path folder = run / "replays";
    fs::create_directories(folder);
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 25; ++i) {
        const fs::path file = folder / ReplayFileName(1766677200 + 60 * i, i * 10);
        std::ofstream(file) << "x";
        fs::last_write_time(file, now - std::chrono::minutes(60 - i));
    }
    std::ofstream(folder / "notes.txt") << "mine";
    std::ofstream(folder / "favourite.vxr") << "mine";
    PruneReplayFolder(folder.string(), KEPT_REPLAYS);
    const std::vector<fs::path> left = Saved(folder);
    ASSERT_EQ(left.size(), 22u);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "favourite.vxr"));
    EXPECT_FALSE(fs::exists(folder / ReplayFileName(1766677200 + 60 * 4, 40)));
    EXPECT_TRUE(fs::exists(folder / ReplayFileName(1766677200 + 60 * 5, 50)));
    EXPECT_TRUE(fs::exists(folder / ReplayFileName(1766677200 + 60 * 24, 240)));
}

// Twenty replays whose names say they are newer than the game about to end (named in another time
// zone, in the hour summer time repeats, before the clock was set back), written an hour ago or,
// after a clock set back, "tomorrow": the game just ended is kept either way, and the oldest
// written of the others goes.
TEST_F(ReplayShell, TheReplayJustSavedIsKeptWhateverTheOthersNamesAndTimesSay) {
    struct Case {
        const char* what;
        int writtenMinutesFromNow;   // of the first fixture; each next one a minute later
    } cases[] = {{"named ahead, written before", -60}, {"named ahead, written after (clock set back)", 24 * 60}};
    for (const Case& c : cases) {
        const fs::path folder = run / "replays";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto now = fs::file_time_type::clock::now();
        for (int i = 0; i < KEPT_REPLAYS; ++i) {
            // Two to forty minutes after the game's end, as the local clock names them.
            const fs::path file = folder / ReplayFileName(1766677200 + 120 * (i + 1), i);
            std::ofstream(file) << "x";
            fs::last_write_time(file, now + std::chrono::minutes(c.writtenMinutesFromNow + i));
        }
        SetNullCalendarTime(1766677200);
        PlayAGame(50);
        const std::vector<fs::path> left = Saved(folder);
        EXPECT_EQ(left.size(), size_t(KEPT_REPLAYS)) << c.what;
        EXPECT_TRUE(fs::exists(folder / ReplayFileName(1766677200, gameState.score))) << c.what;
        EXPECT_FALSE(fs::exists(folder / ReplayFileName(1766677200 + 120, 0))) << c.what << ": the oldest written goes";
        EXPECT_TRUE(fs::exists(folder / ReplayFileName(1766677200 + 240, 1))) << c.what;
    }
}

TEST_F(ReplayShell, WithoutHomeOrXdgFoldersOneWarningSaysGamesAreNotSaved) {
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"})
        if (const char* value = std::getenv(name)) {
            kept.emplace_back(name, value);
            SetEnvironment(name, nullptr);
        }
    testing::internal::CaptureStderr();
    UseDefaultReplayFolder();
    PlayAGame(50);
    PlayAGame(50);
    const std::string errors = testing::internal::GetCapturedStderr();
    for (const auto& [name, value] : kept) SetEnvironment(name.c_str(), value.c_str());
    size_t count = 0;
    for (size_t at = 0; (at = errors.find("games are not saved as replays", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << errors;
    EXPECT_NE(errors.find("HOME"), std::string::npos) << errors;
    EXPECT_TRUE(Saved(run / "replays").empty());
}

// A game is written into its part file as it goes; what a crash leaves there (a copy taken while
// the game runs) is kept at the next start as a replay cut off, which plays back without a mismatch.
TEST_F(ReplayShell, WhatACrashedGameWroteIsKeptAsAReplayCutOffThatPlaysBack) {
    const fs::path folder = run / "replays", crashed = run / "crashed";
    fs::create_directories(crashed);
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    fs::path part;
    int32_t scoreAtCopy = 0;
    for (int i = 0; i < 700; ++i) {
        NullSetKey(0xCD, i % 200 < 120);
        NullSetKey(0x1D, i % 7 == 0);
        AdvanceNullClock(i % 9 == 4 ? 3 : 16);
        RunFrame(FrontSurface, BackSurface);
        if (i == 500) {
            for (const fs::path& p : Saved(folder))
                if (p.string().size() > 5 && p.string().substr(p.string().size() - 9) == ".vxr.part") part = p;
            ASSERT_FALSE(part.empty()) << "no part file while the game runs";
            fs::copy_file(part, crashed / part.filename());
            scoreAtCopy = gameState.score;
            // The running game's own part file is left alone: its writer lives.
            KeepCutOffReplays();
            EXPECT_EQ(Saved(folder), std::vector<fs::path>{part}) << "a live game's part file was taken";
        }
    }
    NullSetKey(0xCD, false);
    NullSetKey(0x1D, false);
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    EXPECT_FALSE(fs::exists(part)) << "the part file goes once the game is saved whole";
    ASSERT_EQ(Saved(folder).size(), 1u);

    // The copy has no writer, though written just now (the start right after a crash): it is kept
    // at once as a replay named by when it was written, its score and "_cut", and the part goes.
    const fs::path copy = crashed / part.filename();
    SetReplayFolder(crashed.generic_string());
    testing::internal::CaptureStderr();
    KeepCutOffReplays();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::vector<fs::path> kept = Saved(crashed);
    ASSERT_EQ(kept.size(), 1u);
    const std::string name = kept[0].filename().string();
    EXPECT_NE(name.find("_cut.vxr"), std::string::npos) << name;
    EXPECT_NE(said.find(ShownPath(kept[0].generic_string())), std::string::npos) << said;
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(kept[0].string(), &r, &error), 0) << error;
    EXPECT_EQ(r.endReason, REPLAY_END_CUT);
    EXPECT_GT(r.ticks, 0u);
    EXPECT_LE(r.finalScore, scoreAtCopy);

    // Played back through Start: to its end, no message, the score it was cut at.
    ASSERT_EQ(SetReplayToPlay(kept[0].string(), false, &error), 0) << error;
    NullClearMessageBoxes();
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    LoopUntilTheWindowIsGone(3000);
    EXPECT_FALSE(IsWindow(gameWindow));
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
    EXPECT_EQ(PlaybackTicks(), r.ticks);
    EXPECT_EQ(gameState.score, r.finalScore);
}

TEST_F(ReplayShell, AFolderThatCannotBeWrittenGivesOneWarningAndTheGameGoesOn) {
    std::ofstream(run / "blocker") << "a file where the folder would be";
    SetReplayFolder((run / "blocker" / "replays").string());
    testing::internal::CaptureStderr();
    PlayAGame(50);
    PlayAGame(50);
    const std::string errors = testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = 0; (at = errors.find("not saved as replays", at)) != std::string::npos; ++at) ++count;
    EXPECT_EQ(count, 1u) << errors;
    EXPECT_TRUE(NullMessageBoxes().empty());
}

TEST_F(ReplayShell, APauseWhileTheRobotBlinksShowsItYetTheGameAndItsReplayStayAsTheyWere) {
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    bool paused = false;
    for (int i = 0; i < 400; ++i) {
        NullSetKey(0xCD, i % 200 < 120);
        AdvanceNullClock(16);
        RunFrame(FrontSurface, BackSurface);
        if (!paused && RobotBlinkedOut(playerObject)) {
            // Paused by the key, then switched away and back: the picture redrawn with the robot.
            paused = true;
            TogglePause(BackSurface);
            ShowPausedFrame(FrontSurface, BackSurface);
            WindowFocusEvent(gameWindow, false);
            WindowFocusEvent(gameWindow, true);
            AdvanceNullClock(3000);
            ShowPausedFrame(FrontSurface, BackSurface);
            TogglePause(BackSurface);
        }
    }
    ASSERT_TRUE(paused) << "the robot never blinked out";
    NullSetKey(0xCD, false);
    const int32_t score = gameState.score, x = gameState.playerX, y = gameState.playerY;
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    const std::vector<fs::path> saved = Saved(run / "replays");
    ASSERT_EQ(saved.size(), 1u);

    std::string error;
    ASSERT_EQ(SetReplayToPlay(saved[0].string(), false, &error), 0) << error;
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    LoopUntilTheWindowIsGone(5000);
    EXPECT_EQ(gameWindow, nullptr) << "the replay did not end";
    EXPECT_TRUE(NullMessageBoxes().empty()) << NullMessageBoxes()[0].text;
    EXPECT_EQ(gameState.score, score);
    EXPECT_EQ(gameState.playerX, x);
    EXPECT_EQ(gameState.playerY, y);
}

}  // namespace
