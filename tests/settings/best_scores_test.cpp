// The best scores table: its order and ties, the ten kept, and its file (damaged, oversized, unwritable).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/records/best_scores.h"
#include "platform/system.h"
#include "support/read_text.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

std::string Scores(const BestScores& table) {
    std::string s;
    // score@date, then /difficulty/level for a game not at 3 on the first level
    for (const BestScore& b : table) {
        s += std::to_string(b.score) + "@" + std::to_string(b.date);
        if (b.difficulty != 3 || b.level != "LEVEL01.FMP") s += "/" + std::to_string(b.difficulty) + "/" + b.level;
        s += " ";
    }
    return s;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(BestScores, NewScoresTakeTheirPlaceBelowEqualOnesAndOnlyTheTenBestStay) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;   // scores already there, dated 1, 2, ...
        int32_t score;                 // the new one, dated 100
        int place;
        const char* after;
    } cases[] = {
        {"an empty table", {}, 1, 0, "1@100 "},
        {"a game with no points", {500}, 0, -1, "500@1 "},
        {"no points, in an empty table", {}, 0, -1, ""},
        {"best", {500, 300}, 900, 0, "900@100 500@1 300@2 "},
        {"between", {500, 300}, 400, 1, "500@1 400@100 300@2 "},
        {"last", {500, 300}, 100, 2, "500@1 300@2 100@100 "},
        {"a tie goes below the score reached first", {500, 300}, 500, 1, "500@1 500@100 300@2 "},
        {"ties below ties", {500, 500, 300}, 500, 2, "500@1 500@2 500@100 300@3 "},
        {"a full table drops its last", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 5, 6,
         "10@1 9@2 8@3 7@4 6@5 5@6 5@100 4@7 3@8 2@9 "},
        {"a full table keeps out a lower score", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0, -1,
         "10@1 9@2 8@3 7@4 6@5 5@6 4@7 3@8 2@9 1@10 "},
        {"a full table keeps out a tie with its last", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 1, -1,
         "10@1 9@2 8@3 7@4 6@5 5@6 4@7 3@8 2@9 1@10 "},
    };
    for (const Case& c : cases) {
        BestScores table;
        int64_t date = 1;
        for (int32_t s : c.before) table.push_back({s, date++});
        EXPECT_EQ(AddBestScore(&table, c.score, 100), c.place) << c.what;
        EXPECT_EQ(Scores(table), c.after) << c.what;
    }
}

TEST(BestScores, EachLevelKeepsItsOwnTenBest) {
    // Ten on the first level (10 down to 1, dated 1 to 10), two on another.
    BestScores table;
    for (int32_t s = 10; s >= 1; --s) table.push_back({s, 11 - s});
    table.insert(table.begin() + 2, {9, 50, 3, "Shaft.FMP"});
    table.push_back({1, 60, 3, "Shaft.FMP"});
    struct Case {
        int32_t score;
        const char* level;
        int place;   // among its level's
        const char* after;
    } cases[] = {
        // A full level keeps out a low score; another level's does not count towards it.
        {1, "LEVEL01.FMP", -1, "10@1 9@2 9@50/3/Shaft.FMP 8@3 7@4 6@5 5@6 4@7 3@8 2@9 1@10 1@60/3/Shaft.FMP "},
        {2, "Shaft.FMP", 1, "10@1 9@2 9@50/3/Shaft.FMP 8@3 7@4 6@5 5@6 4@7 3@8 2@9 2@100/3/Shaft.FMP 1@10 1@60/3/Shaft.FMP "},
        // The first level's eleventh goes, the other level's scores stay.
        {20, "LEVEL01.FMP", 0, "20@100 10@1 9@2 9@50/3/Shaft.FMP 8@3 7@4 6@5 5@6 4@7 3@8 2@9 2@100/3/Shaft.FMP 1@60/3/Shaft.FMP "},
        {9, "Maze.FMP", 0, "20@100 10@1 9@2 9@50/3/Shaft.FMP 9@100/3/Maze.FMP 8@3 7@4 6@5 5@6 4@7 3@8 2@9 2@100/3/Shaft.FMP 1@60/3/Shaft.FMP "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddBestScore(&table, c.score, 100, 3, c.level), c.place) << c.score << " on " << c.level;
        EXPECT_EQ(Scores(table), c.after) << c.score << " on " << c.level;
    }
    EXPECT_EQ(Scores(BestScoresOn(table, "Shaft.FMP")), "9@50/3/Shaft.FMP 2@100/3/Shaft.FMP 1@60/3/Shaft.FMP ");
    EXPECT_EQ(BestScoresOn(table, "LEVEL01.FMP").size(), 10u);
    EXPECT_TRUE(BestScoresOn(table, "Tower.FMP").empty());

    // Read from a file: ten of each level stay, the eleventh of one is named.
    std::string text = "vexmire-scores 2\n";
    for (int i = 1; i <= 11; ++i) text += std::to_string(100 - i) + " " + std::to_string(i) + " 3 LEVEL01.FMP\n";
    for (int i = 1; i <= 10; ++i) text += std::to_string(50 - i) + " " + std::to_string(i) + " 3 Shaft.FMP\n";
    BestScores back;
    std::vector<int> dropped;
    std::string why;
    ASSERT_TRUE(ParseBestScores(Bytes(text), &back, &dropped, &why)) << why;
    EXPECT_EQ(back.size(), 20u);
    EXPECT_EQ(dropped, std::vector<int>{12});
}

