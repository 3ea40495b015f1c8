// The real sound device on SDL2_mixer: each static buffer owns one mixer channel and keeps its samples converted to the device's format.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/sdl/sdl_alsa.h"
#include "platform/sdl/sdl_test_hooks.h"

// Plays sound buffers through one SDL_mixer output that every SoundDevice shares: the first
// DirectSoundCreate opens it, releasing the last device closes it. Samples written between Lock
// and Unlock are converted on Unlock, or at the first Play if nothing is converted yet, and Play
// points the buffer's chunk into the result. Positions are counted in source bytes and estimated
// from SDL_GetTicks. The file-level lists of live devices and buffers let most calls refuse a
// pointer that was already released, and a failing call leaves its reason for AudioErrorText.
struct SoundDevice {
    uint32_t level = 0;
    Window* window = nullptr;
};

// Each buffer is made with new and stays at one address for life: the mixer keeps a pointer to its
// chunk, and IsSounding compares against that address.
struct SoundBuffer {
    // Not owned; releasing this device uses it to find the buffers to release along with it.
    SoundDevice* device = nullptr;
    uint32_t flags = 0;
    WaveFormat format{};
    std::vector<uint8_t> data;        // the samples as written through Lock
    Uint8* converted = nullptr;       // the samples in the device's format (SDL_malloc'd)
    uint32_t convertedLength = 0;     // bytes of whole device frames
    Mix_Chunk chunk{};                // what the channel plays: a view into `converted`
    // Taken at creation and held until Release, even while silent; -1 only before TakeChannel has
    // run.
    int channel = -1;
    uint32_t position = 0;            // source byte to start from while stopped
    uint32_t startTicks = 0;          // SDL_GetTicks() at the last Play
    bool looping = false;
    int32_t volume = DSBVOLUME_MAX;
    SoundLock lock;
};

static std::vector<SoundDevice*> devices;
static std::vector<SoundBuffer*> buffers;
static std::vector<SoundBuffer*> channelOwners;   // one entry per mixer channel
// Set when the mixer is opened; Convert, Play and GetDeviceFormat all work from these values.
static int deviceRate = 0, deviceChannels = 0;
static Uint16 deviceFormat = 0;
static std::string errorText;

// The mixer's channel count never drops below one per sound slot.
static constexpr int MIN_CHANNELS = 32;
// The mixer starts a sound only at the start of its next buffer, so the buffer's length is how
// late a sound may start after its Play: 256 frames at 44.1 kHz is 5.8 ms, which keeps the joins of
// the music's phrases (started by tick counts) within 6 ms. bench/sound_timing.cpp measures it.
static constexpr int MIXER_BUFFER_FRAMES = 256;
static int mixerBufferFrames = MIXER_BUFFER_FRAMES;

// Takes effect only when the mixer is next opened, so it has to come before the first
// DirectSoundCreate; zero or less restores the default.
void SdlSetMixerBufferFrames(int frames) { mixerBufferFrames = frames > 0 ? frames : MIXER_BUFFER_FRAMES; }

static void (*mixWatcher)(int bytes) = nullptr;
// SDL_mixer runs this on its audio thread. The null test covers the moment when SdlWatchMixes has
// cleared the watcher but not yet removed the hook.
static void WatchMix(void*, Uint8*, int bytes) {
    if (mixWatcher) mixWatcher(bytes);
}
void SdlWatchMixes(void (*onMix)(int bytes)) {
    mixWatcher = onMix;
    Mix_SetPostMix(onMix ? WatchMix : nullptr, nullptr);
}

const char* AudioErrorText() { return errorText.c_str(); }

// Hands the result code back, so a caller can record the reason and return in one statement. A
// success does not clear the text, so it describes the latest failure, not the latest call.
static int Fail(int result, const std::string& why) {
    errorText = why;
    return result;
}

// Searches by address and never reads through the pointer, so null or a released buffer is refused
// without touching freed memory.
static bool IsLiveBuffer(const SoundBuffer* b) {
    return b && std::find(buffers.begin(), buffers.end(), b) != buffers.end();
}

