// The sharp scale, computed per axis: crisp copies where the enlarged picture has two equal pixels
// on either side of a sample, one blend where it straddles two source pixels. Whole multiples skip
// the axes: there every output pixel is one source pixel, so rows are repeated and copied.
#include "platform/sharp_scale.h"

#include "platform/palette_convert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int SharpEnlargement(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0) return 1;
    int k = std::max((dstWidth + srcWidth - 1) / srcWidth, (dstHeight + srcHeight - 1) / srcHeight);
    return std::max(1, k);
}

SharpAxis BuildSharpAxis(int src, int dst, int enlargement) {
    SharpAxis axis;
    if (src <= 0 || dst <= 0) return axis;
    const int k = std::max(1, enlargement);
    const int64_t big = int64_t(src) * k;
    axis.first.resize(size_t(dst));
    axis.weight.resize(size_t(dst));
    for (int x = 0; x < dst; ++x) {
        // The output pixel's centre in the enlarged picture, and the two enlarged pixels around it.
        double u = (x + 0.5) * double(big) / dst - 0.5;
        int64_t a = int64_t(std::floor(u));
        double t = u - double(a);
        if (a < 0) a = 0, t = 0;
        if (a >= big - 1) a = big - 1, t = 0;
        int from = int(a / k), to = int((a + 1) / k);
        int w = from == to ? 0 : int(std::lround(t * 256));
        if (w >= 256) from = to, w = 0;
        axis.first[size_t(x)] = from;
        axis.weight[size_t(x)] = uint8_t(w);
        axis.second.push_back(w ? from + 1 : from);
    }
    return axis;
}

// (256 - w) parts of p and w parts of q, two channels at a time.
static inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
    const uint32_t v = 256 - w;
    uint32_t rb = ((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w) >> 8;
    uint32_t ag = ((p >> 8 & 0x00FF00FFu) * v + (q >> 8 & 0x00FF00FFu) * w);
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Eight pixels at a time; returns how many it did.
__attribute__((target("avx2"))) static size_t BlendRowsAvx2(const uint32_t* top, const uint32_t* bottom, uint32_t* out,
                                                             size_t width, uint32_t w) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wb = _mm256_set1_epi16(short(w)), wt = _mm256_set1_epi16(short(256 - w));
    size_t x = 0;
    for (; x + 8 <= width; x += 8) {
        __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + x));
        __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + x));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), wt),
                                      _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), wb));
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), wt),
                                      _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), wb));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    return x;
}

static bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#define VX_HAVE_AVX2_SCALE 1
#endif

// Two scaled rows blended by one weight, eight or four pixels at a time where AVX2 or SSE2 is there.
static void BlendRows(const uint32_t* top, const uint32_t* bottom, uint32_t* out, size_t width, uint32_t w) {
    size_t x = 0;
#ifdef VX_HAVE_AVX2_SCALE
    if (HasAvx2()) x = BlendRowsAvx2(top, bottom, out, width, w);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(w)), wt = _mm_set1_epi16(short(256 - w));
    for (; x + 4 <= width; x += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + x));
        __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + x));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), wt),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), wb));
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), wt),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
#endif
    for (; x < width; ++x) out[x] = Blend(top[x], bottom[x], w);
}

static void ScaleRowPlain(const uint32_t* in, uint32_t* out, const SharpAxis& xs, size_t from, size_t n) {
    for (size_t x = from; x < n; ++x) out[x] = Blend(in[xs.first[x]], in[xs.second[x]], xs.weight[x]);
}

