// Replay files: what the reader accepts, every kind of bad input it refuses, and the data set's fingerprint.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "file_writers.h"
#include "platform/system.h"
#include "res/data_fingerprint.h"
#include "res/replay_file.h"

namespace {

// Builds replay files byte by byte, feeds them to the reader, and checks either the decoded fields
// or the text of the refusal. Small helpers each make one record, Cat joins them into a body, and
// File puts a 32-byte header in front whose fields a test can falsify one by one. Good files are
// also encoded again and compared with the hand-made bytes, which ties the writer to the same
// layout. The last two tests cover the data set's fingerprint; it is computed from a program-wide
// list of noted files, so they empty that list before and after use.
void Put64(Bytes& out, uint64_t v) {
    PutLE32(out, uint32_t(v));
    PutLE32(out, uint32_t(v >> 32));
}

// Hand-written records, so the reader is not only tested against our own writer.
Bytes Words(int word, int count) {
    // Four bytes: the tag, the control word, and how many ticks in a row it holds. The count has
    // 16 bits, so one record covers 65535 ticks at most.
    Bytes b{'W', uint8_t(word)};
    PutLE16(b, uint16_t(count));
    return b;
}
Bytes Frames(uint32_t ticks, int count) {
    // Here the count is of frames, and `ticks` is what each of them runs: Frames(2, 125) stands
    // for 125 frames and 250 ticks.
    Bytes b{'F'};
    PutLE32(b, ticks);
    PutLE16(b, uint16_t(count));
    return b;
}
Bytes Check(uint32_t tick, int32_t score = 10) {
    Bytes b{'C'};
    // The order of these values is the file's layout: the tick comes first, the score second, and
    // the random state last before the 64-bit objects hash.
    for (uint32_t v : {tick, uint32_t(score), 3u, 800u, 1520u, 0x12345678u}) PutLE32(b, v);
    Put64(b, 0x1122334455667788ull);
    return b;
}
Bytes End(int reason = 1, int32_t score = 10) {
    Bytes b{'E', uint8_t(reason)};
    PutLE32(b, uint32_t(score));
    return b;
}

Bytes Level(const std::string& name, uint64_t hash) {
    // The name's length goes into a single byte ahead of the hash, and the name follows without a
    // terminator. A record is therefore 10 bytes plus the name.
    Bytes b{'L', uint8_t(name.size())};
    Put64(b, hash);
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A header for `body`; `bodyLength` < 0 tells the truth about its length.
Bytes File(const Bytes& body, uint32_t ticks, uint32_t frames, int64_t bodyLength = -1, int version = 1,
           const char* magic = "VXRP", uint16_t options = 0) {
    // Takes the four letters only, not the string's closing zero. With the fields below, the
    // header comes to 32 bytes, which is why the first record's errors speak of byte 32.
    Bytes out(magic, magic + 4);
    PutLE16(out, uint16_t(version));
    PutLE16(out, options);
    Put64(out, 0xFEEDFACECAFEBEEFull);
    PutLE32(out, 42);
    PutLE32(out, ticks);
    PutLE32(out, frames);
    // `bodyLength` is 64 bits wide so that a false length such as 0xFFFFFFF0 stays positive and is
    // not taken for the -1 default.
    PutLE32(out, uint32_t(bodyLength < 0 ? int64_t(body.size()) : bodyLength));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// 250 ticks in 126 frames (the first frame runs none), two check records, ended by Escape.
Bytes GoodBody() {
    // The totals have to agree with the header: 200 + 50 words make 250 ticks, 1 * 0 + 125 * 2
    // gives the same 250 over 126 frames, and a check is due at each full 100 ticks, so at 100 and
    // 200. Cases that change one record must keep the rest in step, or another refusal may come
    // first.
    return Cat({Words(0, 200), Words(0x18, 50), Frames(0, 1), Frames(2, 125), Check(100), Check(200), End()});
}

TEST(ReplayFile, AHandWrittenFileReadsBack) {
    const Bytes file = File(GoodBody(), 250, 126);
    ReplayData r;
    std::string error;
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), &r, &error), 0) << error;
    EXPECT_EQ(r.fingerprint, 0xFEEDFACECAFEBEEFull);
    EXPECT_EQ(r.seed, 42u);
    EXPECT_EQ(r.options, 0);
    EXPECT_EQ(r.ticks, 250u);
    EXPECT_EQ(r.frames, 126u);
    ASSERT_EQ(r.words.size(), 2u);
    EXPECT_EQ(r.words[1].word, 0x18);
    EXPECT_EQ(r.words[1].count, 50u);
    ASSERT_EQ(r.frameRuns.size(), 2u);
    EXPECT_EQ(r.frameRuns[1].ticks, 2u);
    ASSERT_EQ(r.checks.size(), 2u);
    EXPECT_EQ(r.checks[1].tick, 200u);
    EXPECT_EQ(r.checks[1].randomState, 0x12345678u);
    EXPECT_EQ(r.checks[1].objectsHash, 0x1122334455667788ull);
    EXPECT_EQ(r.endReason, REPLAY_END_ESCAPE);
    EXPECT_EQ(r.finalScore, 10);
    // And the writer gives the same bytes.
    EXPECT_EQ(EncodeReplay(r), file);
}

