// Replay files: writing them and reading them back with every length and count checked against the bytes.
#include "res/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/read_file.h"
#include "platform/system.h"

// Turns a ReplayData into the bytes of a replay file and back. Encoding builds the tagged records
// first, because the 32-byte header in front of them carries their length. Decoding walks the
// records by the sizes ReplayRecordSize gives, adds up their ticks and frames, and accepts the
// file only when those sums match the header. The Append functions and ReplayRecordSize also serve
// the stream written during a game, so a changed record layout has to change in its size constant,
// its writer and both readers together.
static const char MAGIC[4] = {'V', 'X', 'R', 'P'};
static constexpr uint8_t TAG_WORDS = 'W', TAG_FRAMES = 'F', TAG_CHECK = 'C', TAG_END = 'E', TAG_LEVEL = 'L';
// Sizes count the tag byte: a check record is 1 + 6 * 4 + 8 = 33 bytes, a frame run 1 + 4 + 2 = 7.
static constexpr size_t WORDS_SIZE = 4, FRAMES_SIZE = 7, CHECK_SIZE = 33, END_SIZE = 6;
static constexpr size_t LEVEL_HEAD_SIZE = 10;   // tag, name length, hash; the name follows
// The largest count the 16-bit field of a run record can hold.
static constexpr uint32_t RUN_LIMIT = 0xFFFF;

// Low byte first whatever the machine, so 0x1234 is written as 34 12. Bits above the sixteenth are
// dropped, which is why run counts are split before they get here.
static void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
static void Put64(std::vector<uint8_t>& out, uint64_t v) {
    Put32(out, uint32_t(v));
    Put32(out, uint32_t(v >> 32));
}
// The readers build values byte by byte, so records may start at any address. They check no
// bounds: the caller must already know the bytes are there.
static uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }
static uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }

// A run of 70000 becomes two records, 65535 and 4465. A count of 0 writes nothing, which the
// stream writer relies on when a run has not grown since its last batch, and which matters because
// DecodeReplay refuses empty runs.
void AppendWordRun(std::vector<uint8_t>& out, uint8_t word, uint32_t count) {
    for (uint32_t left = count; left > 0;) {
        uint32_t n = left < RUN_LIMIT ? left : RUN_LIMIT;
        out.push_back(TAG_WORDS);
        out.push_back(word);
        Put16(out, n);
        left -= n;
    }
}

// Only the number of frames is split; `ticks` is per frame and is repeated whole in each record.
void AppendFrameRun(std::vector<uint8_t>& out, uint32_t ticks, uint32_t count) {
    for (uint32_t left = count; left > 0;) {
        uint32_t n = left < RUN_LIMIT ? left : RUN_LIMIT;
        out.push_back(TAG_FRAMES);
        Put32(out, ticks);
        Put16(out, n);
        left -= n;
    }
}

// The order here fixes the offsets DecodeReplay reads from. Signed values go through uint32_t,
// which keeps their bit pattern, so negative ones come back unchanged.
void AppendCheck(std::vector<uint8_t>& out, const ReplayCheck& c) {
    out.push_back(TAG_CHECK);
    Put32(out, c.tick);
    Put32(out, uint32_t(c.score));
    Put32(out, uint32_t(c.lives));
    Put32(out, uint32_t(c.playerX));
    Put32(out, uint32_t(c.playerY));
    Put32(out, c.randomState);
    Put64(out, c.objectsHash);
}

void AppendEnd(std::vector<uint8_t>& out, int endReason, int32_t finalScore) {
    out.push_back(TAG_END);
    out.push_back(uint8_t(endReason));
    Put32(out, uint32_t(finalScore));
}

void AppendLevel(std::vector<uint8_t>& out, const std::string& name, uint64_t hash) {
    if (name.empty()) return;
    // The length has to fit in one byte, hence the cut at 255.
    const size_t n = name.size() < REPLAY_LEVEL_NAME_MAX ? name.size() : REPLAY_LEVEL_NAME_MAX;
    out.push_back(TAG_LEVEL);
    out.push_back(uint8_t(n));
    Put64(out, hash);
    out.insert(out.end(), name.begin(), name.begin() + long(n));
}

// The result may be larger than `left`; callers must compare the two before reading the record.
// With nothing left the switch sees 0, which is no tag, so p is not touched.
size_t ReplayRecordSize(const uint8_t* p, size_t left) {
    switch (left ? p[0] : 0) {
    case TAG_WORDS: return WORDS_SIZE;
    case TAG_FRAMES: return FRAMES_SIZE;
    case TAG_CHECK: return CHECK_SIZE;
    case TAG_END: return END_SIZE;
    // The name length is the second byte, so two bytes must be there to tell. A name of 11
    // characters makes a record of 21 bytes.
    case TAG_LEVEL: return left < 2 ? 0 : LEVEL_HEAD_SIZE + p[1];
    default: return 0;
    }
}

