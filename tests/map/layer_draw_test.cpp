// Both map passes against a per-pixel model of the view, at the camera positions that matter.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map/layer_draw.h"
#include "map/level_map.h"

namespace {

constexpr int W = 50, H = 50, BLOCKS = 6;
constexpr uint8_t BACKDROP = 0xEE;

// Image pixels; every image has some index-0 pixels, which only keyed copies skip.
uint8_t Pattern(int id, int x, int y) {
    if ((x + 2 * y + id) % 7 == 0) return 0;
    // Adding 1 keeps these pixels in 1 to 250, so that index 0 comes only from the line above: id
    // 1 gives 42 at (0, 0), and 0 at (6, 0), where the sum is 7.
    return uint8_t((id * 41 + x * 5 + y * 11) % 250 + 1);
}

// Installs a 50 x 50 map whose images follow Pattern, so that a test can work out each pixel a
// pass should draw. The fixture keeps the surfaces it creates and releases them itself; the block
// records only point at them.
class Layers : public ::testing::Test {
protected:
    std::vector<Surface*> images;
    Surface* dst = nullptr;

    // The order of the calls matters: ImageId finds an image's id by its position in images.
    Surface* Image(int id) {
        Surface* s = CreateMemorySurface(32, 32);
        SurfaceDesc d{};
        EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) d.lpSurface[y * d.lPitch + x] = Pattern(id, x, y);
        Unlock(s);
        ColorKey key{0, 0};
        SetColorKey(s, DDCKEY_SRCBLT, &key);
        images.push_back(s);
        return s;
    }

    void SetUp() override {
        // Block: background image id, foreground image id (-1 none), flags.
        struct { int bg, fg; uint8_t flags; } kinds[BLOCKS] = {
            {0, 10, 0}, {1, -1, 0}, {2, 12, BLKF_SEETHROUGH}, {3, 13, 0}, {4, -1, BLKF_SOLID}, {5, -1, BLKF_SEETHROUGH},
        };
        BlockRecord blocks[BLOCKS] = {};
        for (int b = 0; b < BLOCKS; ++b) {
            blocks[b].images[0] = Image(kinds[b].bg);
            if (kinds[b].fg >= 0) blocks[b].images[1] = Image(kinds[b].fg);
            blocks[b].flags = kinds[b].flags;
        }
        std::vector<int16_t> cells(W * H);
        for (int i = 0; i < W * H; ++i) {
            unsigned h = unsigned(i) * 2654435761u >> 13;
            int pick = int(h % 8);
            // A positive value is 32 times the block index. Picks 0 and 7 both give 0, the value
            // the background pass skips, and pick 6 gives a negative value, which
            // BlockForCellValue resolves.
            cells[i] = pick == 6 ? -16 : pick == 7 ? 0 : int16_t(32 * (pick % BLOCKS));
        }
        int frames[] = {1, 2, 3};
        AnimSetup anim{BANIM_LOOP, 0, 0, 0, 3, 0};
        ASSERT_EQ(InstallLevelMap(W, H, cells.data(), blocks, BLOCKS, frames, 3, &anim, 1), 0);
        dst = CreateMemorySurface(650, 490);   // wider than the view: pitch 656, spare rows below
        Clear();
    }
    void TearDown() override {
        // The map goes first, so that no installed block record points at a released image.
        FreeLevelMap();
        for (Surface* s : images) Release(s);
        Release(dst);
    }
    void Clear() {
        SurfaceDesc d{};
        ASSERT_EQ(Lock(dst, nullptr, &d, DDLOCK_WAIT), DD_OK);
        ASSERT_GT(d.lPitch, 650);
        for (int y = 0; y < 490; ++y) std::memset(d.lpSurface + y * d.lPitch, BACKDROP, size_t(d.lPitch));
        Unlock(dst);
    }
    std::vector<uint8_t> Frame() {
        SurfaceDesc d{};
        EXPECT_EQ(Lock(dst, nullptr, &d, DDLOCK_WAIT), DD_OK);
        std::vector<uint8_t> out(size_t(d.lPitch) * 490);
        std::memcpy(out.data(), d.lpSurface, out.size());
        Unlock(dst);
        return out;
    }
    int ImageId(const Surface* s) {
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i] == s) {
                // Ids in the order SetUp creates the images, each block's background before its
                // foreground; a change to kinds must be matched here.
                static const int ids[] = {0, 10, 1, 2, 12, 3, 13, 4, 5};
                return ids[i];
            }
        return -1;
    }
};

// The first x (or y) of the walk's last column (row): 32 - offset + 32k, the first one >= 608 (448).
int LastEdge(int offset, int limit) {
    // Offset 0 gives 608, a last column of 32 pixels. Offset 10 goes 22, 54 and on to 598 and 630,
    // a last column cut to 10 pixels by the view's edge.
    int v = 32 - offset;
    while (v < limit) v += 32;
    return v;
}

