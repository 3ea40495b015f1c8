// Replays through vxplay on the default data set: the kept golden traces, repeatability, recorded
// replays played back and checked, and its errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "res/replay_file.h"
#include "support/read_text.h"
#include "support/test_system.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBinary = VX_BINARY_DIR;
const fs::path kGolden = fs::path(VX_SOURCE_DIR) / "tests" / "golden";
// The data set this build generated, the one its vxplay belongs with (build/data is make data's,
// shared by every build and made only when asked).
const fs::path kData = kBinary / "data-set";

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path, so a test can ask for it again instead of keeping it.
fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("vx_golden_" + std::to_string(ProcessId()) + "_" + name);
}

// Runs vxplay with the arguments; its exit status, with stderr kept in *errors (and stdout in
// *output when given).
int Play(const std::string& arguments, std::string* errors = nullptr, std::string* output = nullptr) {
    const fs::path err = Scratch("stderr"), out = Scratch("stdout");
    std::string command = ShellWord(BuiltProgram("vxplay")) + " " + arguments + " 2>" + ShellWord(err.string());
    if (output) command += " >" + ShellWord(out.string());
    int status = RunCommand(command);
    if (errors) *errors = ReadText(err);
    if (output) *output = ReadText(out);
    fs::remove(err);
    fs::remove(out);
    return status;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kData / "VXDATA.GWP")) << "no data set in " << kData << ", which the build makes";
    }
    std::string Run(const std::string& name, const std::string& extra = "") {
        const fs::path trace = Scratch(name + ".jsonl");
        std::string args = "--data " + kData.string() + " " + ReadText(kGolden / (name + ".args"));
        while (!args.empty() && (args.back() == '\n' || args.back() == ' ')) args.pop_back();
        if (fs::exists(kGolden / (name + ".input"))) args += " --input " + (kGolden / (name + ".input")).string();
        std::string errors;
        EXPECT_EQ(Play(args + " " + extra + " --trace " + trace.string(), &errors), 0) << errors;
        std::string text = ReadText(trace);
        fs::remove(trace);
        return text;
    }
};

TEST_F(Replay, GoldenTracesStillComeOut) {
    for (const char* name : {"idle", "door", "combat", "hunt", "gameover"}) {
        const std::vector<std::string> expected = Lines(ReadText(kGolden / (std::string(name) + ".jsonl")));
        const std::vector<std::string> got = Lines(Run(name));
        ASSERT_FALSE(expected.empty()) << name;
        for (size_t i = 0; i < expected.size() && i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << name << ": first difference on line " << i + 1
                                           << " (regenerate with tests/golden/regenerate.sh only on purpose)";
        EXPECT_EQ(got.size(), expected.size()) << name;
    }
}

TEST_F(Replay, TheKeptReplaysOfRealPlayStillComeOut) {
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(kGolden)) {
        if (entry.path().extension() != ".vxr") continue;
        ++kept;
        std::string errors, output;
        EXPECT_EQ(Play("--data " + kData.string() + " --replay " + entry.path().string() + " --verify", &errors, &output), 0)
            << entry.path().filename() << ": " << errors
            << "(record them anew with tests/golden/record-replays.sh only on purpose)";
        // A pass says so in one line naming the replay; nothing else is printed.
        const std::vector<std::string> lines = Lines(output);
        ASSERT_EQ(lines.size(), 1u) << output;
        EXPECT_NE(lines[0].find(entry.path().string() + " matches this game: "), std::string::npos) << lines[0];
        EXPECT_EQ(errors, "");
    }
    // Without this a folder with no replays would pass, the loop having checked nothing.
    EXPECT_GE(kept, 2);
}

TEST_F(Replay, TheSameSeedAndInputGiveTheSameTrace) {
    const std::string first = Run("hunt", "--every 7 --frame " + Scratch("a.png").string());
    const std::string second = Run("hunt", "--every 7 --frame " + Scratch("b.png").string());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(ReadText(Scratch("a.png")), ReadText(Scratch("b.png")));
    EXPECT_FALSE(ReadText(Scratch("a.png")).empty());
    fs::remove(Scratch("a.png"));
    fs::remove(Scratch("b.png"));
    // The last line comes after the last tick even when it is not a multiple of --every.
    const std::vector<std::string> lines = Lines(first);
    ASSERT_EQ(lines.size(), 3000u / 7 + 1);
    EXPECT_EQ(lines.back().rfind("{\"tick\":3000,", 0), 0u);
    EXPECT_EQ(lines[0].rfind("{\"tick\":7,", 0), 0u);
}

