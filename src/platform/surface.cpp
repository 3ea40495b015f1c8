// 8-bit memory surfaces: allocation, blits, locks, colour keys and emulated loss of display memory.
#include "platform/surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Keeps 8-bit indexed pictures in heap memory as surfaces that can be copied, locked, colour-keyed
// and lost like display memory. CreateMemorySurface links each surface into a list of live ones,
// which LoseAllSurfaces walks, and Release unlinks it. BltFast checks both surfaces and the
// rectangle, then passes bare pointers and pitches to row loops chosen by width, key and
// processor; those loops check nothing themselves. A lost surface refuses blits and locks until
// Restore, a locked one until Unlock. The list and the loss state are plain file-wide variables,
// so calls must come from one thread at a time.
struct Surface {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, at least width. The spare bytes at a row's end are allocated
    // too, so full-register loads and stores may run into them.
    int pitch = 0;
    uint8_t* pixels = nullptr;
    bool lost = false;
    bool locked = false;
    bool hasKey = false;
    // Inclusive range of key indices, meaningful only while hasKey is set. SetColorKey keeps low
    // <= high, so high - low never wraps.
    uint8_t keyLow = 0, keyHigh = 0;
    // Only stored and handed back; Release does not free it.
    Palette* palette = nullptr;
    Surface* attached = nullptr;   // back buffer of a flipping chain
    Surface* prev = nullptr;       // registry of live surfaces, for LoseAllSurfaces
    Surface* next = nullptr;
};

// Head of a doubly linked list, newest surface first. Back buffers are in it as surfaces of their
// own.
static Surface* liveSurfaces = nullptr;
static int liveCount = 0;
static bool memoryAvailable = true;
// How many of the next Restore calls must still fail; zero or less means none.
static int failingRestores = 0;
// Carried from one loss to the next, so successive losses scribble different bytes while the whole
// sequence repeats from run to run.
static uint32_t scribbleSeed = 0x2545F491u;

// Returns null for a bad size or when memory runs out. The surface is linked and counted only
// after both allocations succeeded, so a failure leaves nothing behind in the list.
Surface* CreateMemorySurface(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    Surface* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    // Rounds the width up to a multiple of the alignment. Were the alignment 32, a width of 33
    // would give (33 + 31) / 32 * 32 = 64.
    s->pitch = (width + SURFACE_ROW_ALIGN - 1) / SURFACE_ROW_ALIGN * SURFACE_ROW_ALIGN;
    // calloc makes a new surface start as index 0 throughout, including the spare bytes at the row
    // ends.
    s->pixels = static_cast<uint8_t*>(std::calloc(size_t(s->pitch) * size_t(height), 1));
    if (!s->pixels) {
        delete s;
        return nullptr;
    }
    s->next = liveSurfaces;
    if (liveSurfaces) liveSurfaces->prev = s;
    liveSurfaces = s;
    ++liveCount;
    return s;
}

// Frees the attached back buffer first, by recursion, so a whole flipping chain goes with its
// front. Pointers to any of its surfaces, and pixel pointers obtained from Lock, are dead
// afterwards.
void Release(Surface* s) {
    if (!s) return;
    if (s->attached) Release(s->attached);
    // Without a predecessor the surface is the head, so the head itself must move on.
    if (s->prev) s->prev->next = s->next;
    else liveSurfaces = s->next;
    if (s->next) s->next->prev = s->prev;
    --liveCount;
    std::free(s->pixels);
    delete s;
}

int SurfaceWidth(const Surface* s) { return s ? s->width : 0; }
int SurfaceHeight(const Surface* s) { return s ? s->height : 0; }

// Right and bottom are exclusive. Empty and inverted rectangles fail as well, so the row loops can
// count on a width and height of at least 1.
static bool RectInside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
           r.left < r.right && r.top < r.bottom;
}

// Row loops of BltFast. Map blocks and most sprites are 32 pixels wide, so 32-pixel rows get
// loops of their own: one AVX2 register per row where the processor has it, else two SSE2 ones.
#if defined(__x86_64__) || defined(__i386__)
#define VX_SIMD_X86 1
#include <immintrin.h>
#endif

#if VX_SIMD_X86
// Found out once, during static initialisation. The functions marked target("avx2") may run only
// when this is true; on other processors their instructions would fault.
static const bool haveAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// The target attribute allows AVX2 in this function alone, so the rest of the program need not be
// built for it. Loads and stores are the unaligned kind because a rectangle may begin at any
// column.
__attribute__((target("avx2"))) static void CopyRows32Avx2(uint8_t* d, int dp, const uint8_t* s, int sp, int h) {
    for (int row = 0; row < h; ++row, s += sp, d += dp)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
}

