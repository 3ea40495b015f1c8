// The options screen from the launcher: a window of our own over it, in the window layer's font.
#pragma once

struct Window;

constexpr const char* OPTIONS_CLASS = "Vexmire Options";
constexpr const char* OPTIONS_CAPTION = "Vexmire Options";
// Client area: with the window manager's frame it stays inside a 640 x 480 screen.
constexpr int OPTIONS_WIDTH = 560, OPTIONS_HEIGHT = 410;

// Shows the screen over `owner` and returns once it is closed (Escape from its pages, Done, the
// window's close button, the pad's second button). The owner hears no key or click meanwhile.
// A WM_QUIT that arrives meanwhile closes it and stays posted.
void ShowOptionsWindow(Window* owner);