TEST(ReplayFile, ALevelRecordNamesTheLevelAndIsWrittenFirst) {
    const Bytes file = File(Cat({Level("SHAFT.FMP", 0x0102030405060708ull), GoodBody()}), 250, 126);
    ReplayData r;
    std::string error;
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), &r, &error), 0) << error;
    EXPECT_EQ(r.levelName, "SHAFT.FMP");
    EXPECT_EQ(r.levelHash, 0x0102030405060708ull);
    EXPECT_EQ(EncodeReplay(r), file);
    // Anywhere among the records it reads the same.
    const Bytes later = File(Cat({Words(0, 200), Level("SHAFT.FMP", 7), Words(0x18, 50), Frames(0, 1), Frames(2, 125),
                                  Check(100), Check(200), End()}),
                             250, 126);
    // The hash differs from the file above, and this one is not encoded again: the writer would
    // move the level record to the front.
    ASSERT_EQ(DecodeReplay(later.data(), later.size(), &r, &error), 0) << error;
    EXPECT_EQ(r.levelName, "SHAFT.FMP");
    // Without one, the replay names no level: the first one.
    const Bytes plain = File(GoodBody(), 250, 126);
    // `r` still carries SHAFT.FMP from the decode before, so the empty name also shows that an old
    // name does not survive a new decode.
    ASSERT_EQ(DecodeReplay(plain.data(), plain.size(), &r, &error), 0) << error;
    EXPECT_EQ(r.levelName, "");
    // A name longer than a record holds is cut to 255 bytes.
    r.levelName = std::string(300, 'x');
    const Bytes longName = EncodeReplay(r);
    ASSERT_EQ(DecodeReplay(longName.data(), longName.size(), &r, &error), 0) << error;
    EXPECT_EQ(r.levelName, std::string(255, 'x'));
}

TEST(ReplayFile, LongRunsAreSplitAndJoinedAgain) {
    ReplayData r;
    r.ticks = 200000;
    r.frames = 1;
    r.words = {{0x04, 200000}};
    r.frameRuns = {{200000, 1}};
    // The reader insists on a check for every 100 ticks, so 2000 of them are needed before it
    // accepts this file.
    for (uint32_t t = 100; t <= r.ticks; t += 100) r.checks.push_back({t, 0, 3, 0, 0, 0, 0});
    const Bytes file = EncodeReplay(r);
    ReplayData back;
    std::string error;
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), &back, &error), 0) << error;
    uint64_t total = 0;
    for (const ReplayWordRun& run : back.words) total += run.count;
    EXPECT_EQ(total, 200000u);
    // 200000 is 3 * 65535 + 3395, hence four records. The reader keeps them as separate runs, so
    // the counts are summed above rather than compared with one run.
    EXPECT_EQ(back.words.size(), 4u);   // 65535 at most per record
    // A frame's tick number has 32 bits in the file, so this run needs no splitting.
    EXPECT_EQ(back.frameRuns[0].ticks, 200000u);
}