static void CopyRows32Sse2(uint8_t* d, int dp, const uint8_t* s, int sp, int h) {
    for (int row = 0; row < h; ++row, s += sp, d += dp) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
    }
}

// Pixels whose value v has (v - lo) <= span (unsigned) are the key and keep the destination.
static inline __m128i Key16(__m128i src, __m128i dst, __m128i vlo, __m128i vspan) {
    // The subtraction wraps, which turns the two-sided range test into one comparison. With a key
    // of 10-12 (lo 10, span 2), 11 gives 1 and is key, 13 gives 3 and is not, and 9 wraps to 255
    // and is not.
    __m128i t = _mm_sub_epi8(src, vlo);
    // SSE2 has no unsigned byte "less or equal"; min(t, span) == t says the same and yields 0xFF
    // for key bytes, 0 for the others.
    __m128i isKey = _mm_cmpeq_epi8(_mm_min_epu8(t, vspan), t);
    return _mm_or_si128(_mm_and_si128(isKey, dst), _mm_andnot_si128(isKey, src));
}

// The key test is one compare when the key is a single value (the blocks' and sprites' 0).
template <bool SingleKey>
static inline __m128i KeyPick16(__m128i src, __m128i dst, __m128i vlo, __m128i vspan) {
    // SingleKey is a template constant, so this choice is settled at compile time and costs
    // nothing per pixel.
    if (!SingleKey) return Key16(src, dst, vlo, vspan);
    __m128i isKey = _mm_cmpeq_epi8(src, vlo);
    return _mm_or_si128(_mm_and_si128(isKey, dst), _mm_andnot_si128(isKey, src));
}

// SingleKey = true is valid only for a span of 0, since that form compares with lo and ignores the
// span.
template <bool SingleKey>
static void KeyRows32Sse2(uint8_t* d, int dp, const uint8_t* s, int sp, int h, uint8_t lo, uint8_t span) {
    const __m128i vlo = _mm_set1_epi8(char(lo)), vspan = _mm_set1_epi8(char(span));
    for (int row = 0; row < h; ++row, s += sp, d += dp) {
        __m128i a = KeyPick16<SingleKey>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), vlo, vspan);
        __m128i b = KeyPick16<SingleKey>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 16)), vlo, vspan);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), b);
    }
}
#endif

// Source and destination must be different surfaces: memcpy does not allow overlap. BltFast
// handles a surface copied onto itself before it gets here.
static void CopyRows(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h) {
#if VX_SIMD_X86
    if (w == 32) {
        if (haveAvx2) CopyRows32Avx2(d, dp, s, sp, h);
        else CopyRows32Sse2(d, dp, s, sp, h);
        return;
    }
#endif
    for (int row = 0; row < h; ++row, s += sp, d += dp) std::memcpy(d, s, size_t(w));
}

