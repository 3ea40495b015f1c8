// The present step's conversion of an 8-bit palette frame to 32-bit pixels in the output's own layout,
// backend-independent.
#pragma once
#include <cstdint>
#include <vector>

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

// Two output pixels per lookup: entry (b << 8 | a) holds the pixels of index a followed by index b
// (65536 entries, 512 KB). The game's frames put few colours side by side, so the pairs a frame uses
// stay in the cache and it converts about twice as fast as with a lookup per pixel; on noise the
// pairs miss the cache and are slower. Built once per colour table.
using ColourPairs = std::vector<uint64_t>;
void BuildColourPairs(const uint32_t table[256], ColourPairs& pairs);

// Writes width x height pixels: each 8-bit index of `pixels` (rows `pitch` bytes apart) becomes its
// table entry in `out` (rows `outPitch` bytes apart). Uses byte permutes where the processor has them
// (AVX-512 VBMI), else the pairs when given (built from the same table), else a lookup per pixel; all
// give the same pixels.
void ConvertIndexedFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256],
                         uint32_t* out, int outPitch, const ColourPairs* pairs = nullptr);
// The same through a palette, as 0xFFRRGGBB.
void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch);

// Tests and benchmarks: which of the conversion's paths runs. Asking for a path the processor lacks
// gives false and leaves the choice as it was. CONVERT_PAIRS falls back to the table where a call has
// no pairs.
enum ConvertPath { CONVERT_BEST, CONVERT_TABLE, CONVERT_PAIRS, CONVERT_VBMI };
bool SetPaletteConvertPath(ConvertPath path);
bool PaletteConvertPathAvailable(ConvertPath path);
