// Palette frame to 32-bit pixels: every index through its palette entry, pitches on both sides
// honoured, in the output's layout, the vector, pair and table paths alike.
#include <gtest/gtest.h>

#include <vector>

#include "platform/palette_convert.h"

namespace {

TEST(PaletteConvert, EveryIndexBecomesOpaqueArgbOfItsEntry) {
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(0x5A)};
    uint32_t table[256];
    BuildColourTable(palette, LAYOUT_ARGB8888, table);
    ColourPairs pairs;
    BuildColourPairs(table, pairs);
    // Widths below, at and past the 8-pixel pair step and the 64-pixel vector step, rows padded on
    // both sides; the pairs read from odd starts as well.
    for (ConvertPath path : {CONVERT_VBMI, CONVERT_PAIRS, CONVERT_TABLE}) {
        if (!SetPaletteConvertPath(path)) continue;
        for (int w : {1, 37, 64, 100, 640}) {
            const int h = 9, pitch = w + 16, outPitch = 4 * w + 24;
            std::vector<uint8_t> in(pitch * h, 0xEE);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) in[y * pitch + x] = uint8_t(y * 37 + x * 11);
            std::vector<uint32_t> out(outPitch / 4 * h + 1, 0x12345678u);
            if (path == CONVERT_PAIRS)
                ConvertIndexedFrame(in.data() + 1, pitch, w, h, table, out.data(), outPitch, &pairs);
            else
                ConvertPaletteFrame(in.data() + 1, pitch, w, h, palette, out.data(), outPitch);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < outPitch / 4; ++x) {
                    uint32_t got = out[y * outPitch / 4 + x];
                    if (x >= w) {
                        ASSERT_EQ(got, 0x12345678u) << "padding written at " << x << "," << y << " width " << w;
                        continue;
                    }
                    const PaletteEntry& e = palette[in[y * pitch + x + 1]];   // read from the second byte on
                    ASSERT_EQ(got, 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue)
                        << x << "," << y << " width " << w << " path " << path;
                }
            }
            EXPECT_EQ(out.back(), 0x12345678u);
        }
    }
    SetPaletteConvertPath(CONVERT_BEST);
}

// The output's own layout: each channel where the layout puts it, the fill or-ed in; every path.
TEST(PaletteConvert, TableFollowsTheOutputLayout) {
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(i ^ 0x55), uint8_t(255 - i), 0};
    struct Case { PixelLayout layout; uint32_t entry7; } cases[] = {
        {LAYOUT_ARGB8888, 0xFF0752F8u},
        {LAYOUT_ABGR8888, 0xFFF85207u},
        {PixelLayout{24, 16, 8, 0xFFu}, 0x0752F8FFu},   // RGBA8888
    };
    for (const Case& c : cases) {
        uint32_t table[256];
        BuildColourTable(palette, c.layout, table);
        EXPECT_EQ(table[7], c.entry7);
        ColourPairs pairs;
        BuildColourPairs(table, pairs);
        std::vector<uint8_t> in(200);
        for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 13);
        for (ConvertPath path : {CONVERT_VBMI, CONVERT_PAIRS, CONVERT_TABLE}) {
            if (!SetPaletteConvertPath(path)) continue;
            std::vector<uint32_t> out(in.size());
            ConvertIndexedFrame(in.data(), 100, 100, 2, table, out.data(), 400, &pairs);
            for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], table[in[i]]) << i << " path " << path;
        }
    }
    SetPaletteConvertPath(CONVERT_BEST);
}

}  // namespace
