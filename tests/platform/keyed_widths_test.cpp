// Colour-keyed BltFast at every row width and offset: the vector row loops against a per-pixel reference.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/surface.h"

static void FillSurface(Surface* s, unsigned seed, bool withKeys) {
    SurfaceDesc d{};
    ASSERT_EQ(Lock(s, nullptr, &d, 0), DD_OK);
    for (uint32_t y = 0; y < d.dwHeight; ++y)
        for (uint32_t x = 0; x < d.dwWidth; ++x) {
            // A fixed generator, so a seed always gives the same pixels. With keys on, 6 of 16
            // values of the top four bits select a pixel from 0 to 3, which puts many pixels
            // inside the key range and just outside it.
            seed = seed * 1103515245u + 12345u;
            uint8_t v = uint8_t(seed >> 16);
            d.lpSurface[y * d.lPitch + x] = withKeys && (seed >> 28) < 6 ? uint8_t(seed >> 24 & 3) : v;
        }
    Unlock(s);
}

// Copies the rows without their pitch padding, so pixel (x, y) is at y * width + x.
static std::vector<uint8_t> Pixels(Surface* s) {
    SurfaceDesc d{};
    Lock(s, nullptr, &d, 0);
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < d.dwHeight; ++y) out.insert(out.end(), d.lpSurface + y * d.lPitch, d.lpSurface + y * d.lPitch + d.dwWidth);
    Unlock(s);
    return out;
}

TEST(KeyedBlit, EveryWidthMatchesThePerPixelRule) {
    Surface* src = CreateMemorySurface(70, 9);
    Surface* dst = CreateMemorySurface(80, 12);   // pitch = width: the right edge leaves no room
    // The key range includes both ends: 0 to 1, then 1 to 2, where 0 must be drawn.
    for (uint32_t low : {0u, 1u}) {
        ColorKey key{low, low + 1};
        SetColorKey(src, DDCKEY_SRCBLT, &key);
        FillSurface(src, 7 + low, true);
        const std::vector<uint8_t> source = Pixels(src);
        for (int w = 1; w <= 70; ++w) {
            for (int left : {0, 3, 70 - w}) {
                // Skips offsets that would leave the source, such as left 3 at width 70.
                if (left + w > 70) continue;
                for (int x : {80 - w - (w % 3), 80 - w}) {
                // Refilled each time, as `expected` starts from the pixels before the blit.
                FillSurface(dst, unsigned(w), false);
                std::vector<uint8_t> expected = Pixels(dst);
                const int y = 2;
                // Source rows 1 to 8 land on rows 2 to 9. Comparing the whole surface also catches
                // writes outside them.
                for (int row = 1; row < 9; ++row)
                    for (int i = 0; i < w; ++i) {
                        uint8_t v = source[size_t(row) * 70 + left + i];
                        if (v < low || v > low + 1) expected[size_t(y + row - 1) * 80 + x + i] = v;
                    }
                Rect r{left, 1, left + w, 9};
                ASSERT_EQ(BltFast(dst, x, y, src, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
                ASSERT_EQ(Pixels(dst), expected) << "width " << w << " left " << left << " x " << x << " key " << low;
                }
            }
        }
    }
    Release(src);
    Release(dst);
}