TEST(BestScores, TheFileIsReadBackAsWrittenAndPutInOrder) {
    const BestScores table = {{2147483647, 253402300799, 5, "LEVEL01.FMP"},
                              {5000, 1766677200, 3, "My Level.FMP"},
                              {5000, 1766677300, 1, "LEVEL01.FMP"},
                              {1, 0, 3, "LEVEL01.FMP"}};
    const std::string text = FormatBestScores(table);
    EXPECT_EQ(text, "vexmire-scores 2\n2147483647 253402300799 5 LEVEL01.FMP\n5000 1766677200 3 My Level.FMP\n"
                    "5000 1766677300 1 LEVEL01.FMP\n1 0 3 LEVEL01.FMP\n");
    BestScores back;
    std::vector<int> dropped;
    std::string why;
    ASSERT_TRUE(ParseBestScores(Bytes(text), &back, &dropped, &why)) << why;
    EXPECT_EQ(Scores(back), Scores(table));
    EXPECT_TRUE(dropped.empty());
}

TEST(BestScores, EveryLineThatReadsIsKeptAndTheOthersAreNamed) {
    const std::string eleven = [] {
        std::string t = "vexmire-scores 1\n";
        for (int i = 0; i < 11; ++i) t += std::to_string(100 - i) + " 1\n";
        return t;
    }();
    struct Case {
        std::string text;
        const char* table;
        std::vector<int> dropped;
    } cases[] = {
        {"", "", {}},
        {"vexmire-scores 1", "", {}},
        {"vexmire-scores 1\r\n7 3\r\n", "7@3 ", {}},
        {"vexmire-scores 1\n\n1 5\n9 6\n\n1 2", "9@6 1@2 1@5 ", {}},   // by score, then the earlier date
        // what an editor or a hand adds around the fields is no loss
        {"\xEF\xBB\xBFvexmire-scores 1\n700 5\n", "700@5 ", {}},
        {"vexmire-scores 1 \n700 5 \n 300\t6\n\t \n", "700@5 300@6 ", {}},
        {"vexmire-scores 1\n5  1\n", "5@1 ", {}},
        {"700 5\n300 6\n", "700@5 300@6 ", {}},   // the header line lost
        // a game with no points was never a best score, and goes without a word
        {"vexmire-scores 1\n0 5\n800 6\n0 7\n", "800@6 ", {}},
        // lines that do not read go, the others stay
        {"<html>not scores</html>\n", "", {1}},
        {"vexmire-scores 3\n1 1\n", "1@1 ", {1}},
        {"\xff\xfe\x00\x01", "", {1}},
        {"vexmire-scores 1\n12 34 56\n40 1\n", "40@1 ", {2}},
        {"vexmire-scores 1\n12\n", "", {2}},
        {"vexmire-scores 1\n1 1\n-5 1\n", "1@1 ", {3}},
        {"vexmire-scores 1\n+5 1\n", "", {2}},
        {"vexmire-scores 1\n2147483648 1\n", "", {2}},
        {"vexmire-scores 1\n5 253402300800\n", "", {2}},
        {"vexmire-scores 1\n5 99999999999999999999999\n", "", {2}},
        {"vexmire-scores 1\n500 1766677200\n500", "500@1766677200 ", {3}},
        // the second version: the difficulty and the level's name, the rest of the line
        {"vexmire-scores 2\n700 5 5 LEVEL02.FMP\n300 6 3 My  Level .FMP \r\n", "700@5/5/LEVEL02.FMP 300@6/3/My  Level .FMP ", {}},
        {"vexmire-scores 2\n9 9\n8 8 3 LEVEL01.FMP\n", "9@9 8@8 ", {}},   // a first version's line kept in it
        {"vexmire-scores 2\n1 1 0 L\n2 2 6 L\n3 3 x L\n4 4 5 L\n5 5 3\n", "4@4/5/L ", {2, 3, 4, 6}},
        // an eleventh score: the ten best stay, the lowest goes, wherever its line was
        {eleven, "100@1 99@1 98@1 97@1 96@1 95@1 94@1 93@1 92@1 91@1 ", {12}},
        {"vexmire-scores 1\n5 1\n" + eleven.substr(17), "100@1 99@1 98@1 97@1 96@1 95@1 94@1 93@1 92@1 91@1 ",
         {2, 13}},
    };
    for (const Case& c : cases) {
        BestScores table = {{1, 1}};
        std::vector<int> dropped = {99};
        std::string why;
        ASSERT_TRUE(ParseBestScores(Bytes(c.text), &table, &dropped, &why)) << c.text << ": " << why;
        EXPECT_EQ(Scores(table), c.table) << c.text;
        EXPECT_EQ(dropped, c.dropped) << c.text;
    }
    BestScores table = {{1, 1}};
    std::vector<int> dropped;
    std::string why;
    EXPECT_FALSE(ParseBestScores(Bytes("vexmire-scores 1\n" + std::string(BEST_SCORES_FILE_BOUND, '\n')), &table,
                                 &dropped, &why));
    EXPECT_NE(why.find("bytes"), std::string::npos) << why;
    EXPECT_EQ(Scores(table), "1@1 ") << "a refused file changed the table";
}

class BestScoresFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder("vx-scores-");
        ASSERT_FALSE(folder.empty());
        // The "state" folder is not created here, so the first save has to make it.
        file = folder / "state" / "scores.txt";
    }
    void TearDown() override {
        SetBestScoresFile("");
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }
    // Sets the file and records the games, with what the program said on stderr.
    std::string Run(const std::vector<int32_t>& games) {
        // Capturing starts before the file is set, so a warning counts whether it comes from
        // setting the file or from recording a game.
        testing::internal::CaptureStderr();
        SetBestScoresFile(file.generic_string());
        int64_t date = 1000;
        // Games are dated 1000, 1001, ... in the order played, so Run({300, 700}) gives 700@1001
        // above 300@1000.
        for (int32_t s : games) RecordBestScore(s, date++);
        return testing::internal::GetCapturedStderr();
    }
    // The search moves on one character after each hit, so overlapping hits count too.
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
        return n;
    }
    fs::path folder, file;
};

TEST_F(BestScoresFile, GamesAreWrittenToANewFolderAndSeenByTheNextRun) {
    EXPECT_EQ(Run({300, 700}), "");
    EXPECT_EQ(ReadText(file), "vexmire-scores 2\n700 1001 3 LEVEL01.FMP\n300 1000 3 LEVEL01.FMP\n");
    // Another run ends a game in between: its score is kept, not overwritten by this run's table.
    std::ofstream(file) << "vexmire-scores 1\n800 900\n700 1001\n300 1000\n";
    EXPECT_EQ(RecordBestScore(750, 2000), 1);
    EXPECT_EQ(Scores(CurrentBestScores()), "800@900 750@2000 700@1001 300@1000 ");
    SetBestScoresFile(file.generic_string());
    EXPECT_EQ(Scores(CurrentBestScores()), "800@900 750@2000 700@1001 300@1000 ");
    // Removed while the program runs: the player starts afresh.
    fs::remove(file);
    EXPECT_EQ(RecordBestScore(5, 3000), 0);
    EXPECT_EQ(ReadText(file), "vexmire-scores 2\n5 3000 3 LEVEL01.FMP\n");
}

