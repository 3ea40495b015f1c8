// The game's controls: the keyboard and the first usable joystick, read once per tick and folded into one control word.
#include "device/input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/touch_controls.h"
#include "platform/input_device.h"
#include "platform/touch_input.h"

static InputSystem* directInput = nullptr;
static InputDevice* keyboardDevice = nullptr;
static InputDevice* joystickDevice = nullptr;
// For joysticks looked for after the start: the game window, the name of the one in use (for its
// warning), and those given up on in this game, which are not taken again.
static Window* inputWindow = nullptr;
static std::string joystickName;
static std::vector<Guid> droppedJoysticks;
static Guid joystickGuid{};

static uint32_t deadZone = DEFAULT_DEAD_ZONE;

static bool rumbleOn = true;

void SetJoystickRumble(bool on) { rumbleOn = on; }

void RumbleJoystick() {
    // A quarter second at three quarters of the strength: felt, not a jolt.
    if (rumbleOn && joystickDevice) Rumble(joystickDevice, 0xC000, 250);
}

// Reads a device's state, re-acquiring it once when the first read fails.
static bool ReadDevice(InputDevice* device, uint32_t size, void* state) {
    if (GetDeviceState(device, size, state) == DI_OK) return true;
    if (Acquire(device) != DI_OK) return false;
    return GetDeviceState(device, size, state) == DI_OK;
}

uint32_t ReadJoystickButtons() {
    if (!joystickDevice) return 0;
    JoyState joy;
    // Re-acquired like a tick's read, so that a pad works again after a switch away while paused.
    if (!ReadDevice(joystickDevice, sizeof joy, &joy)) return 0;
    uint32_t buttons = 0;
    for (int b = 0; b < 32; ++b)
        if (joy.rgbButtons[b] & 0x80) buttons |= 1u << b;
    return buttons;
}

void SetJoystickDeadZone(uint32_t hundredthsOfPercent) { deadZone = std::min<uint32_t>(hundredthsOfPercent, 10000); }

static constexpr uint32_t COOPERATIVE_LEVEL = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

static int Warn(const char* step) {
    std::fprintf(stderr, "vexmire: warning: no controls: %s (%s)\n", step, InputErrorText());
    return -1;
}

int OpenInput(Window* window) {
    // A second open without a close would lose the first set of devices.
    if (directInput) CloseInput();
    directInput = nullptr;
    keyboardDevice = nullptr;
    inputWindow = window;
    ClearTouches();
    droppedJoysticks.clear();

    if (DirectInputCreate(DIRECTINPUT_VERSION, &directInput) != DI_OK) {
        directInput = nullptr;
        return Warn("cannot open input");
    }
    const char* failed = nullptr;
    if (CreateDevice(directInput, GUID_SysKeyboard, &keyboardDevice) != DI_OK) {
        keyboardDevice = nullptr;
        failed = "cannot open the keyboard";
    } else if (SetDataFormat(keyboardDevice, &c_dfDIKeyboard) != DI_OK) {
        failed = "cannot set the keyboard's data format";
    } else if (SetCooperativeLevel(keyboardDevice, window, COOPERATIVE_LEVEL) != DI_OK) {
        failed = "cannot share the keyboard with the game window";
    } else if (Acquire(keyboardDevice) != DI_OK) {
        failed = "cannot acquire the keyboard";
    }
    if (failed) {
        Warn(failed);
        CloseInput();
        return -1;
    }
    EnumDevices(directInput, DIDEVTYPE_JOYSTICK, JoystickEnumCallback, window, DIEDFL_ATTACHEDONLY);
    return 0;
}

int JoystickEnumCallback(const DeviceInstance* instance, void* context) {
    Window* window = static_cast<Window*>(context);
    if (std::find(droppedJoysticks.begin(), droppedJoysticks.end(), instance->guidInstance) != droppedJoysticks.end())
        return DIENUM_CONTINUE;
    InputDevice* device = nullptr;
    if (CreateDevice(directInput, instance->guidInstance, &device) != DI_OK) return DIENUM_CONTINUE;
    if (SetDataFormat(device, &c_dfDIJoystick) != DI_OK) {
        Release(device);
        return DIENUM_CONTINUE;
    }
    if (SetCooperativeLevel(device, window, COOPERATIVE_LEVEL) != DI_OK) {
        Release(device);
        return DIENUM_CONTINUE;
    }
    PropRange range{};
    range.diph.dwSize = sizeof(PropRange);
    range.diph.dwHeaderSize = sizeof(PropHeader);
    range.diph.dwHow = DIPH_BYOFFSET;
    range.lMin = -1000;
    range.lMax = 1000;
    range.diph.dwObj = DIJOFS_X;
    bool ready = SetProperty(device, DIPROP_RANGE, &range.diph) == DI_OK;
    range.diph.dwObj = DIJOFS_Y;
    ready = ready && SetProperty(device, DIPROP_RANGE, &range.diph) == DI_OK;
    if (ready && deadZone != DEFAULT_DEAD_ZONE) {
        // Only a dead zone the player chose is set; a failure keeps the device's own.
        PropDword zone{};
        zone.diph = {sizeof(PropDword), sizeof(PropHeader), 0, DIPH_DEVICE};
        zone.dwData = deadZone;
        SetProperty(device, DIPROP_DEADZONE, &zone.diph);
    }
    ready = ready && Acquire(device) == DI_OK;
    // A joystick that got this far ends the search, set up or not.
    if (!ready) {
        Release(device);
        return DIENUM_STOP;
    }
    joystickDevice = device;
    joystickGuid = instance->guidInstance;
    joystickName = instance->tszInstanceName;
    return DIENUM_STOP;
}

