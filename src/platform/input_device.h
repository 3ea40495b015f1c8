// Input devices as the game polls them: the system keyboard as 256 key bytes and joysticks as a fixed state record.
#pragma once
#include <cstdint>

struct Window;
struct InputSystem;   // defined by the backend (sdl/ or null/)
struct InputDevice;   // defined by the backend

// Results.
constexpr int DI_OK = 0;
constexpr int DIERR_GENERIC = int(0x80004005u);
constexpr int DIERR_INVALIDPARAM = int(0x80070057u);
constexpr int DIERR_OUTOFMEMORY = int(0x8007000Eu);
constexpr int DIERR_NOTACQUIRED = int(0x8007000Cu);
constexpr int DIERR_INPUTLOST = int(0x8007001Eu);
constexpr int DIERR_OTHERAPPHASPRIO = int(0x80070005u);
constexpr int DIERR_ACQUIRED = int(0x800700AAu);
constexpr int DIERR_DEVICENOTREG = int(0x80040154u);
constexpr int DIERR_UNSUPPORTED = int(0x80004001u);
constexpr int DIERR_OLDDIRECTINPUTVERSION = int(0x8007047Eu);
constexpr int DIERR_BETADIRECTINPUTVERSION = int(0x80070481u);

constexpr uint32_t DIRECTINPUT_VERSION = 0x0300;

// Device identities.
struct Guid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
    bool operator==(const Guid&) const = default;
};
extern const Guid GUID_SysKeyboard;

// EnumDevices device types and flags, and what its callback returns.
constexpr uint32_t DIDEVTYPE_DEVICE = 1;
constexpr uint32_t DIDEVTYPE_MOUSE = 2;
constexpr uint32_t DIDEVTYPE_KEYBOARD = 3;
constexpr uint32_t DIDEVTYPE_JOYSTICK = 4;
constexpr uint32_t DIEDFL_ALLDEVICES = 0;
constexpr uint32_t DIEDFL_ATTACHEDONLY = 1;
constexpr int DIENUM_STOP = 0;
constexpr int DIENUM_CONTINUE = 1;

struct DeviceInstance {
    uint32_t dwSize;
    Guid guidInstance;       // names this device to CreateDevice
    Guid guidProduct;
    uint32_t dwDevType;      // DIDEVTYPE_* in the low byte
    char tszInstanceName[260];
    char tszProductName[260];
};
using EnumDevicesCallback = int (*)(const DeviceInstance* instance, void* context);

// SetCooperativeLevel flags.
constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;

// The two data formats a device can be read in.
struct DataFormat {
    uint32_t dwDataSize;   // bytes of the state GetDeviceState fills
    uint32_t kind;         // DIDEVTYPE_KEYBOARD or DIDEVTYPE_JOYSTICK
};
extern const DataFormat c_dfDIKeyboard;   // 256 bytes, one per key code; bit 7 set = held
extern const DataFormat c_dfDIJoystick;   // a JoyState

struct JoyState {
    int32_t lX, lY, lZ;        // left stick (X, Y); triggers (Z, left minus right)
    int32_t lRx, lRy, lRz;     // right stick (Rx, Ry)
    int32_t rglSlider[2];
    uint32_t rgdwPOV[4];       // hats in hundredths of a degree clockwise from up; 0xFFFFFFFF centred
    uint8_t rgbButtons[32];    // bit 7 set = held
};
static_assert(sizeof(JoyState) == 80);

// Axis offsets in a JoyState, as SetProperty's dwObj names them with DIPH_BYOFFSET.
constexpr uint32_t DIJOFS_X = 0;
constexpr uint32_t DIJOFS_Y = 4;
constexpr uint32_t DIJOFS_Z = 8;
constexpr uint32_t DIJOFS_RX = 12;
constexpr uint32_t DIJOFS_RY = 16;
constexpr uint32_t DIJOFS_RZ = 20;