TEST(ReplayFile, BadInputIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        Bytes file;
        // A part of the expected message, so that a file refused for some other reason fails the
        // test. Option values show how the bits are read: the difficulty sits in bits 1 to 3, so 6
        // << 1 is difficulty 6, while 0x0011 sets bit 4, which is unknown, and is reported as 17.
        // In the huge frame count, 0xFFFFFFFF * 0xFFFF ticks does not fit 32 bits and must not
        // wrap round to an acceptable total. Level A.FMP takes 15 bytes, which puts the second
        // level record at 32 + 15 = 47.
        const char* reason;
    } cases[] = {
        {"no header", Bytes{'V', 'X', 'R'}, "truncated"},
        {"wrong magic", File(GoodBody(), 250, 126, -1, 1, "VXRQ"), "not a replay"},
        {"newer version", File(GoodBody(), 250, 126, -1, 2), "version 2"},
        {"unknown option", File(GoodBody(), 250, 126, -1, 1, "VXRP", 0x0011), "options this program does not know (17)"},
        {"difficulty 6", File(GoodBody(), 250, 126, -1, 1, "VXRP", 6 << 1), "difficulty 6, which is none"},
        {"difficulty 7", File(GoodBody(), 250, 126, -1, 1, "VXRP", 7 << 1 | 1), "difficulty 7, which is none"},
        {"length says more", File(GoodBody(), 250, 126, int64_t(GoodBody().size()) + 1), "bytes of records"},
        {"length says less", File(GoodBody(), 250, 126, 4), "bytes of records"},
        {"length far past the end", File(GoodBody(), 250, 126, int64_t(0xFFFFFFF0)), "bytes of records"},
        {"unknown record", File(Cat({Bytes{'Z'}, GoodBody()}), 250, 126), "unknown record"},
        {"record cut short", File(Cat({Words(0, 250), Frames(250, 1), Check(100), Check(200), Bytes{'E', 1}}), 250, 1),
         "runs past the end"},
        {"no end record", File(Cat({Words(0, 250), Frames(250, 1), Check(100), Check(200)}), 250, 1), "no end"},
        {"bytes after the end", File(Cat({GoodBody(), Words(0, 1)}), 250, 126), "after the end"},
        {"empty run of words", File(Cat({Words(0, 0), GoodBody()}), 250, 126), "no control words"},
        {"empty run of frames", File(Cat({Frames(1, 0), GoodBody()}), 250, 126), "no frames"},
        {"words run past the ticks", File(Cat({Words(0, 251), Frames(250, 1), Check(100), Check(200), End()}), 250, 1),
         "more than the 250 ticks"},
        {"too few words", File(Cat({Words(0, 249), Frames(250, 1), Check(100), Check(200), End()}), 250, 1),
         "249 of the 250"},
        {"frames run past the ticks", File(Cat({Words(0, 250), Frames(251, 1), Check(100), Check(200), End()}), 250, 1),
         "frames beyond"},
        {"frames' ticks fall short", File(Cat({Words(0, 250), Frames(249, 1), Check(100), Check(200), End()}), 250, 1),
         "the header says"},
        {"frames past the count", File(Cat({Words(0, 250), Frames(125, 3), Check(100), Check(200), End()}), 250, 2),
         "frames beyond"},
        {"a huge frame count", File(Cat({Words(0, 250), Frames(0xFFFFFFFFu, 0xFFFF), End()}), 250, 0xFFFFFFFFu),
         "frames beyond"},
        {"check out of order", File(Cat({Words(0, 250), Frames(250, 1), Check(200), Check(100), End()}), 250, 1),
         "tick 200"},
        {"check missing", File(Cat({Words(0, 250), Frames(250, 1), Check(100), End()}), 250, 1), "1 check records"},
        {"check past the ticks", File(Cat({Words(0, 250), Frames(250, 1), Check(100), Check(200), Check(300), End()}),
                                      250, 1),
         "tick 300"},
        {"unknown end", File(Cat({Words(0, 250), Frames(250, 1), Check(100), Check(200), End(9)}), 250, 1),
         "unknown end"},
        {"two level records", File(Cat({Level("A.FMP", 1), Level("B.FMP", 2), GoodBody()}), 250, 126),
         "a second level record at byte 47"},
        {"a level without a name", File(Cat({Level("", 1), GoodBody()}), 250, 126), "a level record without a name"},
        {"level record cut short", File(Cat({GoodBody(), Bytes{'L', 9, 1, 2}}), 250, 126), "after the end"},
        {"level name past the end", File(Bytes{'L', 200, 1, 2, 3, 4, 5, 6, 7, 8, 'A'}, 0, 0), "record 'L' at byte 32 runs past"},
        {"level length cut off", File(Bytes{'L'}, 0, 0), "record 'L' at byte 32 runs past"},
    };
    for (const Case& c : cases) {
        ReplayData r;
        std::string error;
        EXPECT_EQ(DecodeReplay(c.file.data(), c.file.size(), &r, &error), -1) << c.what;
        // The full message is printed on a mismatch, since `what` alone does not tell which check
        // refused the file.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ReplayFile, EveryCutOfAGoodFileIsRefused) {
    for (const Bytes& file : {File(GoodBody(), 250, 126), File(Cat({Level("SHAFT.FMP", 5), GoodBody()}), 250, 126)}) {
        // Stops one byte short of the whole file, which would be accepted. Even a cut between two
        // records fails, because the header still states the full body length.
        for (size_t n = 0; n < file.size(); ++n) {
            // A copy of exactly n bytes, so a read past them is caught by the sanitizers.
            Bytes cut(file.begin(), file.begin() + long(n));
            std::string error;
            // No result is wanted, so null is passed for it; the reader then only checks the
            // bytes.
            EXPECT_EQ(DecodeReplay(cut.data(), cut.size(), nullptr, &error), -1) << n << " bytes";
        }
    }
}