// The chunk comparison matters because a channel is reused after Release: playing alone does not
// prove that the sound is this buffer's.
static bool IsSounding(const SoundBuffer* b) {
    return b->channel >= 0 && Mix_Playing(b->channel) && Mix_GetChunk(b->channel) == &b->chunk;
}

// Source bytes played since the last Play, from the wall clock (the mixer does not say).
static uint32_t CurrentPosition(const SoundBuffer* b) {
    if (!IsSounding(b)) return b->position;
    // The subtraction is done in 32 bits, so it stays right when the tick count wraps.
    uint64_t elapsed = SDL_GetTicks() - b->startTicks;
    // Dividing before multiplying by the block size counts whole frames only. At 44100 Hz with
    // 4-byte frames, 600 ms is 26460 frames or 105840 bytes; from position 0 in an 88200-byte
    // looping buffer, the remainder below gives 17640.
    uint64_t bytes = elapsed * b->format.nSamplesPerSec / 1000 * b->format.nBlockAlign;
    return uint32_t((b->position + bytes) % b->data.size());
}

int DirectSoundCreate(const void* device, SoundDevice** out) {
    if (!out) return Fail(DSERR_INVALIDPARAM, "no place for the device");
    *out = nullptr;
    if (device) return Fail(DSERR_NODRIVER, "only the default device exists");
    if (devices.empty()) {
        // Without a device ALSA would print its own lines before the one warning that says so.
        QuietAlsaErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return Fail(DSERR_NODRIVER, std::string("SDL audio: ") + SDL_GetError());
        // The mixer works in exactly this format; SDL converts for the output when it differs.
        deviceRate = 44100;
        deviceFormat = AUDIO_S16SYS;
        deviceChannels = 2;
        if (Mix_OpenAudioDevice(deviceRate, deviceFormat, deviceChannels, mixerBufferFrames, nullptr, 0) != 0) {
            std::string why = std::string("SDL_mixer: ") + Mix_GetError();
            // Undoes the init above, so a later attempt starts from the beginning.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Fail(DSERR_NODRIVER, why);
        }
        int count = Mix_AllocateChannels(MIN_CHANNELS);
        // The index is the mixer's channel number, and null marks a free channel.
        channelOwners.assign(size_t(std::max(count, MIN_CHANNELS)), nullptr);
    }
    *out = new SoundDevice;
    devices.push_back(*out);
    return DS_OK;
}

