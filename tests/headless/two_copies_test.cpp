// Two and more copies of the game sharing one home, ending their games or saving settings at the
// same moment: real headless games in processes of their own, through the real saving of replays,
// best scores and settings. No score, replay or setting may be lost, in any round.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/records/best_scores.h"
#include "app/play/game_summary.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "game/game_state.h"
#include "headless_fixture.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"
#include "render/warp.h"
#include "res/replay_file.h"
#include "res/resource_file.h"
#include "support/read_text.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

constexpr int COPIES = 4;
constexpr int ROUNDS = 8;

void Pass(uint32_t ms = 16) {
    int code = 0;
    Message m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE)) MessageLoopPass(&code);
    AdvanceNullClock(ms);
    MessageLoopPass(&code);
}

// One copy of the game: plays a while, waits until `go` is closed by the test, then loses its
// last life with `score`, which saves its replay and its score. Its exit code says how it went.
[[noreturn]] void Copy(const fs::path& data, const fs::path& state, int go, int32_t score) {
    int status = 1;
    static const Instance instance{nullptr, 0};
    SetDataFolder(data.string().c_str());
    SetNullTickCount(50000);
    SetNullCalendarTime(1766677200);   // every copy the same second: the same replay names
    SetBestScoresFile((state / "scores.txt").generic_string());
    SetReplayFolder((state / "replays").generic_string());
    if (CreateWarpTexture() == 0 && (RegisterWindowClasses(&instance), StartGame() == 0)) {
        for (int i = 0; i < 120; ++i) Pass();
        char byte;
        while (read(go, &byte, 1) > 0) {
        }
        gameState.score = score;
        gameState.gameOver = 1;
        Pass();
        status = GameSummaryShowing() ? 0 : 2;
    }
    std::fflush(nullptr);
    _exit(status);
}

TEST(TwoCopies, GamesEndedAtOnceKeepEveryScoreAndEveryReplay) {
    const fs::path data = BuiltDataSetDir();
    ASSERT_FALSE(data.empty()) << "no default data set built";
    const fs::path root = MakeTempFolder("vx-copies-");
    ASSERT_FALSE(root.empty());
    testing::internal::CaptureStdout();
    LoadSettings((root / "vexmire.ini").string().c_str());
    testing::internal::GetCapturedStdout();
    ApplySettings();
    NullInputReset();
    for (int round = 0; round < ROUNDS; ++round) {
        const fs::path state = root / ("round-" + std::to_string(round));
        fs::create_directories(state);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> copies;
        std::set<int32_t> scores;
        for (int c = 0; c < COPIES; ++c) {
            const int32_t score = 100 * (c + 1) + round;
            scores.insert(score);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                Copy(data, state, go[0], score);
            }
            copies.push_back(pid);
        }
        close(go[0]);
        close(go[1]);   // every copy ends its game now
        for (pid_t pid : copies) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a copy failed";
        }

        // Every score in the table, best first.
        std::string expected = "vexmire-scores 2\n";
        for (auto s = scores.rbegin(); s != scores.rend(); ++s) expected += std::to_string(*s) + " 1766677200 3 LEVEL01.FMP\n";
        EXPECT_EQ(ReadText(state / "scores.txt"), expected) << "round " << round;
        // Every game's replay, whole, under a name of its own; no part file left.
        std::set<int32_t> replayed;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(state / "replays")) {
            names.push_back(e.path().filename().string());
            ReplayData r;
            std::string error;
            EXPECT_EQ(ReadReplayFile(e.path().string(), &r, &error), 0) << "round " << round << ": " << error;
            replayed.insert(r.finalScore);
        }
        EXPECT_EQ(replayed, scores) << "round " << round << ": " << testing::PrintToString(names);
        EXPECT_EQ(names.size(), size_t(COPIES)) << "round " << round << ": " << testing::PrintToString(names);
    }
    ResetSettings();
    ApplySettings();
    fs::remove_all(root);
}

// The settings: each copy changes a setting of its own (as the volume keys or the options screen
// do) at the same moment, with the file there or not yet; the file ends with every change.
TEST(TwoCopies, SettingsSavedAtOnceKeepEveryChange) {
    const fs::path root = MakeTempFolder("vx-copies-settings-");
    ASSERT_FALSE(root.empty());
    const std::vector<std::pair<std::string, std::string>> changes = {
        {"audio.volume", "11"}, {"audio.music_volume", "22"}, {"audio.effects_volume", "33"}, {"gamepad.dead_zone", "44"}};
    for (int round = 0; round < ROUNDS; ++round) {
        const std::string file = (root / ("round-" + std::to_string(round) + ".ini")).string();
        // Every other round the copies find no file yet: each may make it, none over another's change.
        if (round % 2 == 0) {
            testing::internal::CaptureStdout();
            ASSERT_EQ(LoadSettings(file.c_str()), 0);   // written with every default
            testing::internal::GetCapturedStdout();
        }
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> copies;
        for (const auto& change : changes) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(go[1]);
                std::string error;
                int status = LoadSettings(file.c_str()) == 0 && OverrideSetting(change.first, change.second, &error) == 0 ? 0 : 1;
                char byte;
                while (read(go[0], &byte, 1) > 0) {
                }
                if (status == 0 && SaveSetting(change.first) != 0) status = 2;
                std::fflush(nullptr);
                _exit(status);
            }
            copies.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : copies) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": a copy failed";
        }
        ASSERT_EQ(LoadSettings(file.c_str()), 0);
        for (const auto& change : changes)
            EXPECT_EQ(SettingText(change.first), change.second) << "round " << round << ": " << change.first << " lost";
    }
    ResetSettings();
    ApplySettings();
    fs::remove_all(root);
}

}  // namespace
