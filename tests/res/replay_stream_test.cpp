// The replay written while a game goes: cut at any byte, it reads back as the game up to its last
// sync, as a replay that ended cut off; written in batches, it holds exactly the recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/replay_file.h"
#include "res/replay_stream.h"

namespace {

// A recording as the game makes it, grown frame by frame: frames of 0 to 2 ticks, a word that
// changes every 37 ticks, a check every 100, a run longer than one record holds; a batch written
// every `every` frames. The stream and, for each batch, the recording as it stood.
struct Written {
    std::vector<uint8_t> stream;
    std::vector<size_t> syncEnds;        // where each batch ends in the stream
    std::vector<ReplayData> atSync;      // the recording at each batch
    std::vector<int32_t> scores;
};

Written Write(int frames, int every, const std::string& level = "") {
    Written w;
    ReplayData r;
    r.levelName = level;
    r.levelHash = level.empty() ? 0 : 0x5EEDull;
    r.fingerprint = 0xFEEDFACECAFEBEEFull;
    r.seed = 42;
    r.options = REPLAY_FIRE_REPEAT;
    w.stream = EncodeReplayStreamHeader(r);
    ReplayStreamCursor cursor;
    auto word = [](uint32_t tick) { return uint8_t(tick < 70000 ? 0 : (tick / 37) % 5); };
    for (int f = 0; f < frames; ++f) {
        const uint32_t ticks = f < 3 ? 0 : f < 40000 ? 2 : uint32_t(f % 3);
        for (uint32_t t = 0; t < ticks; ++t) {
            const uint8_t wd = word(r.ticks);
            if (!r.words.empty() && r.words.back().word == wd) ++r.words.back().count;
            else r.words.push_back({wd, 1});
            if (++r.ticks % REPLAY_CHECK_EVERY == 0) {
                ReplayCheck c{};
                c.tick = r.ticks;
                c.score = int32_t(r.ticks / 10);
                c.objectsHash = r.ticks * 977u;
                r.checks.push_back(c);
            }
        }
        if (!r.frameRuns.empty() && r.frameRuns.back().ticks == ticks) ++r.frameRuns.back().count;
        else r.frameRuns.push_back({ticks, 1});
        ++r.frames;
        if ((f + 1) % every == 0) {
            const int32_t score = int32_t(r.ticks / 10);
            const std::vector<uint8_t> batch = EncodeReplayStreamBatch(r, score, &cursor);
            w.stream.insert(w.stream.end(), batch.begin(), batch.end());
            w.syncEnds.push_back(w.stream.size());
            w.atSync.push_back(r);
            w.scores.push_back(score);
        }
    }
    return w;
}

std::vector<uint8_t> Ticks(const ReplayData& r) {
    std::vector<uint8_t> words;
    for (const ReplayWordRun& run : r.words) words.insert(words.end(), run.count, run.word);
    return words;
}

void ExpectSameGame(const ReplayData& got, const ReplayData& want, int32_t score, const std::string& where) {
    EXPECT_EQ(got.ticks, want.ticks) << where;
    EXPECT_EQ(got.frames, want.frames) << where;
    EXPECT_EQ(got.seed, want.seed) << where;
    EXPECT_EQ(got.fingerprint, want.fingerprint) << where;
    EXPECT_EQ(got.options, want.options) << where;
    EXPECT_EQ(got.levelName, want.levelName) << where;
    EXPECT_EQ(got.levelHash, want.levelHash) << where;
    EXPECT_EQ(got.checks.size(), want.checks.size()) << where;
    EXPECT_EQ(Ticks(got), Ticks(want)) << where;
    EXPECT_EQ(got.endReason, REPLAY_END_CUT) << where;
    EXPECT_EQ(got.finalScore, score) << where;
}

TEST(ReplayStream, CutAtAnyByteItReadsBackAsTheGameUpToItsLastSync) {
    for (const char* level : {"", "SHAFT.FMP"}) {
        SCOPED_TRACE(level);
        const Written w = Write(240, 25, level);
        ASSERT_GE(w.syncEnds.size(), 9u);
        size_t sync = 0;
        for (size_t n = 0; n <= w.stream.size(); ++n) {
            while (sync < w.syncEnds.size() && w.syncEnds[sync] <= n) ++sync;
            // An exact-size copy, so a read past the cut is caught by the sanitizers.
            const std::vector<uint8_t> cut(w.stream.begin(), w.stream.begin() + long(n));
            ReplayData r;
            std::string error;
            const int result = RecoverReplayStream(cut.data(), cut.size(), &r, &error);
            if (sync == 0) {
                EXPECT_EQ(result, -1) << n << " bytes";
                EXPECT_FALSE(error.empty()) << n << " bytes";
                continue;
            }
            ASSERT_EQ(result, 0) << n << " bytes: " << error;
            ExpectSameGame(r, w.atSync[sync - 1], w.scores[sync - 1], std::to_string(n) + " bytes");
            // What comes out is a replay like any other, through the file format.
            const std::vector<uint8_t> file = EncodeReplay(r);
            ASSERT_EQ(DecodeReplay(file.data(), file.size(), nullptr, &error), 0) << error;
        }
    }
}

TEST(ReplayStream, BatchesHoldRunsThatGrewAcrossThemAndRunsLongerThanARecord) {
    // 70,000 ticks of one word: longer than one record's run, and growing across many batches.
    const Written w = Write(36000, 700);
    ReplayData r;
    std::string error;
    ASSERT_EQ(RecoverReplayStream(w.stream.data(), w.stream.size(), &r, &error), 0) << error;
    ExpectSameGame(r, w.atSync.back(), w.scores.back(), "whole stream");
    EXPECT_GT(r.ticks, 65535u);
}

TEST(ReplayStream, WhatIsNoStreamOrDamagedIsRefusedOrCutWhereTheDamageIs) {
    const Written w = Write(100, 25);
    std::string error;
    ReplayData r;
    // A finished replay is no stream.
    const std::vector<uint8_t> finished = EncodeReplay(w.atSync.back());
    EXPECT_EQ(RecoverReplayStream(finished.data(), finished.size(), &r, &error), -1);
    EXPECT_NE(error.find("not a replay being written"), std::string::npos) << error;
    // A sync whose totals disagree with the records before it ends the good part there.
    std::vector<uint8_t> lying = w.stream;
    lying[w.syncEnds[2] - 12] ^= 1;   // the third sync's ticks
    ASSERT_EQ(RecoverReplayStream(lying.data(), lying.size(), &r, &error), 0) << error;
    ExpectSameGame(r, w.atSync[1], w.scores[1], "the third sync lies");
    // Bytes of no record after a sync: the game up to it.
    std::vector<uint8_t> garbage(w.stream.begin(), w.stream.begin() + long(w.syncEnds[0]));
    garbage.insert(garbage.end(), {'Z', 1, 2, 3, 'W', 0, 1, 0});
    ASSERT_EQ(RecoverReplayStream(garbage.data(), garbage.size(), &r, &error), 0) << error;
    ExpectSameGame(r, w.atSync[0], w.scores[0], "garbage after the first sync");
}

}  // namespace
