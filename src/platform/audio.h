// The sound device and its static sample buffers: created from a PCM format, filled by lock and unlock, played once.
#pragma once
#include <cstdint>

struct Window;
struct SoundDevice;   // defined by the backend (sdl/ or null/)
struct SoundBuffer;   // defined by the backend

// Results.
constexpr int DS_OK = 0;
constexpr int DSERR_GENERIC = int(0x80004005u);
constexpr int DSERR_INVALIDPARAM = int(0x80070057u);
constexpr int DSERR_OUTOFMEMORY = int(0x8007000Eu);
constexpr int DSERR_INVALIDCALL = int(0x88780032u);
constexpr int DSERR_BADFORMAT = int(0x88780064u);
constexpr int DSERR_CONTROLUNAVAIL = int(0x8878001Eu);
constexpr int DSERR_NODRIVER = int(0x88780078u);

// SetCooperativeLevel levels.
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;
constexpr uint32_t DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

// SoundBufferDesc::dwFlags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x01;   // refused: there is no primary buffer to write
constexpr uint32_t DSBCAPS_STATIC = 0x02;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;

constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
constexpr uint32_t DSBPLAY_LOOPING = 0x1;
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

// Volume in hundredths of a decibel of attenuation.
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBVOLUME_MIN = -10000;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
// Buffer sizes a buffer may have, in bytes.
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

// The 16-byte PCM format.
struct WaveFormat {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
};
static_assert(sizeof(WaveFormat) == 16);

// The buffer description in its 20-byte form: dwSize must be SOUNDBUFFERDESC_SIZE.
constexpr uint32_t SOUNDBUFFERDESC_SIZE = 20;
struct SoundBufferDesc {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwBufferBytes;
    uint32_t dwReserved;
    const WaveFormat* lpwfxFormat;
};

// `device` must be null (the default device). DSERR_NODRIVER when no audio output can be opened.
int DirectSoundCreate(const void* device, SoundDevice** out);
int SetCooperativeLevel(SoundDevice* device, Window* window, uint32_t level);
// The format the device mixes into and sends to the output.
int GetDeviceFormat(SoundDevice* device, WaveFormat* format);
// A static buffer of desc->dwBufferBytes bytes (silence until filled). The format is what the
// bytes are: nChannels 1 or 2 channels of 8, 16, 24 or 32-bit samples (8-bit unsigned, the others
// signed little-endian), in frames of nBlockAlign bytes; a frame may be longer than its channels,
// and the bytes past them are skipped. DSERR_BADFORMAT for any other format.
int CreateSoundBuffer(SoundDevice* device, const SoundBufferDesc* desc, SoundBuffer** out);

// Locks `bytes` bytes from `offset` (or from the write cursor, or the whole buffer, by flags). A
// span running past the end of the buffer continues at its start: region 2 is that part, else null
// with size 0. DSERR_INVALIDPARAM when bytes is 0 or larger than the buffer; DSERR_INVALIDCALL
// while already locked.
int Lock(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1,
         void** region2, uint32_t* size2, uint32_t flags);
// Takes back exactly the regions Lock gave; the sizes say how many bytes were written (at most
// what was locked). The new samples are what the next Play sounds.
int Unlock(SoundBuffer* buffer, void* region1, uint32_t size1, void* region2, uint32_t size2);

int GetStatus(SoundBuffer* buffer, uint32_t* status);
int Play(SoundBuffer* buffer, uint32_t reserved, uint32_t priority, uint32_t flags);
int Stop(SoundBuffer* buffer);
// Byte offset of the next sample to play; DSERR_INVALIDPARAM past the end of the buffer.
int SetCurrentPosition(SoundBuffer* buffer, uint32_t position);
int GetCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
// DSBVOLUME_MIN..DSBVOLUME_MAX; DSERR_CONTROLUNAVAIL without DSBCAPS_CTRLVOLUME.
int SetVolume(SoundBuffer* buffer, int32_t volume);
int GetVolume(SoundBuffer* buffer, int32_t* volume);

// Beyond the buffers: the level of everything the device plays (DSBVOLUME_MIN..DSBVOLUME_MAX, on
// top of each buffer's own), and holding every buffer where it is until unpaused.
int SetDeviceVolume(SoundDevice* device, int32_t volume);
int SetDevicePaused(SoundDevice* device, bool paused);

// A buffer stops sounding when released. Releasing the device releases every buffer still made by it.
void Release(SoundBuffer* buffer);
void Release(SoundDevice* device);

// What the last failing call of this layer said about its cause, in words ("" when none).
const char* AudioErrorText();

// Shared by the backends: DS_OK when a description and its format are acceptable, else the
// error CreateSoundBuffer gives.
int CheckSoundBufferDesc(const SoundBufferDesc* desc);
// Splits a lock of `bytes` from `start` in a buffer of `size` bytes into the two regions' offsets
// and sizes. DS_OK or the error Lock gives.
int SplitSoundLock(uint32_t size, uint32_t start, uint32_t bytes, uint32_t flags, uint32_t* offset1,
                   uint32_t* size1, uint32_t* size2);
