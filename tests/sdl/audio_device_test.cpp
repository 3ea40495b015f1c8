// The SDL sound device: accepted formats, one voice per buffer that restarts, volume, and what reaches the output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "device/sound.h"
#include "device/wav_fixture.h"
#include "platform/audio.h"
#include "support/test_system.h"

namespace {

// Gives 0 when the size cannot be read, for example before the file exists, so a loop that waits
// for the file to grow can call it at once and never meets an exception.
uintmax_t FileSize(const std::string& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// The byte rate is derived, so 22050 Hz with 2-byte frames gives 44100. The block alignment is
// passed apart from channels and bits so that a case can make them disagree, such as two 16-bit
// channels in 6-byte frames.
WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits) {
    return WaveFormat{WAVE_FORMAT_PCM, channels, rate, rate * blockAlign, blockAlign, bits};
}

// The description keeps the pointer to the format, so the format must outlive it, and a later
// change to the format shows through. The default flags are ones that let SetVolume work;
// VolumeNeedsItsControlAndStaysInRange passes other flags to lose it.
SoundBufferDesc Desc(const WaveFormat* f, uint32_t bytes, uint32_t flags = 0xE2) {
    return SoundBufferDesc{SOUNDBUFFERDESC_SIZE, flags, bytes, 0, f};
}

// 16-bit mono sine samples.
Bytes Sine(double hz, uint32_t rate, double seconds, double amplitude) {
    Bytes out;
    size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        // An amplitude of at most 1 keeps the value inside 16 bits. An amplitude of 0.5 peaks at
        // 0.5 * 32767 = 16383.5, rounded to 16384.
        auto v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate)));
        PutLE16(out, uint16_t(v));
    }
    return out;
}

// Copies into the first locked region only, so all samples arrive only if the lock does not wrap
// round the buffer's end; the tests call it on new buffers, before any play. Returns the first
// error, or the result of Unlock.
int Fill(SoundBuffer* b, const Bytes& samples) {
    void *r1, *r2;
    uint32_t s1, s2;
    if (int r = Lock(b, 0, uint32_t(samples.size()), &r1, &s1, &r2, &s2, DSBLOCK_FROMWRITECURSOR)) return r;
    std::memcpy(r1, samples.data(), s1);
    return Unlock(b, r1, s1, r2, s2);
}

// The status starts at 0, so if GetStatus fails without writing it the buffer reads as not
// playing, and the loops that wait on this end instead of spinning until their deadline.
bool Playing(SoundBuffer* b) {
    uint32_t status = 0;
    EXPECT_EQ(GetStatus(b, &status), DS_OK);
    return status & DSBSTATUS_PLAYING;
}

// Opens a new device for each test, so no voice or lock carries over from one to the next. A fatal
// failure in SetUp keeps the test body from running on a missing device.
class SdlAudio : public ::testing::Test {
protected:
    SoundDevice* device = nullptr;
    void SetUp() override {
        ASSERT_EQ(DirectSoundCreate(nullptr, &device), DS_OK) << AudioErrorText();
        ASSERT_EQ(SetCooperativeLevel(device, FakeWindow(), DSSCL_NORMAL), DS_OK);
    }
    void TearDown() override { Release(device); }
};

