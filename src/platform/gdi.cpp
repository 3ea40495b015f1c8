// Painting: device contexts over a window's picture or a bitmap, BitBlt, and 8-bit BMP resources.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/window_internal.h"

// Gives windows a small painting interface: pictures decoded from resources are copied, and
// rectangles and text drawn, into the pixel array of a top-level window. Child windows have no
// picture of their own here, so each drawing call finds the top-level window, adds the context's
// origin and stays inside its clip. Painting runs from BeginPaint, which makes the context, to
// EndPaint, which frees it and hands the finished picture to the backend. A bitmap reaches the
// screen by being selected into a memory context that BitBlt reads from.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // top row first, `width` bytes a row
    uint32_t colors[256] = {};     // 0x00RRGGBB
};

// Unlike a Bitmap, holds final colours with alpha instead of palette indices, so it can be handed
// out without a colour table.
struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Serves as one of two kinds, told apart by `window`: the drawing calls need it set, while
// SelectObject refuses such a context.
struct DeviceContext {
    Window* window = nullptr;      // painting into this window's picture, or
    Bitmap* selected = nullptr;    // a memory context holding a bitmap
    Rect clip{};                   // in the top-level picture, for a window context
    // Added to window coordinates to reach the top-level picture; stays 0 for a top-level window.
    int originX = 0, originY = 0;
    uint32_t textColor = 0x000000;
};

