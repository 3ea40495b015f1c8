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

// The built-in push button's window procedure.
intptr_t ButtonWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void DrawButton(Window* button);

// Message queue internals used by the window code.
void DiscardMessagesFor(Window* window);
// Drops the queued keyboard and mouse messages of a window and its children.
void DiscardInputMessagesFor(Window* window);
bool AnyWindowNeedsPaint();
