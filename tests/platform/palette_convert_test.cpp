// Palette frame to ARGB8888: every index through its palette entry, pitches on both sides honoured.
#include <gtest/gtest.h>

#include <vector>

#include "platform/palette_convert.h"

namespace {

TEST(PaletteConvert, EveryIndexBecomesOpaqueArgbOfItsEntry) {
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(0x5A)};
    // 37 x 9 pixels (not a multiple of the eight-pixel step) in rows of 48 bytes, out in rows of 160.
    const int w = 37, h = 9, pitch = 48, outPitch = 160;
    std::vector<uint8_t> in(pitch * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) in[y * pitch + x] = uint8_t(y * 37 + x);
    std::vector<uint32_t> out(outPitch / 4 * h + 1, 0x12345678u);
    ConvertPaletteFrame(in.data(), pitch, w, h, palette, out.data(), outPitch);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < outPitch / 4; ++x) {
            uint32_t got = out[y * outPitch / 4 + x];
            if (x >= w) {
                ASSERT_EQ(got, 0x12345678u) << "padding written at " << x << "," << y;
                continue;
            }
            const PaletteEntry& e = palette[uint8_t(y * 37 + x)];
            ASSERT_EQ(got, 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue) << x << "," << y;
        }
    }
    EXPECT_EQ(out.back(), 0x12345678u);
}

}  // namespace
