// Sound slots on the headless device: loading the six files, restart on play, failures closing sound, WAV limits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/sound.h"
#include "platform/clock.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_platform.h"
#include "wav_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Each test starts with sound closed, a cleared device log, the clock at 1000 and six good files
// in a scratch folder, and must end with nothing live on the null device. Sound state is global
// rather than held here, so a setting a test changes has to be put back by that test. A test
// usually opens sound, clears the log, makes one call and then compares what the log gained.
class Sound : public ::testing::Test {
protected:
    ScratchFolder folder;
    // 22050 Hz 16-bit mono, 400 bytes = 200 frames, about 9 ms each; file i starts at byte 10 * i.
    void SetUp() override {
        // Closing comes before the reset, so whatever the close asks of the device is gone from
        // the log a test reads.
        CloseSound();
        NullAudioReset();
        SetNullTickCount(1000);
        // The start byte differs from file to file so that a slot filled from the wrong file shows
        // up when the bytes are compared.
        for (int i = 0; i < 6; ++i) folder.Write(kSoundFiles[i], WavImage(1, 22050, 2, 16, Ramp(400, uint8_t(10 * i))));
    }
    void TearDown() override {
        // Sound is closed before the counts are taken, so a test may end with sound open; what
        // fails here is a buffer or device that CloseSound no longer reaches.
        CloseSound();
        EXPECT_EQ(NullLiveSoundBuffers(), 0);
        EXPECT_EQ(NullLiveSoundDevices(), 0);
    }
    // Returns OpenSound's result and keeps what it wrote to stderr in warning. Each call
    // overwrites warning, so a loop has to check it before opening again.
    int Open() {
        CaptureStderr();
        int r = OpenSound(FakeWindow());
        warning = GetCapturedStderr();
        return r;
    }
    // Keeps the order of the calls and drops their other details, so a whole sequence can be
    // compared with one expected list.
    std::vector<NullAudioCall> CallsSinceReset() const {
        std::vector<NullAudioCall> calls;
        for (const NullAudioEvent& e : NullAudioLog()) calls.push_back(e.call);
        return calls;
    }
    std::string warning;
};

TEST_F(Sound, OpenFillsTheSixSlotsFromTheirFiles) {
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(warning, "");
    ASSERT_FALSE(NullAudioLog().empty());
    EXPECT_EQ(NullAudioLog()[0].call, NA_CREATE);
    EXPECT_EQ(NullAudioLog()[1].call, NA_COOPERATIVE);
    for (int slot = 0; slot < 6; ++slot) {
        SoundBuffer* b = GetSoundSlotBuffer(slot);
        ASSERT_NE(b, nullptr) << slot;
        const WaveFormat* f = NullSoundBufferFormat(b);
        EXPECT_EQ(f->wFormatTag, 1);
        EXPECT_EQ(f->nChannels, 1);
        EXPECT_EQ(f->nSamplesPerSec, 22050u);
        // Bytes per second follow from the rate and the block align: 22050 * 2 = 44100.
        EXPECT_EQ(f->nAvgBytesPerSec, 44100u);
        EXPECT_EQ(f->nBlockAlign, 2);
        EXPECT_EQ(f->wBitsPerSample, 16);
        EXPECT_EQ(NullSoundBufferFlags(b), 0xE2u);
        EXPECT_EQ(NullSoundBufferVolume(b), 0);
        uint32_t size = 0;
        const uint8_t* bytes = NullSoundBufferBytes(b, &size);
        EXPECT_EQ(size, 400u);
        Bytes expected = Ramp(400, uint8_t(10 * slot));
        EXPECT_EQ(std::memcmp(bytes, expected.data(), 400), 0) << slot;
        // Ids must rise from slot to slot; slot 0 has no earlier neighbour to compare with.
        if (slot > 0) {
            EXPECT_GT(NullSoundBufferId(b), NullSoundBufferId(GetSoundSlotBuffer(slot - 1)));
        }
    }
    for (int slot = 6; slot < SOUND_SLOTS; ++slot) EXPECT_EQ(GetSoundSlotBuffer(slot), nullptr);
    EXPECT_EQ(NullLiveSoundBuffers(), 6);
}