TEST(ReplayFile, WritingIntoAMissingFolderFailsWithItsReason) {
    std::string error;
    EXPECT_EQ(WriteReplayFile("/nonexistent-folder/x.vxr", {1, 2, 3}, &error), -1);
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    ReplayData r;
    EXPECT_EQ(ReadReplayFile("/nonexistent-folder/x.vxr", &r, &error), -1);
    // ShownPath gives the path as messages spell it, so the test does not depend on that form.
    EXPECT_NE(error.find(ShownPath("/nonexistent-folder/x.vxr") + " cannot be read: No such file"), std::string::npos) << error;
    // The process id keeps test runs going at the same time from writing to one file.
    const std::string path = (std::filesystem::temp_directory_path() / ("vx_replay_" + std::to_string(getpid()))).string();
    ASSERT_EQ(WriteReplayFile(path, File(GoodBody(), 250, 126), &error), 0) << error;
    EXPECT_EQ(ReadReplayFile(path, &r, &error), 0) << error;
    // After a successful write, nothing may be left under the name with .part added.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    // A file far bigger than any replay is refused before it is read (sparse: no disk is used).
    std::filesystem::resize_file(path, std::uintmax_t(REPLAY_MAX_FILE) + 1);
    EXPECT_EQ(ReadReplayFile(path, &r, &error), -1);
    EXPECT_NE(error.find(std::to_string(REPLAY_MAX_FILE + 1) + " bytes, more than the " +
                         std::to_string(REPLAY_MAX_FILE) + " a replay may have"),
              std::string::npos)
        << error;
    std::filesystem::remove(path);
}

TEST(DataFingerprint, DependsOnNamesAndContentNotOnOrderOrSounds) {
    // Same length, and only the last byte differs, so a changed fingerprint must come from the
    // content.
    const uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
    ForgetLoadedFiles();
    NoteLoadedFile("LEVEL01.FMP", a, 3);
    NoteLoadedFile("ROBOT.GFX", b, 3);
    const uint64_t first = DataSetFingerprint();
    ForgetLoadedFiles();
    NoteLoadedFile("ROBOT.GFX", b, 3);
    NoteLoadedFile("LASR1.WAV", a, 3);   // sounds never change a tick
    NoteLoadedFile("LEVEL01.FMP", a, 3);
    // The two files were noted in the opposite order with a sound between them, and the value is
    // still the same.
    EXPECT_EQ(DataSetFingerprint(), first);
    NoteLoadedFile("LEVEL01.FMP", b, 3);   // the latest content counts
    EXPECT_NE(DataSetFingerprint(), first);
    // A shorter piece of the same bytes must count as different content too.
    NoteLoadedFile("LEVEL01.FMP", a, 2);
    EXPECT_NE(DataSetFingerprint(), first);
    NoteLoadedFile("LEVEL01.FMP", a, 3);
    // Noting the first content again brings the first value back, so a later note replaces the
    // earlier one of that name instead of adding to it.
    EXPECT_EQ(DataSetFingerprint(), first);
    NoteLoadedFile("EXTRA.GFX", a, 3);
    EXPECT_NE(DataSetFingerprint(), first);
    ForgetLoadedFiles();
}

TEST(DataFingerprint, CountsTheOneLevelPlayedWhateverItsName) {
    const uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4};
    ForgetLoadedFiles();
    NoteLoadedFile("LEVEL01.FMP", a, 3);
    NoteLoadedFile("ROBOT.GFX", b, 3);
    const uint64_t first = DataSetFingerprint();
    NoteLoadedFile("SHAFT.FMP", b, 3);
    // SHAFT.FMP has now taken the place of LEVEL01.FMP as the level that counts, while ROBOT.GFX
    // stays in the set.
    const uint64_t second = DataSetFingerprint();
    EXPECT_NE(second, first);
    // The level played before it in the same run counts no more.
    NoteLoadedFile("LEVEL01.FMP", a, 3);
    EXPECT_EQ(DataSetFingerprint(), first);
    NoteLoadedFile("shaft.fmp", b, 3);
    // The lower-case spelling with the same bytes gives the same value as SHAFT.FMP did.
    EXPECT_EQ(DataSetFingerprint(), second);
    ForgetLoadedFiles();
}

}  // namespace