// Built byte by byte, so neither the alignment of `p` nor the host's byte order matters: 01 02 00
// 00 gives 0x0201, 513.
static uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
static uint16_t ReadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// An uncompressed 8-bit BMP file: file header, info header, colour table, rows padded to 4 bytes.
static std::unique_ptr<Bitmap> DecodeBmp(const uint8_t* data, size_t size) {
    // 54 bytes are the 14-byte file header plus the smallest info header accepted, 40 bytes, so
    // the fixed offsets read below lie within the data.
    if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return nullptr;
    uint32_t dataOffset = ReadLE32(data + 10);
    uint32_t infoSize = ReadLE32(data + 14);
    int32_t width = int32_t(ReadLE32(data + 18));
    int32_t height = int32_t(ReadLE32(data + 22));
    uint16_t planes = ReadLE16(data + 26);
    uint16_t bits = ReadLE16(data + 28);
    uint32_t compression = ReadLE32(data + 30);
    uint32_t colorsUsed = ReadLE32(data + 46);
    if (infoSize < 40 || planes != 1 || bits != 8 || compression != 0) return nullptr;
    // A negative height marks rows stored top first; otherwise the file starts with the bottom
    // row.
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    // A count of 0 means the full table of 256 in this format; the upper limit keeps the copy
    // within `colors`.
    if (colorsUsed == 0 || colorsUsed > 256) colorsUsed = 256;
    uint64_t tableStart = 14 + uint64_t(infoSize);
    if (tableStart + uint64_t(colorsUsed) * 4 > size) return nullptr;
    // Rounds up to a multiple of 4: a width of 5 gives a stride of 8. The 64-bit sums keep the
    // size checks from wrapping.
    uint64_t stride = (uint64_t(width) + 3) & ~uint64_t(3);
    if (uint64_t(dataOffset) + stride * uint64_t(height) > size) return nullptr;

    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    // Entries are stored blue, green, red, unused. Colours past colorsUsed stay black, so any
    // pixel index can still be looked up.
    for (uint32_t i = 0; i < colorsUsed; ++i) {
        const uint8_t* q = data + tableStart + i * 4;
        bitmap->colors[i] = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
    bitmap->pixels.resize(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        // For a bottom-up file 3 rows high, row 0 comes from file row 2 and row 2 from file row 0.
        int fileRow = topDown ? row : height - 1 - row;
        const uint8_t* src = data + dataOffset + stride * uint64_t(fileRow);
        std::copy(src, src + width, bitmap->pixels.begin() + ptrdiff_t(row) * width);
    }
    return bitmap;
}

// The caller owns the result and frees it with DeleteObject; null when the resource is not found
// or DecodeBmp rejects it.
Bitmap* LoadBitmap(const Instance* instance, const char* name) {
    const Resource* r = FindResource(instance, name);
    return r ? DecodeBmp(r->data, r->size).release() : nullptr;
}

int DeleteObject(Bitmap* bitmap) {
    delete bitmap;
    return bitmap ? 1 : 0;
}

int BitmapWidth(const Bitmap* bitmap) { return bitmap ? bitmap->width : 0; }
int BitmapHeight(const Bitmap* bitmap) { return bitmap ? bitmap->height : 0; }

// The returned icon belongs to the cache and must not be deleted by the caller. Entries hold
// pointers to the icons, so earlier results stay valid when the vector grows. A failed decode is
// not remembered and is tried again on the next call.
Icon* LoadIcon(const Instance* instance, const char* name) {
    // Icons are loaded once per class and shared, as system icons are.
    static std::vector<std::pair<const Resource*, std::unique_ptr<Icon>>> loaded;
    const Resource* r = FindResource(instance, name);
    if (!r) return nullptr;
    for (auto& entry : loaded)
        if (entry.first == r) return entry.second.get();
    auto bitmap = DecodeBmp(r->data, r->size);
    if (!bitmap) return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->width = bitmap->width;
    icon->height = bitmap->height;
    icon->argb.resize(bitmap->pixels.size());
    for (size_t i = 0; i < bitmap->pixels.size(); ++i) {
        uint8_t index = bitmap->pixels[i];
        // Palette index 0 is transparent whatever its colour; the other indices become fully
        // opaque.
        icon->argb[i] = index == 0 ? 0 : 0xFF000000u | bitmap->colors[index];
    }
    loaded.emplace_back(r, std::move(icon));
    return loaded.back().second.get();
}

const uint32_t* IconPixels(const Icon* icon, int* width, int* height) {
    if (!icon) return nullptr;
    *width = icon->width;
    *height = icon->height;
    return icon->argb.data();
}

// Allocates the context that EndPaint deletes, so the two calls must be paired with the same
// PaintStruct.
DeviceContext* BeginPaint(Window* window, PaintStruct* paint) {
    if (!IsWindow(window) || !paint) return nullptr;
    Window* top = TopLevelOf(window);
    auto* dc = new DeviceContext;
    dc->window = window;
    if (window->parent) {
        dc->originX = window->x;
        dc->originY = window->y;
    }
    dc->clip = Rect{dc->originX, dc->originY, dc->originX + window->width, dc->originY + window->height};
    // A child may reach past the picture: one at x 40 and 100 wide in a window 120 wide is clipped
    // at 120, not 140.
    dc->clip.right = std::min(dc->clip.right, top->width);
    dc->clip.bottom = std::min(dc->clip.bottom, top->height);
    paint->dc = dc;
    // Must be read before needsErase is cleared below, or the caller would never be told of the
    // erase.
    paint->erase = window->needsErase ? 1 : 0;
    paint->paint = Rect{0, 0, window->width, window->height};
    // Only a top-level window is filled with its class brush, as the fill covers the whole
    // picture; a child just gets the erase flag.
    if (window->needsErase && !window->parent && !top->pixels.empty())
        std::fill(top->pixels.begin(), top->pixels.end(), BrushColor(window->windowClass->desc.background));
    window->needsPaint = false;
    window->needsErase = false;
    return dc;
}

int EndPaint(Window* window, const PaintStruct* paint) {
    // Freed before the window is checked, so the context does not leak when the window was
    // destroyed during painting.
    if (paint) delete paint->dc;
    if (!IsWindow(window)) return 0;
    Window* top = TopLevelOf(window);
    // The display's owner shows the game's frames, never its window picture.
    if (top != WindowDisplayOwner() && !top->pixels.empty())
        BackendPresentWindow(top, top->pixels.data(), top->width, top->height);
    return 1;
}

DeviceContext* CreateCompatibleDC(DeviceContext*) { return new DeviceContext; }

int DeleteDC(DeviceContext* dc) {
    delete dc;
    return dc ? 1 : 0;
}

// The bitmap is only borrowed: neither replacing it nor DeleteDC frees it, and it must outlive its
// use by BitBlt.
Bitmap* SelectObject(DeviceContext* dc, Bitmap* bitmap) {
    if (!dc || dc->window) return nullptr;
    Bitmap* previous = dc->selected;
    dc->selected = bitmap;
    return previous;
}

// Copies only from a memory context with a bitmap to a window context. Pixels outside the bitmap
// or the clip are skipped one by one, so a partly hidden copy still succeeds.
int BitBlt(DeviceContext* dst, int x, int y, int width, int height, DeviceContext* src, int srcX, int srcY,
           uint32_t rop) {
    if (!dst || !src || rop != SRCCOPY || !dst->window || !src->selected) return 0;
    if (!IsWindow(dst->window)) return 0;
    Window* top = TopLevelOf(dst->window);
    // Having no picture to draw into counts as success, as it does in both FillRect functions.
    if (top->pixels.empty()) return 1;
    const Bitmap* b = src->selected;
    for (int row = 0; row < height; ++row) {
        int sy = srcY + row, dy = dst->originY + y + row;
        if (sy < 0 || sy >= b->height || dy < dst->clip.top || dy >= dst->clip.bottom) continue;
        for (int col = 0; col < width; ++col) {
            int sx = srcX + col, dx = dst->originX + x + col;
            if (sx < 0 || sx >= b->width || dx < dst->clip.left || dx >= dst->clip.right) continue;
            top->pixels[size_t(dy) * top->width + dx] = b->colors[b->pixels[size_t(sy) * b->width + sx]];
        }
    }
    return 1;
}

// The type of the last argument picks the overload: an int is a brush looked up by BrushColor, a
// uint32_t is the colour itself.
int FillRect(DeviceContext* dc, const Rect* rect, int brush) {
    if (!dc || !rect || !dc->window || !IsWindow(dc->window)) return 0;
    Window* top = TopLevelOf(dc->window);
    if (top->pixels.empty()) return 1;
    const uint32_t colour = BrushColor(brush);
    // Intersecting with the clip first leaves the loops no per-pixel test; an empty intersection
    // makes left >= right or topRow >= bottom, and nothing is drawn.
    const int left = std::max(dc->clip.left, dc->originX + rect->left), right = std::min(dc->clip.right, dc->originX + rect->right);
    const int topRow = std::max(dc->clip.top, dc->originY + rect->top), bottom = std::min(dc->clip.bottom, dc->originY + rect->bottom);
    for (int y = topRow; y < bottom; ++y)
        for (int x = left; x < right; ++x) top->pixels[size_t(y) * top->width + x] = colour;
    return 1;
}

uint32_t SetTextColor(DeviceContext* dc, uint32_t color) {
    if (!dc) return 0;
    uint32_t previous = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return previous;
}

int TextWidth(DeviceContext* dc, const char* text) {
    UiFont font;
    if (!dc || !dc->window || !IsWindow(dc->window) || !text || !OpenUiFont(dc->window->instance, &font)) return 0;
    return UiTextWidth(font, text, std::strlen(text));
}

int TextLineHeight(DeviceContext* dc) {
    UiFont font;
    if (!dc || !dc->window || !IsWindow(dc->window) || !OpenUiFont(dc->window->instance, &font)) return 0;
    return font.lineHeight;
}

int FillRect(DeviceContext* dc, const Rect* rect, uint32_t color) {
    if (!dc || !dc->window || !IsWindow(dc->window) || !rect) return 0;
    Window* top = TopLevelOf(dc->window);
    if (top->pixels.empty()) return 1;
    Canvas canvas{top->pixels, top->width, top->height, dc->clip};
    for (int y = rect->top; y < rect->bottom; ++y)
        for (int x = rect->left; x < rect->right; ++x) canvas.Put(dc->originX + x, dc->originY + y, color & 0xFFFFFF);
    return 1;
}

// Where the line that starts at `from` ends within [from, end) so that it fits `width`: after the
// last whole word that fits (a single word wider than the line stands alone). *next is where the
// line after it starts, the spaces between them skipped.
static size_t LineEnd(const UiFont& font, const char* text, size_t from, size_t end, int width, size_t* next) {
    size_t fit = from, i = from;
    while (i < end) {
        size_t wordEnd = i;
        while (wordEnd < end && text[wordEnd] != ' ') ++wordEnd;
        // The first word is taken whatever its width, which guarantees that each line advances.
        // With 10-pixel letters and a width of 60, "one two three" stops before "two", since "one
        // two" needs 70: the line ends at 3 and the next starts at 4.
        if (fit > from && UiTextWidth(font, text + from, wordEnd - from) > width) break;
        fit = wordEnd;
        i = wordEnd;
        while (i < end && text[i] == ' ') ++i;
    }
    *next = i;
    return fit;
}

// Lays `text` out in lines that fit `width` (DT_WORDBREAK; a line feed always breaks), calling
// line(from, to, y) for each with y from 0; returns the height of the whole.
template <typename LineFn>
static int LayOutText(const UiFont& font, const char* text, size_t n, int width, uint32_t format, LineFn line) {
    int y = 0;
    for (size_t paragraph = 0;;) {
        size_t end = paragraph;
        while (end < n && text[end] != '\n') ++end;
        size_t from = paragraph;
        // Runs at least once, so an empty paragraph still takes a line: "a\n" is two lines high
        // and an empty text one.
        do {
            size_t next = end;
            size_t lineEnd = (format & DT_WORDBREAK) ? LineEnd(font, text, from, end, width, &next) : end;
            line(from, lineEnd, y);
            y += font.lineHeight;
            from = next;
        } while (from < end);
        if (end >= n) break;
        paragraph = end + 1;
    }
    return y;
}

int DrawText(DeviceContext* dc, const char* text, int length, Rect* rect, uint32_t format) {
    if (!dc || !dc->window || !IsWindow(dc->window) || !text || !rect) return 0;
    UiFont font;
    if (!OpenUiFont(dc->window->instance, &font)) return 0;
    // A negative length means the text ends at its terminator; otherwise `length` is an upper
    // limit and an earlier terminator still ends it.
    const size_t n = length < 0 ? std::strlen(text) : strnlen(text, size_t(length));
    Window* top = TopLevelOf(dc->window);
    const bool draw = !(format & DT_CALCRECT) && !top->pixels.empty();
    Canvas canvas{top->pixels, top->width, top->height, dc->clip};
    const int width = rect->right - rect->left;
    // Measuring and drawing share this one layout, so a height obtained with DT_CALCRECT matches
    // what is later drawn at the same width and format.
    const int height = LayOutText(font, text, n, width, format, [&](size_t from, size_t to, int y) {
        if (!draw) return;
        int x = rect->left;
        // Each line is centred by itself: 40 pixels of text in a width of 100 start 30 further
        // right.
        if (format & DT_CENTER) x += (width - UiTextWidth(font, text + from, to - from)) / 2;
        DrawUiText(canvas, font, text + from, to - from, dc->originX + x, dc->originY + rect->top + y + font.ascent,
                   dc->textColor);
    });
    // Only the bottom edge is adjusted; the width stays as the caller gave it, even if a long word
    // exceeds it.
    if (format & DT_CALCRECT) rect->bottom = rect->top + height;
    return height;
}

// Needs no device context, so a height can be known before a window exists; it breaks lines as
// DrawText does with DT_WORDBREAK.
int UiTextHeight(const Instance* instance, const char* text, int width) {
    UiFont font;
    if (!text || !OpenUiFont(instance, &font)) return 0;
    return LayOutText(font, text, std::strlen(text), width, DT_WORDBREAK, [](size_t, size_t, int) {});
}
