// 8-bit memory surfaces: allocation, blits, locks, colour keys and emulated loss of display memory.
#include "platform/surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

struct Surface {
    int width = 0;
    int height = 0;
    int pitch = 0;
    uint8_t* pixels = nullptr;
    bool lost = false;
    bool locked = false;
    bool hasKey = false;
    uint8_t keyLow = 0, keyHigh = 0;
    Palette* palette = nullptr;
    Surface* attached = nullptr;   // back buffer of a flipping chain
    Surface* prev = nullptr;       // registry of live surfaces, for LoseAllSurfaces
    Surface* next = nullptr;
};

static Surface* liveSurfaces = nullptr;
static int liveCount = 0;
static bool memoryAvailable = true;
static int failingRestores = 0;
static uint32_t scribbleSeed = 0x2545F491u;

Surface* CreateMemorySurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    Surface* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    s->pitch = (width + SURFACE_ROW_ALIGN - 1) / SURFACE_ROW_ALIGN * SURFACE_ROW_ALIGN;
    s->pixels = static_cast<uint8_t*>(std::calloc(size_t(s->pitch) * size_t(height), 1));
    if (!s->pixels) {
        delete s;
        return nullptr;
    }
    s->next = liveSurfaces;
    if (liveSurfaces) liveSurfaces->prev = s;
    liveSurfaces = s;
    ++liveCount;
    return s;
}

void Release(Surface* s) {
    if (!s) return;
    if (s->attached) Release(s->attached);
    if (s->prev) s->prev->next = s->next;
    else liveSurfaces = s->next;
    if (s->next) s->next->prev = s->prev;
    --liveCount;
    std::free(s->pixels);
    delete s;
}

int SurfaceWidth(const Surface* s) { return s ? s->width : 0; }
int SurfaceHeight(const Surface* s) { return s ? s->height : 0; }

static bool RectInside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
           r.left < r.right && r.top < r.bottom;
}

int BltFast(Surface* dst, int x, int y, Surface* src, const Rect* rect, uint32_t flags) {
    if (!dst || !src) return DDERR_INVALIDPARAMS;
    if (dst->lost || src->lost) return DDERR_SURFACELOST;
    if (dst->locked || src->locked) return DDERR_SURFACEBUSY;
    Rect r = rect ? *rect : Rect{0, 0, src->width, src->height};
    if (!RectInside(r, src->width, src->height)) return DDERR_INVALIDRECT;
    int w = r.right - r.left, h = r.bottom - r.top;
    if (x < 0 || y < 0 || x + w > dst->width || y + h > dst->height) return DDERR_INVALIDRECT;

    const uint8_t* s = src->pixels + size_t(r.top) * src->pitch + r.left;
    uint8_t* d = dst->pixels + size_t(y) * dst->pitch + x;
    if (!(flags & DDBLTFAST_SRCCOLORKEY) || !src->hasKey) {
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) std::memmove(d, s, size_t(w));
        return DD_OK;
    }
    const uint8_t lo = src->keyLow, span = uint8_t(src->keyHigh - src->keyLow);
    for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) {
        for (int i = 0; i < w; ++i) {
            if (uint8_t(s[i] - lo) > span) d[i] = s[i];
        }
    }
    return DD_OK;
}

int Lock(Surface* s, const Rect* area, SurfaceDesc* desc, uint32_t flags) {
    if (!s || !desc || area) return DDERR_INVALIDPARAMS;
    if (s->lost) return DDERR_SURFACELOST;
    if (s->locked) return DDERR_SURFACEBUSY;
    s->locked = true;
    desc->dwWidth = uint32_t(s->width);
    desc->dwHeight = uint32_t(s->height);
    desc->lPitch = s->pitch;
    desc->lpSurface = s->pixels;
    return DD_OK;
}

int Unlock(Surface* s, const Rect*) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (!s->locked) return DDERR_NOTLOCKED;
    s->locked = false;
    return DD_OK;
}

int Restore(Surface* s) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (failingRestores > 0) {
        --failingRestores;
        return DDERR_WRONGMODE;
    }
    if (!memoryAvailable) return DDERR_WRONGMODE;
    for (Surface* p = s; p; p = p->attached) p->lost = false;
    return DD_OK;
}

int IsLost(const Surface* s) { return s && s->lost ? DDERR_SURFACELOST : DD_OK; }

int SetColorKey(Surface* s, uint32_t flags, const ColorKey* key) {
    if (!s || !(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!key) {
        s->hasKey = false;
        return DD_OK;
    }
    if (key->dwColorSpaceLowValue > 255 || key->dwColorSpaceHighValue > 255 ||
        key->dwColorSpaceLowValue > key->dwColorSpaceHighValue)
        return DDERR_INVALIDPARAMS;
    s->hasKey = true;
    s->keyLow = uint8_t(key->dwColorSpaceLowValue);
    s->keyHigh = uint8_t(key->dwColorSpaceHighValue);
    return DD_OK;
}

int GetPixelFormat(Surface* s, PixelFormat* format) {
    if (!s || !format) return DDERR_INVALIDPARAMS;
    format->dwFlags = 0x20;   // palette-indexed, 8 bits
    format->dwRGBBitCount = 8;
    return DD_OK;
}

Palette* GetSurfacePalette(const Surface* s) { return s ? s->palette : nullptr; }
void SetSurfacePalette(Surface* s, Palette* palette) {
    if (s) s->palette = palette;
}

void AttachSurface(Surface* front, Surface* back) {
    if (front) front->attached = back;
}
Surface* AttachedSurface(const Surface* front) { return front ? front->attached : nullptr; }

uint8_t NearestPaletteIndex(const PaletteEntry palette[256], int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

int CopyTrueColorToSurface(Surface* dst, const uint8_t* bgr, int width, int height, int rowBytes,
                           const PaletteEntry palette[256]) {
    if (!dst || !bgr || !palette || width <= 0 || height <= 0 || rowBytes < width * 3)
        return DDERR_INVALIDPARAMS;
    if (dst->lost) return DDERR_SURFACELOST;
    if (dst->locked) return DDERR_SURFACEBUSY;
    if (width > dst->width || height > dst->height) return DDERR_INVALIDRECT;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = bgr + size_t(y) * size_t(rowBytes);
        uint8_t* d = dst->pixels + size_t(y) * dst->pitch;
        for (int x = 0; x < width; ++x, s += 3) d[x] = NearestPaletteIndex(palette, s[2], s[1], s[0]);
    }
    return DD_OK;
}

void LoseSurface(Surface* s) {
    if (!s) return;
    s->lost = true;
    // Lost memory holds garbage; scribble over it so that nothing relies on it surviving.
    size_t n = size_t(s->pitch) * size_t(s->height);
    for (size_t i = 0; i < n; ++i) {
        scribbleSeed = scribbleSeed * 1664525u + 1013904223u;
        s->pixels[i] = uint8_t(scribbleSeed >> 24);
    }
}

void LoseAllSurfaces() {
    for (Surface* s = liveSurfaces; s; s = s->next) LoseSurface(s);
}

void SetDisplayMemoryAvailable(bool available) { memoryAvailable = available; }
bool DisplayMemoryAvailable() { return memoryAvailable; }
void FailNextRestores(int count) { failingRestores = count; }
int LiveSurfaceCount() { return liveCount; }