int SetCooperativeLevel(SoundDevice* device, Window* window, uint32_t level) {
    if (!device || !window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return Fail(DSERR_INVALIDPARAM, "bad cooperative level or window");
    device->level = level;
    device->window = window;
    return DS_OK;
}

// With the format set in DirectSoundCreate, 16 bits and 2 channels give 4 bytes per frame and
// 44100 * 4 = 176400 bytes per second.
int GetDeviceFormat(SoundDevice* device, WaveFormat* format) {
    if (!device || !format) return Fail(DSERR_INVALIDPARAM, "no device");
    uint16_t bits = uint16_t(SDL_AUDIO_BITSIZE(deviceFormat));
    uint16_t align = uint16_t(bits / 8 * deviceChannels);
    *format = WaveFormat{WAVE_FORMAT_PCM, uint16_t(deviceChannels), uint32_t(deviceRate),
                         uint32_t(deviceRate) * align, align, bits};
    return DS_OK;
}

// Takes the lowest free channel, or grows the mixer by one: with all of channels 0 to 31 owned it
// asks for 33 and returns 32. Returns -1, recording no owner, when the mixer cannot grow.
static int TakeChannel(SoundBuffer* b) {
    for (size_t i = 0; i < channelOwners.size(); ++i) {
        if (!channelOwners[i]) {
            channelOwners[i] = b;
            return int(i);
        }
    }
    int wanted = int(channelOwners.size()) + 1;
    if (Mix_AllocateChannels(wanted) < wanted) return -1;
    channelOwners.push_back(b);
    return wanted - 1;
}

int CreateSoundBuffer(SoundDevice* device, const SoundBufferDesc* desc, SoundBuffer** out) {
    if (!device || !out) return Fail(DSERR_INVALIDPARAM, "no device");
    *out = nullptr;
    // Has to pass before the description and its format are read below.
    if (int r = CheckSoundBufferDesc(desc)) return Fail(r, "buffer description or format not accepted");
    SoundBuffer* b = new SoundBuffer;
    b->device = device;
    b->flags = desc->dwFlags;
    b->format = *desc->lpwfxFormat;
    // Starts as silence: 8-bit samples are unsigned with their middle at 0x80, wider ones are
    // signed around 0.
    b->data.assign(desc->dwBufferBytes, desc->lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
    b->channel = TakeChannel(b);
    if (b->channel < 0) {
        delete b;
        return Fail(DSERR_OUTOFMEMORY, std::string("no mixer channel: ") + Mix_GetError());
    }
    Mix_Volume(b->channel, MIX_MAX_VOLUME);
    buffers.push_back(b);
    *out = b;
    return DS_OK;
}

static void DropConverted(SoundBuffer* b) {
    // The chunk points into `converted`, so the channel must let go of it before it is freed.
    // Convert starts here too, so an Unlock ends a sound in progress.
    if (IsSounding(b)) Mix_HaltChannel(b->channel);
    SDL_free(b->converted);
    b->converted = nullptr;
    b->convertedLength = 0;
}

// Turns the written samples into the device's format: frames are first packed to exactly their
// channels (24-bit samples widened to 32), then SDL converts format, channel count and rate.
static int Convert(SoundBuffer* b) {
    DropConverted(b);
    const WaveFormat& f = b->format;
    int inBytes = f.wBitsPerSample / 8;
    int outBytes = inBytes == 3 ? 4 : inBytes;
    SDL_AudioFormat source = inBytes == 1 ? AUDIO_U8 : inBytes == 2 ? AUDIO_S16LSB : AUDIO_S32LSB;
    // A partial frame at the end is dropped. With no whole frame there is nothing to convert,
    // which counts as success and leaves `converted` null.
    size_t frames = b->data.size() / f.nBlockAlign;
    if (frames == 0) return DS_OK;
    size_t packedLength = frames * f.nChannels * size_t(outBytes);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source, Uint8(f.nChannels), int(f.nSamplesPerSec), deviceFormat,
                          Uint8(deviceChannels), deviceRate) < 0)
        return Fail(DSERR_BADFORMAT, std::string("no conversion to the device's format: ") + SDL_GetError());
    // SDL converts in place and needs len_mult times the input's room, with lengths held in int.
    // With a len_mult of 8, the packed samples may take at most 268435455 bytes.
    if (packedLength > size_t(INT32_MAX) / size_t(cvt.len_mult > 0 ? cvt.len_mult : 1))
        return Fail(DSERR_OUTOFMEMORY, "buffer too large to convert");
    Uint8* work = static_cast<Uint8*>(SDL_malloc(packedLength * size_t(cvt.len_mult)));
    if (!work) return Fail(DSERR_OUTOFMEMORY, "out of memory converting samples");
    Uint8* dst = work;
    for (size_t i = 0; i < frames; ++i) {
        // Steps by the block size, so any bytes in a frame beyond its channels' samples are
        // skipped.
        const uint8_t* src = b->data.data() + i * f.nBlockAlign;
        for (int c = 0; c < f.nChannels; ++c, src += inBytes) {
            // A zero goes in as the lowest byte, which keeps the sample's sign and scales it to 32
            // bits: 56 34 12 (0x123456) becomes 00 56 34 12 (0x12345600).
            if (inBytes == 3) {
                *dst++ = 0;
                std::memcpy(dst, src, 3);
                dst += 3;
            } else {
                std::memcpy(dst, src, size_t(inBytes));
                dst += inBytes;
            }
        }
    }
    cvt.buf = work;
    cvt.len = int(packedLength);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(work);
        return Fail(DSERR_BADFORMAT, std::string("sample conversion failed: ") + SDL_GetError());
    }
    b->converted = work;
    // SDL fills in len_cvt only when it converts; otherwise the packed length is already the final
    // one.
    b->convertedLength = uint32_t(cvt.needed ? cvt.len_cvt : cvt.len);
    return DS_OK;
}

