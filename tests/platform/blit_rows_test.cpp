// The specialised blit row loops against a plain per-pixel model, for every width and key range.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/surface.h"

namespace {

// Checks BltFast against a plain copy loop written out in the test. Both surfaces are filled with
// repeatable noise, the expected destination is worked out byte by byte from snapshots, and the
// whole destination memory is compared after the blit.
void FillPattern(Surface* s, unsigned seed) {
    SurfaceDesc d{};
    ASSERT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (uint32_t y = 0; y < d.dwHeight; ++y)
        for (int x = 0; x < d.lPitch; ++x) {
            seed = seed * 1103515245u + 12345u;
            d.lpSurface[y * d.lPitch + x] = uint8_t(seed >> 16);
        }
    Unlock(s);
}

// Returns whole rows, padding included, so a blit that writes past the surface's width shows up in
// the comparison.
std::vector<uint8_t> Bytes(Surface* s) {
    SurfaceDesc d{};
    EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
    std::vector<uint8_t> out(d.lpSurface, d.lpSurface + size_t(d.lPitch) * d.dwHeight);
    Unlock(s);
    return out;
}

TEST(BlitRows, EveryWidthAndKeyMatchesThePerPixelModel) {
    // Both key bounds are inclusive: 0-0 skips only zero, while 0-255 skips every pixel and leaves
    // the destination as it was.
    struct Key { bool on; uint32_t lo, hi; } keys[] = {{false, 0, 0}, {true, 0, 0}, {true, 10, 200}, {true, 255, 255}, {true, 0, 255}};
    Surface* src = CreateMemorySurface(48, 40);
    Surface* dst = CreateMemorySurface(70, 50);
    for (const Key& k : keys) {
        ColorKey ck{k.lo, k.hi};
        SetColorKey(src, DDCKEY_SRCBLT, k.on ? &ck : nullptr);
        for (int w = 1; w <= 40; ++w) {
            // The last position ends the blit exactly at the right edge.
            for (int dx : {0, 3, 70 - w}) {
                FillPattern(src, unsigned(w * 7 + dx));
                FillPattern(dst, unsigned(w * 13 + dx));
                std::vector<uint8_t> s = Bytes(src), expected = Bytes(dst);
                Rect r{5, 2, 5 + w, 2 + 33};
                // Bytes per row in memory: width 48 needs no padding, width 70 is padded to 80.
                const int sp = 48, dp = 80, y0 = 9;
                for (int y = 0; y < 33; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint8_t v = s[size_t(2 + y) * sp + 5 + x];
                        if (!k.on || v < k.lo || v > k.hi) expected[size_t(y0 + y) * dp + dx + x] = v;
                    }
                ASSERT_EQ(BltFast(dst, dx, y0, src, &r, k.on ? DDBLTFAST_SRCCOLORKEY : 0), DD_OK);
                EXPECT_EQ(Bytes(dst), expected) << "width " << w << " x " << dx << " key " << k.lo << "-" << k.hi;
            }
        }
    }
    Release(src);
    Release(dst);
}

}  // namespace