TEST_F(Layers, BothPassesMatchThePixelModelAtEveryCameraThatMatters) {
    // The world is 50 * 32 = 1600 pixels each way, so (960, 1120) is the last camera whose 640 x
    // 480 view still fits.
    struct Camera { int x, y; } cameras[] = {
        {0, 0}, {960, 1120}, {10, 0}, {0, 10}, {31, 31}, {1, 1}, {17, 29}, {500, 700}, {959, 1119}, {32, 32},
    };
    for (const Camera& c : cameras) {
        for (int pass = 0; pass < 2; ++pass) {
            Clear();
            // Advanced before the draw and not between it and the model, so BlockForCellValue
            // gives the model the same animation frame that was drawn.
            AdvanceBlockAnims();
            int result = pass == 0 ? DrawBackgroundBlocks(dst, c.x, c.y) : DrawForegroundBlocks(dst, c.x, c.y, 0);
            ASSERT_EQ(result, 0);
            std::vector<uint8_t> got = Frame();
            const int pitch = 656, ox = c.x % 32, oy = c.y % 32;
            const int lastX = LastEdge(ox, 608), lastY = LastEdge(oy, 448);
            int wrong = 0;
            for (int py = 0; py < 490 && wrong < 5; ++py) {
                for (int px = 0; px < pitch && wrong < 5; ++px) {
                    // Everything outside the 640 x 480 view, row padding and spare rows too, must
                    // keep the backdrop.
                    uint8_t expected = BACKDROP;
                    if (px < 640 && py < 480) {
                        int wx = c.x + px, wy = c.y + py;
                        int v = levelMap.layers[0][wx / 32 + wy / 32 * W];
                        bool border = px < 32 - ox || py < 32 - oy || px >= lastX || py >= lastY;
                        const BlockRecord* b = BlockForCellValue(v);
                        if (pass == 0 && v != 0) {
                            uint8_t p = Pattern(ImageId(b->images[0]), wx % 32, wy % 32);
                            // Only see-through blocks are keyed in this pass; for the others index
                            // 0 overwrites the backdrop.
                            if (!(b->flags & BLKF_SEETHROUGH) || p != 0) expected = p;
                        }
                        // The foreground pass treats cell value 0 by position: in a border cell it
                        // draws block 0's foreground, in the interior it skips the cell. Index 0
                        // is skipped whatever the block's flags.
                        if (pass == 1 && (border || v != 0) && b->images[1]) {
                            uint8_t p = Pattern(ImageId(b->images[1]), wx % 32, wy % 32);
                            if (p != 0) expected = p;
                        }
                    }
                    uint8_t actual = got[size_t(py) * pitch + px];
                    if (actual != expected) {
                        ++wrong;
                        ADD_FAILURE() << "pass " << pass << " camera " << c.x << "," << c.y << " pixel " << px << ","
                                      << py << ": " << int(actual) << " != " << int(expected);
                    }
                }
            }
        }
    }
}

TEST_F(Layers, InteriorFailuresEndThePassBorderFailuresDoNot) {
    std::vector<int16_t> cells(W * H, 0);
    cells[0] = 3 * 32;         // step 1 only, at camera (0, 0)
    cells[W + 1] = 1 * 32;     // the first interior cell
    cells[W + 2] = 2 * 32;     // an interior cell with a foreground image
    BlockRecord blocks[BLOCKS] = {};
    for (int b = 0; b < BLOCKS; ++b) blocks[b] = levelMap.blocks[b];
    ASSERT_EQ(InstallLevelMap(W, H, cells.data(), blocks, BLOCKS), 0);
    // Block 3 is used only in cell 0, which is in the border, so losing both its images leaves
    // both results at 0.
    LoseSurface(blocks[3].images[0]);
    LoseSurface(blocks[3].images[1]);
    EXPECT_EQ(DrawBackgroundBlocks(dst, 0, 0), 0);
    EXPECT_EQ(DrawForegroundBlocks(dst, 0, 0, 0), 0);
    LoseSurface(blocks[1].images[0]);
    EXPECT_EQ(DrawBackgroundBlocks(dst, 0, 0), -1);
    EXPECT_EQ(DrawForegroundBlocks(dst, 0, 0, 0), 0);   // block 1 has no foreground image
    LoseSurface(dst);
    EXPECT_EQ(DrawForegroundBlocks(dst, 0, 0, 0), -1);   // block 2's foreground in the interior
    EXPECT_EQ(DrawForegroundBlocks(dst, 0, 0, 3), -1);
}

TEST_F(Layers, CameraOutsideTheMapDrawsNothingBeyondIt) {
    Clear();
    // Only the first 10 pixels each way lie on the map, as 1590 + 10 = 1600. A camera this far
    // over the edge still gives 0, while a negative x gives -1.
    EXPECT_EQ(DrawBackgroundBlocks(dst, 1590, 1590), 0);
    std::vector<uint8_t> got = Frame();
    EXPECT_EQ(got[size_t(20) * 656 + 20], BACKDROP);   // world pixel (1610, 1610) lies outside
    EXPECT_EQ(DrawBackgroundBlocks(dst, -1, 0), -1);
}

}  // namespace