#ifdef VX_HAVE_AVX2_SCALE
// Eight positions per step, without a branch on the weights: their source pixels lie within sixteen
// of the row, which two loads and permutes fetch; each position blends its two (a crisp one blends a
// pixel with itself). Blocks whose sources lie further apart (shrinking) or past the row's end are
// left to the plain loop.
__attribute__((target("avx2"))) static size_t ScaleRowAvx2(const uint32_t* in, int srcWidth, uint32_t* out,
                                                            const SharpAxis& xs, size_t x, size_t n) {
    const int* first = xs.first.data();
    const int* second = xs.second.data();
    const uint8_t* weight = xs.weight.data();
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    for (; x + 8 <= n; x += 8) {
        const int base = first[x];
        if (second[x + 7] - base >= 16 || base + 16 > srcWidth) {
            for (size_t i = x; i < x + 8; ++i) out[i] = Blend(in[first[i]], in[second[i]], weight[i]);
            continue;
        }
        const __m256i base8 = _mm256_set1_epi32(base);
        __m256i f = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x)), base8);
        __m256i s = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + x)), base8);
        __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
        __m256i p, q;
        if (second[x + 7] - base < 8) {
            // Enlarging: the eight positions read at most eight pixels, all in the first load.
            p = _mm256_permutevar8x32_epi32(lo, f);
            q = _mm256_permutevar8x32_epi32(lo, s);
        } else {
            // Offsets of 8 and more come from a second load.
            __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base + 8));
            p = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, f), _mm256_permutevar8x32_epi32(hi, f),
                                   _mm256_cmpgt_epi32(f, seven));
            q = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, s), _mm256_permutevar8x32_epi32(hi, s),
                                   _mm256_cmpgt_epi32(s, seven));
        }
        uint64_t weights8;
        std::memcpy(&weights8, weight + x, 8);
        if (weights8 == 0) {
            // All crisp, as in whole-number enlargements: copies only.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), p);
            continue;
        }
        // Each position's weight in all four 16-bit lanes of its pixel.
        __m256i w32 = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(weights8)));
        __m256i w16 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
        __m256i wLo = _mm256_unpacklo_epi32(w16, w16), wHi = _mm256_unpackhi_epi32(w16, w16);
        __m256i sumLo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_sub_epi16(full, wLo)),
                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), wLo));
        __m256i sumHi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_sub_epi16(full, wHi)),
                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), wHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_packus_epi16(_mm256_srli_epi16(sumLo, 8), _mm256_srli_epi16(sumHi, 8)));
    }
    return x;
}
#endif

// Output columns [from, to) of one row.
static void ScaleRow(const uint32_t* in, int srcWidth, uint32_t* out, const SharpAxis& xs, size_t from, size_t to) {
    size_t done = from;
#ifdef VX_HAVE_AVX2_SCALE
    if (HasAvx2()) done = ScaleRowAvx2(in, srcWidth, out, xs, from, to);
#endif
    ScaleRowPlain(in, out, xs, done, to);
}

// The output rectangle `part` (clamped to the axes) of the scaled picture; rows and columns are the
// output's own, so that dst is always the output's origin.
template <typename RowAt>
static void ScaleRows(RowAt rowAt, int srcWidth, int srcHeight, uint32_t* dst, int dstPitch, const SharpAxis& xs,
                      const SharpAxis& ys, std::vector<uint32_t>& rows, Rect part) {
    const size_t width = xs.first.size();
    if (width == 0 || ys.first.empty() || srcWidth <= 0 || srcHeight <= 0) return;
    const size_t x0 = size_t(std::clamp<int64_t>(part.left, 0, int64_t(width)));
    const size_t x1 = size_t(std::clamp<int64_t>(part.right, int64_t(x0), int64_t(width)));
    const size_t y0 = size_t(std::clamp<int64_t>(part.top, 0, int64_t(ys.first.size())));
    const size_t y1 = size_t(std::clamp<int64_t>(part.bottom, int64_t(y0), int64_t(ys.first.size())));
    if (x0 == x1) return;
    // Two horizontally scaled source rows, kept while the output rows still need them. A source row is
    // scaled straight into the first crisp output row of its own still ahead in the part, which then
    // needs no copy, or else into a row of scratch.
    if (rows.size() < 2 * width) rows.resize(2 * width);
    uint32_t* line[2] = {rows.data(), rows.data() + width};
    const uint32_t* held[2] = {line[0], line[1]};
    int heldRow[2] = {-1, -1};
    auto outRow = [&](size_t y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstPitch);
    };
    auto Row = [&](int source, size_t from) -> const uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (heldRow[i] == source) return held[i];
        // Replace the row that is not the one just before.
        const int slot = heldRow[0] == source - 1 ? 1 : 0;
        uint32_t* into = line[slot];
        for (size_t y = from; y < y1 && ys.first[y] <= source; ++y)
            if (ys.first[y] == source && !ys.weight[y]) {
                into = outRow(y);
                break;
            }
        ScaleRow(rowAt(source), srcWidth, into, xs, x0, x1);
        held[slot] = into;
        heldRow[slot] = source;
        return into;
    };
    for (size_t y = y0; y < y1; ++y) {
        uint32_t* out = outRow(y);
        const int a = ys.first[y];
        const uint32_t w = ys.weight[y];
        const uint32_t* top = Row(a, y);
        if (!w) {
            if (top != out) std::memcpy(out + x0, top + x0, (x1 - x0) * 4);
            continue;
        }
        const uint32_t* bottom = Row(std::min(a + 1, srcHeight - 1), y);
        top = Row(a, y);   // still held: the two slots hold a and a + 1
        BlendRows(top + x0, bottom + x0, out + x0, x1 - x0, w);
    }
}