// Offsets: magic 0, version 4, options 6, fingerprint 8, seed 16, ticks 20, frames 24, records'
// length 28. The length is a parameter because a stream does not know it yet and passes
// REPLAY_STREAM_LENGTH.
void AppendReplayHeader(std::vector<uint8_t>& out, const ReplayData& r, uint32_t recordsLength) {
    out.insert(out.end(), MAGIC, MAGIC + 4);
    Put16(out, REPLAY_VERSION);
    Put16(out, r.options);
    Put64(out, r.fingerprint);
    Put32(out, r.seed);
    Put32(out, r.ticks);
    Put32(out, r.frames);
    Put32(out, recordsLength);
}

std::vector<uint8_t> EncodeReplay(const ReplayData& r) {
    std::vector<uint8_t> body;
    AppendLevel(body, r.levelName, r.levelHash);
    for (const ReplayWordRun& run : r.words) AppendWordRun(body, run.word, run.count);
    for (const ReplayFrameRun& run : r.frameRuns) AppendFrameRun(body, run.ticks, run.count);
    for (const ReplayCheck& c : r.checks) AppendCheck(body, c);
    AppendEnd(body, r.endReason, r.finalScore);
    std::vector<uint8_t> out;
    AppendReplayHeader(out, r, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Everything is decoded into a local ReplayData and moved to *out only after the last check. Both
// `out` and `error` may be null, so a caller can simply test whether the bytes are a valid replay.
int DecodeReplay(const uint8_t* data, size_t size, ReplayData* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    if (!data || size < size_t(REPLAY_HEADER_SIZE))
        return fail("truncated: " + std::to_string(size) + " bytes, the header alone takes " +
                    std::to_string(REPLAY_HEADER_SIZE));
    if (std::memcmp(data, MAGIC, 4) != 0) return fail("not a replay (the file does not start with \"VXRP\")");
    const uint32_t version = Get16(data + 4);
    if (version != REPLAY_VERSION)
        return fail("format version " + std::to_string(version) + ", this program reads version " +
                    std::to_string(REPLAY_VERSION));
    ReplayData r;
    r.options = uint16_t(Get16(data + 6));
    if (r.options & ~REPLAY_KNOWN_OPTIONS)
        return fail("played with options this program does not know (" + std::to_string(r.options) + ")");
    // Three bits can hold 0 to 7, so 6 and 7 pass the mask test above and have to be caught here:
    // options 0x000C say difficulty 6.
    if (ReplayDifficulty(r.options) == 0)
        return fail("played at difficulty " + std::to_string((r.options & REPLAY_DIFFICULTY_MASK) >> REPLAY_DIFFICULTY_SHIFT) +
                    ", which is none (1 to 5)");
    r.fingerprint = Get64(data + 8);
    r.seed = Get32(data + 16);
    r.ticks = Get32(data + 20);
    r.frames = Get32(data + 24);
    const uint32_t bodyLength = Get32(data + 28);
    // The subtraction cannot wrap, as the size was checked against the header first. The length
    // must match exactly, neither short nor with bytes to spare.
    if (uint64_t(bodyLength) != uint64_t(size - REPLAY_HEADER_SIZE))
        return fail("the header says " + std::to_string(bodyLength) + " bytes of records, the file holds " +
                    std::to_string(size - REPLAY_HEADER_SIZE));

    // Sums are 64-bit so no count in the file can wrap them.
    uint64_t wordTicks = 0, frameTicks = 0, frames = 0;
    bool ended = false;
    size_t at = REPLAY_HEADER_SIZE;
    while (at < size) {
        const std::string where = " at byte " + std::to_string(at);
        // Tested at the top of the loop, so an end record is accepted only as the last one. Word,
        // frame and check records may otherwise be interleaved, as a recovered stream has them
        // batch by batch.
        if (ended) return fail("bytes after the end record" + where);
        const uint8_t tag = data[at];
        const bool known = tag == TAG_WORDS || tag == TAG_FRAMES || tag == TAG_CHECK || tag == TAG_END || tag == TAG_LEVEL;
        if (!known) return fail("unknown record type " + std::to_string(tag) + where);
        size_t need = ReplayRecordSize(data + at, size - at);
        // Only one byte is left in this case, so asking for the fixed part makes the next test
        // fail with the usual message.
        if (need == 0) need = LEVEL_HEAD_SIZE;   // an "L" record cut off before its length
        if (size - at < need) return fail(std::string("record '") + char(tag) + "'" + where + " runs past the end");
        const uint8_t* p = data + at + 1;
        if (tag == TAG_WORDS) {
            const uint32_t count = Get16(p + 1);
            if (count == 0) return fail("a run of no control words" + where);
            wordTicks += count;
            if (wordTicks > r.ticks)
                return fail("control words for more than the " + std::to_string(r.ticks) + " ticks" + where);
            r.words.push_back({p[0], count});
        } else if (tag == TAG_FRAMES) {
            const uint32_t ticks = Get32(p), count = Get16(p + 4);
            if (count == 0) return fail("a run of no frames" + where);
            frames += count;
            // Widened before multiplying, since the product of a 32-bit and a 16-bit number need
            // not fit in 32 bits. Frames of 0 ticks are allowed and add to `frames` alone.
            frameTicks += uint64_t(ticks) * count;
            if (frames > r.frames || frameTicks > r.ticks)
                return fail("frames beyond the " + std::to_string(r.frames) + " frames and " +
                            std::to_string(r.ticks) + " ticks" + where);
            r.frameRuns.push_back({ticks, count});
        } else if (tag == TAG_LEVEL) {
            // An empty name stands for "no level record so far", which holds only because a record
            // with an empty name is refused below.
            if (!r.levelName.empty()) return fail("a second level record" + where);
            if (p[0] == 0) return fail("a level record without a name" + where);
            r.levelHash = Get64(p + 1);
            r.levelName.assign(reinterpret_cast<const char*>(p + 9), p[0]);
        } else if (tag == TAG_CHECK) {
            ReplayCheck c;
            c.tick = Get32(p);
            // Checks must come in order without gaps: the first for tick 100, the next for 200. In
            // a game of 250 ticks one for tick 300 is refused.
            const uint64_t expected = uint64_t(r.checks.size() + 1) * REPLAY_CHECK_EVERY;
            if (c.tick != expected || c.tick > r.ticks)
                return fail("check record for tick " + std::to_string(c.tick) + where + ", expected one for tick " +
                            std::to_string(expected) + " of " + std::to_string(r.ticks));
            c.score = int32_t(Get32(p + 4));
            c.lives = int32_t(Get32(p + 8));
            c.playerX = int32_t(Get32(p + 12));
            c.playerY = int32_t(Get32(p + 16));
            c.randomState = Get32(p + 20);
            c.objectsHash = Get64(p + 24);
            r.checks.push_back(c);
        } else {
            r.endReason = p[0];
            if (r.endReason < REPLAY_END_ESCAPE || r.endReason > REPLAY_END_CUT)
                return fail("unknown end " + std::to_string(r.endReason) + where);
            r.finalScore = int32_t(Get32(p + 1));
            ended = true;
        }
        // Known records take at least 4 bytes, so the loop always moves on, and the test of `need`
        // keeps `at` from passing `size`.
        at += need;
    }
    if (!ended) return fail("no end record");
    // The loop only caught sums that were too large; from here on the ones that fall short are
    // caught.
    if (wordTicks != r.ticks)
        return fail("control words for " + std::to_string(wordTicks) + " of the " + std::to_string(r.ticks) + " ticks");
    if (frames != r.frames || frameTicks != r.ticks)
        return fail(std::to_string(frames) + " frames with " + std::to_string(frameTicks) + " ticks, the header says " +
                    std::to_string(r.frames) + " frames with " + std::to_string(r.ticks) + " ticks");
    // Whole hundreds only: 250 ticks need 2 checks, 99 need none.
    if (r.checks.size() != r.ticks / REPLAY_CHECK_EVERY)
        return fail(std::to_string(r.checks.size()) + " check records for " + std::to_string(r.ticks) +
                    " ticks, expected " + std::to_string(r.ticks / REPLAY_CHECK_EVERY));
    if (out) *out = std::move(r);
    return 0;
}

int ReadReplayFile(const std::string& path, ReplayData* out, std::string* error) {
    // An hour of play at 60 frames a second is about 1.3 MB; anything this big is no replay of ours.
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadInputFile(path, size_t(REPLAY_MAX_FILE), "a replay", &bytes, &reason)) {
        if (error) *error = ShownPath(path) + " " + reason;
        return -1;
    }
    std::string why;
    // A replay already in *out survives a failed read, because DecodeReplay assigns it only on
    // success.
    if (DecodeReplay(bytes.data(), bytes.size(), out, &why) != 0) {
        if (error) *error = ShownPath(path) + ": " + why;
        return -1;
    }
    return 0;
}

int WriteReplayFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    // Written beside and renamed over the old one, so a full disk never leaves half a replay under
    // the real name (and on Windows a replay of that name already there is replaced too).
    std::string why;
    if (!ReplaceFileAtomically(path, std::string(bytes.begin(), bytes.end()), &why)) {
        if (error) *error = "cannot write " + ShownPath(path) + ": " + why;
        return -1;
    }
    return 0;
}

// Difficulty 4 gives 0x0008 and 5 gives 0x000A, ready to be combined with the other option bits. A
// value outside 1 to 5 also gives 0 and so reads back as 3.
uint16_t ReplayDifficultyBits(int difficulty) {
    if (difficulty == 3 || difficulty < 1 || difficulty > 5) return 0;
    return uint16_t(difficulty << REPLAY_DIFFICULTY_SHIFT);
}

// Other option bits are masked off: 0x000B is difficulty 5 with REPLAY_FIRE_REPEAT set. A field
// that spells out 3 is accepted just like the usual 0.
int ReplayDifficulty(uint16_t options) {
    const int field = (options & REPLAY_DIFFICULTY_MASK) >> REPLAY_DIFFICULTY_SHIFT;
    if (field == 0) return 3;
    return field <= 5 ? field : 0;
}