TEST_F(Sound, TheDeviceSharesTheGameWindowAtTheNormalLevel) {
    ASSERT_EQ(Open(), 0);
    // The cooperative level call precedes every buffer, with level 1.
    bool sawBuffer = false;
    // The log is in call order, so one flag is enough to show that no buffer came before the
    // cooperative level call. The two checks after the loop show which level and window it left on
    // the device.
    for (const NullAudioEvent& e : NullAudioLog()) {
        if (e.call == NA_CREATEBUFFER) sawBuffer = true;
        if (e.call == NA_COOPERATIVE) {
            EXPECT_FALSE(sawBuffer);
        }
    }
    EXPECT_EQ(NullSoundDeviceLevel(), DSSCL_NORMAL);
    EXPECT_EQ(NullSoundDeviceWindow(), FakeWindow());
}

TEST_F(Sound, ChannelCountsAboveOneBecomeStereoWithTheFilesBlockAlign) {
    // The channel count is capped at 2 while block align and bits pass through from the file. Six
    // channels at block align 12 therefore give a 2-channel format that still has block align 12
    // and 11025 * 12 = 132300 bytes per second.
    struct Case {
        uint16_t channels, blockAlign, bits;
        uint16_t bufferChannels;
    } cases[] = {
        {1, 1, 8, 1}, {1, 2, 16, 1}, {2, 4, 16, 2}, {3, 6, 16, 2}, {6, 12, 16, 2}, {4, 4, 8, 2},
    };
    for (const Case& c : cases) {
        // 96 bytes is a whole number of frames for every block align in the table, for example 8
        // frames at 12.
        folder.Write("LASR1.WAV", WavImage(c.channels, 11025, c.blockAlign, c.bits, Ramp(96, 0)));
        ASSERT_EQ(Open(), 0) << c.channels << " channels: " << warning;
        const WaveFormat* f = NullSoundBufferFormat(GetSoundSlotBuffer(SND_LASER));
        EXPECT_EQ(f->nChannels, c.bufferChannels) << c.channels;
        EXPECT_EQ(f->nBlockAlign, c.blockAlign) << c.channels;
        EXPECT_EQ(f->wBitsPerSample, c.bits) << c.channels;
        EXPECT_EQ(f->nAvgBytesPerSec, 11025u * c.blockAlign) << c.channels;
        CloseSound();
    }
}

// A slot in range but without a buffer counts as success and makes no sound, while a slot outside
// 0-31 gives 1. Neither may reach the device, which is why the log has to stay empty for both.
TEST_F(Sound, PlayResultsBySlot) {
    EXPECT_EQ(PlaySoundSlot(0), 1) << "not ready before OpenSound";
    ASSERT_EQ(Open(), 0);
    struct Case {
        int slot, result;
        bool plays;
    } cases[] = {{-1, 1, false}, {0, 0, true}, {5, 0, true}, {6, 0, false}, {31, 0, false}, {32, 1, false}, {1000, 1, false}};
    for (const Case& c : cases) {
        // Cleared for each case so that the log and the list of plays belong to a single call.
        NullAudioReset();
        EXPECT_EQ(PlaySoundSlot(c.slot), c.result) << c.slot;
        EXPECT_EQ(NullAudioPlays().size(), c.plays ? 1u : 0u) << c.slot;
        if (!c.plays) {
            EXPECT_TRUE(NullAudioLog().empty()) << "slot " << c.slot << " touched the device";
        }
    }
}

TEST_F(Sound, PlayingRestartsTheSampleFromItsStart) {
    ASSERT_EQ(Open(), 0);
    SoundBuffer* laser = GetSoundSlotBuffer(SND_LASER);
    NullAudioReset();
    ASSERT_EQ(PlaySoundSlot(SND_LASER), 0);
    // A buffer that is not sounding gets no stop. The volume is set after the play call, so it is
    // the last thing that can fail.
    EXPECT_EQ(CallsSinceReset(), (std::vector<NullAudioCall>{NA_GETSTATUS, NA_SETPOSITION, NA_PLAY, NA_SETVOLUME}));

    AdvanceNullClock(3);   // still sounding: 200 frames at 22050 Hz last about 9 ms
    uint32_t status = 0;
    ASSERT_EQ(GetStatus(laser, &status), DS_OK);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    // Drops the first play and the direct status query above, leaving just the calls of the second
    // play.
    NullAudioReset();
    ASSERT_EQ(PlaySoundSlot(SND_LASER), 0);
    EXPECT_EQ(CallsSinceReset(), (std::vector<NullAudioCall>{NA_GETSTATUS, NA_STOP, NA_SETPOSITION, NA_PLAY, NA_SETVOLUME}));
    ASSERT_EQ(NullAudioPlays().size(), 1u);
    EXPECT_EQ(NullAudioPlays()[0].position, 0u);
    EXPECT_EQ(NullAudioPlays()[0].flags, 0u) << "played once, not looping";
    EXPECT_EQ(NullAudioPlays()[0].buffer, NullSoundBufferId(laser));

    // 50 ms is well past the 9 ms the sample lasts, so the status no longer says playing and the
    // stop drops out of the sequence again.
    AdvanceNullClock(50);   // run out: no stop needed on the next play
    NullAudioReset();
    ASSERT_EQ(PlaySoundSlot(SND_LASER), 0);
    EXPECT_EQ(CallsSinceReset(), (std::vector<NullAudioCall>{NA_GETSTATUS, NA_SETPOSITION, NA_PLAY, NA_SETVOLUME}));
}

