// The display device over memory surfaces: the flipping pair, palettes and the present step's hook.
#include "platform/video.h"

#include <cstring>
#include <new>

#include "platform/backend.h"

// Sets up an 8-bit display mode and shows finished frames by handing a back buffer's pixels to the
// backend. The calls build on each other: an exclusive cooperative level allows a mode, the mode
// fixes the size of the primary surface, and that surface leads Flip to the attached back buffer
// and the palette. Pixel memory, locks and losses are left to the surface functions, while the
// device keeps the window, the flags and the mode.
struct VideoDevice {
    Window* window = nullptr;
    uint32_t cooperativeFlags = 0;
    int width = 0, height = 0, bitsPerPixel = 0;
    bool modeSet = false;
};

struct Palette {
    PaletteEntry entries[256];
};

int DirectDrawCreate(VideoDevice** device) {
    if (!device) return DDERR_INVALIDPARAMS;
    *device = new (std::nothrow) VideoDevice;
    return *device ? DD_OK : DDERR_OUTOFMEMORY;
}

int SetCooperativeLevel(VideoDevice* device, Window* window, uint32_t flags) {
    if (!device) return DDERR_INVALIDPARAMS;
    if ((flags & DDSCL_EXCLUSIVE) && !window) return DDERR_INVALIDPARAMS;
    device->window = window;
    device->cooperativeFlags = flags;
    return DD_OK;
}

int SetDisplayMode(VideoDevice* device, int width, int height, int bitsPerPixel) {
    if (!device || width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
    if (bitsPerPixel != 8) return DDERR_INVALIDPARAMS;   // only palette modes exist here
    if (!(device->cooperativeFlags & DDSCL_EXCLUSIVE)) return DDERR_GENERIC;
    // The fields below change after the backend agrees, so a refused mode leaves the previous size
    // and modeSet in place.
    if (BackendSetDisplayMode(device->window, width, height) != 0) return DDERR_GENERIC;
    device->width = width;
    device->height = height;
    device->bitsPerPixel = bitsPerPixel;
    device->modeSet = true;
    SetDisplayWindow(device->window);
    return DD_OK;
}

int CreateSurface(VideoDevice* device, const SurfaceDesc* desc, Surface** surface) {
    if (!device || !desc || !surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    if (desc->ddsCaps & DDSCAPS_PRIMARYSURFACE) {
        // The primary surface takes its size from the mode and ignores dwWidth and dwHeight, so a
        // mode has to come first.
        if (!device->modeSet) return DDERR_GENERIC;
        Surface* front = CreateMemorySurface(device->width, device->height);
        if (!front) return DDERR_OUTOFMEMORY;
        if ((desc->ddsCaps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT) &&
            desc->dwBackBufferCount > 0) {
            if (desc->dwBackBufferCount != 1) {
                // The caller has not been given the front yet, so it must be released here or it
                // would leak.
                Release(front);
                return DDERR_INVALIDPARAMS;
            }
            Surface* back = CreateMemorySurface(device->width, device->height);
            if (!back) {
                Release(front);
                return DDERR_OUTOFMEMORY;
            }
            AttachSurface(front, back);
        }
        *surface = front;
        return DD_OK;
    }
    if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    *surface = CreateMemorySurface(int(desc->dwWidth), int(desc->dwHeight));
    // A size of 0, or one from 0x80000000 up that turns negative as an int, also ends as
    // DDERR_OUTOFMEMORY, since CreateMemorySurface returns null for it.
    return *surface ? DD_OK : DDERR_OUTOFMEMORY;
}

int GetAttachedSurface(Surface* surface, uint32_t caps, Surface** attached) {
    if (!surface || !attached) return DDERR_INVALIDPARAMS;
    *attached = (caps & DDSCAPS_BACKBUFFER) ? AttachedSurface(surface) : nullptr;
    return *attached ? DD_OK : DDERR_GENERIC;
}

int CreatePalette(VideoDevice* device, uint32_t flags, const PaletteEntry entries[256], Palette** palette) {
    if (!device || !entries || !palette || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
    *palette = new (std::nothrow) Palette;
    if (!*palette) return DDERR_OUTOFMEMORY;
    std::memcpy((*palette)->entries, entries, sizeof((*palette)->entries));
    return DD_OK;
}

int SetPalette(Surface* surface, Palette* palette) {
    if (!surface) return DDERR_INVALIDPARAMS;
    SetSurfacePalette(surface, palette);
    return DD_OK;
}

const PaletteEntry* PaletteEntries(const Palette* palette) { return palette ? palette->entries : nullptr; }

int Flip(Surface* front, Surface* targetOverride, uint32_t flags) {
    if (!front || targetOverride) return DDERR_INVALIDPARAMS;
    Surface* back = AttachedSurface(front);
    if (!back) return DDERR_GENERIC;
    // Checked before locking because every Lock failure below is reported as DDERR_SURFACEBUSY,
    // which would hide a loss.
    if (IsLost(front) != DD_OK || IsLost(back) != DD_OK) return DDERR_SURFACELOST;
    SurfaceDesc desc{};
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return DDERR_SURFACEBUSY;
    static PaletteEntry grey[256];
    const Palette* palette = GetSurfacePalette(front);
    if (!palette) {
        // Without a palette on the front, each index shows as its own grey level: 128 becomes
        // (128, 128, 128).
        for (int i = 0; i < 256; ++i) grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }
    // The surfaces do not trade places: the back's pixels go straight to the backend, under the
    // lock that keeps desc.lpSurface usable.
    BackendPresent(desc.lpSurface, desc.lPitch, int(desc.dwWidth), int(desc.dwHeight),
                   palette ? palette->entries : grey);
    Unlock(back);
    return DD_OK;
}

void Release(VideoDevice* device) {
    if (!device) return;
    // Surfaces and palettes are not freed with the device; each needs its own Release.
    if (device->modeSet) {
        BackendRestoreDisplayMode();
        SetDisplayWindow(nullptr);
    }
    delete device;
}

void Release(Palette* palette) { delete palette; }
