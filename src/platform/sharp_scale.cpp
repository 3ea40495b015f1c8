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

// Cuts the axis into blocks of `width` and gives each block that reads fewer than `width` source
// pixels its base and phase, phases with the same pattern of sources and weights shared.
static void BuildSharpBlocks(const SharpAxis& axis, int src, int width, SharpBlocks* out) {
    SharpBlocks& b = *out;
    b = SharpBlocks{};
    b.width = width;
    const size_t blocks = axis.first.size() / size_t(width);
    std::vector<int32_t> first(static_cast<size_t>(width)), second(static_cast<size_t>(width));
    std::vector<uint16_t> lo(static_cast<size_t>(2 * width)), hi(static_cast<size_t>(2 * width));
    for (size_t block = 0; block < blocks; ++block) {
        const size_t x0 = block * size_t(width);
        const int base = axis.first[x0];
        bool fits = base >= 0 && base < src;
        bool crisp = true;
        for (int i = 0; i < width && fits; ++i) {
            first[size_t(i)] = axis.first[x0 + size_t(i)] - base;
            second[size_t(i)] = axis.second[x0 + size_t(i)] - base;
            fits = first[size_t(i)] >= 0 && second[size_t(i)] < width && axis.second[x0 + size_t(i)] < src;
            const uint16_t w = axis.weight[x0 + size_t(i)];
            crisp = crisp && w == 0;
            // Unpacking bytes to 16-bit lanes takes pixels 0 and 1 of each 128-bit lane to the low
            // half, 2 and 3 to the high one, each as four channels.
            const int lane = i / 4, within = i % 4;
            uint16_t* half = within < 2 ? lo.data() : hi.data();
            for (int c = 0; c < 4; ++c) half[size_t(lane * 8 + (within % 2) * 4 + c)] = w;
        }
        if (!fits) {
            b.base.push_back(-1);
            b.phase.push_back(0);
            continue;
        }
        size_t phase = 0;
        const size_t phases = b.crisp.size();
        for (; phase < phases; ++phase)
            if (std::equal(first.begin(), first.end(), b.first.begin() + ptrdiff_t(phase) * width) &&
                std::equal(second.begin(), second.end(), b.second.begin() + ptrdiff_t(phase) * width) &&
                std::equal(lo.begin(), lo.end(), b.weightLo.begin() + ptrdiff_t(phase) * 2 * width) &&
                std::equal(hi.begin(), hi.end(), b.weightHi.begin() + ptrdiff_t(phase) * 2 * width))
                break;
        if (phase == phases) {
            b.first.insert(b.first.end(), first.begin(), first.end());
            b.second.insert(b.second.end(), second.begin(), second.end());
            b.weightLo.insert(b.weightLo.end(), lo.begin(), lo.end());
            b.weightHi.insert(b.weightHi.end(), hi.begin(), hi.end());
            b.crisp.push_back(crisp);
        }
        b.base.push_back(base);
        b.phase.push_back(uint16_t(phase));
    }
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
    BuildSharpBlocks(axis, src, 8, &axis.blocks8);
    BuildSharpBlocks(axis, src, 16, &axis.blocks16);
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
#define VX_HAVE_WIDE_SCALE 1

bool SharpScalePathRuns(SharpScalePath path) {
    __builtin_cpu_init();   // this may run before the constructors that would have done it
    switch (path) {
    case SHARP_PATH_PLAIN: return true;
    case SHARP_PATH_SSE2: return true;   // every x86-64 has it
    case SHARP_PATH_AVX2: return __builtin_cpu_supports("avx2");
    case SHARP_PATH_AVX512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }
    return false;
}
#elif defined(__SSE2__)
// (A page's SSE2 is emscripten's, on WebAssembly's 128-bit vectors.)
bool SharpScalePathRuns(SharpScalePath path) { return path <= SHARP_PATH_SSE2; }
#else
bool SharpScalePathRuns(SharpScalePath path) { return path == SHARP_PATH_PLAIN; }
#endif

static SharpScalePath FastestPath(SharpScalePath most) {
    int p = most;
    while (p > SHARP_PATH_PLAIN && !SharpScalePathRuns(SharpScalePath(p))) --p;
    return SharpScalePath(p);
}

static SharpScalePath scalePath = FastestPath(SHARP_PATH_AVX512);

void UseSharpScalePath(SharpScalePath path) { scalePath = FastestPath(path); }

SharpScalePath CurrentSharpScalePath() { return scalePath; }

static void ScaleRowPlain(const uint32_t* in, uint32_t* out, const SharpAxis& xs, size_t from, size_t n) {
    for (size_t x = from; x < n; ++x) out[x] = Blend(in[xs.first[x]], in[xs.second[x]], xs.weight[x]);
}

#ifdef VX_HAVE_WIDE_SCALE
// Eight pixels at a time, streamed past the caches (out 32-byte aligned); returns how many it did.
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
        const __m256i v = _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    return x;
}