// Looks for a joystick when none is in use; a newly found one is named once.
static void FindJoystick() {
    if (!directInput || !keyboardDevice || joystickDevice) return;
    EnumDevices(directInput, DIDEVTYPE_JOYSTICK, JoystickEnumCallback, inputWindow, DIEDFL_ATTACHEDONLY);
    if (joystickDevice) std::fprintf(stderr, "vexmire: joystick \"%s\" in use\n", joystickName.c_str());
}

void InputDevicesChanged() { FindJoystick(); }

// A pad that slept or was unplugged: the game goes on with the keyboard (and any other pad).
static void DropJoystick() {
    std::fprintf(stderr, "vexmire: warning: the joystick \"%s\" cannot be read (%s); it is no longer used\n",
                 joystickName.c_str(), InputErrorText());
    droppedJoysticks.push_back(joystickGuid);
    Unacquire(joystickDevice);
    Release(joystickDevice);
    joystickDevice = nullptr;
    FindJoystick();
}

ControlBindings DefaultControlBindings() {
    ControlBindings b;
    b.keys[0] = {DIK_UP};
    b.keys[1] = {DIK_DOWN};
    b.keys[2] = {DIK_LEFT};
    b.keys[3] = {DIK_RIGHT};
    b.keys[4] = {DIK_LCONTROL, DIK_RCONTROL};
    b.keys[5] = {DIK_LSHIFT, DIK_RSHIFT};
    b.keys[6] = {DIK_LMENU, DIK_RMENU};
    b.keys[7] = {DIK_SPACE};
    for (int bit = 4; bit < 8; ++bit) b.buttons[bit] = {bit - 4};
    return b;
}

static ControlBindings bindings = DefaultControlBindings();

void SetControlBindings(const ControlBindings& wanted) {
    // Only codes that index the device states are kept, so reading can never go past them.
    for (int bit = 0; bit < 8; ++bit) {
        bindings.keys[bit].clear();
        for (int key : wanted.keys[bit])
            if (key >= 0 && key < 256) bindings.keys[bit].push_back(key);
        bindings.buttons[bit].clear();
        for (int button : wanted.buttons[bit])
            if (button >= 0 && button < 32) bindings.buttons[bit].push_back(button);
    }
}

bool AnyKeyHeld(const std::vector<int>& keys) {
    uint8_t state[256];
    if (!keyboardDevice || keys.empty() || !ReadDevice(keyboardDevice, sizeof state, state)) return false;
    for (int key : keys)
        if (key >= 0 && key < 256 && (state[key] & 0x80)) return true;
    return false;
}

// Controls that act on their press, held when a pause ended: left out of the word until released.
static int heldSincePause = 0;
static constexpr int PRESS_CONTROLS = CTRL_FIRE | CTRL_SWITCH;

static int ReadWord();

void ForgetPressesAfterPause() {
    // Read once and thrown away: this also clears what the devices noted meanwhile.
    const int word = ReadWord();
    heldSincePause = word < 0 ? 0 : word & PRESS_CONTROLS;
}

int ReadControls() {
    const int word = ReadWord();
    if (word < 0) return word;
    heldSincePause &= word;
    return word & ~heldSincePause;
}

static int ReadWord() {
    // The page's touch controls give the word keys would; elsewhere no finger is ever noted.
    int word = TouchControlWord();
    if (keyboardDevice) {
        uint8_t keys[256];
        if (!ReadDevice(keyboardDevice, sizeof keys, keys)) return -1;
        // A key or button that went down and up again since the last tick counts as held for this
        // one, so that a tap shorter than a tick (or than a frame on a busy machine) reaches the
        // game once.
        uint8_t pressed[256];
        if (GetDevicePresses(keyboardDevice, sizeof pressed, pressed) == DI_OK)
            for (int key = 0; key < 256; ++key) keys[key] |= pressed[key] & 0x80;
        for (int bit = 0; bit < 8; ++bit)
            for (int key : bindings.keys[bit])
                if (keys[key] & 0x80) word |= 1 << bit;
    }
    if (joystickDevice) {
        JoyState joy;
        if (!ReadDevice(joystickDevice, sizeof joy, &joy)) {
            DropJoystick();
            return word;
        }
        JoyState pressed;
        if (GetDevicePresses(joystickDevice, sizeof pressed, &pressed) == DI_OK)
            for (int b = 0; b < 32; ++b) joy.rgbButtons[b] |= pressed.rgbButtons[b] & 0x80;
        if (joy.lX < 0)
            word |= CTRL_LEFT;
        else if (joy.lX > 0)
            word |= CTRL_RIGHT;
        if (joy.lY < 0)
            word |= CTRL_UP;
        else if (joy.lY > 0)
            word |= CTRL_DOWN;
        for (int bit = 0; bit < 8; ++bit)
            for (int button : bindings.buttons[bit])
                if (joy.rgbButtons[button] & 0x80) word |= 1 << bit;
    }
    return word;
}

void CloseInput() {
    heldSincePause = 0;
    if (!directInput) return;
    if (keyboardDevice) {
        Unacquire(keyboardDevice);
        Release(keyboardDevice);
        keyboardDevice = nullptr;
    }
    if (joystickDevice) {
        Unacquire(joystickDevice);
        Release(joystickDevice);
        joystickDevice = nullptr;
    }
    Release(directInput);
    directInput = nullptr;
    inputWindow = nullptr;
}