TEST_F(BestScoresFile, ADamagedFileKeepsWhatReadsNamesTheRestAndIsSetAsideBeforeTheFirstWrite) {
    const std::string big = "vexmire-scores 1\n" + std::string(1 << 20, '7');
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;     // in the one warning
        const char* table;    // after games of 40 and 60
    } cases[] = {
        {"a foreign file", "<html>not scores</html>\n", "line 1 of", "60@1001 40@1000 "},
        {"a cut line", "vexmire-scores 1\n500 1766677200\n500", "line 3 of", "500@1766677200 60@1001 40@1000 "},
        {"lines that do not read among good ones", "vexmire-scores 1\n900 5\nnine 6\n800 7\n-1 8\n",
         "lines 3 and 5 of", "900@5 800@7 60@1001 40@1000 "},
        {"oversized", big, "cannot be used", "60@1001 40@1000 "},
    };
    for (const Case& c : cases) {
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::string said = Run({40, 60});
        EXPECT_EQ(Count(said, "warning"), 1u) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(ShownPath(file.generic_string() + ".bad")), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(Scores(CurrentBestScores()), c.table) << c.what;
        // The file holds what read and the games; the file as the player had it is beside it.
        EXPECT_EQ(ReadText(file), FormatBestScores(CurrentBestScores())) << c.what;
        EXPECT_EQ(ReadText(file.string() + ".bad"), c.bytes) << c.what;
        // Written anew, it is whole again: the next run says nothing.
        EXPECT_EQ(Run({}), "") << c.what;
    }
    // One kept aside earlier stays: the next goes beside it under a free name.
    std::ofstream(file, std::ios::binary) << "vexmire-scores 1\nbroken\n";
    Run({70});
    EXPECT_EQ(ReadText(file.string() + ".bad"), big);
    EXPECT_EQ(ReadText(file.string() + ".bad-2"), "vexmire-scores 1\nbroken\n");
    EXPECT_EQ(ReadText(file), "vexmire-scores 2\n70 1000 3 LEVEL01.FMP\n");
}

TEST_F(BestScoresFile, TheBytesAPlayerOrAnEditorAddsLoseNoEarlierScore) {
    // A byte-order mark, a trailing space, an eleventh line: every earlier best score stays.
    std::string eleven = "\xEF\xBB\xBFvexmire-scores 1 \n";
    for (int i = 0; i < 11; ++i) eleven += std::to_string(1000 - i * 10) + " " + std::to_string(100 + i) + " \r\n";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << eleven;
    const std::string said = Run({955});
    EXPECT_EQ(Count(said, "warning"), 1u) << said;
    EXPECT_NE(said.find("line 12 of"), std::string::npos) << said;
    std::string expected = "vexmire-scores 2\n";
    for (const char* line : {"1000 100", "990 101", "980 102", "970 103", "960 104", "955 1000", "950 105", "940 106",
                             "930 107", "920 108"})
        expected += std::string(line) + " 3 LEVEL01.FMP\n";
    EXPECT_EQ(ReadText(file), expected);
}

TEST_F(BestScoresFile, GamesWithNoPointsTakeNoRow) {
    EXPECT_EQ(Run({0, 0}), "");
    EXPECT_TRUE(CurrentBestScores().empty());
    EXPECT_FALSE(fs::exists(file)) << "a table of no scores was written";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "vexmire-scores 1\n500 10\n0 11\n0 12\n";
    EXPECT_EQ(Run({0, 20}), "");
    EXPECT_EQ(Scores(CurrentBestScores()), "500@10 20@1001 ");
    EXPECT_EQ(ReadText(file), "vexmire-scores 2\n500 10 3 LEVEL01.FMP\n20 1001 3 LEVEL01.FMP\n");
}

TEST_F(BestScoresFile, AFolderInThePlaceOfTheFileGivesOneWarningAndTheGameGoesOn) {
    // A folder where the file would be: the same one warning, and the game still goes on (whether
    // the file can then take the folder's place is the system's affair).
    fs::remove(file);
    fs::create_directories(file);
    const std::string said = Run({9, 8});
    EXPECT_EQ(Count(said, "cannot be used"), 1u) << said;
    EXPECT_EQ(Scores(CurrentBestScores()), "9@1000 8@1001 ");
}

TEST_F(BestScoresFile, AFolderThatCannotBeWrittenGivesOneWarningAndKeepsTheTableWhileRunning) {
    struct Case {
        const char* what;
        bool needsPermissions;
        std::function<void()> make;
    } cases[] = {
        {"a read-only folder", true,
         [this] {
             fs::create_directories(file.parent_path());
             fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         }},
        {"a file where the folder would be", false,
         [this] { std::ofstream(file.parent_path()) << "in the way"; }},
    };
    for (const Case& c : cases) {
        // Permission bits do not stop the superuser, nor anyone on Windows.
        if (c.needsPermissions && !PermissionBitsHold()) continue;
        // Clears what the case before left. Write permission has to come back first, or a
        // read-only folder's contents could not be removed.
        if (fs::exists(file.parent_path())) {
            fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(file.parent_path());
        }
        c.make();
        // Three games that cannot be saved give one warning between them, while the table in
        // memory still takes and sorts all three.
        const std::string said = Run({10, 30, 20});
        EXPECT_EQ(Count(said, "warning"), 1u) << c.what << ": " << said;
        EXPECT_NE(said.find("not saved"), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(Scores(CurrentBestScores()), "30@1001 20@1002 10@1000 ") << c.what;
        EXPECT_FALSE(fs::exists(file)) << c.what;
    }
}

}  // namespace
