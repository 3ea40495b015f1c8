// Parallax backdrop: the mirrored 160 x 160 surface, the tile grid over the view, the half-speed
// origin, see-through cells only, and the failure of a lost target.
#include <gtest/gtest.h>

#include <vector>

#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/parallax.h"
#include "render/warp.h"

namespace {

constexpr uint8_t UNTOUCHED = 0xEE;

// T[y][x] = y * 64 + x folded into a byte so that rows and columns can be told apart.
uint8_t Texel(int y, int x) { return uint8_t((y * 3 + x * 5 + ((y * x) >> 4)) % 251 + 1); }

int Mirror(int i) { return i < 64 ? i : 127 - i; }

class Parallax : public ::testing::Test {
protected:
    VideoDevice* device = nullptr;
    Surface* target = nullptr;
    std::vector<uint8_t> texture = std::vector<uint8_t>(4096);
    uint8_t* savedTexture = nullptr;

    void SetUp() override {
        ASSERT_EQ(DirectDrawCreate(&device), DD_OK);
        ASSERT_EQ(CreateParallaxSurface(device), 0);
        ASSERT_NE(parallaxSurface, nullptr);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) texture[y * 64 + x] = Texel(y, x);
        savedTexture = warpTexture;
        warpTexture = texture.data();
        // Wider and taller than the view, so that rows are further apart than 640 bytes.
        target = CreateMemorySurface(650, 490);
        Fill(target, UNTOUCHED);
    }
    void TearDown() override {
        warpTexture = savedTexture;
        ReleaseParallaxSurface();
        EXPECT_EQ(parallaxSurface, nullptr);
        ReleaseParallaxSurface();
        Release(target);
        Release(device);
        FreeLevelMap();
    }
    static void Fill(Surface* s, uint8_t v) {
        SurfaceDesc d{};
        ASSERT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x) d.lpSurface[y * d.lPitch + x] = v;
        Unlock(s);
    }
    static std::vector<uint8_t> Pixels(Surface* s) {
        SurfaceDesc d{};
        EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
        std::vector<uint8_t> out(size_t(d.dwWidth) * d.dwHeight);
        for (uint32_t y = 0; y < d.dwHeight; ++y)
            for (uint32_t x = 0; x < d.dwWidth; ++x) out[y * d.dwWidth + x] = d.lpSurface[y * d.lPitch + x];
        Unlock(s);
        return out;
    }
    // The 640 x 480 view of the target; the target's margin beyond it must stay untouched.
    std::vector<uint8_t> View() {
        std::vector<uint8_t> all = Pixels(target), view(640 * 480);
        for (int y = 0; y < 490; ++y)
            for (int x = 0; x < 650; ++x) {
                if (x < 640 && y < 480) view[y * 640 + x] = all[y * 650 + x];
                else EXPECT_EQ(all[y * 650 + x], UNTOUCHED) << "outside the view at " << x << "," << y;
            }
        return view;
    }
    // A map of 60 x 60 cells: block 1 is see-through, block 0 is not; `seeThrough` picks cells.
    template <typename F>
    void InstallMap(F seeThrough) {
        std::vector<int16_t> cells(60 * 60);
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < 60; ++c) cells[r * 60 + c] = int16_t(seeThrough(c, r) ? 32 : 0);
        BlockRecord blocks[2]{};
        blocks[1].flags = BLKF_SEETHROUGH;
        ASSERT_EQ(InstallLevelMap(60, 60, cells.data(), blocks, 2), 0);
    }
};

TEST_F(Parallax, SurfaceHoldsTheMirroredTileAndItsRepeats) {
    InstallMap([](int, int) { return false; });
    ASSERT_EQ(DrawParallax(target, 0, 0), 0);
    ASSERT_EQ(SurfaceWidth(parallaxSurface), 160);
    ASSERT_EQ(SurfaceHeight(parallaxSurface), 160);
    std::vector<uint8_t> p = Pixels(parallaxSurface);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(p[y * 160 + x], Texel(Mirror(y % 128), Mirror(x % 128))) << x << "," << y;
    // No see-through block: the view is left alone.
    for (uint8_t b : View()) ASSERT_EQ(b, UNTOUCHED);
}

// Which parallax pixel each view pixel shows when every cell is see-through.
void ExpectBackdrop(const std::vector<uint8_t>& view, int cameraX, int cameraY) {
    int px = (cameraX / 2) % 128, py = (cameraY / 2) % 128;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(view[y * 640 + x], Texel(Mirror((py + y) % 128), Mirror((px + x) % 128)))
                << "camera " << cameraX << "," << cameraY << " pixel " << x << "," << y;
}