// Properties.
constexpr int DIPROP_RANGE = 4;
constexpr int DIPROP_DEADZONE = 5;
constexpr uint32_t DIPH_DEVICE = 0;      // dwObj 0: every axis
constexpr uint32_t DIPH_BYOFFSET = 1;
struct PropHeader {
    uint32_t dwSize, dwHeaderSize, dwObj, dwHow;
};
struct PropRange {
    PropHeader diph;
    int32_t lMin, lMax;
};
struct PropDword {
    PropHeader diph;
    uint32_t dwData;
};
static_assert(sizeof(PropHeader) == 16 && sizeof(PropRange) == 24 && sizeof(PropDword) == 20);

// Before SetProperty, axes report 0..65535. The dead zone is in hundredths of a percent of the
// axis's half travel: inside it an axis reports the middle of its range exactly.
constexpr int32_t DEFAULT_AXIS_MIN = 0;
constexpr int32_t DEFAULT_AXIS_MAX = 65535;
constexpr uint32_t DEFAULT_DEAD_ZONE = 2400;

// Key codes of the keyboard state (the PC keyboard's set-1 scan codes; extended keys + 0x80).
constexpr int DIK_ESCAPE = 0x01;
constexpr int DIK_1 = 0x02;   // DIK_1..DIK_9 are 0x02..0x0A, DIK_0 is 0x0B
constexpr int DIK_0 = 0x0B;
constexpr int DIK_MINUS = 0x0C;
constexpr int DIK_EQUALS = 0x0D;
constexpr int DIK_BACK = 0x0E;
constexpr int DIK_TAB = 0x0F;
constexpr int DIK_Q = 0x10, DIK_W = 0x11, DIK_E = 0x12, DIK_R = 0x13, DIK_T = 0x14, DIK_Y = 0x15;
constexpr int DIK_U = 0x16, DIK_I = 0x17, DIK_O = 0x18, DIK_P = 0x19;
constexpr int DIK_LBRACKET = 0x1A, DIK_RBRACKET = 0x1B, DIK_RETURN = 0x1C;
constexpr int DIK_LCONTROL = 0x1D;
constexpr int DIK_A = 0x1E, DIK_S = 0x1F, DIK_D = 0x20, DIK_F = 0x21, DIK_G = 0x22, DIK_H = 0x23;
constexpr int DIK_J = 0x24, DIK_K = 0x25, DIK_L = 0x26;
constexpr int DIK_SEMICOLON = 0x27, DIK_APOSTROPHE = 0x28, DIK_GRAVE = 0x29;
constexpr int DIK_LSHIFT = 0x2A;
constexpr int DIK_BACKSLASH = 0x2B;
constexpr int DIK_Z = 0x2C, DIK_X = 0x2D, DIK_C = 0x2E, DIK_V = 0x2F, DIK_B = 0x30, DIK_N = 0x31, DIK_M = 0x32;
constexpr int DIK_COMMA = 0x33, DIK_PERIOD = 0x34, DIK_SLASH = 0x35;
constexpr int DIK_RSHIFT = 0x36;
constexpr int DIK_MULTIPLY = 0x37;
constexpr int DIK_LMENU = 0x38;
constexpr int DIK_SPACE = 0x39;
constexpr int DIK_CAPITAL = 0x3A;
constexpr int DIK_F1 = 0x3B;   // DIK_F1..DIK_F10 are 0x3B..0x44
constexpr int DIK_F10 = 0x44;
constexpr int DIK_NUMLOCK = 0x45, DIK_SCROLL = 0x46;
constexpr int DIK_NUMPAD7 = 0x47, DIK_NUMPAD8 = 0x48, DIK_NUMPAD9 = 0x49, DIK_SUBTRACT = 0x4A;
constexpr int DIK_NUMPAD4 = 0x4B, DIK_NUMPAD5 = 0x4C, DIK_NUMPAD6 = 0x4D, DIK_ADD = 0x4E;
constexpr int DIK_NUMPAD1 = 0x4F, DIK_NUMPAD2 = 0x50, DIK_NUMPAD3 = 0x51, DIK_NUMPAD0 = 0x52;
constexpr int DIK_DECIMAL = 0x53;
constexpr int DIK_F11 = 0x57, DIK_F12 = 0x58;
constexpr int DIK_NUMPADENTER = 0x9C;
constexpr int DIK_RCONTROL = 0x9D;
constexpr int DIK_DIVIDE = 0xB5;
constexpr int DIK_SYSRQ = 0xB7;
constexpr int DIK_RMENU = 0xB8;
constexpr int DIK_PAUSE = 0xC5;
constexpr int DIK_HOME = 0xC7, DIK_UP = 0xC8, DIK_PRIOR = 0xC9;
constexpr int DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD;
constexpr int DIK_END = 0xCF, DIK_DOWN = 0xD0, DIK_NEXT = 0xD1, DIK_INSERT = 0xD2, DIK_DELETE = 0xD3;
constexpr int DIK_LWIN = 0xDB, DIK_RWIN = 0xDC, DIK_APPS = 0xDD;

