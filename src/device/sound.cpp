// The game's sound: six WAV files, each in its own static buffer, restarted from the beginning whenever its slot is played.
#include "device/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/audio.h"
#include "res/resource_file.h"

// Loads six WAV files into sound buffers and plays them by slot number. OpenSound creates the
// device and passes each file to LoadSoundSlot, which reads the header, checks the converted size,
// makes the buffer and copies the samples in; a failure on the way closes everything again. The
// device pointer, slot table and ready flag are shared state, and PlaySoundSlot refuses to work
// until OpenSound has set the flag. Volume levels and the on/off switch are kept apart from the
// device, so they can be set before it opens and they outlast CloseSound.
static SoundDevice* directSound = nullptr;
static int soundReady = 0;
// OpenSound fills slots 0 to 5 of the 32; the others stay null unless LoadSoundSlot is called for
// them.
static SoundSlot soundSlots[SOUND_SLOTS];
static std::string loadError;

// Indexed by the SND_ constants, so the order must match them: entry 2 belongs to SND_DOOR.
static const char* const SLOT_FILES[] = {
    "LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV", "THUD1.WAV", "VXM01.WAV", "VXM03.WAV",
};

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters:
// bytes 0x44 0xAC give 0xAC44, which is 44100.
static uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
static uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The fields are filled in before the data length is checked, so after that failure the caller can
// still quote dataLength. An image that is too short leaves info untouched.
int ReadWavHeader(const uint8_t* image, size_t length, WavInfo* info) {
    if (!image || length < size_t(WAV_HEADER_SIZE)) return 1;
    info->channels = ReadLE16(image + WAV_CHANNELS);
    info->sampleRate = ReadLE32(image + WAV_SAMPLE_RATE);
    info->blockAlign = ReadLE16(image + WAV_BLOCK_ALIGN);
    info->bitsPerSample = ReadLE16(image + WAV_BITS);
    info->dataLength = ReadLE32(image + WAV_DATA_LENGTH);
    info->samples = image + WAV_HEADER_SIZE;
    // The subtraction cannot wrap, because a length below 44 was refused above. A 144-byte file
    // may claim at most 100 bytes of samples; fewer is accepted.
    if (info->dataLength > length - WAV_HEADER_SIZE) return 1;
    return 0;
}

// The device keeps every sample in its own format (the data set's largest sound, 7.6 s of music,
// takes 1.3 MB there). A file at a low rate grows by the ratio of the rates, so a small file could
// cost gigabytes; one slot may use at most this much.
constexpr uint64_t MAX_SLOT_DEVICE_BYTES = 16u << 20;

// Bytes the samples take once converted to the device's format; 0 when the format gives no frames
// (the device refuses such a buffer itself).
static uint64_t DeviceBytes(const WavInfo& wav, const WaveFormat& device) {
    if (wav.blockAlign == 0 || wav.sampleRate == 0) return 0;
    const uint64_t frames = wav.dataLength / wav.blockAlign;
    // Rounds up to whole frames, in 64 bits so that the product cannot overflow. 1000 frames at
    // 22050 Hz become 2000 at 44100 Hz, or 8000 bytes with 4 bytes a frame.
    const uint64_t deviceFrames = (frames * device.nSamplesPerSec + wav.sampleRate - 1) / wav.sampleRate;
    return deviceFrames * device.nBlockAlign;
}

static void Warn(const std::string& cause) {
    std::fprintf(stderr, "vexmire: warning: no sound: %s\n", cause.c_str());
}

// The player's levels, as buffer and device volumes (DSBVOLUME_MAX = the level as recorded).
static bool soundEnabled = true;
static int32_t effectsVolume = DSBVOLUME_MAX, musicVolume = DSBVOLUME_MAX, masterVolume = DSBVOLUME_MAX;
static bool soundsPaused = false;

static bool IsMusic(int slot) { return slot == SND_MUSIC1 || slot == SND_MUSIC2; }
static int32_t SlotVolume(int slot) { return IsMusic(slot) ? musicVolume : effectsVolume; }

// The two ends are answered first because the logarithm of 0 is not finite. In between, 50 percent
// gives -602 (about -6 dB) and 10 percent gives -2000.
int32_t PercentToVolume(int percent) {
    if (percent <= 0) return DSBVOLUME_MIN;
    if (percent >= 100) return DSBVOLUME_MAX;
    // A linear level in percent, as hundredths of a decibel.
    return std::max(DSBVOLUME_MIN, int32_t(std::lround(2000.0 * std::log10(percent / 100.0))));
}

// Read only by OpenSound, so a device that is already open keeps playing until it is closed or
// reopened.
void SetSoundEnabled(bool on) { soundEnabled = on; }

