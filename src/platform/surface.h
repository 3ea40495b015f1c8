// 8-bit memory surfaces and the rectangle copies, locks, colour keys and losses the drawing code relies on.
#pragma once
#include <cstdint>

struct Surface;   // defined in surface.cpp
struct Palette;   // defined in video.cpp

struct Rect {
    int32_t left, top, right, bottom;   // right and bottom exclusive
};

struct PaletteEntry {
    uint8_t red, green, blue, flags;
};

struct ColorKey {
    uint32_t dwColorSpaceLowValue, dwColorSpaceHighValue;
};

struct PixelFormat {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwRGBBitCount;
};

// Surface description: what CreateSurface is asked for and what Lock hands back.
struct SurfaceDesc {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwHeight;
    uint32_t dwWidth;
    int32_t lPitch;
    uint32_t dwBackBufferCount;
    uint32_t dwRefreshRate;
    uint8_t* lpSurface;
    uint32_t ddsCaps;
};

// Results.
constexpr int DD_OK = 0;
constexpr int DDERR_GENERIC = int(0x80004005u);
constexpr int DDERR_INVALIDPARAMS = int(0x80070057u);
constexpr int DDERR_OUTOFMEMORY = int(0x8007000Eu);
constexpr int DDERR_INVALIDRECT = int(0x88760096u);
constexpr int DDERR_NOTLOCKED = int(0x887601CCu);
constexpr int DDERR_SURFACEBUSY = int(0x887601AEu);
constexpr int DDERR_SURFACELOST = int(0x887601C2u);
constexpr int DDERR_WRONGMODE = int(0x8876024Bu);

// BltFast flags.
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x00;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x01;
constexpr uint32_t DDBLTFAST_WAIT = 0x10;

// Lock flags.
constexpr uint32_t DDLOCK_WAIT = 0x01;
constexpr uint32_t DDLOCK_WRITEONLY = 0x20;

// SetColorKey flags.
constexpr uint32_t DDCKEY_SRCBLT = 0x08;

// Rows of every surface are padded to this many bytes, so lPitch is usually larger than the width
// and code that assumes otherwise shows up in tests.
constexpr int SURFACE_ROW_ALIGN = 16;

// A plain off-screen surface of any size (the video device's CreateSurface uses this too).
// Null when width or height is not positive or memory runs out.
Surface* CreateMemorySurface(int width, int height);
void Release(Surface* surface);

int SurfaceWidth(const Surface* surface);
int SurfaceHeight(const Surface* surface);

// Copies rect of src to (x, y) of dst. With DDBLTFAST_SRCCOLORKEY, source pixels inside the
// source's colour key range are skipped. DDERR_SURFACELOST when either surface is lost;
// DDERR_INVALIDRECT when the rectangle is empty or does not lie inside both surfaces (nothing
// is written); DDERR_SURFACEBUSY when either is locked. A null rect means the whole source.
int BltFast(Surface* dst, int x, int y, Surface* src, const Rect* rect, uint32_t flags);

// Locks the whole surface (area must be null) and describes its memory in desc.
// DDERR_SURFACELOST while lost, DDERR_SURFACEBUSY when already locked.
int Lock(Surface* surface, const Rect* area, SurfaceDesc* desc, uint32_t flags);
int Unlock(Surface* surface, const Rect* area = nullptr);

// Gives a lost surface its memory back (and the surfaces attached to it); the contents stay
// whatever the loss left. DDERR_WRONGMODE while display memory is unavailable.
int Restore(Surface* surface);
// DD_OK, or DDERR_SURFACELOST when the surface is lost.
int IsLost(const Surface* surface);

int SetColorKey(Surface* surface, uint32_t flags, const ColorKey* key);
int GetPixelFormat(Surface* surface, PixelFormat* format);   // always 8 bits per pixel

// The palette a surface carries (SetPalette lives with the video device).
Palette* GetSurfacePalette(const Surface* surface);
void SetSurfacePalette(Surface* surface, Palette* palette);

// Chains `back` behind `front`: restoring the front restores it too, releasing the front
// releases it.
void AttachSurface(Surface* front, Surface* back);
Surface* AttachedSurface(const Surface* front);

// Stand-in for the GDI copy of a true-colour bitmap into an 8-bit surface: each pixel of the
// blue-green-red image (rows rowBytes apart) becomes the nearest colour of the palette, written
// at (0, 0). DDERR_INVALIDRECT if the image does not fit, DDERR_SURFACELOST while lost.
int CopyTrueColorToSurface(Surface* dst, const uint8_t* bgr, int width, int height, int rowBytes,
                           const PaletteEntry palette[256]);
// Index of the palette colour nearest (r, g, b), by squared distance; lowest index on a tie.
uint8_t NearestPaletteIndex(const PaletteEntry palette[256], int r, int g, int b);

// Display memory loss, as an exclusive-mode display suffers when the game is switched away from:
// every live surface is marked lost and its pixels are scribbled over. While memory is
// unavailable, Restore fails.
void LoseAllSurfaces();
void LoseSurface(Surface* surface);
void SetDisplayMemoryAvailable(bool available);
bool DisplayMemoryAvailable();
// Test hook: the next `count` calls of Restore fail with DDERR_WRONGMODE.
void FailNextRestores(int count);
int LiveSurfaceCount();