// A frame may be wider than its channels need but not narrower: two 16-bit channels need 4 bytes,
// so an alignment of 6 passes and 2 is refused. The last case has a good format but 3 bytes, which
// is no whole number of 2-byte frames, and so gets the parameter error and not the format error.
TEST_F(SdlAudio, AcceptsThePcmFormatsOfTheSoundFilesAndRefusesOthers) {
    struct Case {
        WaveFormat format;
        uint32_t bytes;
        int result;
    } cases[] = {
        {Pcm(1, 11025, 1, 8), 100, DS_OK},       {Pcm(1, 22050, 2, 16), 100, DS_OK},
        {Pcm(2, 44100, 4, 16), 100, DS_OK},      {Pcm(2, 22050, 6, 16), 120, DS_OK},   // three channels played as two
        {Pcm(2, 48000, 6, 24), 120, DS_OK},      {Pcm(1, 8000, 4, 32), 100, DS_OK},
        {Pcm(1, 22050, 2, 12), 100, DSERR_BADFORMAT}, {Pcm(3, 22050, 6, 16), 120, DSERR_BADFORMAT},
        {Pcm(2, 22050, 2, 16), 100, DSERR_BADFORMAT}, {Pcm(1, 50, 2, 16), 100, DSERR_BADFORMAT},
        {Pcm(1, 22050, 2, 16), 3, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SoundBufferDesc desc = Desc(&c.format, c.bytes);
        SoundBuffer* b = nullptr;
        EXPECT_EQ(CreateSoundBuffer(device, &desc, &b), c.result)
            << c.format.nChannels << " ch " << c.format.wBitsPerSample << " bits align " << c.format.nBlockAlign;
        // The pointer is reset to null for each case, so a refused format skips this part. An
        // accepted one must also take samples and start, not just be created.
        if (b) {
            EXPECT_EQ(Fill(b, Ramp(c.bytes, 0)), DS_OK);
            EXPECT_EQ(Play(b, 0, 0, 0), DS_OK);
            Release(b);
        }
    }
    WaveFormat f = Pcm(1, 22050, 2, 16);
    SoundBufferDesc wrongSize = Desc(&f, 100);
    // The format is still good here, so the refusal can come only from the size field.
    wrongSize.dwSize = 24;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(CreateSoundBuffer(device, &wrongSize, &b), DSERR_INVALIDPARAM);
    // Both descriptions point at this one format, so the tag is changed only after the wrong size
    // has been checked. Sample width and alignment stay valid, which leaves the tag as the sole
    // reason to refuse.
    f.wFormatTag = 3;
    SoundBufferDesc floatFormat = Desc(&f, 100);
    EXPECT_EQ(CreateSoundBuffer(device, &floatFormat, &b), DSERR_BADFORMAT);
}

TEST_F(SdlAudio, EachBufferIsOneVoiceThatRestartsAndEndsByItself) {
    WaveFormat f = Pcm(1, 22050, 2, 16);
    // 22050 / 10 = 2205 frames of 2 bytes make 4410 bytes, exactly what the tenth of a second from
    // Sine fills.
    SoundBufferDesc desc = Desc(&f, 22050 / 10 * 2);   // 100 ms
    SoundBuffer* b = nullptr;
    ASSERT_EQ(CreateSoundBuffer(device, &desc, &b), DS_OK);
    ASSERT_EQ(Fill(b, Sine(440, 22050, 0.1, 0.5)), DS_OK);
    EXPECT_FALSE(Playing(b));
    ASSERT_EQ(Play(b, 0, 0, 0), DS_OK);
    EXPECT_TRUE(Playing(b));
    ASSERT_EQ(Stop(b), DS_OK);
    EXPECT_FALSE(Playing(b));
    // In DirectSound a stop keeps the play position, so starting from the top takes an explicit
    // rewind.
    ASSERT_EQ(SetCurrentPosition(b, 0), DS_OK);
    ASSERT_EQ(Play(b, 0, 0, 0), DS_OK);
    ASSERT_EQ(Play(b, 0, 0, 0), DS_OK) << "a second play of a sounding buffer goes on";
    EXPECT_TRUE(Playing(b));
    // Positions run from 0 to one below the size: 4410 is the first byte past this buffer and is
    // refused, even while it sounds.
    EXPECT_EQ(SetCurrentPosition(b, desc.dwBufferBytes), DSERR_INVALIDPARAM);
    // A play once ends when the samples do (the dummy output consumes them in real time; a busy
    // machine may take far longer than the 100 ms they last).
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Playing(b) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Also fails when the loop above gave up at its deadline with the buffer still playing.
    EXPECT_FALSE(Playing(b));
}

TEST_F(SdlAudio, MoreBuffersThanThirtyTwoStillSoundTogether) {
    WaveFormat f = Pcm(1, 22050, 2, 16);
    // 44100 bytes are one second of 16-bit mono at 22050 Hz, long enough for the first buffer to
    // be sounding still when the last has been started and all are checked.
    SoundBufferDesc desc = Desc(&f, 44100);
    std::vector<SoundBuffer*> buffers(40);
    // Taken by reference, so that each new buffer's pointer lands in the vector for the loops that
    // follow.
    for (SoundBuffer*& b : buffers) {
        ASSERT_EQ(CreateSoundBuffer(device, &desc, &b), DS_OK);
        // The low amplitude keeps the sum of the 40 equal tones within full scale: 40 * 0.01 =
        // 0.4.
        ASSERT_EQ(Fill(b, Sine(220, 22050, 1.0, 0.01)), DS_OK);
    }
    for (SoundBuffer* b : buffers) ASSERT_EQ(Play(b, 0, 0, 0), DS_OK);
    for (SoundBuffer* b : buffers) EXPECT_TRUE(Playing(b));
    // Releasing one stops only that one.
    Release(buffers[3]);
    EXPECT_TRUE(Playing(buffers[4]));
}

TEST_F(SdlAudio, VolumeNeedsItsControlAndStaysInRange) {
    WaveFormat f = Pcm(1, 22050, 2, 16);
    SoundBufferDesc withVolume = Desc(&f, 100);
    // These flags replace the default ones, so this buffer is made without the volume control.
    SoundBufferDesc without = Desc(&f, 100, DSBCAPS_STATIC);
    SoundBuffer *a = nullptr, *b = nullptr;
    ASSERT_EQ(CreateSoundBuffer(device, &withVolume, &a), DS_OK);
    ASSERT_EQ(CreateSoundBuffer(device, &without, &b), DS_OK);
    EXPECT_EQ(SetVolume(a, DSBVOLUME_MAX), DS_OK);
    // DirectSound counts volume in hundredths of a decibel, so -2000 is 20 dB down, a tenth of the
    // amplitude.
    EXPECT_EQ(SetVolume(a, -2000), DS_OK);
    int32_t v = 0;
    EXPECT_EQ(GetVolume(a, &v), DS_OK);
    EXPECT_EQ(v, -2000);
    // The range is -10000 to 0; this value and the next each lie one step outside it.
    EXPECT_EQ(SetVolume(a, 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(SetVolume(a, -10001), DSERR_INVALIDPARAM);
    // 0 is within the range, so this refusal is about the missing control and not the value.
    EXPECT_EQ(SetVolume(b, 0), DSERR_CONTROLUNAVAIL);
}

TEST_F(SdlAudio, LocksSplitAtTheEndOfTheBuffer) {
    WaveFormat f = Pcm(1, 22050, 2, 16);
    SoundBufferDesc desc = Desc(&f, 100);
    SoundBuffer* b = nullptr;
    ASSERT_EQ(CreateSoundBuffer(device, &desc, &b), DS_OK);
    void *r1, *r2;
    uint32_t s1, s2;
    // From byte 60 of 100 only 40 bytes remain before the end, so the other 60 come as a second
    // region from the buffer's start.
    ASSERT_EQ(Lock(b, 60, 100, &r1, &s1, &r2, &s2, 0), DS_OK);
    EXPECT_EQ(s1, 40u);
    EXPECT_EQ(s2, 60u);
    EXPECT_NE(r2, nullptr);
    // The same variables are passed again, and the unlocks below still use them: a refused Lock
    // has to leave the pointers and sizes of the first lock as they were.
    EXPECT_EQ(Lock(b, 0, 10, &r1, &s1, &r2, &s2, 0), DSERR_INVALIDCALL) << "already locked";
    // A refused Unlock must keep the lock, or the correct call that follows would fail.
    EXPECT_EQ(Unlock(b, r2, s1, r1, s2), DSERR_INVALIDPARAM) << "regions swapped";
    EXPECT_EQ(Unlock(b, r1, s1, r2, s2), DS_OK);
    EXPECT_EQ(Lock(b, 0, 101, &r1, &s1, &r2, &s2, 0), DSERR_INVALIDPARAM);
    // With this flag the byte count is ignored: 0 is passed, yet all 100 bytes come back as one
    // region.
    EXPECT_EQ(Lock(b, 0, 0, &r1, &s1, &r2, &s2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(s1, 100u);
    EXPECT_EQ(s2, 0u);
    EXPECT_EQ(Unlock(b, r1, s1, r2, s2), DS_OK);
}

// Goes through the game's own sound calls, which open a device themselves, and so does not use the
// SdlAudio fixture.
TEST(SdlSound, TheSixSlotsOpenAndPlayOnTheRealDevice) {
    ScratchFolder folder;
    // Odd slots are stereo and even ones mono: i = 1 gives 2 channels and 4-byte frames, i = 2
    // gives 1 channel and 2-byte frames.
    for (int i = 0; i < 6; ++i) folder.Write(kSoundFiles[i], WavImage(i % 2 + 1, 22050, uint16_t(2 * (i % 2 + 1)), 16, Ramp(2000, 0)));
    folder.Write("VXM03.WAV", WavImage(3, 11025, 3, 8, Ramp(3000, 0)));
    ASSERT_EQ(OpenSound(FakeWindow()), 0) << SoundLoadError();
    for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(PlaySoundSlot(slot), 0) << slot;
    EXPECT_EQ(PlaySoundSlot(0), 0) << "restart";
    EXPECT_EQ(PlaySoundSlot(12), 0);
    // Slot 12, beyond the six opened here, still gives 0 while 32 gives 1, so the limit on slot
    // numbers lies between the two.
    EXPECT_EQ(PlaySoundSlot(32), 1);
    EXPECT_EQ(StopAllSounds(), 0);
    CloseSound();
    // Closing twice has to be harmless, and a play after it reports 1 instead of reaching a closed
    // device.
    CloseSound();
    EXPECT_EQ(PlaySoundSlot(0), 1);
}

// Frames of `channels` sine tones (channel c at hz[c]) at `amplitude`, in `bits`-bit samples.
Bytes Tones(int channels, const double* hz, uint32_t rate, double seconds, double amplitude, int bits) {
    Bytes out;
    size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double v = amplitude * std::sin(2 * std::numbers::pi * hz[c] * double(i) / rate);
            if (bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so v = 0.5 gives 191.5,
                // rounded to 192.
                out.push_back(uint8_t(std::lround(128 + 127 * v)));
            } else {
                // Full scale of 32 bits, of which the top `bits` are written, lowest byte first.
                auto sample = uint32_t(int32_t(std::lround(v * 2147483647.0)));
                // Starts at the lowest byte that is kept. For 16 bits b runs over 2 and 3, so v =
                // 0.5, which is 0x40000000, is written as 00 40; for 24 bits b starts at 1, for 32
                // at 0.
                for (int b = 4 - bits / 8; b < 4; ++b) out.push_back(uint8_t(sample >> (8 * b)));
            }
        }
    }
    return out;
}

// All zeros stand for silence, which the length, pitch and level checks then reject.
struct Heard {
    double seconds = 0, hz = 0;
    int peak = 0;
};

// The sounding part of one channel of 16-bit stereo output: its length, pitch and peak.
Heard Listen(const std::vector<int16_t>& samples, uint32_t rate) {
    Heard h;
    size_t first = 0, last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Samples within 200 of zero count as silence, which cuts off the quiet before and after
        // the tone. That is small beside the expected peak of 16384, so little of the tone's own
        // ends is lost.
        if (std::abs(samples[i]) > 200) {
            if (!first) first = i;
            last = i;
        }
        h.peak = std::max(h.peak, std::abs(int(samples[i])));
    }
    // With fewer than two loud samples there is no length to measure; leaving here also avoids
    // dividing by zero seconds below.
    if (last <= first) return h;
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    h.seconds = double(last - first) / rate;
    // A sine changes sign twice per cycle: about 440 crossings in 0.5 s are 220 cycles, or 440 Hz.
    h.hz = crossings / 2.0 / h.seconds;
    return h;
}

// With SDL's disk output the mixed samples land in a file: each tone must come out at its pitch,
// level and length, mono on both sides, and of a frame with more channels the first two only.
TEST(SdlSound, TonesReachTheOutputAtTheirPitchLevelAndLength) {
    struct Case {
        const char* what;
        // fileChannels is how many tones are written into each frame, bufferChannels how many the
        // format declares. They differ only in the three-channel case, whose 2000 Hz tone must not
        // be heard.
        uint16_t fileChannels, bufferChannels, blockAlign, bits;
        uint32_t rate;
        double hz[3];
        double leftHz, rightHz;
    } cases[] = {
        {"16-bit mono", 1, 1, 2, 16, 22050, {440}, 440, 440},
        {"8-bit mono", 1, 1, 1, 8, 11025, {330}, 330, 330},
        {"16-bit stereo", 2, 2, 4, 16, 44100, {440, 660}, 440, 660},
        {"three channels as stereo", 3, 2, 6, 16, 22050, {440, 660, 2000}, 440, 660},
        {"24-bit stereo", 2, 2, 6, 24, 48000, {550, 275}, 550, 275},
        {"32-bit mono", 1, 1, 4, 32, 22050, {400}, 400, 400},
    };
    std::string folder = MakeTempFolder("vx_disk_");
    ASSERT_FALSE(folder.empty());
    for (const Case& c : cases) {
        std::string raw = folder + "/out.raw";
        // SDL reads its driver and the output file from the environment when audio starts, so both
        // must be set before the device is created.
        SetEnvironment("SDL_AUDIODRIVER", "disk");
        SetEnvironment("SDL_DISKAUDIOFILE", raw.c_str());
        SoundDevice* device = nullptr;
        ASSERT_EQ(DirectSoundCreate(nullptr, &device), DS_OK) << AudioErrorText();
        WaveFormat out{};
        ASSERT_EQ(GetDeviceFormat(device, &out), DS_OK);
        // The decoding below takes 4-byte frames of two 16-bit samples; any other output format
        // would make its numbers meaningless, so the test stops here.
        ASSERT_EQ(out.wBitsPerSample, 16);
        ASSERT_EQ(out.nChannels, 2);
        WaveFormat f = Pcm(c.bufferChannels, c.rate, c.blockAlign, c.bits);
        Bytes samples = Tones(c.fileChannels, c.hz, c.rate, 0.5, 0.5, c.bits);
        SoundBufferDesc desc = Desc(&f, uint32_t(samples.size()));
        SoundBuffer* b = nullptr;
        ASSERT_EQ(CreateSoundBuffer(device, &desc, &b), DS_OK) << c.what;
        ASSERT_EQ(Fill(b, samples), DS_OK);
        ASSERT_EQ(Play(b, 0, 0, 0), DS_OK);
        // One deadline covers both waits, for the sound to end and for the file to grow.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Playing(b) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The buffer holding the sound's end may be mixed but not yet written: wait until the file
        // has grown by a quarter second of silence (more than a mixer buffer) past where it stood.
        const uintmax_t ended = FileSize(raw), tail = uintmax_t(out.nSamplesPerSec) * 4 / 4;
        // A frame is 4 bytes, so the rate times 4 / 4 is a quarter second in bytes: 44100 at 44100
        // Hz. On a timeout the loop just ends and the checks below judge what was written.
        while (FileSize(raw) < ended + tail && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Released before the file is read, so that the device no longer writes to it.
        Release(device);
        SetEnvironment("SDL_AUDIODRIVER", nullptr);

        std::ifstream in(raw, std::ios::binary);
        // The extra parentheses round the first argument are needed: without them C++ reads this
        // line as the declaration of a function.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left, right;
        // Adding to i instead of subtracting from the size keeps an empty file from wrapping
        // round, and drops an incomplete last frame.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            // The bytes go through uint8_t because a signed char of 0x80 or more would spread its
            // sign over the high byte. The low byte comes first: 00 40 is 16384.
            left.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
            right.push_back(int16_t(uint8_t(bytes[i + 2]) | uint8_t(bytes[i + 3]) << 8));
        }
        Heard l = Listen(left, out.nSamplesPerSec), r = Listen(right, out.nSamplesPerSec);
        EXPECT_NEAR(l.seconds, 0.5, 0.02) << c.what;
        EXPECT_NEAR(r.seconds, 0.5, 0.02) << c.what;
        EXPECT_NEAR(l.hz, c.leftHz, 5) << c.what;
        EXPECT_NEAR(r.hz, c.rightHz, 5) << c.what;
        // Half amplitude is about 16384 on both sides, so a mono sound must reach each side at
        // full level, not split between them.
        EXPECT_NEAR(l.peak, 16384, 1000) << c.what;
        EXPECT_NEAR(r.peak, 16384, 1000) << c.what;
        // Removed so that the next case, which uses the same path, cannot measure this one's
        // sound.
        std::filesystem::remove(raw);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
