// Palette frame to ARGB8888: every index through its palette entry, pitches on both sides honoured,
// the vector and the table path alike.
#include <gtest/gtest.h>

#include <vector>

#include "platform/palette_convert.h"

namespace {

TEST(PaletteConvert, EveryIndexBecomesOpaqueArgbOfItsEntry) {
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(0x5A)};
    // Widths below, at and past the 64-pixel vector step, rows padded on both sides.
    for (bool vector : {true, false}) {
        AllowVectorPaletteConvert(vector);
        for (int w : {1, 37, 64, 100, 640}) {
            const int h = 9, pitch = w + 16, outPitch = 4 * w + 24;
            std::vector<uint8_t> in(pitch * h, 0xEE);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) in[y * pitch + x] = uint8_t(y * 37 + x * 11);
            std::vector<uint32_t> out(outPitch / 4 * h + 1, 0x12345678u);
            ConvertPaletteFrame(in.data(), pitch, w, h, palette, out.data(), outPitch);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < outPitch / 4; ++x) {
                    uint32_t got = out[y * outPitch / 4 + x];
                    if (x >= w) {
                        ASSERT_EQ(got, 0x12345678u) << "padding written at " << x << "," << y << " width " << w;
                        continue;
                    }
                    const PaletteEntry& e = palette[uint8_t(y * 37 + x * 11)];
                    ASSERT_EQ(got, 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue)
                        << x << "," << y << " width " << w << (vector ? " vector" : " table");
                }
            }
            EXPECT_EQ(out.back(), 0x12345678u);
        }
    }
    AllowVectorPaletteConvert(true);
}

}  // namespace
