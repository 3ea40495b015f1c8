// The present step's conversion of an 8-bit palette frame to 32-bit ARGB8888 rows, backend-independent.
#pragma once
#include <cstdint>

#include "platform/surface.h"

// Writes width x height pixels: each 8-bit index of `pixels` (rows `pitch` bytes apart) becomes
// 0xFFRRGGBB of its palette entry in `out` (rows `outPitch` bytes apart). Uses the processor's
// byte-permute instructions where it has them (AVX-512 VBMI), plain table lookups elsewhere; both
// give the same pixels.
void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch);
// Tests and benchmarks: allow (the default) or forbid the vector path.
void AllowVectorPaletteConvert(bool allowed);
