// Every level of the data set is as fair as the first: a scripted player's games on it last about
// as long, counted in ticks of the game (vxplay plays them headless, seed by seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data_set_fixture.h"
#include "support/test_system.h"

namespace {

// How many ticks the game lasted until its last life was lost (0 when it was not lost).
long GameLength(const std::string& level, int seed) {
    const std::string out = std::string(VX_BINARY_DIR) + "/fair-play-" + level + "-" + std::to_string(seed) + ".jsonl";
    const std::string command = ShellWord(BuiltProgram("vxplay")) + " --data " + ShellWord(DataSetDir()) + " --level " +
                                level + " --seed " + std::to_string(seed) + " --ticks 100000 --input " +
                                ShellWord(VX_SOURCE_DIR "/tests/golden/hunt.input") + " --every 100000 --trace " +
                                ShellWord(out);
    EXPECT_EQ(RunCommand(command), 0) << command;
    std::ifstream in(out);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    in.close();
    std::remove(out.c_str());
    const bool lost = last.find("\"gameOver\":1") != std::string::npos;
    const size_t at = last.find("\"tick\":");
    return lost && at != std::string::npos ? std::stol(last.substr(at + 7)) : 0;
}

// The median length of the scripted player's games on `level`, one per seed.
long MedianLength(const std::string& level) {
    std::vector<long> lengths;
    for (int seed = 1; seed <= 7; ++seed) {
        const long ticks = GameLength(level, seed);
        EXPECT_GT(ticks, 0) << level << " seed " << seed << ": the game was never lost";
        lengths.push_back(ticks);
    }
    std::sort(lengths.begin(), lengths.end());
    return lengths[lengths.size() / 2];
}

TEST(FairPlay, AScriptedPlayersGamesLastAboutAsLongOnEveryLevel) {
    // The player of the golden "hunt" trace: it turns through the eight directions near its start,
    // firing, and the blobs come to it; so the level decides how soon and how many.
    const long first = MedianLength("LEVEL01.FMP");
    ASSERT_GT(first, 0);
    for (const char* level : {"LEVEL02.FMP", "LEVEL03.FMP"}) {
        const long median = MedianLength(level);
        EXPECT_GE(median * 3, first * 2) << level << ": " << median << " ticks, the first level " << first;
        EXPECT_LE(median * 2, first * 3) << level << ": " << median << " ticks, the first level " << first;
    }
}

}  // namespace
