// The best scores table: its order and ties, the ten kept, and its file (damaged, oversized, unwritable).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/best_scores.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

// Checks the best scores from the inside out: adding to a table in memory, then the text format,
// then the file a running program keeps. Tables are compared as text, which Scores builds as
// "score@date " for each row, so one comparison covers the order, the number of rows and which of
// two equal scores stands first. The file tests share the program's current table and path, so a
// file has to be set before games are recorded. Run does both in that order and hands back what
// went to stderr, where the warnings are counted.
std::string Scores(const BestScores& table) {
    std::string s;
    for (const BestScore& b : table) s += std::to_string(b.score) + "@" + std::to_string(b.date) + " ";
    return s;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Binary mode keeps line ends as they are on disk, so the comparisons see the exact bytes. A file
// that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Places count from 0, and -1 means the score was not kept. With 500 and 300 in the table, a new
// 500 gets place 1: it goes below the equal score and above 300.
TEST(BestScores, NewScoresTakeTheirPlaceBelowEqualOnesAndOnlyTheTenBestStay) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;   // scores already there, dated 1, 2, ...
        int32_t score;                 // the new one, dated 100
        int place;
        const char* after;
    } cases[] = {
        {"an empty table", {}, 0, 0, "0@100 "},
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
        // Rows go in directly, without AddBestScore, so each case must list its scores from best
        // to worst. The dates 1, 2, ... differ from the new score's 100, which shows where a tie
        // landed.
        for (int32_t s : c.before) table.push_back({s, date++});
        EXPECT_EQ(AddBestScore(&table, c.score, 100), c.place) << c.what;
        EXPECT_EQ(Scores(table), c.after) << c.what;
    }
}

TEST(BestScores, TheFileIsReadBackAsWrittenAndPutInOrder) {
    // The first row holds the highest score and date that are accepted; one more of either is
    // refused in the damaged-file test. The two rows of 5000 differ only by date, and the earlier
    // comes first.
    const BestScores table = {{2147483647, 253402300799}, {5000, 1766677200}, {5000, 1766677300}, {0, 0}};
    const std::string text = FormatBestScores(table);
    EXPECT_EQ(text, "vexmire-scores 1\n2147483647 253402300799\n5000 1766677200\n5000 1766677300\n0 0\n");
    BestScores back;
    std::string why;
    ASSERT_TRUE(ParseBestScores(Bytes(text), &back, &why)) << why;
    EXPECT_EQ(Scores(back), Scores(table));

    struct Case {
        const char* text;
        const char* table;
    } accepted[] = {
        {"vexmire-scores 1", ""},
        {"vexmire-scores 1\r\n7 3\r\n", "7@3 "},
        {"vexmire-scores 1\n\n1 5\n9 6\n\n1 2", "9@6 1@2 1@5 "},   // by score, then the earlier date
    };
    for (const Case& c : accepted) {
        // The same table is used for each case, so parsing must replace what it held. The
        // header-only case expects no rows even though four were there before.
        ASSERT_TRUE(ParseBestScores(Bytes(c.text), &back, &why)) << c.text << ": " << why;
        EXPECT_EQ(Scores(back), c.table) << c.text;
    }
}

TEST(BestScores, ADamagedFileIsRefusedWithItsReason) {
    const std::string eleven = [] {
        std::string t = "vexmire-scores 1\n";
        for (int i = 0; i < 11; ++i) t += std::to_string(100 - i) + " 1\n";
        return t;
    }();
    // The reason only has to contain the given words. Lines are counted from 1 with the header
    // included. In the last case blank lines, which are otherwise accepted, take the text past the
    // bound, so its size alone is the reason.
    struct Case {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"vexmire-scores 2\n1 1\n", "first line"},
        {"\xff\xfe\x00\x01", "first line"},
        {"vexmire-scores 1\n12 34 56\n", "line 2"},
        {"vexmire-scores 1\n12\n", "line 2"},
        {"vexmire-scores 1\n1 1\n-5 1\n", "line 3"},
        {"vexmire-scores 1\n+5 1\n", "line 2"},
        {"vexmire-scores 1\n2147483648 1\n", "line 2"},
        {"vexmire-scores 1\n5 253402300800\n", "line 2"},
        {"vexmire-scores 1\n5 99999999999999999999999\n", "line 2"},
        {"vexmire-scores 1\n5  1\n", "line 2"},
        {eleven, "line 12"},
        {"vexmire-scores 1\n" + std::string(BEST_SCORES_FILE_BOUND, '\n'), "bytes"},
    };
    for (const Case& c : cases) {
        // A row put in beforehand shows whether a refused text leaves the table alone. The
        // eleven-score text has ten good rows ahead of the bad one, and none of them may get in.
        BestScores table = {{1, 1}};
        std::string why;
        EXPECT_FALSE(ParseBestScores(Bytes(c.text), &table, &why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        EXPECT_EQ(Scores(table), "1@1 ") << "a refused file changed the table";
    }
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
    EXPECT_EQ(ReadText(file), "vexmire-scores 1\n700 1001\n300 1000\n");
    // Another run ends a game in between: its score is kept, not overwritten by this run's table.
    std::ofstream(file) << "vexmire-scores 1\n800 900\n700 1001\n300 1000\n";
    // The new score must be added to what is in the file now, not to the table remembered from
    // Run. The 800 written in between puts 750 at place 1.
    EXPECT_EQ(RecordBestScore(750, 2000), 1);
    EXPECT_EQ(Scores(CurrentBestScores()), "800@900 750@2000 700@1001 300@1000 ");
    // Setting the same path again stands for the next start of the program and must give the same
    // table.
    SetBestScoresFile(file.generic_string());
    EXPECT_EQ(Scores(CurrentBestScores()), "800@900 750@2000 700@1001 300@1000 ");
    // Removed while the program runs: the player starts afresh.
    fs::remove(file);
    // Place 0 and a single row show that the remembered scores are not written back once their
    // file is gone.
    EXPECT_EQ(RecordBestScore(5, 3000), 0);
    EXPECT_EQ(ReadText(file), "vexmire-scores 1\n5 3000\n");
}

TEST_F(BestScoresFile, ADamagedOrOversizedFileGivesOneWarningAndAFreshTable) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a foreign file", "<html>not scores</html>\n"},
        {"a cut line", "vexmire-scores 1\n500 1766677200\n500"},
        {"oversized", "vexmire-scores 1\n" + std::string(1 << 20, '7')},
    };
    // Two games follow each bad file but only one warning may appear, and it must name the file.
    // The good 500 row ahead of the cut line is not rescued: the table and the rewritten file hold
    // just 60 and 40.
    for (const Case& c : cases) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        const std::string said = Run({40, 60});
        EXPECT_EQ(Count(said, "warning"), 1u) << c.what << ": " << said;
        EXPECT_NE(said.find(file.generic_string()), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(Scores(CurrentBestScores()), "60@1001 40@1000 ") << c.what;
        EXPECT_EQ(ReadText(file), "vexmire-scores 1\n60 1001\n40 1000\n") << c.what;
    }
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
