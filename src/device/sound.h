// Sampled sound: six WAV files in slots, each played from its start on request.
#pragma once
#include <cstddef>
#include <cstdint>

struct Window;
struct SoundBuffer;

constexpr int SOUND_SLOTS = 32;

constexpr int SND_LASER = 0;
constexpr int SND_EXPLOSION = 1;
constexpr int SND_DOOR = 2;
constexpr int SND_THUD = 3;
constexpr int SND_MUSIC1 = 4;
constexpr int SND_MUSIC2 = 5;

// A slot holds one static buffer with one whole sample, or null when empty.
using SoundSlot = SoundBuffer*;

// The WAV header is read at these fixed offsets; the samples follow it.
constexpr int WAV_HEADER_SIZE = 44;
constexpr int WAV_CHANNELS = 22;
constexpr int WAV_SAMPLE_RATE = 24;
constexpr int WAV_BLOCK_ALIGN = 32;
constexpr int WAV_BITS = 34;
constexpr int WAV_DATA_LENGTH = 40;

// The fields of a WAV file image that are read.
struct WavInfo {
    uint16_t channels;
    uint32_t sampleRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t dataLength;
    const uint8_t* samples;   // inside the image, dataLength bytes
};
// 0, or 1 when the image is shorter than its header or its data runs past its end.
int ReadWavHeader(const uint8_t* image, size_t length, WavInfo* info);

// Off: OpenSound opens nothing and the game is silent (on until set).
void SetSoundEnabled(bool on);
// The player's levels in percent (100 = the sounds as recorded, 0 = silent): the device's master
// volume (mute silences it without forgetting the level), the music slots' and the effects'.
// Applied now and at every OpenSound; the music off silences its slots.
void SetSoundLevels(int master, int music, int effects, bool mute, bool musicOn);
// Holds every sound where it is, and lets them go on from there.
void PauseSounds(bool paused);
// A level in percent as a buffer volume (hundredths of a decibel, DSBVOLUME_MIN..DSBVOLUME_MAX).
int32_t PercentToVolume(int percent);

// 0, or -1 when the device or any of the six sounds cannot be had (sound is then closed).
int OpenSound(Window* window);
void CloseSound();
// 0 when the slot restarted or is empty; 1 when sound is not ready, the slot is outside
// 0-31 or a device call failed.
int PlaySoundSlot(int slot);
int StopAllSounds();
// 0, or 1 when the file is missing or damaged, would take more than 16 MB in the device's format,
// or the buffer cannot be made or filled.
int LoadSoundSlot(const char* name, int slot);
int CreateSoundSlotBuffer(int slot, uint32_t dataLength, uint32_t sampleRate, uint16_t bitsPerSample,
                          uint16_t blockAlign, int stereo);
int FillSoundBuffer(SoundBuffer* buffer, const uint8_t* samples, uint32_t length);

// The buffer in a slot, null when empty or outside 0-31 (lets tests and tools name what played).
SoundBuffer* GetSoundSlotBuffer(int slot);
// Why the last LoadSoundSlot failed, in words ("" after a success).
const char* SoundLoadError();