TEST_F(Replay, AnotherSeedGivesAnotherGame) {
    EXPECT_NE(Run("idle"), Run("idle", "--seed 2"));
}

// The control words of a replay one per tick, and back into runs.
std::vector<uint8_t> Expand(const ReplayData& r) {
    std::vector<uint8_t> words;
    // Runs of 3 x 4 and 2 x 0 become 4 4 4 0 0, so the word of tick t is at index t - 1.
    for (const ReplayWordRun& run : r.words) words.insert(words.end(), run.count, run.word);
    return words;
}
void Pack(ReplayData* r, const std::vector<uint8_t>& words) {
    r->words.clear();
    // Equal neighbours join one run, so 4 4 4 0 0 becomes two runs again and a changed word in the
    // middle of a run splits it in three.
    for (uint8_t w : words)
        if (!r->words.empty() && r->words.back().word == w) ++r->words.back().count;
        else r->words.push_back({w, 1});
}

TEST_F(Replay, ARecordedGamePlaysBackToTheSameTraceAndPassesTheCheck) {
    const fs::path replay = Scratch("hunt.vxr");
    Run("hunt", "--record " + replay.string());
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(replay.string(), &r, &error), 0) << error;
    EXPECT_EQ(r.seed, 7u);
    EXPECT_EQ(r.ticks, 3000u);
    EXPECT_EQ(r.checks.size(), 30u);
    EXPECT_EQ(r.endReason, REPLAY_END_STOPPED);

    const fs::path trace = Scratch("replayed.jsonl");
    EXPECT_EQ(Play("--data " + kData.string() + " --replay " + replay.string() + " --verify --every 30 --trace " +
                       trace.string(),
                   &error),
              0)
        << error;
    EXPECT_EQ(ReadText(trace), ReadText(kGolden / "hunt.jsonl"));
    fs::remove(trace);
    fs::remove(replay);
}

TEST_F(Replay, AChangedControlWordIsCaughtAtTheNextCheckRecord) {
    const fs::path replay = Scratch("combat.vxr");
    Run("combat", "--record " + replay.string());
    ReplayData r;
    std::string error;
    ASSERT_EQ(ReadReplayFile(replay.string(), &r, &error), 0) << error;
    // One tick of moving left where the robot stood or went elsewhere: its position differs at once.
    struct Case {
        // A change is caught at the first check at or after it: 250 at 300, but 301 has just
        // missed that check and waits for 400.
        size_t tick;
        const char* caught;
    } cases[] = {{250, "at tick 300: "}, {301, "at tick 400: "}, {1099, "at tick 1100: "}};
    for (const Case& c : cases) {
        // Starts from the recorded replay again, so the cases do not add up.
        ReplayData changed = r;
        std::vector<uint8_t> words = Expand(r);
        ASSERT_LT(c.tick, words.size());
        // Ticks count from 1, the index from 0. A word with bit 0x04 becomes 0x08 and any other
        // becomes 0x04, so the new word differs from the old one in both cases.
        words[c.tick - 1] = (words[c.tick - 1] & 0x04) ? 0x08 : 0x04;
        Pack(&changed, words);
        ASSERT_EQ(WriteReplayFile(replay.string(), EncodeReplay(changed), &error), 0) << error;
        const std::string args = "--data " + kData.string() + " --replay " + replay.string();
        std::string output;
        EXPECT_EQ(Play(args + " --verify", &error, &output), 1) << c.tick;
        EXPECT_EQ(output, "") << "no pass line for a replay that differs";
        EXPECT_NE(error.find(c.caught), std::string::npos) << c.tick << ": " << error;
        EXPECT_NE(error.find("playerX"), std::string::npos) << error;
        // Without --verify the difference is told but does not fail the run.
        EXPECT_EQ(Play(args, &error), 0) << c.tick;
        EXPECT_NE(error.find(c.caught), std::string::npos) << error;
    }
    // A final score that was never reached.
    ReplayData lying = r;
    // The controls are untouched here, so the game itself runs as recorded and the difference
    // shows at the end, tick 1500.
    lying.finalScore += 50;
    ASSERT_EQ(WriteReplayFile(replay.string(), EncodeReplay(lying), &error), 0) << error;
    EXPECT_EQ(Play("--data " + kData.string() + " --replay " + replay.string() + " --verify", &error), 1);
    EXPECT_NE(error.find("at tick 1500: final score"), std::string::npos) << error;
    fs::remove(replay);
}

