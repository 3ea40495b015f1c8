// The sharp scale: whole multiples are plain copies, other sizes blend at most one sample at each edge
// between two source pixels, and a picture of any size comes out inside its rows.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/palette_convert.h"
#include "platform/sharp_scale.h"

namespace {

TEST(SharpScale, EnlargementIsTheSmallestWholeNumberReachingTheSize) {
    struct Case { int dw, dh, k; } cases[] = {
        {640, 480, 1}, {1024, 768, 2}, {1280, 960, 2}, {1440, 1080, 3}, {500, 375, 1}, {2560, 1920, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(SharpEnlargement(640, 480, c.dw, c.dh), c.k) << c.dw << "x" << c.dh;
    EXPECT_EQ(SharpEnlargement(0, 480, 1024, 768), 1);
}

TEST(SharpScale, AxesBlendOnlyAtSourceEdges) {
    struct Case {
        int src, dst, k;
        std::vector<int> first;
        std::vector<int> weight;
    } cases[] = {
        {2, 3, 2, {0, 0, 1}, {0, 128, 0}},            // one blended column between two crisp ones
        {2, 4, 2, {0, 0, 1, 1}, {0, 0, 0, 0}},        // a whole multiple: copies
        {3, 3, 1, {0, 1, 2}, {0, 0, 0}},
        {4, 2, 1, {0, 2}, {128, 128}},                // shrinking averages neighbours
        {1, 5, 5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SharpAxis axis = BuildSharpAxis(c.src, c.dst, c.k);
        ASSERT_EQ(axis.first.size(), size_t(c.dst));
        for (int x = 0; x < c.dst; ++x) {
            EXPECT_EQ(axis.first[x], c.first[x]) << c.src << "->" << c.dst << " at " << x;
            EXPECT_EQ(axis.weight[x], c.weight[x]) << c.src << "->" << c.dst << " at " << x;
        }
    }
    // The game's frame on common screens: at most one blended line at each edge between two source
    // lines, every source line shown, and nothing read past the last.
    for (auto [src, dst] : {std::pair{480, 768}, std::pair{640, 1024}, std::pair{480, 1080}}) {
        SharpAxis axis = BuildSharpAxis(src, dst, SharpEnlargement(src, src, dst, dst));
        std::vector<int> blendsAtEdge(static_cast<size_t>(src), 0);
        std::vector<bool> shown(static_cast<size_t>(src), false);
        for (int x = 0; x < dst; ++x) {
            const int first = axis.first[x];
            ASSERT_GE(first, 0);
            ASSERT_LT(first + (axis.weight[x] ? 1 : 0), src);
            if (x > 0) {
                EXPECT_GE(first, axis.first[x - 1]);
            }
            shown[size_t(first)] = true;
            if (axis.weight[x]) {
                shown[size_t(first) + 1] = true;
                EXPECT_LE(++blendsAtEdge[size_t(first)], 1) << src << "->" << dst << " at " << x;
            }
        }
        for (int i = 0; i < src; ++i) EXPECT_TRUE(shown[size_t(i)]) << "line " << i << " lost, " << src << "->" << dst;
    }
    EXPECT_TRUE(BuildSharpAxis(0, 10, 1).first.empty());
}

TEST(SharpScale, PicturesComeOutCrispOrBlendedInsideTheirRows) {
    const uint32_t a = 0xFF0000FFu, b = 0xFF00FF00u, c = 0xFFFF0000u, d = 0xFFFFFFFFu;
    // 2 x 2 with padded rows on both sides.
    std::vector<uint32_t> src = {a, b, 0x1234, c, d, 0x1234};
    const int dstPitch = 5 * 4;
    std::vector<uint32_t> rows;

    std::vector<uint32_t> out(5 * 4, 0xDEADu);
    SharpScale(src.data(), 3 * 4, 2, 2, out.data(), dstPitch, BuildSharpAxis(2, 4, 2), BuildSharpAxis(2, 4, 2), rows);
    const uint32_t doubled[4][4] = {{a, a, b, b}, {a, a, b, b}, {c, c, d, d}, {c, c, d, d}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out[y * 5 + x], doubled[y][x]) << x << "," << y;
        EXPECT_EQ(out[y * 5 + 4], 0xDEADu) << "row padding written";
    }

    std::fill(out.begin(), out.end(), 0xDEADu);
    SharpScale(src.data(), 3 * 4, 2, 2, out.data(), dstPitch, BuildSharpAxis(2, 3, 2), BuildSharpAxis(2, 3, 2), rows);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[2], b);
    EXPECT_EQ(out[2 * 5], c);
    EXPECT_EQ(out[2 * 5 + 2], d);
    EXPECT_EQ(out[1], 0xFF007F7Fu);            // half a, half b
    EXPECT_EQ(out[5 + 1], 0xFF7F7F7Fu);        // a quarter of each
    EXPECT_EQ(out[3], 0xDEADu);
}

// The game's frame to common screens, straight and through a palette (with and without its colour
// pairs): each output pixel is its two source pixels per axis blended by the axes' weights, whichever
// instructions computed it.
TEST(SharpScale, WholeFramesMatchTheBlendOfTheirAxes) {
    const int sw = 640, sh = 480;
    std::vector<uint8_t> indices(size_t(sw) * sh);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i * 2654435761u >> 13);
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i * 0x010305u & 0xFFFFFFu);
    ColourPairs pairs;
    BuildColourPairs(table, pairs);
    std::vector<uint32_t> argb(indices.size());
    for (size_t i = 0; i < indices.size(); ++i) argb[i] = table[indices[i]];
    auto mix = [](uint32_t p, uint32_t q, int w, int c) { return ((p >> c & 255) * (256 - w) + (q >> c & 255) * w) >> 8; };
    for (auto [dw, dh] : {std::pair{1024, 768}, std::pair{1280, 960}, std::pair{1443, 1080}, std::pair{500, 375}}) {
        const int k = SharpEnlargement(sw, sh, dw, dh);
        SharpAxis xs = BuildSharpAxis(sw, dw, k), ys = BuildSharpAxis(sh, dh, k);
        std::vector<uint32_t> straight(size_t(dw) * dh), indexed(size_t(dw) * dh), rows;
        SharpScale(argb.data(), sw * 4, sw, sh, straight.data(), dw * 4, xs, ys, rows);
        SharpScaleIndexed(indices.data(), sw, sw, sh, table, indexed.data(), dw * 4, xs, ys, rows);
        ASSERT_EQ(straight, indexed) << dw << "x" << dh;
        SharpScaleIndexed(indices.data(), sw, sw, sh, table, indexed.data(), dw * 4, xs, ys, rows, &pairs);
        ASSERT_EQ(straight, indexed) << dw << "x" << dh << " through colour pairs";
        for (int y = 0; y < dh; y += 7) {
            for (int x = 0; x < dw; ++x) {
                const uint32_t* r0 = &argb[size_t(ys.first[y]) * sw];
                const uint32_t* r1 = &argb[size_t(ys.second[y]) * sw];
                const int wx = xs.weight[x], wy = ys.weight[y];
                const uint32_t got = straight[size_t(y) * dw + x];
                for (int c = 0; c < 32; c += 8) {
                    uint32_t top = mix(r0[xs.first[x]], r0[xs.second[x]], wx, 0 + c) ;
                    uint32_t bottom = mix(r1[xs.first[x]], r1[xs.second[x]], wx, c);
                    uint32_t want = (top * (256 - wy) + bottom * wy) >> 8;
                    ASSERT_EQ(got >> c & 255, want) << dw << "x" << dh << " at " << x << "," << y << " channel " << c;
                }
            }
        }
    }
}