static Rect WholeOutput(const SharpAxis& xs, const SharpAxis& ys) {
    return Rect{0, 0, int32_t(xs.first.size()), int32_t(ys.first.size())};
}

void SharpScale(const uint32_t* src, int srcPitch, int srcWidth, int srcHeight, uint32_t* dst, int dstPitch,
                const SharpAxis& xs, const SharpAxis& ys, std::vector<uint32_t>& rows) {
    auto rowAt = [&](int y) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(src) + ptrdiff_t(y) * srcPitch);
    };
    ScaleRows(rowAt, srcWidth, srcHeight, dst, dstPitch, xs, ys, rows, WholeOutput(xs, ys));
}

void SharpScaleIndexedPart(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                           uint32_t* dst, int dstPitch, const SharpAxis& xs, const SharpAxis& ys,
                           std::vector<uint32_t>& rows, const Rect& part, const std::vector<uint64_t>* pairs) {
    if (srcWidth <= 0 || xs.first.empty() || part.right <= part.left) return;
    // Each source row is converted once, only over the columns the part reads, into rows of their own
    // behind the two scaled ones: a few rows per call (a call has a cost of its own), as the scale
    // asks for them in order.
    const int x0 = std::clamp<int>(part.left, 0, int(xs.first.size()) - 1);
    const int x1 = std::clamp<int>(part.right, x0 + 1, int(xs.first.size()));
    const int from = std::clamp(xs.first[size_t(x0)], 0, srcWidth - 1);
    const int to = std::clamp(xs.second[size_t(x1 - 1)] + 1, from + 1, srcWidth);
    const int bottom = std::clamp<int>(part.bottom, 1, int(ys.second.size()));
    const int last = std::clamp(ys.second[size_t(bottom - 1)], 0, srcHeight - 1);
    constexpr int kBand = 8;
    const size_t lines = 2 * xs.first.size();
    if (rows.size() < lines + size_t(srcWidth) * kBand) rows.resize(lines + size_t(srcWidth) * kBand);
    uint32_t* converted = rows.data() + lines;
    int bandFirst = 0, bandRows = 0;
    auto rowAt = [&](int y) {
        if (y < bandFirst || y >= bandFirst + bandRows) {
            bandFirst = y;
            bandRows = std::clamp(last + 1 - y, 1, kBand);
            ConvertIndexedFrame(src + ptrdiff_t(y) * srcPitch + from, srcPitch, to - from, bandRows, table,
                                converted + from, srcWidth * 4, pairs);
        }
        return static_cast<const uint32_t*>(converted + size_t(y - bandFirst) * size_t(srcWidth));
    };
    ScaleRows(rowAt, srcWidth, srcHeight, dst, dstPitch, xs, ys, rows, part);
}

void SharpScaleIndexed(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                       uint32_t* dst, int dstPitch, const SharpAxis& xs, const SharpAxis& ys,
                       std::vector<uint32_t>& rows, const std::vector<uint64_t>* pairs) {
    SharpScaleIndexedPart(src, srcPitch, srcWidth, srcHeight, table, dst, dstPitch, xs, ys, rows, WholeOutput(xs, ys),
                          pairs);
}

Rect SharpOutputPart(const SharpAxis& xs, const SharpAxis& ys, const Rect& source) {
    // Both source columns of every output position rise with it, so each span is one range.
    auto span = [](const SharpAxis& axis, int from, int to, int32_t* begin, int32_t* end) {
        *begin = int32_t(std::lower_bound(axis.second.begin(), axis.second.end(), from) - axis.second.begin());
        *end = int32_t(std::lower_bound(axis.first.begin(), axis.first.end(), to) - axis.first.begin());
        if (*end < *begin) *end = *begin;
    };
    Rect out{0, 0, 0, 0};
    span(xs, source.left, source.right, &out.left, &out.right);
    span(ys, source.top, source.bottom, &out.top, &out.bottom);
    if (out.left == out.right || out.top == out.bottom) return Rect{0, 0, 0, 0};
    return out;
}

int WholeMultiple(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth % srcWidth != 0) return 0;
    const int k = dstWidth / srcWidth;
    return k >= 2 && int64_t(srcHeight) * k == dstHeight ? k : 0;
}

