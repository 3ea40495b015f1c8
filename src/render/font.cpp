// The HUD's bitmap font: run-length-coded glyphs, checked when loaded, drawn clipped into a locked surface.
#include "render/font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "res/resource_file.h"

// Checks a font image once, when it is loaded, so that drawing and measuring can follow its
// offsets and codes without testing the source again. The image starts with a table of
// little-endian offsets, counted from the table's end; each leads to a width byte and then the
// coded rows. A load drops the previous font first and stores its pointers only after the last
// glyph has passed, so a refused image leaves no font, and drawing and measuring then do nothing.
static constexpr int FIRST_CHAR = 32;
static constexpr int GLYPHS = 96;
static constexpr size_t OFFSET_TABLE = GLYPHS * 4;

static uint8_t* fontData = nullptr;
// Points into fontData just past the offset table, and is null exactly when fontData is; it must
// never be freed by itself.
static const uint8_t* glyphBase = nullptr;
static char fontError[512] = "";

const char* FontErrorText() { return fontError; }

static int32_t ReadLE32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void FreeFont() {
    std::free(fontData);
    fontData = nullptr;
    glyphBase = nullptr;
}

// Walks one glyph's 21 rows without drawing: true when every code and literal byte lies before
// `end`.
static bool GlyphFits(const uint8_t* glyph, const uint8_t* end, int code) {
    if (glyph >= end) {
        std::snprintf(fontError, sizeof fontError, "glyph %d of the font starts past the end of the file", code);
        return false;
    }
    // A glyph of width 0 has no codes in its rows: it draws nothing and only moves the pen.
    const int width = *glyph++;
    for (int row = 0; row < FONT_HEIGHT; ++row) {
        for (int column = 0; column < width;) {
            if (glyph >= end) {
                std::snprintf(fontError, sizeof fontError, "glyph %d of the font runs past the end of the file", code);
                return false;
            }
            // The code is a signed byte: 0xFB is -5 and skips five columns, while 3 announces
            // three pixel bytes. A zero moves no column but still uses up a byte, so the loop
            // cannot run on past `end`.
            int run = int8_t(*glyph++);
            if (run < 0) {
                column -= run;
            } else if (run > 0) {
                // Compares the run with the bytes left, so the pointer moves only once the whole
                // run is known to fit.
                if (end - glyph < run) {
                    std::snprintf(fontError, sizeof fontError,
                                  "glyph %d of the font runs past the end of the file", code);
                    return false;
                }
                glyph += run;
                column += run;
            }
        }
    }
    return true;
}

int LoadFontFromMemory(uint8_t* data, size_t length) {
    FreeFont();
    if (!data) return -1;
    if (length < OFFSET_TABLE) {
        std::snprintf(fontError, sizeof fontError,
                      "the font file is %zu bytes long, too short for its table of %d glyph offsets",
                      length, GLYPHS);
        std::free(data);
        return -1;
    }
    const uint8_t* base = data + OFFSET_TABLE;
    const uint8_t* end = data + length;
    for (int k = 0; k < GLYPHS; ++k) {
        int32_t offset = ReadLE32(data + 4 * k);
        // The length test above keeps this subtraction from wrapping. A file of exactly 384 bytes
        // is all table, so its first offset is already refused.
        if (offset < 0 || size_t(offset) >= length - OFFSET_TABLE) {
            std::snprintf(fontError, sizeof fontError,
                          "glyph %d of the font has offset %d, outside the file", FIRST_CHAR + k, int(offset));
            std::free(data);
            return -1;
        }
        if (!GlyphFits(base + offset, end, FIRST_CHAR + k)) {
            std::free(data);
            return -1;
        }
    }
    fontData = data;
    glyphBase = base;
    fontError[0] = '\0';
    return 0;
}

int LoadFont() {
    FreeFont();
    size_t length = 0;
    uint8_t* data = LoadResourceFile("ARB11I.FNT", nullptr, 0, &length);
    if (!data) {
        std::snprintf(fontError, sizeof fontError, "the HUD font: %s", ResourceErrorText());
        return -1;
    }
    return LoadFontFromMemory(data, length);
}

void DrawFontString(const SurfaceDesc* surface, const char* text, int x, int y) {
    if (!glyphBase || !surface || !surface->lpSurface || !text) return;
    const int64_t width = surface->dwWidth, height = surface->dwHeight, pitch = surface->lPitch;
    int64_t penX = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int k = *p;
        if (k < FIRST_CHAR || k >= FIRST_CHAR + GLYPHS) continue;   // no glyph: nothing drawn
        const uint8_t* glyph = glyphBase + ReadLE32(fontData + 4 * (k - FIRST_CHAR));
        const int w = *glyph++;
        for (int row = 0; row < FONT_HEIGHT; ++row) {
            // A row off the surface is still decoded, because the next row's codes begin only
            // where this row's end.
            const int64_t screenY = int64_t(y) + row;
            const bool rowVisible = screenY >= 0 && screenY < height;
            uint8_t* line = rowVisible ? surface->lpSurface + screenY * pitch : nullptr;
            for (int column = 0; column < w;) {
                int run = int8_t(*glyph++);
                if (run < 0) {
                    column -= run;   // transparent: whatever is below stays
                } else if (run > 0) {
                    if (rowVisible) {
                        // Clips the run to the surface: five pixels starting at column -3 give
                        // from = 0 and to = 2, and the source moves on three bytes to match.
                        const int64_t from = std::max<int64_t>(penX + column, 0);
                        const int64_t to = std::min<int64_t>(penX + column + run, width);
                        const uint8_t* pixels = glyph + (from - penX - column);
                        for (int64_t i = from; i < to; ++i) line[i] = *pixels++;
                    }
                    // Moves past the whole run, however much of it was clipped.
                    glyph += run;
                    column += run;
                }
            }
        }
        // Neighbouring glyphs overlap by two columns.
        penX += w - 2;
    }
}

int FontStringWidth(const char* text) {
    if (!glyphBase || !text) return 0;
    int width = 0, last = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < FIRST_CHAR || *p >= FIRST_CHAR + GLYPHS) continue;
        last = glyphBase[ReadLE32(fontData + 4 * (*p - FIRST_CHAR))];
        // Follows the pen of DrawFontString: glyphs 10 and 12 wide add 8 and 10, and the final 2
        // makes 20.
        width += last - 2;
    }
    // The last glyph's two overlap columns are its own.
    return last ? width + 2 : 0;
}