#if VX_SIMD_X86
static inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
static inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// Reads exactly 4 bytes, through memcpy because the address may be unaligned; the other 12 lanes
// become zero.
static inline __m128i Load4(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
static inline void Store4(uint8_t* p, __m128i v) {
    int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
#endif

#if VX_SIMD_X86
// The AVX2 form of the rows below for every width of 4 or more: the key test is one compare when the
// key is a single value (the sprites' 0), and the keep-or-take step is one blend.
template <bool SingleKey>
__attribute__((target("avx2"))) static inline __m128i IsKey16(__m128i src, __m128i vlo, __m128i vspan) {
    if (SingleKey) return _mm_cmpeq_epi8(src, vlo);
    __m128i t = _mm_sub_epi8(src, vlo);
    return _mm_cmpeq_epi8(_mm_min_epu8(t, vspan), t);
}

// The blend takes dst where the mask byte's top bit is set, so key pixels keep the destination. It
// also serves 8- and 4-byte pieces, whose callers store only the low lanes.
template <bool SingleKey>
__attribute__((target("avx2"))) static inline __m128i Blend16(__m128i src, __m128i dst, __m128i vlo, __m128i vspan) {
    return _mm_blendv_epi8(src, dst, IsKey16<SingleKey>(src, vlo, vspan));
}

template <bool SingleKey>
__attribute__((target("avx2"))) static inline __m256i Blend32(__m256i src, __m256i dst, __m256i vlo, __m256i vspan) {
    __m256i isKey;
    if (SingleKey) {
        isKey = _mm256_cmpeq_epi8(src, vlo);
    } else {
        __m256i t = _mm256_sub_epi8(src, vlo);
        isKey = _mm256_cmpeq_epi8(_mm256_min_epu8(t, vspan), t);
    }
    return _mm256_blendv_epi8(src, dst, isKey);
}

// Rows narrower than one register, where both rows have the register's width of room before their
// pitch ends: the lanes past the rectangle count as key, so the store puts back the destination
// bytes it has just read there.
template <bool SingleKey>
__attribute__((target("avx2"))) static void KeyNarrowRowsAvx2(uint8_t* d, int dp, const uint8_t* s, int sp, int w,
                                                              int h, uint8_t lo, uint8_t span) {
    // Each lane holds its own number, so comparing with w - 1 marks the lanes beyond the
    // rectangle. For w = 20, lanes 20 to 31 become 0xFF and lanes 0 to 19 become 0.
    const __m256i lanes = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                           21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i outside = _mm256_cmpgt_epi8(lanes, _mm256_set1_epi8(char(w - 1)));
    // Wider than 16 needs the 32-byte register, and KeyRows has then made sure of 32 bytes of
    // room; up to 16 it has made sure only of 16.
    if (w > 16) {
        const __m256i wlo = _mm256_set1_epi8(char(lo)), wspan = _mm256_set1_epi8(char(span));
        for (int row = 0; row < h; ++row, s += sp, d += dp) {
            __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
            __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
            __m256i isKey;
            if (SingleKey) {
                isKey = _mm256_cmpeq_epi8(src, wlo);
            } else {
                __m256i t = _mm256_sub_epi8(src, wlo);
                isKey = _mm256_cmpeq_epi8(_mm256_min_epu8(t, wspan), t);
            }
            // A lane keeps the destination byte if it is key or outside, so pixels to the right of
            // the rectangle are written back unchanged.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(src, dst, _mm256_or_si256(isKey, outside)));
        }
        return;
    }
    const __m128i vlo = _mm_set1_epi8(char(lo)), vspan = _mm_set1_epi8(char(span));
    const __m128i outside16 = _mm256_castsi256_si128(outside);
    for (int row = 0; row < h; ++row, s += sp, d += dp) {
        __m128i src = Load16(s), dst = Load16(d);
        __m128i isKey = _mm_or_si128(IsKey16<SingleKey>(src, vlo, vspan), outside16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_blendv_epi8(src, dst, isKey));
    }
}

// Handles any width from 4 up without touching a byte outside the rectangle, which is why it
// serves the rows too close to the end of their pitch for KeyNarrowRowsAvx2.
template <bool SingleKey>
__attribute__((target("avx2"))) static void KeyRowsAvx2(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h,
                                                        uint8_t lo, uint8_t span) {
    const __m128i vlo = _mm_set1_epi8(char(lo)), vspan = _mm_set1_epi8(char(span));
    const __m256i wlo = _mm256_set1_epi8(char(lo)), wspan = _mm256_set1_epi8(char(span));
    for (int row = 0; row < h; ++row, s += sp, d += dp) {
        if (w >= 32) {
            // Worked out before the loop stores anything, so it blends the row's original
            // destination bytes. For w = 70 the loop covers 0-63 and this piece covers 38-69; both
            // give the same result for 38-63.
            const __m256i last = Blend32<SingleKey>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + w - 32)), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + w - 32)), wlo, wspan);
            for (int i = 0; i + 32 <= w; i += 32)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Blend32<SingleKey>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), wlo, wspan));
            // When the width is a multiple of 32 the loop has already covered the whole row.
            if (w % 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + w - 32), last);
        } else if (w >= 16) {
            // Two 16-byte pieces cover widths 16 to 31 by overlapping: for w = 20 they are columns
            // 0-15 and 4-19. Both are read before either is stored.
            const __m128i first = Blend16<SingleKey>(Load16(s), Load16(d), vlo, vspan);
            const __m128i last = Blend16<SingleKey>(Load16(s + w - 16), Load16(d + w - 16), vlo, vspan);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w - 16), last);
        } else if (w >= 8) {
            // The same overlap with 8-byte pieces, for widths 8 to 15. The upper half of each
            // register is blended too but never stored.
            const __m128i first = Blend16<SingleKey>(Load8(s), Load8(d), vlo, vspan);
            const __m128i last = Blend16<SingleKey>(Load8(s + w - 8), Load8(d + w - 8), vlo, vspan);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), first);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + w - 8), last);
        } else {
            // KeyRows sends no width below 4 here; with less, s + w - 4 would start before the
            // rectangle.
            const __m128i first = Blend16<SingleKey>(Load4(s), Load4(d), vlo, vspan);
            const __m128i last = Blend16<SingleKey>(Load4(s + w - 4), Load4(d + w - 4), vlo, vspan);
            Store4(d, first);
            Store4(d + w - 4, last);
        }
    }
}
// Whole 32-pixel rows, the map's blocks and most sprites: one register per row, nothing else.
template <bool SingleKey>
__attribute__((target("avx2"))) static void KeyRows32Avx2(uint8_t* d, int dp, const uint8_t* s, int sp, int h,
                                                          uint8_t lo, uint8_t span) {
    const __m256i wlo = _mm256_set1_epi8(char(lo)), wspan = _mm256_set1_epi8(char(span));
    for (int row = 0; row < h; ++row, s += sp, d += dp) {
        __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Blend32<SingleKey>(src, dst, wlo, wspan));
    }
}
#endif

