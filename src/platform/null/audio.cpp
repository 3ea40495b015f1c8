// Headless sound device: buffers are plain memory, a play lasts as long as its samples on the null clock, and every call is recorded.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_internal.h"
#include "platform/clock.h"
#include "platform/null/null_audio.h"

// Plays sound without hardware by deriving each play cursor from the null clock: a buffer stores a
// start position and a start tick, and Advance and CurrentPosition work out the rest when asked.
// DirectSoundCreate makes a device, CreateSoundBuffer hangs buffers on it, and the file-level
// lists of both decide which pointers count as live. Calls that can be scripted check their
// arguments, then ask Scripted for a failure, then act, and pass their result through Record into
// the log. The Null* functions let a test set failures and read back the log, the plays and the
// stored state.
struct SoundDevice {
    uint32_t level = 0;
    Window* window = nullptr;
    int32_t volume = DSBVOLUME_MAX;
    bool paused = false;
    uint32_t pausedAt = 0;   // the clock of a paused device stands here
};

// One sound and its play state. While a one-shot plays, position and startTick stay as they were
// at its start, so the current place has to come from CurrentPosition and not from the field.
struct SoundBuffer {
    SoundDevice* device = nullptr;
    int id = 0;
    uint32_t flags = 0;
    WaveFormat format{};
    std::vector<uint8_t> data;
    uint32_t position = 0;     // play position while stopped; start position while playing
    bool playing = false;
    bool looping = false;
    // Clock reading that belongs to position: the two are set together, or the elapsed time is
    // counted from the wrong place.
    uint32_t startTick = 0;
    int32_t volume = DSBVOLUME_MAX;
    SoundLock lock;
};

// Lets skip calls through, then fails the next times calls. With skip 2 and times 1, the first two
// calls pass, the third returns result, and the fourth passes again.
struct ScriptedFailure {
    int skip = 0, times = 0, result = DSERR_GENERIC;
};

// Owns the live devices, oldest first. The Null* device queries answer for the last one.
static std::vector<SoundDevice*> devices;
static std::vector<SoundBuffer*> buffers;
static std::vector<NullAudioEvent> audioLog;
static std::vector<NullPlayRecord> plays;
// One slot for each kind of call, shared by all buffers, so a new script replaces the old one for
// that call.
static ScriptedFailure failures[NA_CALLS];
// Starts at 1 because the log uses id 0 for calls without a buffer. NullAudioReset leaves it
// running, so an id is not given out again after a reset.
static int nextBufferId = 1;
static std::string errorText;

const char* AudioErrorText() { return errorText.c_str(); }

static int Fail(int result, const char* why) {
    errorText = why;
    return result;
}

// The scripted result for this call, or DS_OK when it is to go ahead.
static int Scripted(NullAudioCall call) {
    ScriptedFailure& f = failures[call];
    if (f.times <= 0) return DS_OK;
    // Calls let through use up skip only; times starts to count down once skip is 0.
    if (f.skip > 0) {
        --f.skip;
        return DS_OK;
    }
    --f.times;
    errorText = "scripted failure";
    return f.result;
}

// Hands the result back unchanged, so a caller can log and return in one statement. It reads the
// buffer's id, so the buffer must still exist.
static int Record(NullAudioCall call, const SoundBuffer* buffer, int result) {
    audioLog.push_back({call, buffer ? buffer->id : 0, result});
    return result;
}

// Compares addresses without reading through the pointer, so it can be asked about a buffer that
// Release has already deleted.
static bool IsLiveBuffer(const SoundBuffer* b) {
    return b && std::find(buffers.begin(), buffers.end(), b) != buffers.end();
}

// For example, 22050 samples a second with 2-byte blocks give 44100 bytes a second, so 500 ms of
// play covers 22050 bytes.
static uint32_t BytesPerSecond(const SoundBuffer* b) {
    return b->format.nSamplesPerSec * b->format.nBlockAlign;
}

// Where the play cursor is now, and whether a play has run out (it then stops at the start).
// A paused device's buffers see its clock stand still.
static uint32_t Now(const SoundBuffer* b) { return b->device && b->device->paused ? b->device->pausedAt : GetTickCount(); }

static void Advance(SoundBuffer* b) {
    if (!b->playing) return;
    // The 32-bit unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
    // 0x100 is 512 ms.
    uint64_t elapsed = uint32_t(Now(b) - b->startTick);
    // Multiplied in 64 bits: 30000 ms at 176400 bytes a second is 5292000000, more than 32 bits
    // hold.
    uint64_t played = elapsed * BytesPerSecond(b) / 1000;
    uint64_t size = b->data.size();
    if (b->looping) {
        // A loop folds its progress into position and restarts the count from now. In a 1000-byte
        // buffer, position 900 plus 300 played gives 1200, which wraps to 200.
        b->position = uint32_t((b->position + played) % size);
        b->startTick = Now(b);
        return;
    }
    // A one-shot that is still running is left untouched; its position changes only here, when the
    // play reaches the end.
    if (b->position + played >= size) {
        b->playing = false;
        b->position = 0;
    }
}