TEST_F(Sound, ADeviceCallThatFailsDuringPlayGivesOne) {
    ASSERT_EQ(Open(), 0);
    // plays is how many plays the device records despite the failure. A failure up to and
    // including the play call leaves 0; a failed volume call leaves 1, because the sample has
    // already started although the result is 1.
    struct Case {
        NullAudioCall call;
        bool whilePlaying;
        size_t plays;
    } cases[] = {{NA_GETSTATUS, false, 0}, {NA_STOP, true, 0}, {NA_SETPOSITION, false, 0}, {NA_PLAY, false, 0}, {NA_SETVOLUME, false, 1}};
    for (const Case& c : cases) {
        // The last play of the case before may still be sounding, as nothing here advances the
        // clock. Stopping it gives each case a silent slot to begin with.
        ASSERT_EQ(StopAllSounds(), 0);
        // The stop call is made just for a buffer that is sounding, so its failure can be reached
        // only with a play under way.
        if (c.whilePlaying) {
            ASSERT_EQ(PlaySoundSlot(SND_DOOR), 0);
        }
        NullAudioReset();
        NullAudioFail(c.call);
        EXPECT_EQ(PlaySoundSlot(SND_DOOR), 1) << c.call;
        EXPECT_EQ(NullAudioPlays().size(), c.plays) << c.call;
        EXPECT_EQ(PlaySoundSlot(SND_DOOR), 0) << "only that one call failed";
    }
}

TEST_F(Sound, StopAllStopsWhatPlaysAndGivesUpAtTheFirstFailure) {
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(PlaySoundSlot(1), 0);
    ASSERT_EQ(PlaySoundSlot(4), 0);
    NullAudioReset();
    ASSERT_EQ(StopAllSounds(), 0);
    std::vector<int> stopped;
    for (const NullAudioEvent& e : NullAudioLog())
        if (e.call == NA_STOP) stopped.push_back(e.buffer);
    // Stops come in slot order, and the four loaded slots that are not sounding get none.
    EXPECT_EQ(stopped, (std::vector<int>{NullSoundBufferId(GetSoundSlotBuffer(1)), NullSoundBufferId(GetSoundSlotBuffer(4))}));

    ASSERT_EQ(PlaySoundSlot(1), 0);
    ASSERT_EQ(PlaySoundSlot(4), 0);
    NullAudioReset();
    NullAudioFail(NA_GETSTATUS, 2);   // slots 0 and 1 answer, slot 2 fails
    EXPECT_EQ(StopAllSounds(), 1);
    uint32_t status = 0;
    // The armed failure was used up inside StopAllSounds, so these direct queries succeed.
    ASSERT_EQ(GetStatus(GetSoundSlotBuffer(4), &status), DS_OK);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING) << "slots after the failure are left alone";
    ASSERT_EQ(GetStatus(GetSoundSlotBuffer(1), &status), DS_OK);
    EXPECT_FALSE(status & DSBSTATUS_PLAYING);
}

