// Controls of the headless sound device: scripted failures, and a record of every call and every play.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/audio.h"

// The calls of the sound layer, as the record names them and as failures are scripted.
enum NullAudioCall {
    NA_CREATE,            // DirectSoundCreate
    NA_COOPERATIVE,       // SetCooperativeLevel
    NA_CREATEBUFFER,      // CreateSoundBuffer
    NA_LOCK,
    NA_UNLOCK,
    NA_GETSTATUS,
    NA_PLAY,
    NA_STOP,
    NA_SETPOSITION,       // SetCurrentPosition
    NA_SETVOLUME,
    NA_RELEASEBUFFER,
    NA_RELEASEDEVICE,
    NA_SETDEVICEVOLUME,
    NA_SETPAUSED,         // SetDevicePaused
    NA_CALLS
};

struct NullAudioEvent {
    NullAudioCall call;
    int buffer;      // id of the buffer the call was about, 0 for the device
    int result;      // what the call returned (0 for the releases)
};

struct NullPlayRecord {
    int buffer;          // the buffer's id: buffers are numbered 1, 2, ... in order of creation
    uint32_t tick;       // GetTickCount() at the play
    uint32_t position;   // the byte it started from
    uint32_t flags;
};

// Every call since the last reset, in order, and every successful Play.
const std::vector<NullAudioEvent>& NullAudioLog();
const std::vector<NullPlayRecord>& NullAudioPlays();
// Forgets the record and every scripted failure (live buffers stay).
void NullAudioReset();

// The next call of that kind after `skip` successful ones fails, `times` times in a row, with
// `result` (DSERR_GENERIC unless given).
void NullAudioFail(NullAudioCall call, int skip = 0, int times = 1, int result = DSERR_GENERIC);

// Buffers are numbered from 1 in order of creation; 0 for null or a released one.
int NullSoundBufferId(const SoundBuffer* buffer);
int NullLiveSoundBuffers();
int NullLiveSoundDevices();
// What a buffer was created with and holds now. The format is null for a null buffer.
const WaveFormat* NullSoundBufferFormat(const SoundBuffer* buffer);
uint32_t NullSoundBufferFlags(const SoundBuffer* buffer);
const uint8_t* NullSoundBufferBytes(const SoundBuffer* buffer, uint32_t* size);
int32_t NullSoundBufferVolume(const SoundBuffer* buffer);
// The level and window the newest live device was given (0 and null when none).
uint32_t NullSoundDeviceLevel();
// The newest live device's own volume and whether it is paused.
int32_t NullSoundDeviceVolume();
bool NullSoundDevicePaused();
Window* NullSoundDeviceWindow();
