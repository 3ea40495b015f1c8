// The replay written while a game goes: batches of records closed by sync records, and their recovery.
#include "res/replay_stream.h"

#include <cstring>

static constexpr uint8_t TAG_SYNC = 'S';
static constexpr size_t SYNC_SIZE = 13;   // tag, ticks, frames (uint32), score (int32)

static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> 8 * i));
}
static uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

std::vector<uint8_t> EncodeReplayStreamHeader(const ReplayData& recording) {
    ReplayData head;
    head.fingerprint = recording.fingerprint;
    head.seed = recording.seed;
    head.options = recording.options;
    std::vector<uint8_t> out;
    AppendReplayHeader(out, head, REPLAY_STREAM_LENGTH);
    AppendLevel(out, recording.levelName, recording.levelHash);
    return out;
}

std::vector<uint8_t> EncodeReplayStreamBatch(const ReplayData& r, int32_t score, ReplayStreamCursor* c) {
    std::vector<uint8_t> out;
    // The run the last batch ended in may have grown since: only its new part is written.
    for (; c->wordRun < r.words.size(); ++c->wordRun, c->wordUsed = 0)
        AppendWordRun(out, r.words[c->wordRun].word, r.words[c->wordRun].count - c->wordUsed);
    if (!r.words.empty()) {
        c->wordRun = r.words.size() - 1;
        c->wordUsed = r.words.back().count;
    }
    for (; c->frameRun < r.frameRuns.size(); ++c->frameRun, c->frameUsed = 0)
        AppendFrameRun(out, r.frameRuns[c->frameRun].ticks, r.frameRuns[c->frameRun].count - c->frameUsed);
    if (!r.frameRuns.empty()) {
        c->frameRun = r.frameRuns.size() - 1;
        c->frameUsed = r.frameRuns.back().count;
    }
    for (; c->checks < r.checks.size(); ++c->checks) AppendCheck(out, r.checks[c->checks]);
    out.push_back(TAG_SYNC);
    Put32(out, r.ticks);
    Put32(out, r.frames);
    Put32(out, uint32_t(score));
    return out;
}

int RecoverReplayStream(const uint8_t* data, size_t size, ReplayData* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    if (!data || size < size_t(REPLAY_HEADER_SIZE) || std::memcmp(data, "VXRP", 4) != 0 ||
        Get32(data + 28) != REPLAY_STREAM_LENGTH)
        return fail("not a replay being written");
    // The records up to the last sync whose totals agree with them, the sync records left out: a
    // replay's records, which the replay reader then checks like any other.
    std::vector<uint8_t> records, kept;
    uint64_t wordTicks = 0, frameTicks = 0, frames = 0;
    uint32_t ticks = 0, frameCount = 0;
    int32_t score = 0;
    bool synced = false;
    for (size_t at = REPLAY_HEADER_SIZE; at < size;) {
        const uint8_t tag = data[at];
        const size_t need = tag == TAG_SYNC ? SYNC_SIZE : tag == 'E' ? 0 : ReplayRecordSize(data + at, size - at);
        // An unknown byte or a record cut short is where the writing stopped.
        if (need == 0 || size - at < need) break;
        const uint8_t* p = data + at + 1;
        if (tag == TAG_SYNC) {
            if (Get32(p) != wordTicks || Get32(p) != frameTicks || Get32(p + 4) != frames) break;
            ticks = Get32(p);
            frameCount = Get32(p + 4);
            score = int32_t(Get32(p + 8));
            kept = records;
            synced = true;
        } else {
            if (tag == 'W') wordTicks += Get16(p + 1);
            if (tag == 'F') {
                frameTicks += uint64_t(Get32(p)) * Get16(p + 4);
                frames += Get16(p + 4);
            }
            records.insert(records.end(), data + at, data + at + need);
        }
        at += need;
    }
    if (!synced) return fail("nothing of the game was written yet");
    ReplayData head;
    head.options = uint16_t(Get16(data + 6));
    head.fingerprint = uint64_t(Get32(data + 8)) | uint64_t(Get32(data + 12)) << 32;
    head.seed = Get32(data + 16);
    head.ticks = ticks;
    head.frames = frameCount;
    AppendEnd(kept, REPLAY_END_CUT, score);
    std::vector<uint8_t> file;
    AppendReplayHeader(file, head, uint32_t(kept.size()));
    file.insert(file.end(), kept.begin(), kept.end());
    std::string why;
    if (DecodeReplay(file.data(), file.size(), out, &why) != 0) return fail("what was written is damaged: " + why);
    return 0;
}
