// The built-in push button: hover and pressed states, its own bevelled look, and the click command.
#include <algorithm>
#include <cstring>

#include "platform/window_internal.h"

// Colours of the button face in its three states, and of its edges and caption.
static const uint32_t FACE_NORMAL = 0x34466A, FACE_HOVER = 0x4B6396, FACE_PRESSED = 0x223049;
static const uint32_t EDGE_LIGHT = 0x9FB6E0, EDGE_DARK = 0x111827, OUTLINE = 0x05070C;
static const uint32_t CAPTION = 0xF4F7FF, CAPTION_SHADOW = 0x0A0F1A;
static const uint32_t FOCUS_RING = 0xFFC94A;

// Draws straight into the top-level window's picture, so it needs a child button and a picture
// that exists; otherwise it returns with nothing drawn. Later passes paint over earlier ones:
// face, bevel, focus ring, outline, caption.
void DrawButton(Window* button) {
    Window* top = TopLevelOf(button);
    if (!top || top == button || top->pixels.empty()) return;
    // The clip is the part of the button inside the picture, because the loops below run over the
    // whole button even where it sticks out.
    Canvas canvas{top->pixels, top->width, top->height,
                  Rect{std::max(button->x, 0), std::max(button->y, 0), std::min(button->x + button->width, top->width),
                       std::min(button->y + button->height, top->height)}};
    // x1 and y1 are the last pixels inside: x 10 with width 80 gives x1 = 89.
    int x0 = button->x, y0 = button->y, x1 = button->x + button->width - 1, y1 = button->y + button->height - 1;
    bool down = button->pressed;
    uint32_t face = down ? FACE_PRESSED : button->hover ? FACE_HOVER : FACE_NORMAL;
    for (int y = y0; y <= y1; ++y) {
        // A soft vertical gradient keeps the face from looking flat.
        int shade = down ? 0 : (y1 - y) * 24 / std::max(1, y1 - y0);
        // With 31 rows, shade is 24 on the top row, 12 in the middle and 0 at the bottom; a
        // pressed face stays flat.
        uint32_t c = Blend(face, 0xFFFFFF, shade);
        for (int x = x0; x <= x1; ++x) canvas.Put(x, y, c);
    }
    // Swapping the light and dark edges makes the pressed button look sunk.
    uint32_t light = down ? EDGE_DARK : EDGE_LIGHT, dark = down ? EDGE_LIGHT : EDGE_DARK;
    for (int x = x0 + 1; x < x1; ++x) {
        canvas.Put(x, y0 + 1, light);
        canvas.Put(x, y1 - 1, dark);
    }
    for (int y = y0 + 1; y < y1; ++y) {
        canvas.Put(x0 + 1, y, light);
        canvas.Put(x1 - 1, y, dark);
    }
    if (GetFocus() == button) {
        // The keyboard's and the pad's button: a bright ring inside the outline, seen at a glance.
        for (int d = 1; d <= 2; ++d) {
            for (int x = x0 + d; x <= x1 - d; ++x) {
                canvas.Put(x, y0 + d, FOCUS_RING);
                canvas.Put(x, y1 - d, FOCUS_RING);
            }
            for (int y = y0 + d; y <= y1 - d; ++y) {
                canvas.Put(x0 + d, y, FOCUS_RING);
                canvas.Put(x1 - d, y, FOCUS_RING);
            }
        }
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
    if (!OpenUiFont(button->instance, &font)) return;
    const char* text = button->title.c_str();
    int offset = down ? 1 : 0;   // a pressed caption sinks with the face
    // A 40 pixel caption in a 100 pixel button starts 30 pixels in, or 31 while pressed.
    int tx = x0 + (button->width - UiTextWidth(font, text, std::strlen(text))) / 2 + offset;
    int baseline = y0 + (button->height - font.lineHeight) / 2 + font.ascent + offset;
    // The shadow goes first so that the caption covers it where they overlap.
    DrawUiText(canvas, font, text, std::strlen(text), tx + 1, baseline + 1, CAPTION_SHADOW);
    DrawUiText(canvas, font, text, std::strlen(text), tx, baseline, CAPTION);
}

// A click is a press on the button and a release over it. `captured` lasts from press to release,
// while `pressed` says whether the pointer is over the button in that time.
intptr_t ButtonWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    int x = PointX(lParam), y = PointY(lParam);
    bool inside = x >= 0 && y >= 0 && x < window->width && y < window->height;
    switch (message) {
    case WM_MOUSEMOVE:
        // Repaints only on a change. During a press, dragging off the button raises it and
        // dragging back sinks it again.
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
        // A release whose press did not begin on this button is ignored.
        if (!window->captured) return 0;
        // Worked out before the next line clears `pressed`.
        bool clicked = window->pressed && inside;
        window->captured = window->pressed = false;
        window->hover = inside;
        SetMouseCapture(nullptr);
        InvalidateRect(window, nullptr, 0);
        // Sent last, with the state settled and the capture given back, because the parent's
        // handler runs inside this call.
        if (clicked && window->parent)
            SendMessage(window->parent, WM_COMMAND, MakeWParam(uint32_t(window->id), BN_CLICKED),
                        reinterpret_cast<intptr_t>(window));
        return 0;
    }
    // The focus ring appears or goes, so the button must be redrawn.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, 0);
        return 0;
    // Sends the same command as a mouse click, without passing through the pressed state.
    case BM_CLICK:
        if (window->parent)
            SendMessage(window->parent, WM_COMMAND, MakeWParam(uint32_t(window->id), BN_CLICKED),
                        reinterpret_cast<intptr_t>(window));
        return 0;
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(window, &ps);
        // DrawButton finds the picture itself and ignores the context; BeginPaint is still needed
        // to clear the paint flags, and EndPaint to show the result.
        DrawButton(window);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}