TEST_F(Sound, AnyMissingFileClosesSoundAndLeavesTheGameSilent) {
    for (int missing = 0; missing < 6; ++missing) {
        // The pass before removed one file, so all six are written again and exactly one is
        // missing each time.
        for (int i = 0; i < 6; ++i) folder.Write(kSoundFiles[i], WavImage(1, 22050, 2, 16, Ramp(400, 0)));
        folder.Remove(kSoundFiles[missing]);
        NullAudioReset();
        EXPECT_EQ(Open(), -1) << kSoundFiles[missing];
        EXPECT_EQ(NullLiveSoundBuffers(), 0);
        EXPECT_EQ(NullLiveSoundDevices(), 0);
        // The files after the missing one are never asked for: as many buffers as files before it.
        int made = 0;
        // Each comparison adds 0 or 1. With the file at index 3 missing, three buffers are made,
        // and the failed open has to release them again.
        for (const NullAudioEvent& e : NullAudioLog()) made += e.call == NA_CREATEBUFFER;
        EXPECT_EQ(made, missing);
        // After a failed open even the slots that hold no file give 1, whereas they give 0 while
        // sound is open.
        for (int slot = 0; slot < SOUND_SLOTS; ++slot) EXPECT_EQ(PlaySoundSlot(slot), 1) << slot;
        EXPECT_NE(warning.find(kSoundFiles[missing]), std::string::npos) << warning;
        EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << "one line: " << warning;
    }
}

TEST_F(Sound, DamagedFilesFailTheirSlotInsteadOfReadingPastTheEnd) {
    Bytes good = WavImage(1, 22050, 2, 16, Ramp(100, 0));
    // The size limit applies to the samples as converted to 44100 Hz 16-bit stereo, not to the
    // file. At 100 Hz mono 16-bit that is 441 times the frames and twice the channels: 262144 *
    // 882 = 231211008. At 11025 Hz mono 8-bit it is 4 * 2 * 2 = 16, so 1048576 bytes reach the 16
    // MB limit exactly and one more byte exceeds it.
    struct Case {
        const char* what;
        Bytes image;
        int result;
        const char* cause;
        uint32_t bufferBytes;
    } cases[] = {
        {"empty file", Bytes{}, -1, "shorter than its 44-byte header", 0},
        {"43 bytes", Bytes(good.begin(), good.begin() + 43), -1, "shorter than its 44-byte header", 0},
        {"data length one past the end", WavImage(1, 22050, 2, 16, Ramp(100, 0), 101), -1, "runs past the end", 0},
        {"data length far past the end", WavImage(1, 22050, 2, 16, Ramp(100, 0), 0xFFFFFFFF), -1, "runs past the end", 0},
        {"data length exactly to the end", WavImage(1, 22050, 2, 16, Ramp(100, 0), 100), 0, "", 100},
        {"bytes after the data are not copied", WavImage(1, 22050, 2, 16, Ramp(100, 0), 60), 0, "", 60},
        {"a format the device refuses", WavImage(1, 22050, 2, 12, Ramp(100, 0)), -1, "no sound buffer", 0},
        {"no samples at all", WavImage(1, 22050, 2, 16, Bytes{}), -1, "no sound buffer", 0},
        // 256 kB at 100 Hz grows 441-fold at the device's 44100 Hz stereo: 231 MB.
        {"a small file at a very low rate", WavImage(1, 100, 2, 16, Bytes(256 * 1024, 0)), -1,
         "262144 bytes at 100 Hz would take 231211008 bytes", 0},
        // At 11025 Hz mono 8-bit one byte becomes 16: 1 MB is exactly the 16 MB a slot may use.
        {"exactly the most a slot may take", WavImage(1, 11025, 1, 8, Bytes(1 << 20, 0x80)), 0, "", 1 << 20},
        {"one frame more", WavImage(1, 11025, 1, 8, Bytes((1 << 20) + 1, 0x80)), -1, "more than the 16 MB", 0},
    };
    for (const Case& c : cases) {
        // Only this one file changes; the other five stay as SetUp wrote them, so the result
        // depends on this image alone.
        folder.Write("THUD1.WAV", c.image);
        EXPECT_EQ(Open(), c.result) << c.what;
        EXPECT_NE(warning.find(c.cause), std::string::npos) << c.what << ": " << warning;
        // A failed open leaves no buffer to measure. On success the size is the data length from
        // the header, so 60 declared out of 100 present gives 60.
        if (c.result == 0) {
            uint32_t size = 0;
            NullSoundBufferBytes(GetSoundSlotBuffer(SND_THUD), &size);
            EXPECT_EQ(size, c.bufferBytes) << c.what;
        }
        CloseSound();
    }
}

