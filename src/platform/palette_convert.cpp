// Palette frame to ARGB8888: one lookup per pixel through a table of the 256 colours made once per frame.
#include "platform/palette_convert.h"

#include <cstddef>

void ConvertPaletteFrame(const uint8_t* pixels, int pitch, int width, int height,
                         const PaletteEntry palette[256], uint32_t* out, int outPitch) {
    uint32_t argb[256];
    for (int i = 0; i < 256; ++i)
        argb[i] = 0xFF000000u | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 |
                  uint32_t(palette[i].blue);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = pixels + ptrdiff_t(y) * pitch;
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + ptrdiff_t(y) * outPitch);
        int x = 0;
        // Eight at a time: independent loads and stores the processor can overlap.
        for (; x + 8 <= width; x += 8) {
            uint32_t a = argb[in[x]], b = argb[in[x + 1]], c = argb[in[x + 2]], d = argb[in[x + 3]];
            uint32_t e = argb[in[x + 4]], f = argb[in[x + 5]], g = argb[in[x + 6]], h = argb[in[x + 7]];
            row[x] = a; row[x + 1] = b; row[x + 2] = c; row[x + 3] = d;
            row[x + 4] = e; row[x + 5] = f; row[x + 6] = g; row[x + 7] = h;
        }
        for (; x < width; ++x) row[x] = argb[in[x]];
    }
}
