// What changed between two frames: every differing pixel is covered, nothing is reported for an
// unchanged frame, and the kept frame ends up equal to the new one.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/frame_changes.h"

namespace {

constexpr int W = 64, H = 40, PITCH = 72;

bool Covered(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// Applies `edits` (x, y pairs, each pixel incremented) to a copy of the kept frame, takes the changes
// and checks them.
std::vector<Rect> Changes(std::vector<uint8_t>& kept, const std::vector<std::pair<int, int>>& edits) {
    std::vector<uint8_t> next(size_t(PITCH) * H, 0xEE);   // the padding must never be read as pixels
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) next[size_t(y) * PITCH + size_t(x)] = kept[size_t(y) * W + size_t(x)];
    for (auto [x, y] : edits) ++next[size_t(y) * PITCH + size_t(x)];
    const std::vector<uint8_t> before = kept;
    std::vector<Rect> rects{Rect{1, 2, 3, 4}};   // replaced, not appended to
    TakeFrameChanges(next.data(), PITCH, W, H, kept.data(), rects);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(kept[size_t(y) * W + size_t(x)], next[size_t(y) * PITCH + size_t(x)]) << x << "," << y;
            if (before[size_t(y) * W + size_t(x)] != next[size_t(y) * PITCH + size_t(x)]) {
                EXPECT_TRUE(Covered(rects, x, y)) << "change at " << x << "," << y << " not reported";
            }
        }
    for (const Rect& r : rects) {
        EXPECT_TRUE(r.left >= 0 && r.left < r.right && r.right <= W && r.top >= 0 && r.top < r.bottom && r.bottom <= H)
            << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    }
    return rects;
}

TEST(FrameChanges, ReportTheChangedPartsOnly) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> edits;
        size_t rects;
        Rect first;   // checked when there is exactly one
    } cases[] = {
        {"nothing", {}, 0, {}},
        {"the first pixel", {{0, 0}}, 1, {0, 0, 8, 1}},
        {"the last pixel", {{W - 1, H - 1}}, 1, {W - 8, H - 1, W, H}},
        {"two pixels of a row", {{9, 5}, {30, 5}}, 1, {8, 5, 32, 6}},
        {"a block across a band's edge", {{20, 14}, {20, 15}, {20, 16}, {20, 17}}, 1, {16, 14, 24, 18}},
        {"far apart in separate bands", {{0, 0}, {W - 1, H - 1}}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> kept(size_t(W) * H, 7);
        std::vector<Rect> rects = Changes(kept, c.edits);
        ASSERT_EQ(rects.size(), c.rects);
        if (c.rects == 1) {
            EXPECT_EQ(rects[0].left, c.first.left);
            EXPECT_EQ(rects[0].top, c.first.top);
            EXPECT_EQ(rects[0].right, c.first.right);
            EXPECT_EQ(rects[0].bottom, c.first.bottom);
        }
    }
}

TEST(FrameChanges, RandomEditsAreAlwaysCovered) {
    std::mt19937 rng(5);
    std::vector<uint8_t> kept(size_t(W) * H);
    for (uint8_t& p : kept) p = uint8_t(rng());
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<int, int>> edits;
        for (int n = int(rng() % 12); n > 0; --n) edits.emplace_back(int(rng() % W), int(rng() % H));
        Changes(kept, edits);
        // Taken again, the same frame has nothing left to report.
        std::vector<uint8_t> copy = kept;
        std::vector<Rect> rects;
        TakeFrameChanges(copy.data(), W, W, H, kept.data(), rects);
        EXPECT_TRUE(rects.empty());
    }
    // A frame that changed everywhere is one rectangle of the whole frame.
    std::vector<std::pair<int, int>> all;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) all.emplace_back(x, y);
    std::vector<Rect> rects = Changes(kept, all);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].right - rects[0].left, W);
    EXPECT_EQ(rects[0].bottom - rects[0].top, H);
}

}  // namespace