TEST_F(Sound, EveryDeviceFailureWhileOpeningClosesEverything) {
    // skip is how many calls of that kind succeed first. Loading makes one of each per file, so
    // skipping 4 buffer creations fails on the fifth file and skipping 5 unlocks fails on the
    // sixth.
    struct Case {
        NullAudioCall call;
        int skip;
        const char* cause;
    } cases[] = {
        {NA_CREATE, 0, "cannot open the sound device"},
        {NA_COOPERATIVE, 0, "game window"},
        {NA_CREATEBUFFER, 0, "LASR1.WAV"},
        {NA_CREATEBUFFER, 4, "VXM01.WAV"},
        {NA_LOCK, 2, "SPACDOOR.WAV"},
        {NA_UNLOCK, 5, "VXM03.WAV"},
    };
    for (const Case& c : cases) {
        NullAudioReset();
        NullAudioFail(c.call, c.skip);
        EXPECT_EQ(Open(), -1) << c.call;
        EXPECT_EQ(NullLiveSoundBuffers(), 0) << c.call;
        EXPECT_EQ(NullLiveSoundDevices(), 0) << c.call;
        EXPECT_EQ(PlaySoundSlot(SND_LASER), 1) << c.call;
        EXPECT_NE(warning.find(c.cause), std::string::npos) << c.call << ": " << warning;
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // that the warning starts with the prefix.
        EXPECT_EQ(warning.rfind("vexmire: warning: no sound: ", 0), 0u) << warning;
    }
    // A failed volume setting while loading is not tested, so it does not stop sound.
    NullAudioReset();
    // Six volume calls in a row are made to fail, one for each file loaded.
    NullAudioFail(NA_SETVOLUME, 0, 6);
    EXPECT_EQ(Open(), 0);
}

TEST_F(Sound, CloseIsHarmlessWhenNothingIsOpenOrTwiceInARow) {
    NullAudioReset();
    CloseSound();
    EXPECT_TRUE(NullAudioLog().empty());
    // After a failed open there is nothing left to close, and the close must not spoil the open
    // that follows.
    NullAudioFail(NA_CREATE);
    EXPECT_EQ(Open(), -1);
    CloseSound();
    ASSERT_EQ(Open(), 0);
    CloseSound();
    NullAudioReset();
    CloseSound();
    EXPECT_TRUE(NullAudioLog().empty());
    EXPECT_EQ(PlaySoundSlot(0), 1);
    // And sound opens again afterwards.
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(PlaySoundSlot(0), 0);
}

TEST_F(Sound, CloseStopsThenReleasesTheSlotsThenTheDevice) {
    ASSERT_EQ(Open(), 0);
    // A slot has to be sounding, or closing would have no stop to put in the log.
    ASSERT_EQ(PlaySoundSlot(3), 0);
    NullAudioReset();
    CloseSound();
    std::vector<NullAudioCall> calls = CallsSinceReset();
    // Gives the index of the first such call, or the length of the list if there is none. A
    // missing stop therefore makes the comparison below fail instead of passing unnoticed.
    auto first = [&](NullAudioCall c) { return std::find(calls.begin(), calls.end(), c) - calls.begin(); };
    EXPECT_LT(first(NA_STOP), first(NA_RELEASEBUFFER));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), NA_RELEASEBUFFER), 6);
    EXPECT_EQ(calls.back(), NA_RELEASEDEVICE);
}

TEST_F(Sound, LoadingASlotAgainReplacesItsBuffer) {
    ASSERT_EQ(Open(), 0);
    folder.Write("OTHER.WAV", WavImage(2, 44100, 4, 16, Ramp(64, 7)));
    // The id is saved as a number because the old buffer is released by the reload and its pointer
    // must not be used afterwards.
    int oldId = NullSoundBufferId(GetSoundSlotBuffer(SND_DOOR));
    int before = NullLiveSoundBuffers();
    ASSERT_EQ(LoadSoundSlot("OTHER.WAV", SND_DOOR), 0);
    EXPECT_NE(NullSoundBufferId(GetSoundSlotBuffer(SND_DOOR)), oldId);
    // A new id with an unchanged live count means the old buffer was released, not just dropped
    // from the slot.
    EXPECT_EQ(NullLiveSoundBuffers(), before);
    EXPECT_EQ(NullSoundBufferFormat(GetSoundSlotBuffer(SND_DOOR))->nChannels, 2);
    // A slot outside 0-31 is refused, not written.
    EXPECT_EQ(LoadSoundSlot("OTHER.WAV", 32), 1);
    EXPECT_EQ(LoadSoundSlot("OTHER.WAV", -1), 1);
    // A file that cannot be had leaves the slot empty; the others stay.
    EXPECT_EQ(LoadSoundSlot("NOPE.WAV", 7), 1);
    EXPECT_EQ(GetSoundSlotBuffer(7), nullptr);
    EXPECT_NE(std::string(SoundLoadError()).find("NOPE.WAV"), std::string::npos);
}