void SetSoundLevels(int master, int music, int effects, bool mute, bool musicOn) {
    masterVolume = mute ? DSBVOLUME_MIN : PercentToVolume(master);
    musicVolume = musicOn ? PercentToVolume(music) : DSBVOLUME_MIN;
    effectsVolume = PercentToVolume(effects);
    // Without a device the levels are only stored: OpenSound applies the master level later, and
    // PlaySoundSlot the slot's own.
    if (!directSound) return;
    SetDeviceVolume(directSound, masterVolume);
    for (int slot = 0; slot < SOUND_SLOTS; ++slot)
        if (soundSlots[slot]) SetVolume(soundSlots[slot], SlotVolume(slot));
}

void PauseSounds(bool paused) {
    // The device is called only on a change, so repeating the same request does nothing.
    if (directSound && paused != soundsPaused) SetDevicePaused(directSound, paused);
    soundsPaused = paused;
}

int OpenSound(Window* window) {
    // A second open without a close would lose the first device and its buffers.
    if (directSound) CloseSound();
    soundReady = 0;
    for (SoundSlot& s : soundSlots) s = nullptr;
    // Tested after the close above, so reopening with sound off also shuts down a device that was
    // open.
    if (!soundEnabled) return -1;

    if (DirectSoundCreate(nullptr, &directSound) != DS_OK) {
        directSound = nullptr;
        Warn(std::string("cannot open the sound device (") + AudioErrorText() + ")");
        return -1;
    }
    if (SetCooperativeLevel(directSound, window, DSSCL_NORMAL) != DS_OK) {
        Warn(std::string("cannot share the sound device with the game window (") + AudioErrorText() + ")");
        CloseSound();
        return -1;
    }
    // Relies on the SND_ constants running without a gap from 0 to 5. One file that fails to load
    // ends sound as a whole, and the slots loaded before it are released.
    for (int slot = SND_LASER; slot <= SND_MUSIC2; ++slot) {
        if (LoadSoundSlot(SLOT_FILES[slot], slot) != 0) {
            Warn(loadError);
            CloseSound();
            return -1;
        }
    }
    // Levels other than the recorded ones only; by default the device is left as it opened.
    if (masterVolume != DSBVOLUME_MAX) SetDeviceVolume(directSound, masterVolume);
    // Set last, so PlaySoundSlot never works on a partly loaded set.
    soundReady = 1;
    return 0;
}

// Works from any stage of a failed open and can be called twice, since each pointer is tested and
// then cleared. Buffers are released before the device that made them.
void CloseSound() {
    StopAllSounds();
    for (SoundSlot& s : soundSlots) {
        if (s) {
            Release(s);
            s = nullptr;
        }
    }
    if (directSound) {
        Release(directSound);
        directSound = nullptr;
    }
    soundReady = 0;
    soundsPaused = false;
}

int LoadSoundSlot(const char* name, int slot) {
    const std::string quoted = std::string("\"") + (name ? name : "") + "\"";
    if (slot < 0 || slot >= SOUND_SLOTS) {
        loadError = "slot " + std::to_string(slot) + " for " + quoted + " is outside 0-31";
        return 1;
    }
    // The old sound goes first, so a load that then fails does not bring it back.
    if (soundSlots[slot]) {
        Release(soundSlots[slot]);
        soundSlots[slot] = nullptr;
    }
    size_t length = 0;
    uint8_t* image = LoadResourceFile(name, nullptr, 0, &length);
    if (!image) {
        loadError = ResourceErrorText();
        return 1;
    }
    // The header's data length is trusted only as far as the file reaches.
    WavInfo wav;
    if (ReadWavHeader(image, length, &wav) != 0) {
        // Both kinds of damage return 1, so the length tells them apart; wav.dataLength has a
        // value only in the second case.
        if (length < size_t(WAV_HEADER_SIZE))
            loadError = quoted + " is damaged: " + std::to_string(length) + " bytes, shorter than its 44-byte header";
        else
            loadError = quoted + " is damaged: its data length " + std::to_string(wav.dataLength) +
                        " runs past the end of the " + std::to_string(length) + "-byte file";
        std::free(image);
        return 1;
    }
    // Stands in for the size check when no device is open: 2 channels of 2 bytes make 4 bytes a
    // frame.
    WaveFormat device{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16};
    if (directSound) GetDeviceFormat(directSound, &device);
    const uint64_t deviceBytes = DeviceBytes(wav, device);
    // A header claiming 1 Hz for 1000 frames would need 44,100,000 frames at 44100 Hz, or
    // 176,400,000 bytes at 4 bytes each, and is refused here before a buffer is requested.
    if (deviceBytes > MAX_SLOT_DEVICE_BYTES) {
        loadError = quoted + " is too large to play: " + std::to_string(wav.dataLength) + " bytes at " +
                    std::to_string(wav.sampleRate) + " Hz would take " + std::to_string(deviceBytes) +
                    " bytes at the device's " + std::to_string(device.nSamplesPerSec) + " Hz, more than the " +
                    std::to_string(MAX_SLOT_DEVICE_BYTES >> 20) + " MB one sound may use";
        std::free(image);
        return 1;
    }
    if (CreateSoundSlotBuffer(slot, wav.dataLength, wav.sampleRate, wav.bitsPerSample, wav.blockAlign,
                              wav.channels > 1) != 0) {
        loadError = "no sound buffer for " + quoted + " (" + std::to_string(wav.channels) + " channels, " +
                    std::to_string(wav.sampleRate) + " Hz, " + std::to_string(wav.bitsPerSample) +
                    " bits, block align " + std::to_string(wav.blockAlign) + ", " +
                    std::to_string(wav.dataLength) + " bytes: " + AudioErrorText() + ")";
        std::free(image);
        return 1;
    }
    if (FillSoundBuffer(soundSlots[slot], wav.samples, wav.dataLength) != 0) {
        loadError = std::string("cannot fill the sound buffer for ") + quoted + " (" + AudioErrorText() + ")";
        std::free(image);
        return 1;
    }
    // wav.samples points into the image, so it may be freed only after the buffer has been filled.
    std::free(image);
    SetVolume(soundSlots[slot], DSBVOLUME_MAX);
    loadError.clear();
    return 0;
}

