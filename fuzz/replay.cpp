// Fuzz target: the replay reader on any bytes; what it accepts must write and read back the same.
// The same bytes as a replay being written (a part file): what is recovered must be a good replay.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/replay_file.h"
#include "res/replay_stream.h"

static bool Same(const ReplayData& a, const ReplayData& b) {
    auto words = [](const ReplayData& r) {
        std::vector<uint8_t> w;
        for (const ReplayWordRun& run : r.words) w.insert(w.end(), run.count, run.word);
        return w;
    };
    auto frames = [](const ReplayData& r) {
        std::vector<uint32_t> f;
        for (const ReplayFrameRun& run : r.frameRuns) f.insert(f.end(), run.count, run.ticks);
        return f;
    };
    if (a.fingerprint != b.fingerprint || a.seed != b.seed || a.ticks != b.ticks || a.frames != b.frames ||
        a.endReason != b.endReason || a.finalScore != b.finalScore || a.checks.size() != b.checks.size())
        return false;
    for (size_t i = 0; i < a.checks.size(); ++i)
        if (a.checks[i].tick != b.checks[i].tick || a.checks[i].objectsHash != b.checks[i].objectsHash ||
            a.checks[i].randomState != b.checks[i].randomState || a.checks[i].score != b.checks[i].score)
            return false;
    // Expanded only when small: an accepted file may describe millions of ticks in a few bytes.
    if (a.ticks <= 100000 && words(a) != words(b)) return false;
    if (a.frames <= 100000 && frames(a) != frames(b)) return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so a read one byte past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    ReplayData replay;
    std::string error;
    if (RecoverReplayStream(bytes.data(), bytes.size(), &replay, &error) == 0) {
        const std::vector<uint8_t> file = EncodeReplay(replay);
        if (replay.endReason != REPLAY_END_CUT || DecodeReplay(file.data(), file.size(), nullptr, &error) != 0) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    if (DecodeReplay(bytes.data(), bytes.size(), &replay, &error) != 0) {
        if (error.empty()) std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = EncodeReplay(replay);
    ReplayData back;
    if (DecodeReplay(again.data(), again.size(), &back, &error) != 0 || !Same(replay, back)) std::abort();
    return 0;
}