TEST_F(Sound, FillCopiesIntoBothRegionsOfAWrappingLock) {
    ASSERT_EQ(Open(), 0);
    SoundBuffer* b = GetSoundSlotBuffer(SND_MUSIC1);
    // From the write cursor at byte 300 of 400, a 400-byte lock wraps: 100 bytes, then 300.
    ASSERT_EQ(SetCurrentPosition(b, 300), DS_OK);
    Bytes samples = Ramp(400, 100);
    ASSERT_EQ(FillSoundBuffer(b, samples.data(), 400), 0);
    const uint8_t* bytes = NullSoundBufferBytes(b, nullptr);
    // Samples 0-99 land at bytes 300-399 and samples 100-399 at bytes 0-299.
    EXPECT_EQ(std::memcmp(bytes + 300, samples.data(), 100), 0);
    EXPECT_EQ(std::memcmp(bytes, samples.data() + 100, 300), 0);

    // A lock that fits in the first region copies only the length asked for.
    ASSERT_EQ(SetCurrentPosition(b, 0), DS_OK);
    Bytes few = Ramp(10, 200);
    ASSERT_EQ(FillSoundBuffer(b, few.data(), 10), 0);
    EXPECT_EQ(std::memcmp(bytes, few.data(), 10), 0);
    // Byte 10 still holds what the wrapped fill put there, sample 100 + 10, which shows that the
    // short fill stopped after ten bytes.
    EXPECT_EQ(bytes[10], samples[110]);

    NullAudioFail(NA_LOCK);
    EXPECT_EQ(FillSoundBuffer(b, few.data(), 10), 1);
    NullAudioFail(NA_UNLOCK);
    EXPECT_EQ(FillSoundBuffer(b, few.data(), 10), 1);
    // The cursor goes back to 300 so that the 400-byte lock wraps again and the failing unlock
    // follows a copy into both regions.
    ASSERT_EQ(SetCurrentPosition(b, 300), DS_OK);
    NullAudioFail(NA_UNLOCK);
    EXPECT_EQ(FillSoundBuffer(b, samples.data(), 400), 1) << "the unlock after the second region";
}

TEST(WavHeader, ReadsTheFieldsAtTheirOffsets) {
    Bytes image = WavImage(2, 48000, 4, 16, Ramp(8, 0));
    WavInfo info{};
    ASSERT_EQ(ReadWavHeader(image.data(), image.size(), &info), 0);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 48000u);
    EXPECT_EQ(info.blockAlign, 4);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.dataLength, 8u);
    // samples points into the caller's image right after the 44-byte header. Nothing is copied, so
    // the image has to outlive the info.
    EXPECT_EQ(info.samples, image.data() + 44);
    // The tags are not tested: any bytes there read the same.
    for (int i : {0, 1, 8, 12, 20, 21, 28, 36}) image[size_t(i)] = 0xEE;
    ASSERT_EQ(ReadWavHeader(image.data(), image.size(), &info), 0);
    EXPECT_EQ(info.sampleRate, 48000u);
    // A null image is refused even though the size given would be long enough for a header.
    EXPECT_EQ(ReadWavHeader(nullptr, 100, &info), 1);
}

}  // namespace

