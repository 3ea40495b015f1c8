// Palette frame to 32-bit pixels: whole-register byte-table lookups where the processor has them, a
// table of colour pairs or a 256-entry colour table elsewhere. (AVX2 gathers, and two lookups of the
// 256-entry table stored as one word, were tried and measured slower than the plain table loop on AMD
// processors: one lookup load per pixel bounds them. The pair table halves the loads.)
#include "platform/palette_convert.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VX_HAVE_X86_PATHS 1
#endif

static ConvertPath chosenPath = CONVERT_BEST;

void BuildColourTable(const PaletteEntry palette[256], const PixelLayout& layout, uint32_t table[256]) {
    for (int i = 0; i < 256; ++i)
        table[i] = layout.fill | uint32_t(palette[i].red) << layout.redShift |
                   uint32_t(palette[i].green) << layout.greenShift | uint32_t(palette[i].blue) << layout.blueShift;
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VX_HAVE_PAIRS 1
#endif

void BuildColourPairs(const uint32_t table[256], ColourPairs& pairs) {
    pairs.resize(65536);
    for (int b = 0; b < 256; ++b)
        for (int a = 0; a < 256; ++a) pairs[size_t(b) << 8 | size_t(a)] = table[a] | uint64_t(table[b]) << 32;
}

static void ConvertRowTail(const uint8_t* in, uint8_t* row, int from, int width, const uint32_t table[256]) {
    int x = from;
    // Four lookups in flight before their stores: the loads overlap instead of queueing.
    for (; x + 4 <= width; x += 4) {
        uint32_t a = table[in[x]], b = table[in[x + 1]], c = table[in[x + 2]], d = table[in[x + 3]];
        std::memcpy(row + 4 * x, &a, 4);
        std::memcpy(row + 4 * x + 4, &b, 4);
        std::memcpy(row + 4 * x + 8, &c, 4);
        std::memcpy(row + 4 * x + 12, &d, 4);
    }
    for (; x < width; ++x) std::memcpy(row + 4 * x, &table[in[x]], 4);
}

static void ConvertFrameTable(const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256],
                              uint32_t* out, int outPitch) {
    for (int y = 0; y < height; ++y)
        ConvertRowTail(pixels + ptrdiff_t(y) * pitch, reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch,
                       0, width, table);
}

// Eight indices per load, two pixels per lookup and store.
static void ConvertFramePairs(const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256],
                              const uint64_t* pairs, uint32_t* out, int outPitch) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + ptrdiff_t(y) * pitch;
        uint8_t* row = reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch;
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t w;
            std::memcpy(&w, in + x, 8);
            const uint64_t a = pairs[w & 0xFFFF], b = pairs[w >> 16 & 0xFFFF], c = pairs[w >> 32 & 0xFFFF],
                           d = pairs[w >> 48];
            std::memcpy(row + 4 * x, &a, 8);
            std::memcpy(row + 4 * x + 8, &b, 8);
            std::memcpy(row + 4 * x + 16, &c, 8);
            std::memcpy(row + 4 * x + 24, &d, 8);
        }
        ConvertRowTail(in, row, x, width, table);
    }
}