// Sixteen pixels at a time, streamed (out 64-byte aligned); returns how many it did.
__attribute__((target("avx512f,avx512bw"))) static size_t BlendRowsAvx512(const uint32_t* top, const uint32_t* bottom,
                                                                          uint32_t* out, size_t width, uint32_t w) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i wb = _mm512_set1_epi16(short(w)), wt = _mm512_set1_epi16(short(256 - w));
    size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        __m512i p = _mm512_loadu_si512(top + x);
        __m512i q = _mm512_loadu_si512(bottom + x);
        __m512i lo = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(p, zero), wt),
                                      _mm512_mullo_epi16(_mm512_unpacklo_epi8(q, zero), wb));
        __m512i hi = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(p, zero), wt),
                                      _mm512_mullo_epi16(_mm512_unpackhi_epi8(q, zero), wb));
        const __m512i v = _mm512_packus_epi16(_mm512_srli_epi16(lo, 8), _mm512_srli_epi16(hi, 8));
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x), v);
    }
    return x;
}

// A row copied with streaming stores (out aligned as the store asks); returns how many pixels it
// did (what is left of the row is the caller's).
__attribute__((target("avx2"))) static size_t StreamRowAvx2(const uint32_t* in, uint32_t* out, size_t width) {
    size_t x = 0;
    for (; x + 8 <= width; x += 8)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)));
    return x;
}

__attribute__((target("avx512f"))) static size_t StreamRowAvx512(const uint32_t* in, uint32_t* out, size_t width) {
    size_t x = 0;
    for (; x + 16 <= width; x += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + x), _mm512_loadu_si512(in + x));
    return x;
}

// Output columns [x, n) by blocks of eight (x a multiple of 8): each block's sources in one load, its
// phase's two shuffles pick each position's pair, and one multiply per half blends them with the
// phase's weights. Returns the column it reached; blocks without a phase go the plain way.
__attribute__((target("avx2"))) static size_t ScaleRowAvx2(const uint32_t* in, int srcWidth, uint32_t* out,
                                                            const SharpAxis& xs, size_t x, size_t n) {
    const SharpBlocks& b = xs.blocks8;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; x + 8 <= n; x += 8) {
        const size_t block = x / 8;
        const int base = block < b.base.size() ? b.base[block] : -1;
        if (base < 0) {
            ScaleRowPlain(in, out, xs, x, x + 8);
            continue;
        }
        const size_t phase = b.phase[block];
        // Lanes past the row's end are not read.
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(srcWidth - base), lanes);
        const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + base), inside);
        const __m256i p =
            _mm256_permutevar8x32_epi32(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&b.first[phase * 8])));
        if (b.crisp[phase]) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), p);
            continue;
        }
        const __m256i q =
            _mm256_permutevar8x32_epi32(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&b.second[phase * 8])));
        const __m256i wLo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&b.weightLo[phase * 16]));
        const __m256i wHi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&b.weightHi[phase * 16]));
        const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_sub_epi16(full, wLo)),
                                            _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), wLo));
        const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_sub_epi16(full, wHi)),
                                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), wHi));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
    }
    return x;
}

// The same by blocks of sixteen (x a multiple of 16).
__attribute__((target("avx512f,avx512bw"))) static size_t ScaleRowAvx512(const uint32_t* in, int srcWidth,
                                                                         uint32_t* out, const SharpAxis& xs, size_t x,
                                                                         size_t n) {
    const SharpBlocks& b = xs.blocks16;
    const __m512i zero = _mm512_setzero_si512();
    const __m512i full = _mm512_set1_epi16(256);
    for (; x + 16 <= n; x += 16) {
        const size_t block = x / 16;
        const int base = block < b.base.size() ? b.base[block] : -1;
        if (base < 0) {
            ScaleRowPlain(in, out, xs, x, x + 16);
            continue;
        }
        const size_t phase = b.phase[block];
        // Lanes past the row's end are not read.
        const int left = srcWidth - base;
        const __mmask16 inside = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
        const __m512i v = _mm512_maskz_loadu_epi32(inside, in + base);
        // (maskz with every lane: GCC 12's plain permute warns of its own undefined operand)
        const __m512i p = _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_loadu_si512(&b.first[phase * 16]), v);
        if (b.crisp[phase]) {
            _mm512_storeu_si512(out + x, p);
            continue;
        }
        const __m512i q = _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_loadu_si512(&b.second[phase * 16]), v);
        const __m512i wLo = _mm512_loadu_si512(&b.weightLo[phase * 32]);
        const __m512i wHi = _mm512_loadu_si512(&b.weightHi[phase * 32]);
        const __m512i lo = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(p, zero), _mm512_sub_epi16(full, wLo)),
                                            _mm512_mullo_epi16(_mm512_unpacklo_epi8(q, zero), wLo));
        const __m512i hi = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(p, zero), _mm512_sub_epi16(full, wHi)),
                                            _mm512_mullo_epi16(_mm512_unpackhi_epi8(q, zero), wHi));
        _mm512_storeu_si512(out + x, _mm512_packus_epi16(_mm512_srli_epi16(lo, 8), _mm512_srli_epi16(hi, 8)));
    }
    return x;
}
#endif