// Gives out parts of `data`, the source samples, not the converted copy the mixer reads; what is
// written is heard only after Unlock has converted it. The request is checked in full before the
// lock is taken.
int Lock(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
         uint32_t* size2, uint32_t flags) {
    if (!IsLiveBuffer(b) || !region1 || !size1) return Fail(DSERR_INVALIDPARAM, "no buffer");
    uint32_t start = (flags & DSBLOCK_FROMWRITECURSOR) ? CurrentPosition(b) : offset;
    SoundLockPlan plan;
    const char* why = nullptr;
    if (int r = PlanSoundLock(b->lock, uint32_t(b->data.size()), start, bytes, flags, region2, size2, &plan, &why))
        return Fail(r, why);
    TakeSoundLock(&b->lock, b->data, plan, region1, size1, region2, size2);
    return DS_OK;
}

int Unlock(SoundBuffer* b, void* region1, uint32_t size1, void* region2, uint32_t size2) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    const char* why = nullptr;
    if (int r = CheckSoundUnlock(b->lock, region1, size1, region2, size2, &why)) return Fail(r, why);
    // Released before converting, so a failed conversion does not leave the buffer locked.
    ReleaseSoundLock(&b->lock);
    return Convert(b);
}

int GetStatus(SoundBuffer* b, uint32_t* status) {
    if (!IsLiveBuffer(b) || !status) return Fail(DSERR_INVALIDPARAM, "no buffer");
    *status = IsSounding(b) ? (DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

// Starts or resumes from `position`. A buffer already sounding in the same loop mode is left
// alone; a change of mode restarts it from where it has got to. A buffer with no whole frame
// succeeds without sounding.
int Play(SoundBuffer* b, uint32_t reserved, uint32_t priority, uint32_t flags) {
    if (!IsLiveBuffer(b) || reserved != 0) return Fail(DSERR_INVALIDPARAM, "no buffer");
    bool loop = flags & DSBPLAY_LOOPING;
    if (IsSounding(b) && b->looping == loop) return DS_OK;
    if (IsSounding(b)) b->position = CurrentPosition(b);
    if (!b->converted && Convert(b) != DS_OK) return DSERR_GENERIC;
    // Start where the position says, at the same point of the converted samples.
    uint64_t frame = b->position / b->format.nBlockAlign;
    uint64_t frames = b->data.size() / b->format.nBlockAlign;
    uint32_t deviceFrame = uint32_t(SDL_AUDIO_BITSIZE(deviceFormat) / 8 * deviceChannels);
    // Scales by frames, then multiplies by the device's frame size, so the start never falls
    // inside a frame. For one second of 22050 Hz 16-bit mono, position 22050 is frame 11025 of
    // 22050; with 44100 converted frames that is frame 22050, or byte 88200.
    uint64_t skip = frames ? frame * (b->convertedLength / deviceFrame) / frames * deviceFrame : 0;
    b->looping = loop;
    b->startTicks = SDL_GetTicks();
    if (skip >= b->convertedLength) return DS_OK;   // nothing left to sound
    // Marks the samples as not the chunk's own: `converted` is freed by DropConverted alone.
    b->chunk.allocated = 0;
    b->chunk.abuf = b->converted + skip;
    b->chunk.alen = b->convertedLength - uint32_t(skip);
    // Full here, so that loudness is set by the channel's volume and the master volume.
    b->chunk.volume = MIX_MAX_VOLUME;
    if (Mix_PlayChannel(b->channel, &b->chunk, loop ? -1 : 0) < 0)
        return Fail(DSERR_GENERIC, std::string("SDL_mixer: ") + Mix_GetError());
    return DS_OK;
}

int Stop(SoundBuffer* b) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    if (IsSounding(b)) {
        // Read before the halt, since CurrentPosition counts elapsed time only while the buffer
        // sounds. The next Play resumes from here.
        b->position = CurrentPosition(b);
        Mix_HaltChannel(b->channel);
    }
    b->looping = false;
    return DS_OK;
}

int SetCurrentPosition(SoundBuffer* b, uint32_t position) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    if (position >= b->data.size()) return Fail(DSERR_INVALIDPARAM, "position past the end");
    b->position = position;
    // A buffer that is sounding jumps there.
    if (IsSounding(b)) {
        bool loop = b->looping;
        // Without the halt, Play would find the buffer sounding in the same loop mode and return
        // without moving it.
        Mix_HaltChannel(b->channel);
        return Play(b, 0, 0, loop ? DSBPLAY_LOOPING : 0);
    }
    return DS_OK;
}

