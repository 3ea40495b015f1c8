// The built-in push button: hover and pressed states, its own bevelled look, and the click command.
#include <algorithm>

#include "platform/window_internal.h"

// Colours of the button face in its three states, and of its edges and caption.
static const uint32_t FACE_NORMAL = 0x34466A, FACE_HOVER = 0x4B6396, FACE_PRESSED = 0x223049;
static const uint32_t EDGE_LIGHT = 0x9FB6E0, EDGE_DARK = 0x111827, OUTLINE = 0x05070C;
static const uint32_t CAPTION = 0xF4F7FF, CAPTION_SHADOW = 0x0A0F1A;

// The caption font is the "VXUIFONT" resource: "VXUF", line height, ascent, first character,
// count, then per character advance, width, rows, left, top (above the baseline), a pad byte and
// the LE32 offset of its width x rows coverage bytes, counted from the end of the records.
struct Glyph {
    int advance, width, rows, left, top;
    const uint8_t* coverage;
};

struct UiFont {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int lineHeight = 0, ascent = 0, first = 0, count = 0;
};

static bool OpenFont(const Instance* instance, UiFont* font) {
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

static uint32_t Blend(uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int a = int((under >> shift) & 0xFF), b = int((over >> shift) & 0xFF);
        out |= uint32_t((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

struct Canvas {
    std::vector<uint32_t>& pixels;
    int width, height;
    Rect clip;
    void Put(int x, int y, uint32_t c) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) pixels[size_t(y) * width + x] = c;
    }
    void Mix(int x, int y, uint32_t c, int alpha) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            uint32_t& p = pixels[size_t(y) * width + x];
            p = Blend(p, c, alpha);
        }
    }
};

static void DrawText(Canvas& canvas, const UiFont& font, const char* text, int x, int baseline, uint32_t color) {
    for (const char* p = text; *p; ++p) {
        Glyph g;
        if (!GetGlyph(font, uint8_t(*p), &g)) continue;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                int a = g.coverage[size_t(row) * g.width + col];
                if (a) canvas.Mix(x + g.left + col, baseline - g.top + row, color, a);
            }
        x += g.advance;
    }
}

static int TextWidth(const UiFont& font, const char* text) {
    int w = 0;
    for (const char* p = text; *p; ++p) {
        Glyph g;
        if (GetGlyph(font, uint8_t(*p), &g)) w += g.advance;
    }
    return w;
}

void DrawButton(Window* button) {
    Window* top = TopLevelOf(button);
    if (!top || top == button || top->pixels.empty()) return;
    Canvas canvas{top->pixels, top->width, top->height,
                  Rect{std::max(button->x, 0), std::max(button->y, 0), std::min(button->x + button->width, top->width),
                       std::min(button->y + button->height, top->height)}};
    int x0 = button->x, y0 = button->y, x1 = button->x + button->width - 1, y1 = button->y + button->height - 1;
    bool down = button->pressed;
    uint32_t face = down ? FACE_PRESSED : button->hover ? FACE_HOVER : FACE_NORMAL;
    for (int y = y0; y <= y1; ++y) {
        // A soft vertical gradient keeps the face from looking flat.
        int shade = down ? 0 : (y1 - y) * 24 / std::max(1, y1 - y0);
        uint32_t c = Blend(face, 0xFFFFFF, shade);
        for (int x = x0; x <= x1; ++x) canvas.Put(x, y, c);
    }
    uint32_t light = down ? EDGE_DARK : EDGE_LIGHT, dark = down ? EDGE_LIGHT : EDGE_DARK;
    for (int x = x0 + 1; x < x1; ++x) {
        canvas.Put(x, y0 + 1, light);
        canvas.Put(x, y1 - 1, dark);
    }
    for (int y = y0 + 1; y < y1; ++y) {
        canvas.Put(x0 + 1, y, light);
        canvas.Put(x1 - 1, y, dark);
    }
    for (int x = x0; x <= x1; ++x) {
        canvas.Put(x, y0, OUTLINE);
        canvas.Put(x, y1, OUTLINE);
    }
    for (int y = y0; y <= y1; ++y) {
        canvas.Put(x0, y, OUTLINE);
        canvas.Put(x1, y, OUTLINE);
    }
    UiFont font;
    if (!OpenFont(button->instance, &font)) return;
    const char* text = button->title.c_str();
    int offset = down ? 1 : 0;   // a pressed caption sinks with the face
    int tx = x0 + (button->width - TextWidth(font, text)) / 2 + offset;
    int baseline = y0 + (button->height - font.lineHeight) / 2 + font.ascent + offset;
    DrawText(canvas, font, text, tx + 1, baseline + 1, CAPTION_SHADOW);
    DrawText(canvas, font, text, tx, baseline, CAPTION);
}

intptr_t ButtonWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    int x = PointX(lParam), y = PointY(lParam);
    bool inside = x >= 0 && y >= 0 && x < window->width && y < window->height;
    switch (message) {
    case WM_MOUSEMOVE:
        if (window->hover != inside || (window->captured && window->pressed != inside)) {
            window->hover = inside;
            if (window->captured) window->pressed = inside;
            InvalidateRect(window, nullptr, 0);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (window->hover) {
            window->hover = false;
            InvalidateRect(window, nullptr, 0);
        }
        return 0;
    case WM_LBUTTONDOWN:
        window->captured = window->pressed = window->hover = true;
        SetMouseCapture(window);
        InvalidateRect(window, nullptr, 0);
        return 0;
    case WM_LBUTTONUP: {
        if (!window->captured) return 0;
        bool clicked = window->pressed && inside;
        window->captured = window->pressed = false;
        window->hover = inside;
        SetMouseCapture(nullptr);
        InvalidateRect(window, nullptr, 0);
        if (clicked && window->parent)
            SendMessage(window->parent, WM_COMMAND, MakeWParam(uint32_t(window->id), BN_CLICKED),
                        reinterpret_cast<intptr_t>(window));
        return 0;
    }
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(window, &ps);
        DrawButton(window);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}
