// What both input backends (sdl/, null/) keep of an input device the same way: the records behind
// input_device.h's handles, with the fields its functions act on alike. Only the backends include it.
#pragma once
#include <cstdint>

#include "platform/input_device.h"

struct InputSystem {};

struct AxisSetting {
    int32_t lMin = DEFAULT_AXIS_MIN, lMax = DEFAULT_AXIS_MAX;
    uint32_t deadZone = DEFAULT_DEAD_ZONE;
};

// A backend's InputDevice derives from this and adds what names its device there.
struct InputDeviceRecord {
    InputSystem* system = nullptr;
    const DataFormat* format = nullptr;
    Window* window = nullptr;
    uint32_t cooperative = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    bool acquired = false;
    bool lost = false;   // unacquired by a loss of the foreground, not yet told
    AxisSetting axes[6];
    uint8_t presses[256] = {};   // keys (or buttons 0-31) gone down since the last GetDevicePresses
};