#ifdef VX_HAVE_X86_PATHS
// 64 pixels per step: each byte of the output word is one 256-byte table held in four registers,
// looked up with two two-register byte permutes and a blend on the index's top bit; the four bytes
// are then interleaved into words.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static void ConvertFrameVbmi(
    const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256], uint32_t* out,
    int outPitch) {
    // The table split into its four bytes sixteen entries at a time: the present step converts a row
    // per call, so this must cost little next to a row.
    alignas(64) uint8_t channel[4][256];
    for (int q = 0; q < 16; ++q) {
        const __m512i entries = _mm512_loadu_si512(table + 16 * q);
        for (int c = 0; c < 4; ++c)
            _mm_store_si128(reinterpret_cast<__m128i*>(channel[c] + 16 * q),
                            _mm512_maskz_cvtepi32_epi8(0xFFFF, _mm512_maskz_srli_epi32(0xFFFF, entries, 8 * c)));
    }
    __m512i t[4][4];
    for (int c = 0; c < 4; ++c)
        for (int q = 0; q < 4; ++q) t[c][q] = _mm512_load_si512(channel[c] + 64 * q);
    const __m512i lowPairs = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i highPairs = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    const __m512i lowHalves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i highHalves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + ptrdiff_t(y) * pitch;
        uint8_t* row = reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch;
        int x = 0;
        for (; x + 64 <= width; x += 64) {
            __m512i idx = _mm512_loadu_si512(in + x);
            __mmask64 top = _mm512_movepi8_mask(idx);
            __m512i v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t[c][0], idx, t[c][1]),
                                              _mm512_permutex2var_epi8(t[c][2], idx, t[c][3]));
            // Within each 128-bit lane: bytes 0 1 2 3 of 16 pixels, in four groups of four.
            __m512i lo01 = _mm512_unpacklo_epi8(v[0], v[1]), hi01 = _mm512_unpackhi_epi8(v[0], v[1]);
            __m512i lo23 = _mm512_unpacklo_epi8(v[2], v[3]), hi23 = _mm512_unpackhi_epi8(v[2], v[3]);
            __m512i p0 = _mm512_unpacklo_epi16(lo01, lo23), p1 = _mm512_unpackhi_epi16(lo01, lo23);
            __m512i p2 = _mm512_unpacklo_epi16(hi01, hi23), p3 = _mm512_unpackhi_epi16(hi01, hi23);
            // Put the groups back in pixel order across the lanes.
            __m512i q0 = _mm512_permutex2var_epi64(p0, lowPairs, p1);
            __m512i q1 = _mm512_permutex2var_epi64(p2, lowPairs, p3);
            __m512i q2 = _mm512_permutex2var_epi64(p0, highPairs, p1);
            __m512i q3 = _mm512_permutex2var_epi64(p2, highPairs, p3);
            _mm512_storeu_si512(row + 4 * x, _mm512_permutex2var_epi64(q0, lowHalves, q1));
            _mm512_storeu_si512(row + 4 * x + 64, _mm512_permutex2var_epi64(q0, highHalves, q1));
            _mm512_storeu_si512(row + 4 * x + 128, _mm512_permutex2var_epi64(q2, lowHalves, q3));
            _mm512_storeu_si512(row + 4 * x + 192, _mm512_permutex2var_epi64(q2, highHalves, q3));
        }
        ConvertRowTail(in, row, x, width, table);
    }
}

#endif

bool PaletteConvertPathAvailable(ConvertPath path) {
    switch (path) {
    case CONVERT_BEST:
    case CONVERT_TABLE: return true;
#ifdef VX_HAVE_PAIRS
    case CONVERT_PAIRS: return true;
#endif
#ifdef VX_HAVE_X86_PATHS
    case CONVERT_VBMI: {
        static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
        return has;
    }
#endif
    default: return false;
    }
}

bool SetPaletteConvertPath(ConvertPath path) {
    if (!PaletteConvertPathAvailable(path)) return false;
    chosenPath = path;
    return true;
}

void ConvertIndexedFrame(const uint8_t* pixels, int pitch, int width, int height, const uint32_t table[256],
                         uint32_t* out, int outPitch, const ColourPairs* pairs) {
    ConvertPath path = chosenPath;
    if (path == CONVERT_BEST)
        path = PaletteConvertPathAvailable(CONVERT_VBMI) ? CONVERT_VBMI
               : PaletteConvertPathAvailable(CONVERT_PAIRS) ? CONVERT_PAIRS
                                                            : CONVERT_TABLE;
#ifdef VX_HAVE_X86_PATHS
    if (path == CONVERT_VBMI) return ConvertFrameVbmi(pixels, pitch, width, height, table, out, outPitch);
#endif
    if (path == CONVERT_PAIRS && pairs && pairs->size() == 65536)
        return ConvertFramePairs(pixels, pitch, width, height, table, pairs->data(), out, outPitch);
    ConvertFrameTable(pixels, pitch, width, height, table, out, outPitch);
}

void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch) {
    uint32_t table[256];
    BuildColourTable(palette, LAYOUT_ARGB8888, table);
    ConvertIndexedFrame(pixels, pitch, width, height, table, out, outPitch);
}
