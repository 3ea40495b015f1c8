// Choosing the level: a path, a name in the data set or in the player's levels folder, what is
// refused, and a replay tied to the level it was played on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/level_choice.h"
#include "app/records/replay.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "game/game_state.h"
#include "headless_fixture.h"
#include "map/level_map.h"
#include "platform/null/null_platform.h"
#include "platform/system.h"
#include "render/warp.h"
#include "res/data_fingerprint.h"
#include "res/replay_file.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The first level with a "STRT" chunk added: another level, whose robot starts at (x, y).
std::vector<uint8_t> WithStart(std::vector<uint8_t> level, int x, int y) {
    // A four-letter id, the length 4 with its high byte first, then x and y as 16-bit values with
    // the low byte first: (96, 64) gives the data bytes 60 00 40 00 in hex.
    const uint8_t chunk[] = {'S', 'T', 'R', 'T', 0, 0, 0, 4, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8)};
    level.insert(level.end(), std::begin(chunk), std::end(chunk));
    // The length at bytes 4 to 7 counts what follows the first 8 bytes, so it must grow with the
    // added chunk. A level of 1000 bytes becomes 1012 and stores 1004, written high byte first as
    // 00 00 03 EC. The level passed in must already have that 8-byte head.
    const uint32_t length = uint32_t(level.size() - 8);
    for (int i = 0; i < 4; ++i) level[4 + i] = uint8_t(length >> (24 - 8 * i));
    return level;
}

// Each test plays in a temporary folder holding the pack and an empty levels folder, to which it
// adds its own level files. The chosen level, the replay to play and the folders set here are
// global state, so TearDown resets them for the next test.
class LevelChoice : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path data = BuiltDataSetDir();
        ASSERT_FALSE(data.empty()) << "no default data set built";
        home = fs::current_path();
        run = MakeTempFolder("vx_level_choice_");
        ASSERT_FALSE(run.empty());
        // No loose level file is copied beside the pack; `first` is read from the built data set
        // only for comparing and for making other levels.
        fs::copy_file(data / "VXDATA.GWP", run / "VXDATA.GWP");
        first = ReadBytes(data / "LEVEL01.FMP");
        fs::current_path(run);
        levels = run / "levels";
        SetLevelsFolder(levels.string());
        fs::create_directories(levels);
        NullClearMessageBoxes();
        SetNullTickCount(50000);
        SetNullCalendarTime(1766677200);
        static const Instance instance{nullptr, 0};
        ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
        RegisterWindowClasses(&instance);
        SetReplayFolder((run / "replays").string());
    }
    void TearDown() override {
        // The game goes first, while its replay folder is still set and its files still exist.
        EndGameAndRelease();
        settings.game.level = DEFAULT_LEVEL;
        SetReplayFolder("");
        ForgetReplayToPlay();
        SetLevelsFolder("");
        // TearDown also runs when an ASSERT ended SetUp early, so either path may still be empty.
        if (!home.empty()) fs::current_path(home);
        if (!run.empty()) fs::remove_all(run);
    }
    // A short game on the chosen level, ended by its window going; the replay it saved.
    fs::path PlayOn(const std::string& level) {
        settings.game.level = level;
        const size_t before = Replays().size();
        EXPECT_EQ(StartGame(), 0) << StartErrorText();
        // 150 frames of 16 ms make 2.4 seconds on the null clock. RunFrame is called directly,
        // with no message loop, so the window's destruction below is what ends the game and gets
        // its replay saved.
        for (int i = 0; i < 150 && IsWindow(gameWindow); ++i) {
            AdvanceNullClock(16);
            RunFrame(FrontSurface, BackSurface);
        }
        DestroyWindow(gameWindow);
        // The handle is cleared because EndGameAndRelease and the next start must not meet a
        // destroyed window.
        gameWindow = nullptr;
        std::vector<fs::path> now = Replays();
        EXPECT_EQ(now.size(), before + 1);
        // Replays() sorts by write time, oldest first, so the last entry is the one just saved.
        return now.empty() ? fs::path() : now.back();
    }
    std::vector<fs::path> Replays() const {
        std::vector<fs::path> files;
        std::error_code ec;
        // With the error code, a folder that does not exist yet gives an empty list instead of an
        // exception, as may happen before the first game is saved.
        for (const auto& e : fs::directory_iterator(run / "replays", ec)) files.push_back(e.path());
        std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        return files;
    }
    // Plays `replay` through Start on the chosen level; the message box it ends with, "" for none.
    std::string Watch(const fs::path& replay, const std::string& level) {
        settings.game.level = level;
        std::string error;
        // Must come before StartGame, which then plays this replay instead of a new game.
        EXPECT_EQ(SetReplayToPlay(replay.string(), false, &error), 0) << error;
        // Cleared so that the first box read at the end belongs to this run.
        NullClearMessageBoxes();
        // A replay refused for its level still starts with 0; the refusal comes as a message box,
        // so callers look at the text returned.
        EXPECT_EQ(StartGame(), 0) << StartErrorText();
        // At most 3000 passes, 48 seconds on the null clock, against the 2.4 seconds PlayOn
        // records: a replay that never ends cannot hang the test.
        for (int pass = 0; IsWindow(gameWindow) && pass < 3000; ++pass) {
            AdvanceNullClock(16);
            int code = 0;
            if (!MessageLoopPass(&code)) break;
        }
        // Otherwise the next StartGame, such as one in PlayOn, would find this replay still set.
        ForgetReplayToPlay();
        return NullMessageBoxes().empty() ? "" : NullMessageBoxes()[0].text;
    }
    fs::path home, run, levels;
    std::vector<uint8_t> first;
};