// Writes the new pointer over whatever the slot holds, so the caller must release an earlier
// buffer first, as LoadSoundSlot does.
int CreateSoundSlotBuffer(int slot, uint32_t dataLength, uint32_t sampleRate, uint16_t bitsPerSample,
                          uint16_t blockAlign, int stereo) {
    if (slot < 0 || slot >= SOUND_SLOTS) return 1;
    WaveFormat format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = stereo ? 2 : 1;
    format.nSamplesPerSec = sampleRate;
    format.nAvgBytesPerSec = sampleRate * blockAlign;
    format.nBlockAlign = blockAlign;
    format.wBitsPerSample = bitsPerSample;
    SoundBufferDesc desc{};
    desc.dwSize = SOUNDBUFFERDESC_SIZE;
    // SetVolume needs a buffer created with the volume control flag; without it the slot levels
    // could not be applied.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = dataLength;
    desc.dwReserved = 0;
    desc.lpwfxFormat = &format;
    if (CreateSoundBuffer(directSound, &desc, &soundSlots[slot]) != DS_OK) {
        soundSlots[slot] = nullptr;
        return 1;
    }
    return 0;
}

// A lock may return the range in two pieces when it wraps round the buffer's end, so the samples
// are split in order over both. Unlock gets back the same pointers and sizes.
int FillSoundBuffer(SoundBuffer* buffer, const uint8_t* samples, uint32_t length) {
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    if (Lock(buffer, 0, length, &region1, &size1, &region2, &size2, DSBLOCK_FROMWRITECURSOR) != DS_OK) return 1;
    if (size1 > 0) {
        if (length <= size1) {
            std::memcpy(region1, samples, length);
            return Unlock(buffer, region1, size1, region2, size2) != DS_OK ? 1 : 0;
        }
        // With 1000 bytes and a first region of 600, 600 are copied here and the remaining 400 go
        // to the second region.
        std::memcpy(region1, samples, size1);
        samples += size1;
    }
    if (size2 > 0) {
        uint32_t rest = length - size1;
        // The smaller of the two sizes keeps the copy inside both the region and the samples.
        std::memcpy(region2, samples, rest < size2 ? rest : size2);
    }
    return Unlock(buffer, region1, size1, region2, size2) != DS_OK ? 1 : 0;
}

// A slot has one buffer, so playing it again cuts off its earlier run instead of overlapping it:
// stop, rewind, then start.
int PlaySoundSlot(int slot) {
    if (!soundReady || slot < 0 || slot >= SOUND_SLOTS) return 1;
    SoundBuffer* buffer = soundSlots[slot];
    if (!buffer) return 0;
    uint32_t status = 0;
    if (GetStatus(buffer, &status) != DS_OK) return 1;
    if ((status & DSBSTATUS_PLAYING) && Stop(buffer) != DS_OK) return 1;
    if (SetCurrentPosition(buffer, 0) != DS_OK) return 1;
    // The last argument, 0, means no looping: the sample runs once and ends.
    if (Play(buffer, 0, 0, 0) != DS_OK) return 1;
    // Set at each play because loading leaves the buffer at its recorded level and OpenSound
    // applies only the master volume.
    if (SetVolume(buffer, SlotVolume(slot)) != DS_OK) return 1;
    return 0;
}

// The first device error ends the loop, and later slots are not reached. CloseSound ignores the
// result and releases the buffers anyway.
int StopAllSounds() {
    for (SoundSlot buffer : soundSlots) {
        if (!buffer) continue;
        uint32_t status = 0;
        if (GetStatus(buffer, &status) != DS_OK) return 1;
        if ((status & DSBSTATUS_PLAYING) && Stop(buffer) != DS_OK) return 1;
    }
    return 0;
}

// The slot keeps ownership: the pointer is good only until the slot is reloaded or CloseSound
// runs.
SoundBuffer* GetSoundSlotBuffer(int slot) {
    return slot >= 0 && slot < SOUND_SLOTS ? soundSlots[slot] : nullptr;
}

// Points into loadError, so the text must be used or copied before the next load changes it.
const char* SoundLoadError() { return loadError.c_str(); }
