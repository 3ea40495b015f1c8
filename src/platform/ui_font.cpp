// The window layer's own text: the "VXUIFONT" resource, measured and drawn into a window's picture.
#include <vector>

#include "platform/window_internal.h"

// The font resource: "VXUF", line height, ascent, first character, count, then per character
// advance, width, rows, left, top (above the baseline), a pad byte and the LE32 offset of its
// width x rows coverage bytes, counted from the end of the records.
struct Glyph {
    int advance, width, rows, left, top;
    const uint8_t* coverage;
};

bool OpenUiFont(const Instance* instance, UiFont* font) {
    const Resource* r = FindResource(instance, "VXUIFONT");
    if (!r || r->size < 8 || r->data[0] != 'V' || r->data[1] != 'X' || r->data[2] != 'U' || r->data[3] != 'F')
        return false;
    font->data = r->data;
    font->size = r->size;
    font->lineHeight = r->data[4];
    font->ascent = r->data[5];
    font->first = r->data[6];
    font->count = r->data[7];
    return 8 + size_t(font->count) * 10 <= r->size;
}

static bool GetGlyph(const UiFont& font, int ch, Glyph* g) {
    if (ch < font.first || ch >= font.first + font.count) return false;
    const uint8_t* rec = font.data + 8 + size_t(ch - font.first) * 10;
    g->advance = rec[0];
    g->width = rec[1];
    g->rows = rec[2];
    g->left = int8_t(rec[3]);
    g->top = int8_t(rec[4]);
    uint32_t offset = uint32_t(rec[6]) | uint32_t(rec[7]) << 8 | uint32_t(rec[8]) << 16 | uint32_t(rec[9]) << 24;
    size_t start = 8 + size_t(font.count) * 10 + offset;
    if (start > font.size || size_t(g->width) * size_t(g->rows) > font.size - start) return false;
    g->coverage = font.data + start;
    return true;
}

void Canvas::Mix(int x, int y, uint32_t c, int alpha) {
    if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
        uint32_t& p = pixels[size_t(y) * width + x];
        p = Blend(p, c, alpha);
    }
}

uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = int((under >> shift) & 0xFF), b = int((over >> shift) & 0xFF);
        out |= uint32_t((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

void DrawUiText(Canvas& canvas, const UiFont& font, const char* text, size_t length, int x, int baseline,
                uint32_t color) {
    for (size_t i = 0; i < length && text[i]; ++i) {
        Glyph g;
        if (!GetGlyph(font, uint8_t(text[i]), &g)) continue;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                int a = g.coverage[size_t(row) * g.width + col];
                if (a) canvas.Mix(x + g.left + col, baseline - g.top + row, color, a);
            }
        x += g.advance;
    }
}

int UiTextWidth(const UiFont& font, const char* text, size_t length) {
    int w = 0;
    for (size_t i = 0; i < length && text[i]; ++i) {
        Glyph g;
        if (GetGlyph(font, uint8_t(text[i]), &g)) w += g.advance;
    }
    return w;
}