TEST_F(Replay, AReplayOnAnotherDataSetIsRefused) {
    const fs::path replay = Scratch("idle.vxr");
    Run("idle", "--ticks 300 --record " + replay.string());
    // The same data with one pixel of the warp source changed.
    const fs::path other = Scratch("other-data");
    // The copy below does not overwrite, so leftovers of an earlier run would make it fail.
    fs::remove_all(other);
    fs::copy(kData, other, fs::copy_options::recursive);
    {
        // Opening for both reading and writing keeps the contents; writing alone would empty the
        // file. The block closes it before vxplay reads it.
        std::fstream f(other / "PARALAYR.GFX", std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(-1, std::ios::end);
        char last = 0;
        f.get(last);
        // Reading moved the position past the last byte, and a file stream needs a seek between
        // reading and writing.
        f.seekp(-1, std::ios::end);
        f.put(char(last ^ 1));
    }
    std::string error;
    // The unchanged data must still be accepted, which ties the refusal below to the one changed
    // byte.
    EXPECT_EQ(Play("--data " + kData.string() + " --replay " + replay.string(), &error), 0) << error;
    EXPECT_EQ(Play("--data " + other.string() + " --replay " + replay.string(), &error), 1);
    EXPECT_NE(error.find("another data set"), std::string::npos) << error;
    fs::remove_all(other);
    fs::remove(replay);
}

TEST(VxplayErrors, BadArgumentsAndBadScriptsAreRefused) {
    std::string errors;
    EXPECT_EQ(Play("--ticks", &errors), 2);
    EXPECT_NE(errors.find("Usage: vxplay [OPTIONS]"), std::string::npos) << errors;
    EXPECT_EQ(Play("--every 0", &errors), 2);
    const fs::path script = Scratch("bad.input");
    std::ofstream(script) << "# fine\n1 0x10\n5 fire\n";
    EXPECT_EQ(Play("--input " + script.string(), &errors), 2);
    EXPECT_NE(errors.find(":3:"), std::string::npos) << errors;
    std::ofstream(script) << "10 1\n5 2\n";
    EXPECT_EQ(Play("--input " + script.string(), &errors), 2);
    EXPECT_NE(errors.find("backwards"), std::string::npos) << errors;
    // A replay brings its own controls; --verify needs one; a damaged replay is refused with its reason.
    EXPECT_EQ(Play("--replay x.vxr --input " + script.string(), &errors), 2);
    EXPECT_EQ(Play("--verify", &errors), 2);
    std::ofstream(script) << "VXRP";
    EXPECT_EQ(Play("--replay " + script.string(), &errors), 2);
    EXPECT_NE(errors.find("truncated"), std::string::npos) << errors;
    fs::remove(script);
}

TEST(VxplayErrors, AStartWithoutDataFailsWithItsMessage) {
    // A damaged pack in the folder: nothing loads, and no installed pack is looked for instead.
    const fs::path empty = Scratch("empty");
    fs::create_directories(empty);
    std::ofstream(empty / "VXDATA.GWP") << "not a pack";
    std::string errors;
    // The arguments are in order here, so the status is 1 and not 2.
    EXPECT_EQ(Play("--data " + empty.string() + " --ticks 5", &errors), 1);
    EXPECT_FALSE(errors.empty());
    fs::remove_all(empty);
}

}  // namespace