#ifdef VX_HAVE_AVX2_SCALE
// Eight source pixels at a time into 8 k output pixels (k at most 8), each output vector one permute of
// them; returns the output column it reached.
__attribute__((target("avx2"))) static int RepeatPixelsAvx2(const uint32_t* p, uint32_t* out, int x, int x1, int k) {
    __m256i pick[8];
    for (int j = 0; j < k; ++j) {
        alignas(32) int lanes[8];
        for (int i = 0; i < 8; ++i) lanes[i] = (8 * j + i) / k;
        pick[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    if (reinterpret_cast<uintptr_t>(out + x) % 32 == 0) {
        // Streamed past the caches: see WholeScaleIndexedPart.
        for (; x + 8 * k <= x1; x += 8 * k, p += 8) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            for (int j = 0; j < k; ++j)
                _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x + 8 * j), _mm256_permutevar8x32_epi32(v, pick[j]));
        }
        return x;
    }
    for (; x + 8 * k <= x1; x += 8 * k, p += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        for (int j = 0; j < k; ++j)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8 * j), _mm256_permutevar8x32_epi32(v, pick[j]));
    }
    return x;
}
#endif

// Output columns [x0, x1) of one row of a k-times enlargement; `in` holds the converted source pixels
// from column `first` on.
static void RepeatPixels(const uint32_t* in, int first, uint32_t* out, int x0, int x1, int k) {
    int x = x0;
    for (; x < x1 && x % k; ++x) out[x] = in[x / k - first];   // the end of a pixel the part cuts
#ifdef VX_HAVE_AVX2_SCALE
    if (k <= 8 && HasAvx2()) x = RepeatPixelsAvx2(in + (x / k - first), out, x, x1, k);
#endif
    const uint32_t* p = in + (x / k - first);
    switch (k) {
#if defined(__SSE2__)
    case 2:
        for (; x + 8 <= x1; x += 8, p += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi32(v, v));
        }
        break;
    case 4:
        for (; x + 4 <= x1; x += 4, ++p)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_set1_epi32(int(*p)));
        break;
#endif
    default:
        for (; x + k <= x1; x += k, ++p)
            for (int i = 0; i < k; ++i) out[x + i] = *p;
        break;
    }
    for (; x < x1; ++x) out[x] = in[x / k - first];
}

// Where AVX2 is there and the rows are aligned, the output is streamed past the caches: nothing here
// reads it back, and the window system reads it after the rest of the program has had the caches, so
// ordinary stores would fetch each line from memory only to overwrite it (measured: a fifth less
// main-thread CPU per frame while the view scrolls at 1920 x 1080).
void WholeScaleIndexedPart(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, const uint32_t table[256],
                           uint32_t* dst, int dstPitch, int k, const Rect& part, std::vector<uint32_t>& row,
                           const std::vector<uint64_t>* pairs) {
    if (k < 1 || srcWidth <= 0 || srcHeight <= 0) return;
    const int64_t outWidth = int64_t(srcWidth) * k, outHeight = int64_t(srcHeight) * k;
    const int x0 = int(std::clamp<int64_t>(part.left, 0, outWidth));
    const int x1 = int(std::clamp<int64_t>(part.right, x0, outWidth));
    const int y0 = int(std::clamp<int64_t>(part.top, 0, outHeight));
    const int y1 = int(std::clamp<int64_t>(part.bottom, y0, outHeight));
    if (x0 == x1 || y0 == y1) return;
    // The source columns the part reads, converted a few source rows per call (a call has a cost of
    // its own), into rows that stay in the first-level cache.
    const int from = x0 / k, to = (x1 - 1) / k + 1, width = to - from;
    const int band = std::clamp(4096 / width, 1, 8);
    if (row.size() < size_t(width) * band) row.resize(size_t(width) * band);
    auto rowOf = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dst) + ptrdiff_t(y) * dstPitch);
    };
    const int sy1 = (y1 - 1) / k + 1;
    for (int sy0 = y0 / k; sy0 < sy1; sy0 += band) {
        const int rows = std::min(band, sy1 - sy0);
        ConvertIndexedFrame(src + ptrdiff_t(sy0) * srcPitch + from, srcPitch, width, rows, table, row.data(), width * 4,
                            pairs);
        for (int sy = sy0; sy < sy0 + rows; ++sy) {
            const int y = std::max(y0, sy * k), end = std::min(y1, (sy + 1) * k);
            // Each output row repeated from the converted row rather than copied from the one above:
            // that one was streamed to memory and is no longer in the cache.
            for (int out = y; out < end; ++out)
                RepeatPixels(row.data() + size_t(sy - sy0) * width, from, rowOf(out), x0, x1, k);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();   // the streamed rows reach memory before anything else (the window system) reads them
#endif
}
