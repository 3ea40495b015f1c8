// Sharp scaling of a 32-bit picture: a whole-number enlargement, then one linear step to the final
// size, so that every pixel stays crisp with at most one blended row or column between neighbours;
// and the whole-number enlargement alone, where the output is an exact multiple of the picture.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/surface.h"

// For each output position along one axis: the source pixel it starts from and how much (0-255,
// out of 256) of the next source pixel is blended in. Built once per output size.
struct SharpAxis {
    std::vector<int> first;
    std::vector<uint8_t> weight;
    std::vector<int> second;        // first + 1 where blended, else first
};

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