#ifdef VX_HAVE_WIDE_SCALE
// Pixels before the first `bytes`-aligned one of out (at most width).
static size_t UntilAligned(const uint32_t* out, size_t width, size_t bytes) {
    const size_t off = reinterpret_cast<uintptr_t>(out) % bytes;
    if (off == 0) return 0;
    if (off % 4) return width;   // pixels off their own boundary never reach one: nothing streams
    return std::min(width, (bytes - off) / 4);
}
#endif

// The alignment in bytes of the streaming stores the scale writes its output rows with, 0 where it
// does not stream them (the wide paths stream; see ScaleRows).
static size_t StreamBytes() {
#ifdef VX_HAVE_WIDE_SCALE
    return scalePath >= SHARP_PATH_AVX512 ? 64 : scalePath >= SHARP_PATH_AVX2 ? 32 : 0;
#else
    return 0;
#endif
}

// Two scaled rows blended by one weight, sixteen, eight or four pixels at a time as the path allows;
// on the streaming paths from the first aligned pixel on with streaming stores.
static void BlendRows(const uint32_t* top, const uint32_t* bottom, uint32_t* out, size_t width, uint32_t w) {
    size_t x = 0;
#ifdef VX_HAVE_WIDE_SCALE
    if (const size_t bytes = StreamBytes()) {
        const size_t head = UntilAligned(out, width, bytes);
        for (; x < head; ++x) out[x] = Blend(top[x], bottom[x], w);
        x += bytes == 64 ? BlendRowsAvx512(top + x, bottom + x, out + x, width - x, w)
                         : BlendRowsAvx2(top + x, bottom + x, out + x, width - x, w);
    }
#endif
#if defined(__SSE2__)
    if (scalePath >= SHARP_PATH_SSE2) {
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
    }
#endif
    for (; x < width; ++x) out[x] = Blend(top[x], bottom[x], w);
}

// A scaled row copied into the output: streamed on the streaming paths.
static void CopyRow(const uint32_t* in, uint32_t* out, size_t width) {
    size_t x = 0;
#ifdef VX_HAVE_WIDE_SCALE
    if (const size_t bytes = StreamBytes()) {
        x = UntilAligned(out, width, bytes);
        std::memcpy(out, in, x * 4);
        x += bytes == 64 ? StreamRowAvx512(in + x, out + x, width - x) : StreamRowAvx2(in + x, out + x, width - x);
    }
#endif
    std::memcpy(out + x, in + x, (width - x) * 4);
}

// Output columns [from, to) of one row.
static void ScaleRow(const uint32_t* in, int srcWidth, uint32_t* out, const SharpAxis& xs, size_t from, size_t to) {
    size_t done = from;
#ifdef VX_HAVE_WIDE_SCALE
    // The blocks start at multiples of their width; the columns before the first go the plain way.
    const size_t width = scalePath >= SHARP_PATH_AVX512 ? 16 : 8;
    if (scalePath >= SHARP_PATH_AVX2) {
        done = std::min(to, (from + width - 1) / width * width);
        ScaleRowPlain(in, out, xs, from, done);
        done = width == 16 ? ScaleRowAvx512(in, srcWidth, out, xs, done, to) : ScaleRowAvx2(in, srcWidth, out, xs, done, to);
    }
#else
    (void)srcWidth;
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
    // Two horizontally scaled source rows, kept while the output rows still need them. On the wide
    // paths they stay in scratch (in the first-level cache) and every output row is streamed past the
    // caches: the window system reads the output from another core, which leaves its lines shared
    // there, and an ordinary store must first take each line back (measured: the scrolling timedemo's
    // main thread at 1920 x 1080, 0.70 ms a frame before, 0.25 after). Otherwise a source
    // row is scaled straight into the first crisp output row of its own still ahead in the part,
    // which then needs no copy.
    const bool stream = StreamBytes() != 0;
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
        for (size_t y = from; !stream && y < y1 && ys.first[y] <= source; ++y)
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
            if (top != out) CopyRow(top + x0, out + x0, x1 - x0);
            continue;
        }
        const uint32_t* bottom = Row(std::min(a + 1, srcHeight - 1), y);
        top = Row(a, y);   // still held: the two slots hold a and a + 1
        BlendRows(top + x0, bottom + x0, out + x0, x1 - x0, w);
    }
#ifdef VX_HAVE_WIDE_SCALE
    if (stream) _mm_sfence();   // the streamed rows reach memory before the window system reads them
#endif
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

#ifdef VX_HAVE_WIDE_SCALE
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
#ifdef VX_HAVE_WIDE_SCALE
    if (k <= 8 && scalePath >= SHARP_PATH_AVX2) x = RepeatPixelsAvx2(in + (x / k - first), out, x, x1, k);
#endif
    const uint32_t* p = in + (x / k - first);
    switch (scalePath >= SHARP_PATH_SSE2 ? k : 0) {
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