// room: bytes from the rectangle's first column to the end of the row's pitch, in each surface.
static void KeyRows(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h, uint8_t lo, uint8_t span, int roomD,
                    int roomS) {
#if VX_SIMD_X86
    // The order of these tests matters: each later loop takes what the earlier ones could not. A
    // span of 0 means a single key value and picks the one-compare form.
    if (haveAvx2 && w == 32) {
        if (span == 0) KeyRows32Avx2<true>(d, dp, s, sp, h, lo, span);
        else KeyRows32Avx2<false>(d, dp, s, sp, h, lo, span);
        return;
    }
    // Register width that KeyNarrowRowsAvx2 will use. With 24 bytes left in the row, w = 10 needs
    // 16 and qualifies, while w = 20 needs 32 and goes on to KeyRowsAvx2.
    const int narrow = w <= 16 ? 16 : 32;
    if (haveAvx2 && w < 32 && roomD >= narrow && roomS >= narrow) {
        if (span == 0) KeyNarrowRowsAvx2<true>(d, dp, s, sp, w, h, lo, span);
        else KeyNarrowRowsAvx2<false>(d, dp, s, sp, w, h, lo, span);
        return;
    }
    if (haveAvx2 && w >= 4) {
        if (span == 0) KeyRowsAvx2<true>(d, dp, s, sp, w, h, lo, span);
        else KeyRowsAvx2<false>(d, dp, s, sp, w, h, lo, span);
        return;
    }
    // Reached only without AVX2, since the first test has taken this width otherwise.
    if (w == 32) {
        if (span == 0) KeyRows32Sse2<true>(d, dp, s, sp, h, lo, span);
        else KeyRows32Sse2<false>(d, dp, s, sp, h, lo, span);
        return;
    }
    // The keyed copy of a pixel gives the same result whether done once or twice from the same
    // source and destination bytes, so a row's last piece may overlap the one before it instead of
    // falling back to single pixels. That piece is read before anything of the row is stored, so it
    // sees the row as it was and no load waits on a partly overlapping store.
    const __m128i vlo = _mm_set1_epi8(char(lo)), vspan = _mm_set1_epi8(char(span));
    if (w >= 4) {
        for (int row = 0; row < h; ++row, s += sp, d += dp) {
            if (w >= 16) {
                const __m128i last = Key16(Load16(s + w - 16), Load16(d + w - 16), vlo, vspan);
                for (int i = 0; i + 16 <= w; i += 16)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), Key16(Load16(s + i), Load16(d + i), vlo, vspan));
                // Stored even when the width is a multiple of 16; it then repeats the loop's last
                // piece with the same bytes.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w - 16), last);
            } else if (w >= 8) {
                const __m128i first = Key16(Load8(s), Load8(d), vlo, vspan);
                const __m128i last = Key16(Load8(s + w - 8), Load8(d + w - 8), vlo, vspan);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d), first);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(d + w - 8), last);
            } else {
                const __m128i first = Key16(Load4(s), Load4(d), vlo, vspan);
                const __m128i last = Key16(Load4(s + w - 4), Load4(d + w - 4), vlo, vspan);
                Store4(d, first);
                Store4(d + w - 4, last);
            }
        }
        return;
    }
#endif
    // Plain loop for widths 1 to 3 that found no room for a full register, for widths below 4
    // without AVX2, and for every width on other processors.
    for (int row = 0; row < h; ++row, s += sp, d += dp)
        for (int i = 0; i < w; ++i)
            if (uint8_t(s[i] - lo) > span) d[i] = s[i];
}

