// The pad as the launcher and its Information box read it: presses of its buttons and pushes of its stick or d-pad.
#include "app/launcher/launcher_pad.h"

#include "device/input.h"
#include "platform/input_device.h"
#include "platform/window.h"

static InputSystem* padSystem = nullptr;
static InputDevice* pad = nullptr;
static Window* padWindow = nullptr;   // the window the pad is read for
static bool primed = false;           // the last state is known, so changes are presses
static int lastDirections = 0;
static uint32_t lastButtons = 0;

// A stick pushed past half its travel, or the d-pad (read through the same axes), is a direction.
static constexpr int32_t AXIS_RANGE = 1000, PUSHED = 500;

static int TakePad(const DeviceInstance* instance, void*) {
    InputDevice* device = nullptr;
    if (CreateDevice(padSystem, instance->guidInstance, &device) != DI_OK) return DIENUM_CONTINUE;
    PropRange range{{sizeof(PropRange), sizeof(PropHeader), DIJOFS_X, DIPH_BYOFFSET}, -AXIS_RANGE, AXIS_RANGE};
    bool ready = SetDataFormat(device, &c_dfDIJoystick) == DI_OK && SetProperty(device, DIPROP_RANGE, &range.diph) == DI_OK;
    range.diph.dwObj = DIJOFS_Y;
    ready = ready && SetProperty(device, DIPROP_RANGE, &range.diph) == DI_OK;
    if (!ready) {
        Release(device);
        return DIENUM_CONTINUE;
    }
    pad = device;
    padWindow = nullptr;
    primed = false;
    return DIENUM_STOP;
}

static void FindPad() {
    if (padSystem && !pad) EnumDevices(padSystem, DIDEVTYPE_JOYSTICK, TakePad, nullptr, DIEDFL_ATTACHEDONLY);
}

void OpenLauncherPad() {
    if (padSystem) return;
    if (DirectInputCreate(DIRECTINPUT_VERSION, &padSystem) != DI_OK) {
        padSystem = nullptr;
        return;
    }
    FindPad();
}

void CloseLauncherPad() {
    if (pad) {
        Unacquire(pad);
        Release(pad);
    }
    pad = nullptr;
    padWindow = nullptr;
    if (padSystem) Release(padSystem);
    padSystem = nullptr;
}

void LauncherPadDevicesChanged() { FindPad(); }

// DI_OK with the state, or why it cannot be read now.
static int ReadState(Window* window, JoyState* state) {
    if (window != padWindow) {
        // Read only for the window in front: a pad pressed while the player is elsewhere does nothing here.
        Unacquire(pad);
        int result = SetCooperativeLevel(pad, window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
        if (result != DI_OK) return result;
        padWindow = window;
        primed = false;
    }
    if (GetDeviceState(pad, sizeof *state, state) == DI_OK) return DI_OK;
    primed = false;
    int result = Acquire(pad);
    return result != DI_OK ? result : GetDeviceState(pad, sizeof *state, state);
}

PadPresses ReadLauncherPad(Window* window) {
    PadPresses presses;
    if (!pad || !window) return presses;
    JoyState state;
    int result = ReadState(window, &state);
    if (result == DIERR_INPUTLOST) {
        // Unplugged: let it go, and take the next one that is (or will be) attached.
        Release(pad);
        pad = nullptr;
        padWindow = nullptr;
        FindPad();
    }
    if (result != DI_OK) return presses;
    int directions = 0;
    if (state.lX <= -PUSHED) directions |= CTRL_LEFT;
    if (state.lX >= PUSHED) directions |= CTRL_RIGHT;
    if (state.lY <= -PUSHED) directions |= CTRL_UP;
    if (state.lY >= PUSHED) directions |= CTRL_DOWN;
    uint32_t buttons = 0;
    for (int b = 0; b < 32; ++b)
        if (state.rgbButtons[b] & 0x80) buttons |= 1u << b;
    if (primed) {
        presses.directions = directions & ~lastDirections;
        presses.buttons = buttons & ~lastButtons;
    }
    primed = true;
    lastDirections = directions;
    lastButtons = buttons;
    return presses;
}
