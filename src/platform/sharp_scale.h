// Sharp scaling of a 32-bit picture: a whole-number enlargement, then one linear step to the final
// size, so that every pixel stays crisp with at most one blended row or column between neighbours;
// and the whole-number enlargement alone, where the output is an exact multiple of the picture.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/surface.h"

// The axis in blocks of `width` output pixels (8 or 16, a vector's worth), for a scale that fetches
// each block's sources with one load and two fixed shuffles. Blocks that read the same pattern of
// sources (at 640 -> 1440, every 9 output pixels read 4 source pixels alike) share one phase.
struct SharpBlocks {
    int width = 0;
    std::vector<int> base;          // per block: its first source pixel, or -1 where it reads further than `width`
    std::vector<uint16_t> phase;    // per block: its phase
    // Per phase: each output pixel's two sources from the base (`width` each), the blend weights as
    // 16-bit lanes laid out as unpacking the low and the high pixels of each 128-bit lane leaves
    // them (2 `width` each), and whether no pixel of it blends.
    std::vector<int32_t> first, second;
    std::vector<uint16_t> weightLo, weightHi;
    std::vector<uint8_t> crisp;
};

// For each output position along one axis: the source pixel it starts from and how much (0-255,
// out of 256) of the next source pixel is blended in. Built once per output size.
struct SharpAxis {
    std::vector<int> first;
    std::vector<uint8_t> weight;
    std::vector<int> second;        // first + 1 where blended, else first
    SharpBlocks blocks8, blocks16;
};

// The instructions the scales run on: the plain reference, or the fastest the processor has. Tests
// set each path in turn to hold it to the plain one; a path the processor lacks is not taken.
enum SharpScalePath { SHARP_PATH_PLAIN, SHARP_PATH_SSE2, SHARP_PATH_AVX2, SHARP_PATH_AVX512 };
bool SharpScalePathRuns(SharpScalePath path);
void UseSharpScalePath(SharpScalePath path);   // the fastest that runs, at most `path`
SharpScalePath CurrentSharpScalePath();

// The whole-number enlargement a sharp picture goes through: the smallest that is at least the
// final size on both axes (at least 1), so that the linear step only ever shrinks.
int SharpEnlargement(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
// The axis of `src` pixels enlarged `enlargement` times, then filtered linearly to `dst` pixels
// (pixel centres matched, edges clamped).
SharpAxis BuildSharpAxis(int src, int dst, int enlargement);

// Scales a srcWidth x srcHeight picture (rows `srcPitch` bytes apart) into dst (rows `dstPitch`
// bytes apart) by the two axes; `rows` is scratch the scaler keeps between calls.
void SharpScale(const uint32_t* src, int srcPitch, int srcWidth, int srcHeight, uint32_t* dst, int dstPitch,
                const SharpAxis& xs, const SharpAxis& ys, std::vector<uint32_t>& rows);
// The same from 8-bit indices through a colour table (platform/palette_convert.h, with its colour
// pairs when given): the palette conversion happens once per source pixel, inside the scale.
void SharpScaleIndexed(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                       uint32_t* dst, int dstPitch, const SharpAxis& xs, const SharpAxis& ys,
                       std::vector<uint32_t>& rows, const std::vector<uint64_t>* pairs = nullptr);
// SharpScaleIndexed for the output rectangle `part` only (in output pixels, clamped to the axes); dst
// is still the output's origin and nothing outside the part is written.
void SharpScaleIndexedPart(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                           uint32_t* dst, int dstPitch, const SharpAxis& xs, const SharpAxis& ys,
                           std::vector<uint32_t>& rows, const Rect& part,
                           const std::vector<uint64_t>* pairs = nullptr);
// The output pixels that read any source pixel of `source`: what must be drawn again when it changed.
// Empty (all zero) when none does.
Rect SharpOutputPart(const SharpAxis& xs, const SharpAxis& ys, const Rect& source);

// The whole number k (2 or more) by which dst is src on both axes, else 0: the sizes WholeScaleIndexedPart
// draws. Its output is the sharp scale's to that size, pixel for pixel.
int WholeMultiple(int srcWidth, int srcHeight, int dstWidth, int dstHeight);
// The output rectangle `part` (in output pixels, clamped to the output) of 8-bit indices enlarged k times
// through a colour table: each source pixel converted once and repeated k times along each of its k
// output rows. dst is the output's origin; nothing outside the part is written;
// `row` is scratch the scaler keeps between calls.
void WholeScaleIndexedPart(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                           uint32_t* dst, int dstPitch, int k, const Rect& part, std::vector<uint32_t>& row,
                           const std::vector<uint64_t>* pairs = nullptr);