// Copies a source rectangle to (x, y), the whole source if rect is null. Nothing is clipped: a
// rectangle that does not fit entirely in both surfaces is refused and no pixel is written.
int BltFast(Surface* dst, int x, int y, Surface* src, const Rect* rect, uint32_t flags) {
    if (!dst || !src) return DDERR_INVALIDPARAMS;
    // Loss is reported ahead of a lock, so a surface that is both lost and locked answers
    // DDERR_SURFACELOST.
    if (dst->lost || src->lost) return DDERR_SURFACELOST;
    if (dst->locked || src->locked) return DDERR_SURFACEBUSY;
    Rect r = rect ? *rect : Rect{0, 0, src->width, src->height};
    if (!RectInside(r, src->width, src->height)) return DDERR_INVALIDRECT;
    int w = r.right - r.left, h = r.bottom - r.top;
    // On a destination 640 wide, a 32-pixel block fits at x = 608 and is refused at 609.
    if (x < 0 || y < 0 || x + w > dst->width || y + h > dst->height) return DDERR_INVALIDRECT;

    const uint8_t* s = src->pixels + size_t(r.top) * src->pitch + r.left;
    uint8_t* d = dst->pixels + size_t(y) * dst->pitch + x;
    // Asking for a keyed copy from a source that has no key gives a plain copy, not an error.
    const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && src->hasKey;
    // A surface copied onto itself keeps the plain row-by-row loops, whose overlap behaviour
    // callers may rely on.
    if (src == dst) {
        if (!keyed) {
            // memmove covers overlap within a row, but rows go from top to bottom: moving rows 0-2
            // down by one puts row 0 into rows 1, 2 and 3.
            for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch) std::memmove(d, s, size_t(w));
            return DD_OK;
        }
        const uint8_t lo = src->keyLow, span = uint8_t(src->keyHigh - src->keyLow);
        // Goes pixel by pixel from the left, so a later pixel may read one already written in this
        // call. A register-wide loop would read them earlier and give another result.
        for (int row = 0; row < h; ++row, s += src->pitch, d += dst->pitch)
            for (int i = 0; i < w; ++i)
                if (uint8_t(s[i] - lo) > span) d[i] = s[i];
        return DD_OK;
    }
    // The two room values let KeyRows decide whether a full register still fits in both rows.
    if (!keyed) CopyRows(d, dst->pitch, s, src->pitch, w, h);
    else KeyRows(d, dst->pitch, s, src->pitch, w, h, src->keyLow, uint8_t(src->keyHigh - src->keyLow),
                 dst->pitch - x, src->pitch - r.left);
    return DD_OK;
}

// Hands out the pixel memory itself, so writes take effect at once. Rows are lPitch bytes apart,
// not dwWidth. Until Unlock, blits and further locks on this surface return DDERR_SURFACEBUSY.
int Lock(Surface* s, const Rect* area, SurfaceDesc* desc, uint32_t flags) {
    // Only the whole surface can be locked; any area given is refused.
    if (!s || !desc || area) return DDERR_INVALIDPARAMS;
    if (s->lost) return DDERR_SURFACELOST;
    if (s->locked) return DDERR_SURFACEBUSY;
    s->locked = true;
    desc->dwWidth = uint32_t(s->width);
    desc->dwHeight = uint32_t(s->height);
    desc->lPitch = s->pitch;
    desc->lpSurface = s->pixels;
    return DD_OK;
}

// Does not look at the lost flag, so a surface lost while locked can still be unlocked.
int Unlock(Surface* s, const Rect*) {
    if (!s) return DDERR_INVALIDPARAMS;
    if (!s->locked) return DDERR_NOTLOCKED;
    s->locked = false;
    return DD_OK;
}

// Makes the surface and those attached behind it usable again, but does not bring back their
// pixels: the scribbled bytes remain until the caller redraws.
int Restore(Surface* s) {
    if (!s) return DDERR_INVALIDPARAMS;
    // A requested failure is used up by each call, even on a surface that was not lost and even
    // while display memory is unavailable.
    if (failingRestores > 0) {
        --failingRestores;
        return DDERR_WRONGMODE;
    }
    if (!memoryAvailable) return DDERR_WRONGMODE;
    for (Surface* p = s; p; p = p->attached) p->lost = false;
    return DD_OK;
}

