// Palette frame to ARGB8888: whole-register byte-table lookups where the processor has them, a
// 256-entry colour table elsewhere.
#include "platform/palette_convert.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define VX_HAVE_VBMI_PATH 1
#endif

static bool vectorAllowed = true;

void AllowVectorPaletteConvert(bool allowed) { vectorAllowed = allowed; }

static void ConvertRowTail(const uint8_t* in, uint8_t* row, int from, int width, const uint32_t argb[256]) {
    int x = from;
    // Four lookups in flight before their stores: the loads overlap instead of queueing.
    for (; x + 4 <= width; x += 4) {
        uint32_t a = argb[in[x]], b = argb[in[x + 1]], c = argb[in[x + 2]], d = argb[in[x + 3]];
        std::memcpy(row + 4 * x, &a, 4);
        std::memcpy(row + 4 * x + 4, &b, 4);
        std::memcpy(row + 4 * x + 8, &c, 4);
        std::memcpy(row + 4 * x + 12, &d, 4);
    }
    for (; x < width; ++x) std::memcpy(row + 4 * x, &argb[in[x]], 4);
}

#ifdef VX_HAVE_VBMI_PATH
// 64 pixels per step: each colour channel is one 256-byte table held in four registers, looked up
// with two two-register byte permutes and a blend on the index's top bit; the channels are then
// interleaved into 0xFFRRGGBB words.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) static void ConvertFrameVbmi(
    const uint8_t* pixels, int pitch, int width, int height, const uint32_t argb[256], uint32_t* out,
    int outPitch) {
    alignas(64) uint8_t channel[3][256];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) channel[c][i] = uint8_t(argb[i] >> (8 * c));
    __m512i t[3][4];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q) t[c][q] = _mm512_load_si512(channel[c] + 64 * q);
    const __m512i alpha = _mm512_set1_epi8(char(0xFF));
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
            __m512i v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(t[c][0], idx, t[c][1]),
                                              _mm512_permutex2var_epi8(t[c][2], idx, t[c][3]));
            // Within each 128-bit lane: bytes B G R A of 16 pixels, in four groups of four.
            __m512i bgLow = _mm512_unpacklo_epi8(v[0], v[1]), bgHigh = _mm512_unpackhi_epi8(v[0], v[1]);
            __m512i raLow = _mm512_unpacklo_epi8(v[2], alpha), raHigh = _mm512_unpackhi_epi8(v[2], alpha);
            __m512i p0 = _mm512_unpacklo_epi16(bgLow, raLow), p1 = _mm512_unpackhi_epi16(bgLow, raLow);
            __m512i p2 = _mm512_unpacklo_epi16(bgHigh, raHigh), p3 = _mm512_unpackhi_epi16(bgHigh, raHigh);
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
        ConvertRowTail(in, row, x, width, argb);
    }
}

static bool HasVbmi() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch) {
    uint32_t argb[256];
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 |
                  uint32_t(palette[i].blue);
#ifdef VX_HAVE_VBMI_PATH
    if (vectorAllowed && HasVbmi()) {
        ConvertFrameVbmi(pixels, pitch, width, height, argb, out, outPitch);
        return;
    }
#endif
    for (int y = 0; y < height; ++y)
        ConvertRowTail(pixels + ptrdiff_t(y) * pitch, reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch,
                       0, width, argb);
}