// Redrawing only what a changed source rectangle reaches gives the same output as scaling the new
// frame whole, at whole multiples, sharp sizes and shrinking, for changes anywhere (edges included).
TEST(SharpScale, RedrawnPartsMatchTheWholeScale) {
    const int sw = 64, sh = 48;
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i * 0x4F1BBCDu & 0xFFFFFFu);
    std::mt19937 rng(11);
    for (auto [dw, dh] : {std::pair{64, 48}, std::pair{128, 96}, std::pair{102, 77}, std::pair{203, 150}, std::pair{40, 30}}) {
        const int k = SharpEnlargement(sw, sh, dw, dh);
        SharpAxis xs = BuildSharpAxis(sw, dw, k), ys = BuildSharpAxis(sh, dh, k);
        std::vector<uint8_t> frame(size_t(sw) * sh);
        for (uint8_t& p : frame) p = uint8_t(rng());
        std::vector<uint32_t> shown(size_t(dw) * dh), whole(size_t(dw) * dh), rows;
        SharpScaleIndexed(frame.data(), sw, sw, sh, table, shown.data(), dw * 4, xs, ys, rows);
        for (int round = 0; round < 60; ++round) {
            Rect r{int(rng() % sw), int(rng() % sh), 0, 0};
            r.right = r.left + 1 + int(rng() % (sw - r.left));
            r.bottom = r.top + 1 + int(rng() % (sh - r.top));
            if (round < 4) r = Rect{round % 2 ? sw - 1 : 0, round / 2 ? sh - 1 : 0, 0, 0}, r.right = r.left + 1, r.bottom = r.top + 1;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) frame[size_t(y) * sw + size_t(x)] = uint8_t(rng());
            const Rect part = SharpOutputPart(xs, ys, r);
            ASSERT_LT(part.left, part.right);
            ASSERT_LT(part.top, part.bottom);
            SharpScaleIndexedPart(frame.data(), sw, sw, sh, table, shown.data(), dw * 4, xs, ys, rows, part);
            SharpScaleIndexed(frame.data(), sw, sw, sh, table, whole.data(), dw * 4, xs, ys, rows);
            ASSERT_EQ(shown, whole) << dw << "x" << dh << ", source " << r.left << "," << r.top << "-" << r.right << ","
                                    << r.bottom;
        }
    }
    SharpAxis xs = BuildSharpAxis(sw, 128, 2), ys = BuildSharpAxis(sh, 96, 2);
    const Rect none = SharpOutputPart(xs, ys, Rect{10, 10, 10, 20});
    EXPECT_EQ(none.right - none.left, 0);
}

