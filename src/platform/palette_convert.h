// The present step's conversion of an 8-bit palette frame to 32-bit pixels in the output's own layout,
// backend-independent.
#pragma once
#include <cstdint>

#include "platform/surface.h"

// Where each channel sits in a 32-bit output pixel; `fill` is or-ed into every pixel (opaque alpha,
// or the unused byte of an X format).
struct PixelLayout {
    uint8_t redShift, greenShift, blueShift;
    uint32_t fill;
};
constexpr PixelLayout LAYOUT_ARGB8888{16, 8, 0, 0xFF000000u};
constexpr PixelLayout LAYOUT_ABGR8888{0, 8, 16, 0xFF000000u};

// The 256 output pixels of a palette, in the given layout.
void BuildColourTable(const PaletteEntry palette[256], const PixelLayout& layout, uint32_t table[256]);

// Writes width x height pixels: each 8-bit index of `pixels` (rows `pitch` bytes apart) becomes its
// table entry in `out` (rows `outPitch` bytes apart). Uses byte permutes where the processor has them
// (AVX-512 VBMI), plain table lookups elsewhere; both give the same pixels.
void ConvertIndexedFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256],
                         uint32_t* out, int outPitch);
// The same through a palette, as 0xFFRRGGBB.
void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch);

// Tests and benchmarks: which of the conversion's paths runs. Asking for a path the processor lacks
// gives false and leaves the choice as it was.
enum ConvertPath { CONVERT_BEST, CONVERT_TABLE, CONVERT_VBMI };
bool SetPaletteConvertPath(ConvertPath path);
bool PaletteConvertPathAvailable(ConvertPath path);