// `version` 0x0300 up to 0x0800. The instance handle of other systems has no counterpart here.
int DirectInputCreate(uint32_t version, InputSystem** out);
// GUID_SysKeyboard, or a joystick's guidInstance from EnumDevices. DIERR_DEVICENOTREG for any other.
int CreateDevice(InputSystem* system, const Guid& guid, InputDevice** out);
// Calls back once per device of the type (0: every type) until the callback says DIENUM_STOP.
int EnumDevices(InputSystem* system, uint32_t devType, EnumDevicesCallback callback, void* context,
                uint32_t flags);

// Both fail with DIERR_ACQUIRED while the device is acquired.
int SetDataFormat(InputDevice* device, const DataFormat* format);
// With DISCL_FOREGROUND the device can be acquired and read only while `window` is the
// foreground window; it is unacquired when the window loses the foreground.
int SetCooperativeLevel(InputDevice* device, Window* window, uint32_t flags);
// DIPROP_RANGE (a PropRange) or DIPROP_DEADZONE (a PropDword, 0..10000) of one joystick axis
// (DIPH_BYOFFSET) or of all of them (DIPH_DEVICE with dwObj 0).
int SetProperty(InputDevice* device, int property, const PropHeader* header);
// DIERR_OTHERAPPHASPRIO while a foreground device's window is not in the foreground.
int Acquire(InputDevice* device);
int Unacquire(InputDevice* device);
// The state in the data format set, `size` being exactly its size. DIERR_NOTACQUIRED or
// DIERR_INPUTLOST while not acquired (the state is then not written).
int GetDeviceState(InputDevice* device, uint32_t size, void* state);

// The keys or buttons that went down since this device's last GetDevicePresses (or since it was
// acquired), in the data format's layout with bit 7 set for each; a joystick's axes read zero and
// its hats centred. A key pressed and released again between two reads of the state shows here,
// though GetDeviceState never saw it held. Fails as GetDeviceState does (nothing is then cleared).
int GetDevicePresses(InputDevice* device, uint32_t size, void* state);

// Beyond polling: a joystick's rumble at `strength` (0..65535) for `ms` milliseconds, where the
// device has one (DIERR_UNSUPPORTED otherwise, and for the keyboard).
int Rumble(InputDevice* device, uint16_t strength, uint32_t ms);
// Gamepad mappings for unusual pads, in SDL's gamecontrollerdb.txt format, read by every input
// object created from now on ("" for none). The backend warns about a file it cannot use.
void SetGamepadMappingsFile(const char* path);

void Release(InputDevice* device);
// Releases the devices still made by it too.
void Release(InputSystem* system);

// What the last failing call of this layer said about its cause, in words ("" when none).
const char* InputErrorText();

// Shared by the backends: a raw axis reading between rawMin and rawMax, with everything within
// deadZone (0..10000 of the half travel) of the middle read as the middle, and the rest scaled
// so that the edge of the dead zone reads just off the middle and the ends read lMin and lMax.
int32_t ScaleAxis(int32_t raw, int32_t rawMin, int32_t rawMax, uint32_t deadZone, int32_t lMin, int32_t lMax);
// For the backends' GetDevicePresses: the presses a device noted (a byte per key, or per button
// for a joystick) into `state` in the device's layout, then cleared.
void HandOutPresses(bool keyboard, uint8_t presses[256], void* state);