TEST_F(LevelChoice, APathANameInTheDataSetOrOneInTheLevelsFolder) {
    const std::vector<uint8_t> other = WithStart(first, 96, 64);
    fs::create_directories(run / "mods");
    WriteBytes(run / "mods/Tower.fmp", other);
    WriteBytes(levels / "Cellar.FMP", other);
    WriteBytes(levels / "LEVEL01.FMP", other);   // the data set's comes first
    // Not a level file; the list of available levels below must leave it out.
    WriteBytes(levels / "notes.txt", {'h', 'i'});
    // An empty choice means the default level, and a choice with a path goes by its last part
    // alone: mods/Tower.fmp is named Tower.fmp.
    struct Case {
        std::string choice, name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", DEFAULT_LEVEL, first},
        {"LEVEL01.FMP", "LEVEL01.FMP", first},
        {(run / "mods/Tower.fmp").string(), "Tower.fmp", other},
        {"mods/Tower.fmp", "Tower.fmp", other},
        {"Cellar.FMP", "Cellar.FMP", other},
    };
    for (const Case& c : cases) {
        LevelFile level;
        std::string error;
        ASSERT_TRUE(ReadChosenLevel(c.choice, &level, &error)) << c.choice << ": " << error;
        EXPECT_EQ(level.name, c.name) << c.choice;
        EXPECT_TRUE(level.bytes == c.bytes) << c.choice;
    }
    // The data set's levels come first, then the levels folder's. LEVEL01.FMP is in both but
    // listed once, and Tower.fmp is absent because mods is not the levels folder.
    EXPECT_EQ(AvailableLevels(), (std::vector<std::string>{"LEVEL01.FMP", "LEVEL02.FMP", "LEVEL03.FMP", "Cellar.FMP"}));

    // The game plays it: the start the level names, and the name it goes by.
    settings.game.level = "Cellar.FMP";
    ASSERT_EQ(StartGame(), 0) << StartErrorText();
    EXPECT_EQ(CurrentLevelName(), "Cellar.FMP");
    // The hash covers the whole file, added chunk included, which is what tells two levels of one
    // name apart.
    EXPECT_EQ(CurrentLevelHash(), HashBytes(other.data(), other.size()));
    // Read before any frame has run, so the robot still stands where the added chunk puts it.
    EXPECT_EQ(gameState.playerX, 96);
    EXPECT_EQ(gameState.playerY, 64);
}