TEST_F(Parallax, BackdropMovesAtHalfTheCameraSpeed) {
    InstallMap([](int, int) { return true; });
    const int cameras[][2] = {{0, 0}, {5, 7}, {256, 0}, {31, 33}, {959, 1119}, {130, 250}};
    for (const auto& cam : cameras) {
        Fill(target, UNTOUCHED);
        ASSERT_EQ(DrawParallax(target, cam[0], cam[1]), 0);
        ExpectBackdrop(View(), cam[0], cam[1]);
    }
    // 256 / 2 = 128, a whole tile: the same picture as at (0, 0).
    DrawParallax(target, 0, 0);
    std::vector<uint8_t> atZero = View();
    DrawParallax(target, 256, 0);
    EXPECT_EQ(View(), atZero);
}

// One see-through cell at a time shows the tile grid: which screen rectangle a cell covers.
struct Box { int left, top, right, bottom; };
Box Changed(const std::vector<uint8_t>& view) {
    Box b{640, 480, -1, -1};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (view[y * 640 + x] != UNTOUCHED) {
                b.left = std::min(b.left, x); b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1); b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

TEST_F(Parallax, TilesFollowTheMapGrid) {
    struct Case { int cameraX, cameraY, column, row; Box box; } cases[] = {
        {0, 0, 0, 0, {0, 0, 32, 32}},
        {0, 0, 19, 14, {608, 448, 640, 480}},
        {5, 7, 0, 0, {0, 0, 27, 25}},          // first column 27 wide, first row 25 high
        {5, 7, 20, 15, {635, 473, 640, 480}},  // last column at x 635 (5 wide), last row at y 473
        {5, 7, 1, 1, {27, 25, 59, 57}},
        {5, 7, 19, 14, {603, 441, 635, 473}},
        {64, 32, 2, 1, {0, 0, 32, 32}},
        {63, 1, 21, 15, {609, 479, 640, 480}}, // a one-row last row
    };
    for (const Case& c : cases) {
        InstallMap([&](int col, int row) { return col == c.column && row == c.row; });
        Fill(target, UNTOUCHED);
        ASSERT_EQ(DrawParallax(target, c.cameraX, c.cameraY), 0);
        Box b = Changed(View());
        EXPECT_EQ(b.left, c.box.left) << c.cameraX << "," << c.cameraY;
        EXPECT_EQ(b.top, c.box.top) << c.cameraX << "," << c.cameraY;
        EXPECT_EQ(b.right, c.box.right) << c.cameraX << "," << c.cameraY;
        EXPECT_EQ(b.bottom, c.box.bottom) << c.cameraX << "," << c.cameraY;
    }
    // Camera (5, 7): the top-left tile takes the parallax rectangle from (2, 3).
    InstallMap([](int col, int row) { return col == 0 && row == 0; });
    Fill(target, UNTOUCHED);
    DrawParallax(target, 5, 7);
    std::vector<uint8_t> view = View();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 27; ++x) ASSERT_EQ(view[y * 640 + x], Texel(Mirror(3 + y), Mirror(2 + x)));
}

TEST_F(Parallax, TileBlitsAreOpaqueOverIndexZero) {
    // The surface carries a colour key of 0, but its blits do not use it: a texel of 0 is drawn.
    for (int x = 0; x < 64; ++x) texture[5 * 64 + x] = 0;
    InstallMap([](int, int) { return true; });
    ASSERT_EQ(DrawParallax(target, 0, 0), 0);
    std::vector<uint8_t> view = View();
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(view[5 * 640 + x], 0) << x;
        ASSERT_EQ(view[122 * 640 + x], 0) << x;   // the mirrored row 127 - 5
    }
}

TEST_F(Parallax, LostSurfacesFailThePass) {
    InstallMap([](int, int) { return true; });
    LoseSurface(target);
    EXPECT_EQ(DrawParallax(target, 0, 0), -1);   // the first interior tile fails
    Restore(target);
    LoseSurface(parallaxSurface);
    EXPECT_EQ(DrawParallax(target, 0, 0), -1);   // the refresh cannot lock
    RestoreParallaxSurface();
    EXPECT_EQ(DrawParallax(target, 0, 0), 0);
}

}  // namespace
