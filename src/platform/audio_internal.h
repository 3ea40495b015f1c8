// What both sound backends (sdl/, null/) keep of a buffer's lock the same way: which bytes of its
// samples Lock handed out, checked again by Unlock. Only the backends include it.
#pragma once
#include <cstdint>
#include <vector>

struct SoundLock {
    bool locked = false;
    uint8_t* region1 = nullptr;
    uint8_t* region2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
};

// Where a lock of `bytes` from `start` falls in the samples, split at their end.
struct SoundLockPlan {
    uint32_t offset1 = 0, size1 = 0, size2 = 0;
};

// Lock's refusals, in order: a buffer locked already, a lock outside the samples, a lock that wraps
// with no place for its second region. DS_OK with the plan, or the error with *why.
int PlanSoundLock(const SoundLock& lock, uint32_t samples, uint32_t start, uint32_t bytes, uint32_t flags,
                  void** region2, uint32_t* size2, SoundLockPlan* plan, const char** why);
// Locks `data` as planned and hands out the regions (region2 and size2 may be null when it does
// not wrap).
void TakeSoundLock(SoundLock* lock, std::vector<uint8_t>& data, const SoundLockPlan& plan, void** region1,
                   uint32_t* size1, void** region2, uint32_t* size2);
// Unlock's refusals: no lock, or regions other than those handed out. DS_OK, or the error with *why.
int CheckSoundUnlock(const SoundLock& lock, void* region1, uint32_t size1, void* region2, uint32_t size2,
                     const char** why);
void ReleaseSoundLock(SoundLock* lock);