// The whole-number path gives the sharp scale's output at its sizes, byte for byte, and a plain
// repeat of each source pixel: whole and in parts (cut anywhere, inside an enlarged pixel too), on odd
// sizes, with padded rows, with and without colour pairs, and writes nothing outside the part.
TEST(SharpScale, WholeMultiplesRepeatPixelsAsTheSharpScaleDoes) {
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i * 0x2E5BF271u & 0xFFFFFFu);
    ColourPairs pairs;
    BuildColourPairs(table, pairs);
    std::mt19937 rng(23);
    struct Case { int sw, sh, k; };
    for (const Case c : {Case{13, 7, 2}, Case{13, 7, 3}, Case{33, 17, 4}, Case{21, 5, 5}, Case{64, 48, 2}, Case{9, 11, 7}}) {
        const int srcPitch = c.sw + 3, dw = c.sw * c.k, dh = c.sh * c.k, dstPitch = (dw + 5) * 4;
        ASSERT_EQ(WholeMultiple(c.sw, c.sh, dw, dh), c.k);
        std::vector<uint8_t> frame(size_t(srcPitch) * c.sh);
        for (uint8_t& p : frame) p = uint8_t(rng());
        const SharpAxis xs = BuildSharpAxis(c.sw, dw, c.k), ys = BuildSharpAxis(c.sh, dh, c.k);
        std::vector<uint32_t> sharp(size_t(dstPitch / 4) * dh, 0xDEADBEEFu), rows, row;
        for (int round = 0; round < 40; ++round) {
            Rect part{0, 0, dw, dh};
            if (round > 0) {
                part.left = int(rng() % dw), part.top = int(rng() % dh);
                part.right = part.left + 1 + int(rng() % (dw - part.left));
                part.bottom = part.top + 1 + int(rng() % (dh - part.top));
            }
            if (round == 1) part = Rect{-5, -5, dw + 9, dh + 9};   // clamped to the output
            const std::vector<uint64_t>* withPairs = round % 2 ? &pairs : nullptr;
            std::vector<uint32_t> whole(sharp.size(), 0xDEADBEEFu), before = sharp;
            SharpScaleIndexedPart(frame.data(), srcPitch, c.sw, c.sh, table, sharp.data(), dstPitch, xs, ys, rows, part,
                                  withPairs);
            // Outside the part, the whole path must leave the sharp path's earlier output alone.
            whole = before;
            WholeScaleIndexedPart(frame.data(), srcPitch, c.sw, c.sh, table, whole.data(), dstPitch, c.k, part, row,
                                  withPairs);
            ASSERT_EQ(whole, sharp) << c.sw << "x" << c.sh << " times " << c.k << ", part " << part.left << ","
                                    << part.top << "-" << part.right << "," << part.bottom;
        }
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                ASSERT_EQ(sharp[size_t(y) * (dstPitch / 4) + x], table[frame[size_t(y / c.k) * srcPitch + x / c.k]])
                    << c.sw << "x" << c.sh << " times " << c.k << " at " << x << "," << y;
        for (int y = 0; y < dh; ++y)
            for (int x = dw; x < dstPitch / 4; ++x) ASSERT_EQ(sharp[size_t(y) * (dstPitch / 4) + x], 0xDEADBEEFu);
    }
    // Only exact multiples of 2 and more, the same on both axes, take the path.
    EXPECT_EQ(WholeMultiple(640, 480, 1280, 960), 2);
    EXPECT_EQ(WholeMultiple(640, 480, 640, 480), 0);
    EXPECT_EQ(WholeMultiple(640, 480, 1280, 1440), 0);
    EXPECT_EQ(WholeMultiple(640, 480, 1440, 1080), 0);
    EXPECT_EQ(WholeMultiple(0, 480, 0, 960), 0);
}

