// What the window layer's own files (windows, messages, painting, buttons) share about a window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

struct RegisteredClass {
    WindowClass desc;
    std::string name;
};

struct Window {
    bool alive = true;
    bool destroying = false;                    // DestroyWindow has begun (a second call is refused)
    const RegisteredClass* windowClass = nullptr;
    std::string title;
    uint32_t style = 0, exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;   // children: relative to the parent's client area
    Window* parent = nullptr;
    Window* owner = nullptr;                    // a top-level window's owner (a box over its launcher)
    int id = 0;
    const Instance* instance = nullptr;
    bool visible = false;
    bool needsPaint = false;
    bool needsErase = false;
    std::vector<uint32_t> pixels;               // top-level windows: the client picture
    // Push-button state.
    bool hover = false, pressed = false, captured = false;
};

// The top-level window a window draws into (itself, or its parent for a child).
Window* TopLevelOf(Window* window);
// The windows ever created, oldest first (dead ones included, so that pointers are never reused).
const std::vector<Window*>& AllWindows();
Window* WindowDisplayOwner();
void SetMouseCapture(Window* window);
Window* MouseCapture();
uint32_t BrushColor(int brush);
// An icon's pixels, 0xAARRGGBB.
const uint32_t* IconPixels(const Icon* icon, int* width, int* height);

// A top-level window's picture with a clip rectangle, for drawing controls and text into it.
struct Canvas {
    std::vector<uint32_t>& pixels;
    int width, height;
    Rect clip;
    void Put(int x, int y, uint32_t c) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) pixels[size_t(y) * width + x] = c;
    }
    void Mix(int x, int y, uint32_t c, int alpha);
};
// `over` on `under` at alpha 0..255 (0x00RRGGBB).
uint32_t Blend(uint32_t under, uint32_t over, int alpha);

// The window layer's font (the "VXUIFONT" resource of the window's instance).
struct UiFont {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int lineHeight = 0, ascent = 0, first = 0, count = 0;
};
bool OpenUiFont(const Instance* instance, UiFont* font);
// Widths and drawing of the first `length` characters of `text` (fewer at a terminating zero).
int UiTextWidth(const UiFont& font, const char* text, size_t length);
void DrawUiText(Canvas& canvas, const UiFont& font, const char* text, size_t length, int x, int baseline,
                uint32_t color);
// The height DrawText with DT_WORDBREAK gives `text` in lines `width` wide (0 without the font).
int UiTextHeight(const Instance* instance, const char* text, int width);

// The built-in push button's window procedure.
intptr_t ButtonWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void DrawButton(Window* button);

// Message queue internals used by the window code.
void DiscardMessagesFor(Window* window);
// Drops the queued keyboard and mouse messages of a window and its children.
void DiscardInputMessagesFor(Window* window);
bool AnyWindowNeedsPaint();
