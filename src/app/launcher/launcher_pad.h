// The pad as the launcher and its Information box read it: presses of its buttons and pushes of its stick or d-pad.
#pragma once
#include <cstdint>

struct Window;

// What happened on the pad since the last read: directions pushed (CTRL_UP... of device/input.h,
// from the middle out) and buttons pressed (bit n for button n), none while nothing changed.
struct PadPresses {
    int directions = 0;
    uint32_t buttons = 0;
};

// Looks for the first attached pad; fine without one (one plugged in later is found on a device
// change). Closing gives everything back.
void OpenLauncherPad();
void CloseLauncherPad();
void LauncherPadDevicesChanged();
// The presses made while `window` had the keyboard (a pad is read only for the window in front).
// What is held when reading starts (or starts again, as after a game) is no press.
PadPresses ReadLauncherPad(Window* window);