int IsLost(const Surface* s) { return s && s->lost ? DDERR_SURFACELOST : DD_OK; }

// Sets the inclusive range of indices that a keyed BltFast skips, or removes the key when key is
// null. A refused range leaves the earlier key in force.
int SetColorKey(Surface* s, uint32_t flags, const ColorKey* key) {
    if (!s || !(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
    if (!key) {
        s->hasKey = false;
        return DD_OK;
    }
    if (key->dwColorSpaceLowValue > 255 || key->dwColorSpaceHighValue > 255 ||
        key->dwColorSpaceLowValue > key->dwColorSpaceHighValue)
        return DDERR_INVALIDPARAMS;
    s->hasKey = true;
    s->keyLow = uint8_t(key->dwColorSpaceLowValue);
    s->keyHigh = uint8_t(key->dwColorSpaceHighValue);
    return DD_OK;
}

int GetPixelFormat(Surface* s, PixelFormat* format) {
    if (!s || !format) return DDERR_INVALIDPARAMS;
    format->dwFlags = 0x20;   // palette-indexed, 8 bits
    format->dwRGBBitCount = 8;
    return DD_OK;
}

Palette* GetSurfacePalette(const Surface* s) { return s ? s->palette : nullptr; }
void SetSurfacePalette(Surface* s, Palette* palette) {
    if (s) s->palette = palette;
}

// Hands the back buffer to the front: Release(front) frees it too, so it must not be released
// separately while attached.
void AttachSurface(Surface* front, Surface* back) {
    if (front) front->attached = back;
}
Surface* AttachedSurface(const Surface* front) { return front ? front->attached : nullptr; }

// Picks the entry with the smallest squared distance in red, green and blue. Among equally near
// entries the lowest index wins, because only a strictly smaller distance replaces the best.
uint8_t NearestPaletteIndex(const PaletteEntry palette[256], int r, int g, int b) {
    int best = 0;
    // Negative means no entry has been measured yet, so entry 0 is always accepted first.
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        long dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uint8_t(best);
}

// Converts a 24-bit picture into the top left corner of dst, leaving pixels beyond width and
// height as they were. Row 0 of the source becomes row 0 of the surface.
int CopyTrueColorToSurface(Surface* dst, const uint8_t* bgr, int width, int height, int rowBytes,
                           const PaletteEntry palette[256]) {
    // Source rows may be padded, so rowBytes may exceed width * 3 but not fall below it.
    if (!dst || !bgr || !palette || width <= 0 || height <= 0 || rowBytes < width * 3)
        return DDERR_INVALIDPARAMS;
    if (dst->lost) return DDERR_SURFACELOST;
    if (dst->locked) return DDERR_SURFACEBUSY;
    if (width > dst->width || height > dst->height) return DDERR_INVALIDRECT;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = bgr + size_t(y) * size_t(rowBytes);
        uint8_t* d = dst->pixels + size_t(y) * dst->pitch;
        // Source bytes run blue, green, red, hence the reversed order. Every pixel searches all
        // 256 palette entries, so the cost grows with the picture's area.
        for (int x = 0; x < width; ++x, s += 3) d[x] = NearestPaletteIndex(palette, s[2], s[1], s[0]);
    }
    return DD_OK;
}

// Marks this one surface only, without following attached. Its memory stays allocated, so a
// pointer from an earlier Lock still points to valid storage.
void LoseSurface(Surface* s) {
    if (!s) return;
    s->lost = true;
    // Lost memory holds garbage; scribble over it so that nothing relies on it surviving.
    size_t n = size_t(s->pitch) * size_t(s->height);
    // Takes the top byte of each step, as the low bits of such a multiply-and-add sequence repeat
    // after short periods.
    for (size_t i = 0; i < n; ++i) {
        scribbleSeed = scribbleSeed * 1664525u + 1013904223u;
        s->pixels[i] = uint8_t(scribbleSeed >> 24);
    }
}

// Back buffers need no special handling, being in the list themselves.
void LoseAllSurfaces() {
    for (Surface* s = liveSurfaces; s; s = s->next) LoseSurface(s);
}

// Affects Restore only; surfaces can still be created while this is false, and those not lost keep
// working.
void SetDisplayMemoryAvailable(bool available) { memoryAvailable = available; }
bool DisplayMemoryAvailable() { return memoryAvailable; }
void FailNextRestores(int count) { failingRestores = count; }
// Counts back buffers as well, so a front with one attached counts as two.
int LiveSurfaceCount() { return liveCount; }
