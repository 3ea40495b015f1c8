// The display device: cooperative level and mode, the flipping pair, off-screen surfaces, the palette.
#pragma once
#include <cstdint>

#include "platform/surface.h"

struct VideoDevice;   // defined in video.cpp
struct Window;

// SetCooperativeLevel flags.
constexpr uint32_t DDSCL_FULLSCREEN = 0x01;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x02;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr uint32_t DDSCL_ALLOWMODEX = 0x40;

// SurfaceDesc::dwFlags.
constexpr uint32_t DDSD_CAPS = 0x00001;
constexpr uint32_t DDSD_HEIGHT = 0x00002;
constexpr uint32_t DDSD_WIDTH = 0x00004;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x00020;
constexpr uint32_t DDSD_REFRESHRATE = 0x40000;

// SurfaceDesc::ddsCaps.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x004;
constexpr uint32_t DDSCAPS_COMPLEX = 0x008;
constexpr uint32_t DDSCAPS_FLIP = 0x010;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x040;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;

constexpr uint32_t DDPCAPS_8BIT = 0x04;
constexpr uint32_t DDFLIP_WAIT = 0x01;

int DirectDrawCreate(VideoDevice** device);
int SetCooperativeLevel(VideoDevice* device, Window* window, uint32_t flags);
int SetDisplayMode(VideoDevice* device, int width, int height, int bitsPerPixel);
// A primary surface (DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX with a back-buffer
// count of 1) in the display mode, or an off-screen surface of dwWidth x dwHeight.
int CreateSurface(VideoDevice* device, const SurfaceDesc* desc, Surface** surface);
int GetAttachedSurface(Surface* surface, uint32_t caps, Surface** attached);
int CreatePalette(VideoDevice* device, uint32_t flags, const PaletteEntry entries[256], Palette** palette);
int SetPalette(Surface* surface, Palette* palette);
const PaletteEntry* PaletteEntries(const Palette* palette);
// Shows the back buffer and waits until it is on screen.
int Flip(Surface* front, Surface* targetOverride, uint32_t flags);
// Off: Flip shows each frame as soon as it is drawn instead of waiting for the display's next
// refresh (a timedemo measures how fast frames can be made); on by default. Each backend has its own.
void SetFramePacing(bool on);
void Release(VideoDevice* device);
void Release(Palette* palette);