TEST_F(LevelChoice, ALevelThatCannotBeHadStopsTheStartNamingIt) {
    // Four bytes only: the file is found but cannot be loaded, so its message must differ from
    // that of a missing one.
    WriteBytes(levels / "Broken.fmp", {'F', 'O', 'R', 'M'});
    struct Case {
        std::string choice;
        std::vector<std::string> said;
    } cases[] = {
        {"Nowhere.fmp", {"Nowhere.fmp was found neither", "nor in the levels folder " + ShownPath(levels.string())}},
        {"gone/Nowhere.fmp", {"gone/Nowhere.fmp"}},
        {"Broken.fmp", {"Broken.fmp could not be loaded: ", "too short"}},
    };
    for (const Case& c : cases) {
        settings.game.level = c.choice;
        NullClearMessageBoxes();
        EXPECT_EQ(StartGame(), -1) << c.choice;
        // Fragments are looked for one by one, which leaves the wording between them free.
        for (const std::string& words : c.said)
            EXPECT_NE(std::string(StartErrorText()).find(words), std::string::npos) << c.choice << ": " << StartErrorText();
        EXPECT_FALSE(IsWindow(gameWindow)) << c.choice;
        Message m;
        // A failed start leaves a quit message in the queue; it is removed so that the next case
        // begins with none.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(LevelChoice, AReplayNamesItsLevelAndIsRefusedOnAnother) {
    WriteBytes(levels / "Cellar.FMP", WithStart(first, 96, 64));
    // Same bytes, another name: still another level to a replay.
    WriteBytes(levels / "Copy.FMP", WithStart(first, 96, 64));
    // Kept under its own name until the end of the test, where it takes the place of Cellar.FMP.
    WriteBytes(levels / "Changed.FMP", WithStart(first, 128, 64));
    const fs::path onFirst = PlayOn(DEFAULT_LEVEL);
    const fs::path onCellar = PlayOn("Cellar.FMP");
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(onFirst.string(), &r, &error), 0) << error;
    // An empty name in a replay stands for the default level, and the refusals below still report
    // it as LEVEL01.FMP.
    EXPECT_EQ(r.levelName, "") << "the first level's replays stay as they were";
    ASSERT_EQ(ReadReplayFile(onCellar.string(), &r, &error), 0) << error;
    EXPECT_EQ(r.levelName, "Cellar.FMP");

    // Both replays first run to their end without a box on their own levels, so the refusals that
    // follow come from the level and not from a bad recording.
    EXPECT_EQ(Watch(onCellar, "Cellar.FMP"), "");
    EXPECT_EQ(Watch(onFirst, DEFAULT_LEVEL), "");
    struct Case {
        fs::path replay;
        std::string level, said;
    } cases[] = {
        {onCellar, DEFAULT_LEVEL, "was played on the level Cellar.FMP, this game is on LEVEL01.FMP: it is not played (tick 0)"},
        {onFirst, "Cellar.FMP", "was played on the level LEVEL01.FMP, this game is on Cellar.FMP"},
        {onCellar, "Copy.FMP", "was played on the level Cellar.FMP, this game is on Copy.FMP"},
    };
    for (const Case& c : cases) {
        const std::string box = Watch(c.replay, c.level);
        EXPECT_NE(box.find(c.said), std::string::npos) << c.level << ": " << box;
    }
    // Watched without a level of its own choosing, a replay plays on the one it names.
    for (const fs::path& replay : {onCellar, onFirst}) {
        // Starts from the level the replay was not played on, so that the choice has to change for
        // the check to pass.
        settings.game.level = replay == onCellar ? DEFAULT_LEVEL : "Cellar.FMP";
        std::string error;
        ASSERT_EQ(SetReplayToPlay(replay.string(), false, &error), 0) << error;
        EXPECT_TRUE(ChooseLevelOfReplayToPlay());
        EXPECT_EQ(settings.game.level, replay == onCellar ? "Cellar.FMP" : DEFAULT_LEVEL);
        ForgetReplayToPlay();
    }
    // One naming a level that cannot be found leaves the choice as it was.
    ReplayData gone;
    // A valid replay is read, given a level name that no file has, and written again, so only the
    // name can be what fails.
    ASSERT_EQ(ReadReplayFile(onCellar.string(), &gone, &error), 0) << error;
    gone.levelName = "Gone.FMP";
    ASSERT_EQ(WriteReplayFile((run / "gone.vxr").string(), EncodeReplay(gone), &error), 0) << error;
    // Neither the default level nor the replay's, so a fallback to the default would show as a
    // change too.
    settings.game.level = "Copy.FMP";
    ASSERT_EQ(SetReplayToPlay((run / "gone.vxr").string(), false, &error), 0) << error;
    EXPECT_FALSE(ChooseLevelOfReplayToPlay());
    EXPECT_EQ(settings.game.level, "Copy.FMP");
    ForgetReplayToPlay();

    // Another file of that name: refused by its content.
    fs::rename(levels / "Changed.FMP", levels / "Cellar.FMP");
    // The rename replaced the old Cellar.FMP: the name now matches the replay's, but the start is
    // at x 128 instead of 96, so only the content can give the refusal.
    const std::string box = Watch(onCellar, "Cellar.FMP");
    EXPECT_NE(box.find("was played on another level named Cellar.FMP"), std::string::npos) << box;
}

}  // namespace
