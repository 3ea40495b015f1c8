// Rules of the sound buffers that every backend shares: which formats are accepted and how a lock splits.
#include "platform/audio.h"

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

int SplitSoundLock(uint32_t size, uint32_t start, uint32_t bytes, uint32_t flags, uint32_t* offset1,
                   uint32_t* size1, uint32_t* size2) {
    if (flags & DSBLOCK_ENTIREBUFFER) {
        start = 0;
        bytes = size;
    }
    if (bytes == 0 || bytes > size || start >= size) return DSERR_INVALIDPARAM;
    uint32_t first = size - start;
    if (first > bytes) first = bytes;
    *offset1 = start;
    *size1 = first;
    *size2 = bytes - first;
    return DS_OK;
}
