// How the game's display starts, as the settings and the command line chose.
#include "platform/window_mode.h"

static WindowMode mode;

const WindowMode& GetWindowMode() { return mode; }

void SetWindowMode(const WindowMode& wanted) {
    mode = wanted;
    if (mode.scale < 1) mode.scale = 1;
}
