// Fuzz target: font loading and drawing, clipped, from any bytes and at positions taken from them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first 4 bytes place the text, the next 8 are the text; the rest is the font file.
    if (size < 12) return 0;
    int x = int(int8_t(data[0])) * 3, y = int(int8_t(data[1])) * 2;
    int width = 1 + data[2] % 64, height = 1 + data[3] % 32;
    char text[9];
    std::memcpy(text, data + 4, 8);
    text[8] = '\0';
    size_t length = size - 12;
    uint8_t* file = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!file) return 0;
    std::memcpy(file, data + 12, length);
    if (LoadFontFromMemory(file, length) == 0) {
        // Exactly the surface's bytes: ASan reports any write outside them.
        const int pitch = width + 3;
        std::vector<uint8_t> pixels(size_t(pitch) * height - 3);
        SurfaceDesc desc{};
        desc.dwWidth = uint32_t(width);
        desc.dwHeight = uint32_t(height);
        desc.lPitch = pitch;
        desc.lpSurface = pixels.data();
        DrawFontString(&desc, text, x, y);
        DrawFontString(&desc, "Score: 1234567 [[[", x / 3, y / 2);
    }
    FreeFont();
    return 0;
}
