// Replays through vxplay on the default data set: the kept golden traces, repeatability, and its errors.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBinary = VX_BINARY_DIR;
const fs::path kGolden = fs::path(VX_SOURCE_DIR) / "tests" / "golden";
const fs::path kData = kBinary / ".." / "data";

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("vx_golden_" + std::to_string(getpid()) + "_" + name);
}

// Runs vxplay with the arguments; its exit status, with stderr kept in *errors.
int Play(const std::string& arguments, std::string* errors = nullptr) {
    const fs::path err = Scratch("stderr");
    const std::string command = (kBinary / "vxplay").string() + " " + arguments + " 2>" + err.string();
    int status = std::system(command.c_str());
    if (errors) *errors = Slurp(err);
    fs::remove(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kData / "VXDATA.GWP")) GTEST_SKIP() << "no default data set in " << kData << " (make data)";
    }
    std::string Run(const std::string& name, const std::string& extra = "") {
        const fs::path trace = Scratch(name + ".jsonl");
        std::string args = "--data " + kData.string() + " " + Slurp(kGolden / (name + ".args"));
        while (!args.empty() && (args.back() == '\n' || args.back() == ' ')) args.pop_back();
        if (fs::exists(kGolden / (name + ".input"))) args += " --input " + (kGolden / (name + ".input")).string();
        std::string errors;
        EXPECT_EQ(Play(args + " " + extra + " --trace " + trace.string(), &errors), 0) << errors;
        std::string text = Slurp(trace);
        fs::remove(trace);
        return text;
    }
};

TEST_F(Replay, GoldenTracesStillComeOut) {
    for (const char* name : {"idle", "door", "combat", "hunt", "gameover"}) {
        const std::vector<std::string> expected = Lines(Slurp(kGolden / (std::string(name) + ".jsonl")));
        const std::vector<std::string> got = Lines(Run(name));
        ASSERT_FALSE(expected.empty()) << name;
        for (size_t i = 0; i < expected.size() && i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << name << ": first difference on line " << i + 1
                                           << " (regenerate with tests/golden/regenerate.sh only on purpose)";
        EXPECT_EQ(got.size(), expected.size()) << name;
    }
}

TEST_F(Replay, TheSameSeedAndInputGiveTheSameTrace) {
    const std::string first = Run("hunt", "--every 7 --frame " + Scratch("a.png").string());
    const std::string second = Run("hunt", "--every 7 --frame " + Scratch("b.png").string());
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(Slurp(Scratch("a.png")), Slurp(Scratch("b.png")));
    EXPECT_FALSE(Slurp(Scratch("a.png")).empty());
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

TEST(VxplayErrors, BadArgumentsAndBadScriptsAreRefused) {
    std::string errors;
    EXPECT_EQ(Play("--ticks", &errors), 2);
    EXPECT_NE(errors.find("usage"), std::string::npos);
    EXPECT_EQ(Play("--every 0", &errors), 2);
    const fs::path script = Scratch("bad.input");
    std::ofstream(script) << "# fine\n1 0x10\n5 fire\n";
    EXPECT_EQ(Play("--input " + script.string(), &errors), 2);
    EXPECT_NE(errors.find(":3:"), std::string::npos) << errors;
    std::ofstream(script) << "10 1\n5 2\n";
    EXPECT_EQ(Play("--input " + script.string(), &errors), 2);
    EXPECT_NE(errors.find("backwards"), std::string::npos) << errors;
    fs::remove(script);
}

TEST(VxplayErrors, AStartWithoutDataFailsWithItsMessage) {
    // A damaged pack in the folder: nothing loads, and no installed pack is looked for instead.
    const fs::path empty = Scratch("empty");
    fs::create_directories(empty);
    std::ofstream(empty / "VXDATA.GWP") << "not a pack";
    std::string errors;
    EXPECT_EQ(Play("--data " + empty.string() + " --ticks 5", &errors), 1);
    EXPECT_FALSE(errors.empty());
    fs::remove_all(empty);
}

}  // namespace