// Both cursors get the same estimate, and either pointer may be null. Once a sound has ended by
// itself, this is the position it was started from.
int GetCurrentPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    uint32_t p = CurrentPosition(b);
    if (play) *play = p;
    if (write) *write = p;
    return DS_OK;
}

int SetVolume(SoundBuffer* b, int32_t volume) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    if (!(b->flags & DSBCAPS_CTRLVOLUME)) return Fail(DSERR_CONTROLUNAVAIL, "buffer made without volume control");
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return Fail(DSERR_INVALIDPARAM, "volume out of range");
    // Kept as given, so GetVolume returns the exact value and not the mixer's rounded step.
    b->volume = volume;
    // Hundredths of a decibel to the mixer's linear 0..128.
    double gain = std::pow(10.0, volume / 2000.0);
    // For example, -600 (6 dB down) is a gain of about 0.501, which rounds to 64 of 128.
    Mix_Volume(b->channel, int(std::lround(gain * MIX_MAX_VOLUME)));
    return DS_OK;
}

static bool IsLiveDevice(const SoundDevice* d) { return std::find(devices.begin(), devices.end(), d) != devices.end(); }

// There is one mixer, so this changes the loudness of every device's buffers, not just this one's.
int SetDeviceVolume(SoundDevice* device, int32_t volume) {
    if (!IsLiveDevice(device)) return Fail(DSERR_INVALIDPARAM, "no device");
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return Fail(DSERR_INVALIDPARAM, "volume out of range");
    // The mixer's master volume scales every channel on top of its own volume.
    double gain = volume <= DSBVOLUME_MIN ? 0.0 : std::pow(10.0, volume / 2000.0);
    Mix_MasterVolume(int(std::lround(gain * MIX_MAX_VOLUME)));
    return DS_OK;
}

// Channel -1 means all of them. The mixer still counts a paused channel as playing, so GetStatus
// goes on reporting it so.
int SetDevicePaused(SoundDevice* device, bool paused) {
    if (!IsLiveDevice(device)) return Fail(DSERR_INVALIDPARAM, "no device");
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
    return DS_OK;
}

int GetVolume(SoundBuffer* b, int32_t* volume) {
    if (!IsLiveBuffer(b) || !volume) return Fail(DSERR_INVALIDPARAM, "no buffer");
    *volume = b->volume;
    return DS_OK;
}

void Release(SoundBuffer* b) {
    if (!IsLiveBuffer(b)) return;
    DropConverted(b);
    if (b->channel >= 0 && size_t(b->channel) < channelOwners.size()) {
        // Back to full volume, so the channel's next owner does not inherit this buffer's setting.
        Mix_Volume(b->channel, MIX_MAX_VOLUME);
        channelOwners[size_t(b->channel)] = nullptr;
    }
    buffers.erase(std::find(buffers.begin(), buffers.end(), b));
    delete b;
}

void Release(SoundDevice* device) {
    auto it = std::find(devices.begin(), devices.end(), device);
    if (it == devices.end()) return;
    // Collected first, because Release(SoundBuffer*) erases from `buffers` and would upset a loop
    // running over it.
    std::vector<SoundBuffer*> own;
    for (SoundBuffer* b : buffers)
        if (b->device == device) own.push_back(b);
    for (SoundBuffer* b : own) Release(b);
    devices.erase(it);
    delete device;
    if (devices.empty()) {
        // The master volume belongs to the mixer and not to a device, so it is reset for whichever
        // device opens it next.
        Mix_MasterVolume(MIX_MAX_VOLUME);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        channelOwners.clear();
    }
}