// Advance comes first because it may end the play. For a loop it has just moved startTick to now,
// so the sum below adds nothing; for a one-shot it adds the bytes played since the start.
static uint32_t CurrentPosition(SoundBuffer* b) {
    Advance(b);
    if (!b->playing) return b->position;
    uint64_t played = uint64_t(uint32_t(Now(b) - b->startTick)) * BytesPerSecond(b) / 1000;
    return uint32_t((b->position + played) % b->data.size());
}

int DirectSoundCreate(const void* device, SoundDevice** out) {
    if (!out) return Record(NA_CREATE, nullptr, Fail(DSERR_INVALIDPARAM, "no place for the device"));
    *out = nullptr;
    if (device) return Record(NA_CREATE, nullptr, Fail(DSERR_NODRIVER, "only the default device exists"));
    // DS_OK is zero, so the body runs only for a scripted failure. The argument checks come
    // earlier, so a refused call does not use up a skip or a time.
    if (int r = Scripted(NA_CREATE)) return Record(NA_CREATE, nullptr, r);
    *out = new SoundDevice;
    devices.push_back(*out);
    return Record(NA_CREATE, nullptr, DS_OK);
}

int SetCooperativeLevel(SoundDevice* device, Window* window, uint32_t level) {
    if (!device || !window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return Record(NA_COOPERATIVE, nullptr, Fail(DSERR_INVALIDPARAM, "bad cooperative level or window"));
    if (int r = Scripted(NA_COOPERATIVE)) return Record(NA_COOPERATIVE, nullptr, r);
    // Level and window are only kept for NullSoundDeviceLevel and NullSoundDeviceWindow. The
    // window stays the caller's; Release does not delete it.
    device->level = level;
    device->window = window;
    return Record(NA_COOPERATIVE, nullptr, DS_OK);
}

// Gives the same 16-bit stereo format for any device: 4 bytes a block, 176400 bytes a second. It
// is neither logged nor open to scripted failure.
int GetDeviceFormat(SoundDevice* device, WaveFormat* format) {
    if (!device || !format) return Fail(DSERR_INVALIDPARAM, "no device");
    *format = WaveFormat{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16};
    return DS_OK;
}

int CreateSoundBuffer(SoundDevice* device, const SoundBufferDesc* desc, SoundBuffer** out) {
    if (!device || !out) return Record(NA_CREATEBUFFER, nullptr, Fail(DSERR_INVALIDPARAM, "no device"));
    *out = nullptr;
    // Must come before the description is read below.
    if (int r = CheckSoundBufferDesc(desc))
        return Record(NA_CREATEBUFFER, nullptr, Fail(r, "buffer description or format not accepted"));
    if (int r = Scripted(NA_CREATEBUFFER)) return Record(NA_CREATEBUFFER, nullptr, r);
    SoundBuffer* b = new SoundBuffer;
    b->device = device;
    b->id = nextBufferId++;
    b->flags = desc->dwFlags;
    // Copied by value, so the caller's format need not outlive this call.
    b->format = *desc->lpwfxFormat;
    // Silence is the format's middle value: 0x80 for unsigned 8-bit samples.
    b->data.assign(desc->dwBufferBytes, desc->lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
    buffers.push_back(b);
    *out = b;
    return Record(NA_CREATEBUFFER, b, DS_OK);
}

int Lock(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** region1, uint32_t* size1, void** region2,
         uint32_t* size2, uint32_t flags) {
    if (!IsLiveBuffer(b) || !region1 || !size1) return Record(NA_LOCK, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    // The cursor replaces the given offset only while no lock is held. Reading it runs Advance,
    // which may end a play that has run out.
    uint32_t start = (flags & DSBLOCK_FROMWRITECURSOR) && !b->lock.locked ? CurrentPosition(b) : offset;
    SoundLockPlan plan;
    const char* why = nullptr;
    // Planning comes before the scripted failure and changes nothing in the buffer's lock; only
    // TakeSoundLock is handed the lock to change.
    if (int r = PlanSoundLock(b->lock, uint32_t(b->data.size()), start, bytes, flags, region2, size2, &plan, &why))
        return Record(NA_LOCK, b, Fail(r, why));
    if (int r = Scripted(NA_LOCK)) return Record(NA_LOCK, b, r);
    TakeSoundLock(&b->lock, b->data, plan, region1, size1, region2, size2);
    return Record(NA_LOCK, b, DS_OK);
}

int Unlock(SoundBuffer* b, void* region1, uint32_t size1, void* region2, uint32_t size2) {
    if (!IsLiveBuffer(b)) return Record(NA_UNLOCK, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    const char* why = nullptr;
    if (int r = CheckSoundUnlock(b->lock, region1, size1, region2, size2, &why)) return Record(NA_UNLOCK, b, Fail(r, why));
    // A scripted failure returns before the release, so the buffer stays locked and the caller can
    // try Unlock again.
    if (int r = Scripted(NA_UNLOCK)) return Record(NA_UNLOCK, b, r);
    ReleaseSoundLock(&b->lock);
    return Record(NA_UNLOCK, b, DS_OK);
}

int GetStatus(SoundBuffer* b, uint32_t* status) {
    if (!IsLiveBuffer(b) || !status) return Record(NA_GETSTATUS, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    if (int r = Scripted(NA_GETSTATUS)) return Record(NA_GETSTATUS, b, r);
    // Without this a one-shot that has run out would still be reported as playing.
    Advance(b);
    *status = b->playing ? (DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0)) : 0;
    return Record(NA_GETSTATUS, b, DS_OK);
}

int Play(SoundBuffer* b, uint32_t reserved, uint32_t priority, uint32_t flags) {
    if (!IsLiveBuffer(b) || reserved != 0) return Record(NA_PLAY, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    if (int r = Scripted(NA_PLAY)) return Record(NA_PLAY, b, r);
    // Play on a buffer that is already playing goes on from where it is.
    if (!b->playing || b->looping != bool(flags & DSBPLAY_LOOPING)) {
        // Read before looping changes, since CurrentPosition wraps or ends the play so far by the
        // old flag.
        b->position = CurrentPosition(b);
        b->playing = true;
        b->looping = flags & DSBPLAY_LOOPING;
        b->startTick = Now(b);
    }
    plays.push_back({b->id, GetTickCount(), b->position, flags});
    return Record(NA_PLAY, b, DS_OK);
}

int Stop(SoundBuffer* b) {
    if (!IsLiveBuffer(b)) return Record(NA_STOP, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    if (int r = Scripted(NA_STOP)) return Record(NA_STOP, b, r);
    // Taken while playing is still set; afterwards CurrentPosition would return the old start
    // position.
    b->position = CurrentPosition(b);
    b->playing = false;
    b->looping = false;
    return Record(NA_STOP, b, DS_OK);
}

int SetCurrentPosition(SoundBuffer* b, uint32_t position) {
    if (!IsLiveBuffer(b)) return Record(NA_SETPOSITION, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    if (position >= b->data.size()) return Record(NA_SETPOSITION, b, Fail(DSERR_INVALIDPARAM, "position past the end"));
    if (int r = Scripted(NA_SETPOSITION)) return Record(NA_SETPOSITION, b, r);
    // Lets a play that has run out stop first. Otherwise the new startTick below would bring it
    // back to life.
    Advance(b);
    b->position = position;
    b->startTick = Now(b);
    return Record(NA_SETPOSITION, b, DS_OK);
}

// Play and write cursor are the same place here, and either pointer may be null. The call is not
// logged.
int GetCurrentPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
    if (!IsLiveBuffer(b)) return Fail(DSERR_INVALIDPARAM, "no buffer");
    uint32_t p = CurrentPosition(b);
    if (play) *play = p;
    if (write) *write = p;
    return DS_OK;
}

int SetVolume(SoundBuffer* b, int32_t volume) {
    if (!IsLiveBuffer(b)) return Record(NA_SETVOLUME, nullptr, Fail(DSERR_INVALIDPARAM, "no buffer"));
    // Tested before the range, so a buffer without volume control gives DSERR_CONTROLUNAVAIL
    // whatever the volume.
    if (!(b->flags & DSBCAPS_CTRLVOLUME))
        return Record(NA_SETVOLUME, b, Fail(DSERR_CONTROLUNAVAIL, "buffer made without volume control"));
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return Record(NA_SETVOLUME, b, Fail(DSERR_INVALIDPARAM, "volume out of range"));
    if (int r = Scripted(NA_SETVOLUME)) return Record(NA_SETVOLUME, b, r);
    b->volume = volume;
    return Record(NA_SETVOLUME, b, DS_OK);
}

static bool IsLiveDevice(const SoundDevice* d) { return std::find(devices.begin(), devices.end(), d) != devices.end(); }

int SetDeviceVolume(SoundDevice* device, int32_t volume) {
    if (!IsLiveDevice(device)) return Record(NA_SETDEVICEVOLUME, nullptr, Fail(DSERR_INVALIDPARAM, "no device"));
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return Record(NA_SETDEVICEVOLUME, nullptr, Fail(DSERR_INVALIDPARAM, "volume out of range"));
    if (int r = Scripted(NA_SETDEVICEVOLUME)) return Record(NA_SETDEVICEVOLUME, nullptr, r);
    device->volume = volume;
    return Record(NA_SETDEVICEVOLUME, nullptr, DS_OK);
}

int SetDevicePaused(SoundDevice* device, bool paused) {
    if (!IsLiveDevice(device)) return Record(NA_SETPAUSED, nullptr, Fail(DSERR_INVALIDPARAM, "no device"));
    if (int r = Scripted(NA_SETPAUSED)) return Record(NA_SETPAUSED, nullptr, r);
    if (paused && !device->paused) {
        // Settles plays that ran out before the pause, while Now still reads the running clock.
        for (SoundBuffer* b : buffers)
            if (b->device == device) Advance(b);
        device->pausedAt = GetTickCount();
        device->paused = true;
    } else if (!paused && device->paused) {
        // Every play goes on from where it stood: its start moves by the time paused.
        uint32_t away = GetTickCount() - device->pausedAt;
        // A play started at 1000, paused at 1500 and resumed at 4000 gets start tick 3500, so it
        // has still played 500 ms.
        for (SoundBuffer* b : buffers)
            if (b->device == device && b->playing) b->startTick += away;
        device->paused = false;
    }
    return Record(NA_SETPAUSED, nullptr, DS_OK);
}

int GetVolume(SoundBuffer* b, int32_t* volume) {
    if (!IsLiveBuffer(b) || !volume) return Fail(DSERR_INVALIDPARAM, "no buffer");
    *volume = b->volume;
    return DS_OK;
}

void Release(SoundBuffer* b) {
    if (!IsLiveBuffer(b)) return;
    // Logged before the delete, because Record reads the id.
    Record(NA_RELEASEBUFFER, b, 0);
    buffers.erase(std::find(buffers.begin(), buffers.end(), b));
    delete b;
}

void Release(SoundDevice* device) {
    auto it = std::find(devices.begin(), devices.end(), device);
    if (it == devices.end()) return;
    Record(NA_RELEASEDEVICE, nullptr, 0);
    // Gathered into a separate list, since releasing a buffer erases it from the one being walked.
    // The log shows the device first, then its buffers.
    std::vector<SoundBuffer*> own;
    for (SoundBuffer* b : buffers)
        if (b->device == device) own.push_back(b);
    for (SoundBuffer* b : own) Release(b);
    devices.erase(it);
    delete device;
}

const std::vector<NullAudioEvent>& NullAudioLog() { return audioLog; }
const std::vector<NullPlayRecord>& NullAudioPlays() { return plays; }

// Clears the records and scripts but leaves live devices and buffers as they are.
void NullAudioReset() {
    audioLog.clear();
    plays.clear();
    for (ScriptedFailure& f : failures) f = ScriptedFailure{};
    errorText.clear();
}

// Replaces the script for this call; times 0 cancels it.
void NullAudioFail(NullAudioCall call, int skip, int times, int result) {
    if (call < 0 || call >= NA_CALLS) return;
    failures[call] = {skip, times, result};
}

int NullSoundBufferId(const SoundBuffer* b) { return IsLiveBuffer(b) ? b->id : 0; }
int NullLiveSoundBuffers() { return int(buffers.size()); }
int NullLiveSoundDevices() { return int(devices.size()); }
const WaveFormat* NullSoundBufferFormat(const SoundBuffer* b) { return IsLiveBuffer(b) ? &b->format : nullptr; }
uint32_t NullSoundBufferFlags(const SoundBuffer* b) { return IsLiveBuffer(b) ? b->flags : 0; }
// Returns the buffer's own memory, which is gone after Release. For a buffer that is not live,
// size is left unwritten.
const uint8_t* NullSoundBufferBytes(const SoundBuffer* b, uint32_t* size) {
    if (!IsLiveBuffer(b)) return nullptr;
    if (size) *size = uint32_t(b->data.size());
    return b->data.data();
}
int32_t NullSoundBufferVolume(const SoundBuffer* b) { return IsLiveBuffer(b) ? b->volume : 0; }
int32_t NullSoundDeviceVolume() { return devices.empty() ? DSBVOLUME_MAX : devices.back()->volume; }
bool NullSoundDevicePaused() { return !devices.empty() && devices.back()->paused; }

uint32_t NullSoundDeviceLevel() { return devices.empty() ? 0 : devices.back()->level; }
Window* NullSoundDeviceWindow() { return devices.empty() ? nullptr : devices.back()->window; }
