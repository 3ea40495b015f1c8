// How the game's display starts: full screen, or a window of a whole-number scale; and whether
// frames wait for the screen's refresh.
#pragma once

struct WindowMode {
    bool fullscreen = true;
    int scale = 1;        // a window's size: scale x (640 x 480), as far as the desktop holds it
    bool vsync = true;
};

// Read by the display when a game starts (the defaults until set).
const WindowMode& GetWindowMode();
void SetWindowMode(const WindowMode& mode);
