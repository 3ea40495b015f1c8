// Rules of the sound buffers that every backend shares: which formats are accepted, how a lock
// splits, and the bookkeeping of a lock.
#include "platform/audio.h"

#include "platform/audio_internal.h"

// Decides which sound formats, locks and unlocks are accepted. For a lock, PlanSoundLock checks
// the request and works out the split, and TakeSoundLock then records it and hands out the
// pointers; CheckSoundUnlock compares what comes back with that record, and ReleaseSoundLock
// clears it. The checks change no lock state, so a refusal leaves the lock as it was.
int CheckSoundBufferDesc(const SoundBufferDesc* desc) {
    if (!desc || desc->dwSize != SOUNDBUFFERDESC_SIZE || desc->dwReserved != 0) return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_INVALIDPARAM;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    const WaveFormat* f = desc->lpwfxFormat;
    if (!f) return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f->nChannels != 1 && f->nChannels != 2) return DSERR_BADFORMAT;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16 && f->wBitsPerSample != 24 && f->wBitsPerSample != 32)
        return DSERR_BADFORMAT;
    if (f->nSamplesPerSec < 100 || f->nSamplesPerSec > 200000) return DSERR_BADFORMAT;
    // A frame may carry more than its channels (the rest is skipped), never less.
    if (f->nBlockAlign < f->nChannels * (f->wBitsPerSample / 8)) return DSERR_BADFORMAT;
    return DS_OK;
}

// DSBLOCK_FROMWRITECURSOR is not looked at here, so start must already be the final offset.
int SplitSoundLock(uint32_t size, uint32_t start, uint32_t bytes, uint32_t flags, uint32_t* offset1,
                   uint32_t* size1, uint32_t* size2) {
    if (flags & DSBLOCK_ENTIREBUFFER) {
        start = 0;
        bytes = size;
    }
    // Comparing bytes and start with size separately avoids a sum that could overflow.
    if (bytes == 0 || bytes > size || start >= size) return DSERR_INVALIDPARAM;
    // In a buffer of 1000 bytes, 300 from 900 split into 100 at 900 and 200 at offset 0.
    uint32_t first = size - start;
    if (first > bytes) first = bytes;
    *offset1 = start;
    *size1 = first;
    *size2 = bytes - first;
    return DS_OK;
}

int PlanSoundLock(const SoundLock& lock, uint32_t samples, uint32_t start, uint32_t bytes, uint32_t flags,
                  void** region2, uint32_t* size2, SoundLockPlan* plan, const char** why) {
    if (lock.locked) {
        *why = "buffer already locked";
        return DSERR_INVALIDCALL;
    }
    if (int r = SplitSoundLock(samples, start, bytes, flags, &plan->offset1, &plan->size1, &plan->size2)) {
        *why = "lock outside the buffer";
        return r;
    }
    // Has to follow the split, which sets size2.
    if (plan->size2 && (!region2 || !size2)) {
        *why = "lock wraps without region 2";
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

// Needs a plan PlanSoundLock accepted for this same data. The regions point into the vector, so it
// must not be resized while locked.
void TakeSoundLock(SoundLock* lock, std::vector<uint8_t>& data, const SoundLockPlan& plan, void** region1,
                   uint32_t* size1, void** region2, uint32_t* size2) {
    lock->locked = true;
    lock->region1 = data.data() + plan.offset1;
    lock->size1 = plan.size1;
    lock->region2 = plan.size2 ? data.data() : nullptr;
    lock->size2 = plan.size2;
    *region1 = lock->region1;
    *size1 = lock->size1;
    if (region2) *region2 = lock->region2;
    if (size2) *size2 = lock->size2;
}

int CheckSoundUnlock(const SoundLock& lock, void* region1, uint32_t size1, void* region2, uint32_t size2,
                     const char** why) {
    if (!lock.locked) {
        *why = "buffer not locked";
        return DSERR_INVALIDCALL;
    }
    // Fewer bytes than were locked may come back, and region2 is compared only when size2 is not
    // zero.
    if (region1 != lock.region1 || size1 > lock.size1 || (size2 && region2 != lock.region2) || size2 > lock.size2) {
        *why = "regions differ from the lock";
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

void ReleaseSoundLock(SoundLock* lock) { *lock = SoundLock{}; }