// Each path the processor runs gives the plain path's bytes: the two sharp scales whole and in parts
// cut anywhere (block edges included), and the whole-number one, on the game's screens, odd sizes
// and padded rows, with and without colour pairs.
TEST(SharpScale, EveryPathGivesThePlainPathsBytes) {
    const SharpScalePath paths[] = {SHARP_PATH_SSE2, SHARP_PATH_AVX2, SHARP_PATH_AVX512};
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint32_t(i * 0x9E3779B1u);   // every channel, alpha too
    ColourPairs pairs;
    BuildColourPairs(table, pairs);
    std::mt19937 rng(5);
    struct Case { int sw, sh, dw, dh; } cases[] = {
        {640, 480, 1440, 1080}, {640, 480, 1024, 768}, {640, 480, 1443, 1080}, {640, 480, 500, 375},
        {640, 480, 1280, 960},  {37, 29, 101, 77},     {37, 29, 16, 12},       {17, 3, 51, 9},
    };
    for (const Case& c : cases) {
        const int srcPitch = c.sw + 5, dstPitch = c.dw + 3;
        std::vector<uint8_t> frame(size_t(srcPitch) * c.sh);
        for (uint8_t& p : frame) p = uint8_t(rng());
        std::vector<uint32_t> argb(frame.size());
        for (size_t i = 0; i < frame.size(); ++i) argb[i] = table[frame[i]];
        const int k = SharpEnlargement(c.sw, c.sh, c.dw, c.dh);
        const SharpAxis xs = BuildSharpAxis(c.sw, c.dw, k), ys = BuildSharpAxis(c.sh, c.dh, k);
        const int whole = WholeMultiple(c.sw, c.sh, c.dw, c.dh);
        std::vector<Rect> parts = {Rect{0, 0, c.dw, c.dh}, Rect{15, 1, 17, c.dh}, Rect{16, 0, 33, 2}};
        for (int i = 0; i < 12; ++i) {
            Rect r{int(rng() % c.dw), int(rng() % c.dh), 0, 0};
            r.right = r.left + 1 + int(rng() % (c.dw - r.left));
            r.bottom = r.top + 1 + int(rng() % (c.dh - r.top));
            parts.push_back(r);
        }
        // Everything a path draws, in one picture per scale: the whole and then each part over it.
        auto draw = [&](SharpScalePath path) {
            UseSharpScalePath(path);
            std::vector<uint32_t> rows, row;
            std::vector<uint32_t> out(size_t(dstPitch) * c.dh * 4, 0xDEADBEEFu);
            uint32_t* straight = out.data();
            uint32_t* indexed = straight + size_t(dstPitch) * c.dh;
            uint32_t* viaPairs = indexed + size_t(dstPitch) * c.dh;
            uint32_t* repeated = viaPairs + size_t(dstPitch) * c.dh;
            SharpScale(argb.data(), srcPitch * 4, c.sw, c.sh, straight, dstPitch * 4, xs, ys, rows);
            for (size_t i = 0; i < parts.size(); ++i) {
                SharpScaleIndexedPart(frame.data(), srcPitch, c.sw, c.sh, table, indexed, dstPitch * 4, xs, ys, rows,
                                      parts[i], i % 2 ? &pairs : nullptr);
                SharpScaleIndexedPart(frame.data(), srcPitch, c.sw, c.sh, table, viaPairs, dstPitch * 4, xs, ys, rows,
                                      parts[i], &pairs);
                if (whole)
                    WholeScaleIndexedPart(frame.data(), srcPitch, c.sw, c.sh, table, repeated, dstPitch * 4, whole,
                                          parts[i], row, i % 2 ? &pairs : nullptr);
            }
            return out;
        };
        const std::vector<uint32_t> plain = draw(SHARP_PATH_PLAIN);
        for (SharpScalePath path : paths) {
            if (!SharpScalePathRuns(path)) continue;   // the plain path's figures stand for it there
            const std::vector<uint32_t> got = draw(path);
            ASSERT_EQ(CurrentSharpScalePath(), path);
            for (size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(got[i], plain[i]) << "path " << path << ", " << c.sw << "x" << c.sh << " to " << c.dw << "x"
                                            << c.dh << ", picture " << i / (size_t(dstPitch) * c.dh) << " at "
                                            << i % (size_t(dstPitch) * c.dh) % size_t(dstPitch) << ","
                                            << i % (size_t(dstPitch) * c.dh) / size_t(dstPitch);
        }
    }
    UseSharpScalePath(SHARP_PATH_AVX512);
}

// The game's frame to 1440 x 1080 repeats every 9 output pixels, so the fixed shuffles cover every
// block of the row with 9 phases, for blocks of 8 and of 16; a shrink reading further than a block
// holds leaves its blocks to the plain path.
TEST(SharpScale, TheWidescreenAxisIsNinePhasesCoveringEveryBlock) {
    const SharpAxis xs = BuildSharpAxis(640, 1440, 3);
    for (const SharpBlocks* b : {&xs.blocks8, &xs.blocks16}) {
        ASSERT_EQ(b->base.size(), size_t(1440 / b->width));
        EXPECT_EQ(b->crisp.size(), 9u) << "blocks of " << b->width;
        for (size_t i = 0; i < b->base.size(); ++i) {
            ASSERT_EQ(b->base[i], xs.first[i * size_t(b->width)]) << "block " << i << " of " << b->width;
            ASSERT_LT(b->phase[i], 9) << "block " << i << " of " << b->width;
        }
    }
    const SharpAxis shrink = BuildSharpAxis(640, 100, 1);
    for (int base : shrink.blocks8.base) EXPECT_EQ(base, -1);
}

}  // namespace