namespace {

TEST_F(Sound, ThePlayersLevelsReachTheDeviceAndTheSlots) {
    // Master goes to the device, music and effects to their slots, so the levels are never
    // multiplied together in a slot. Mute takes the device to the minimum whatever master says and
    // leaves the slots alone; switching music off silences the music slot and not the effects.
    struct Case {
        int master, music, effects;
        bool mute, musicOn;
        int32_t device, musicSlot, effectSlot;
    } cases[] = {
        {100, 100, 100, false, true, DSBVOLUME_MAX, DSBVOLUME_MAX, DSBVOLUME_MAX},
        {50, 100, 100, false, true, PercentToVolume(50), DSBVOLUME_MAX, DSBVOLUME_MAX},
        {100, 25, 70, false, true, DSBVOLUME_MAX, PercentToVolume(25), PercentToVolume(70)},
        {80, 100, 100, true, true, DSBVOLUME_MIN, DSBVOLUME_MAX, DSBVOLUME_MAX},
        {100, 100, 100, false, false, DSBVOLUME_MAX, DSBVOLUME_MIN, DSBVOLUME_MAX},
        {0, 0, 0, false, true, DSBVOLUME_MIN, DSBVOLUME_MIN, DSBVOLUME_MIN},
    };
    for (const Case& c : cases) {
        // The levels are set while sound is closed, so they have to be remembered and applied once
        // it opens.
        CloseSound();
        SetSoundLevels(c.master, c.music, c.effects, c.mute, c.musicOn);
        ASSERT_EQ(Open(), 0);
        EXPECT_EQ(PlaySoundSlot(SND_MUSIC1), 0);
        EXPECT_EQ(PlaySoundSlot(SND_LASER), 0);
        EXPECT_EQ(NullSoundDeviceVolume(), c.device) << c.master;
        EXPECT_EQ(NullSoundBufferVolume(GetSoundSlotBuffer(SND_MUSIC1)), c.musicSlot) << c.music;
        EXPECT_EQ(NullSoundBufferVolume(GetSoundSlotBuffer(SND_LASER)), c.effectSlot) << c.effects;
    }
    // Levels survive CloseSound, so without this the silent last case would carry over into later
    // tests.
    SetSoundLevels(100, 100, 100, false, true);
}

TEST_F(Sound, TheDefaultsAskNothingOfTheDeviceBeyondTheSlotsOwnCalls) {
    SetSoundLevels(100, 100, 100, false, true);
    ASSERT_EQ(Open(), 0);
    // The log reaches back to SetUp's reset, so this covers the whole of opening. At full level
    // the device's own volume is not touched at all.
    for (NullAudioCall call : CallsSinceReset()) EXPECT_NE(call, NA_SETDEVICEVOLUME);
}

TEST_F(Sound, PercentsBecomeDecibelsOfALinearLevel) {
    struct Case {
        int percent;
        // Volumes are in hundredths of a decibel, 2000 * log10(percent / 100): 50 gives -602.06,
        // cut to -602, and 10 gives -2000. Zero has no logarithm, so it and anything below become
        // the minimum, and anything above 100 is held at 0.
        int32_t volume;
    } cases[] = {{100, 0}, {150, 0}, {50, -602}, {10, -2000}, {1, -4000}, {0, DSBVOLUME_MIN}, {-3, DSBVOLUME_MIN}};
    for (const Case& c : cases) EXPECT_EQ(PercentToVolume(c.percent), c.volume) << c.percent;
}

TEST_F(Sound, SoundOffOpensNothing) {
    SetSoundEnabled(false);
    EXPECT_EQ(Open(), -1);
    EXPECT_EQ(NullLiveSoundDevices(), 0);
    EXPECT_EQ(PlaySoundSlot(SND_LASER), 1);
    // The switch outlives a close, so it is turned back on both to show that sound can open again
    // and to keep later tests from staying silent.
    SetSoundEnabled(true);
    EXPECT_EQ(Open(), 0);
}

TEST_F(Sound, PausingHoldsAPlayWhereItStands) {
    ASSERT_EQ(Open(), 0);
    SoundBuffer* b = GetSoundSlotBuffer(SND_LASER);
    PlaySoundSlot(SND_LASER);
    // 3 ms into a sample of about 9 ms, so the play is under way with some 6 ms left.
    AdvanceNullClock(3);
    uint32_t before = 0, after = 0, write = 0;
    GetCurrentPosition(b, &before, &write);
    PauseSounds(true);
    EXPECT_TRUE(NullSoundDevicePaused());
    // Far longer than what is left of the sample; if the pause did not hold the position, the play
    // would have run out here.
    AdvanceNullClock(500);
    GetCurrentPosition(b, &after, &write);
    EXPECT_EQ(after, before);
    PauseSounds(false);
    // Read before the clock moves again: resuming must not jump ahead by the time spent paused.
    GetCurrentPosition(b, &after, &write);
    EXPECT_EQ(after, before);
    uint32_t status = 0;
    GetStatus(b, &status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING) << "the play was lost over the pause";
    // 3 + 2 = 5 ms of sounding time is still inside the sample, so the position has to have moved
    // on without reaching the end.
    AdvanceNullClock(2);
    GetCurrentPosition(b, &after, &write);
    EXPECT_GT(after, before);
}

}  // namespace
