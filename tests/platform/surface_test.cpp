// Memory surfaces: padded pitch, blits inside both surfaces only, colour keys, locks and loss.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/surface.h"

namespace {

// Drives surfaces of one byte per pixel through locks, blits, key and loss calls, each test making
// its own surfaces and releasing them at its end. Fill and At each take the lock and give it back
// before returning, so a caller must not hold that surface's lock: a second Lock is answered with
// DDERR_SURFACEBUSY. Both step from row to row by lPitch, since rows may be padded, and Fill
// touches only the dwWidth visible bytes of each.
void Fill(Surface* s, uint8_t value) {
    SurfaceDesc d{};
    ASSERT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
    for (uint32_t y = 0; y < d.dwHeight; ++y) std::memset(d.lpSurface + y * d.lPitch, value, d.dwWidth);
    Unlock(s);
}

uint8_t At(Surface* s, int x, int y) {
    SurfaceDesc d{};
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which gtest allows only in
    // void functions.
    EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
    uint8_t v = d.lpSurface[y * d.lPitch + x];
    Unlock(s);
    return v;
}

TEST(Surface, PitchIsPaddedBeyondWidth) {
    Surface* s = CreateMemorySurface(30, 4);
    SurfaceDesc d{};
    ASSERT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
    EXPECT_EQ(d.dwWidth, 30u);
    // 30 pixels take 32 bytes, so stepping by width would slip 2 bytes a row.
    EXPECT_EQ(d.lPitch, 32);
    EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DDERR_SURFACEBUSY);
    Unlock(s);
    Release(s);
}

TEST(Surface, BltFastRefusesRectanglesOutsideEitherSurface) {
    Surface* src = CreateMemorySurface(8, 8);
    Surface* dst = CreateMemorySurface(16, 16);
    // Right and bottom are exclusive: 8 + 8 = 16 just fits, 9 + 8 = 17 does not. An empty
    // rectangle (4 to 4) is refused too.
    struct Case { int x, y; Rect r; int result; } cases[] = {
        {0, 0, {0, 0, 8, 8}, DD_OK},
        {8, 8, {0, 0, 8, 8}, DD_OK},
        {9, 8, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {-1, 0, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {0, 0, {0, 0, 9, 8}, DDERR_INVALIDRECT},
        {0, 0, {-1, 0, 4, 4}, DDERR_INVALIDRECT},
        {0, 0, {4, 4, 4, 8}, DDERR_INVALIDRECT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BltFast(dst, c.x, c.y, src, &c.r, DDBLTFAST_WAIT), c.result) << c.x << "," << c.y;
    Release(src);
    Release(dst);
}

TEST(Surface, ColourKeyedBlitSkipsKeyPixels) {
    Surface* src = CreateMemorySurface(4, 1);
    Surface* dst = CreateMemorySurface(4, 1);
    SurfaceDesc d{};
    Lock(src, nullptr, &d, DDLOCK_WAIT);
    const uint8_t row[4] = {0, 5, 0, 7};
    std::memcpy(d.lpSurface, row, 4);
    Unlock(src);
    Fill(dst, 9);
    ColorKey key{0, 0};
    SetColorKey(src, DDCKEY_SRCBLT, &key);
    Rect r{0, 0, 4, 1};
    ASSERT_EQ(BltFast(dst, 0, 0, src, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(At(dst, 0, 0), 9);
    EXPECT_EQ(At(dst, 1, 0), 5);
    EXPECT_EQ(At(dst, 2, 0), 9);
    EXPECT_EQ(At(dst, 3, 0), 7);
    // The key stays set but works only with its flag: without it, pixel 0 goes from 9 to the key
    // value 0.
    ASSERT_EQ(BltFast(dst, 0, 0, src, &r, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(At(dst, 0, 0), 0);
    Release(src);
    Release(dst);
}

TEST(Surface, LossFailsBlitsAndLocksUntilRestored) {
    Surface* a = CreateMemorySurface(4, 4);
    Surface* b = CreateMemorySurface(4, 4);
    LoseAllSurfaces();
    SurfaceDesc d{};
    EXPECT_EQ(Lock(a, nullptr, &d, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(BltFast(a, 0, 0, b, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
    SetDisplayMemoryAvailable(false);
    EXPECT_EQ(Restore(a), DDERR_WRONGMODE);
    SetDisplayMemoryAvailable(true);
    EXPECT_EQ(Restore(a), DD_OK);
    EXPECT_EQ(BltFast(a, 0, 0, b, nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);   // b still lost
    EXPECT_EQ(Restore(b), DD_OK);
    EXPECT_EQ(BltFast(a, 0, 0, b, nullptr, DDBLTFAST_WAIT), DD_OK);
    // Fails one Restore only: the first below is refused, the second succeeds.
    FailNextRestores(1);
    LoseSurface(a);
    EXPECT_EQ(Restore(a), DDERR_WRONGMODE);
    EXPECT_EQ(Restore(a), DD_OK);
    Release(a);
    Release(b);
}

TEST(Surface, TrueColourCopyPicksNearestPaletteColour) {
    PaletteEntry pal[256]{};
    pal[1] = {255, 0, 0, 0};
    pal[2] = {0, 0, 250, 0};
    for (int i = 3; i < 256; ++i) pal[i] = {128, 128, 128, 0};
    Surface* s = CreateMemorySurface(3, 1);
    // Blue comes first: the first pixel is red 240, 15 away from entry 1. Black matches entry 0,
    // left zero above.
    const uint8_t bgr[9] = {0, 0, 240, 255, 0, 0, 0, 0, 0};   // reddish, blue, black
    ASSERT_EQ(CopyTrueColorToSurface(s, bgr, 3, 1, 9, pal), DD_OK);
    EXPECT_EQ(At(s, 0, 0), 1);
    EXPECT_EQ(At(s, 1, 0), 2);
    EXPECT_EQ(At(s, 2, 0), 0);
    Release(s);
}

}  // namespace
