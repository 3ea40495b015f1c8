// The real input devices on SDL: the keyboard as key-code bytes from SDL's key state, joysticks through the game-controller interface or raw.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input_device.h"
#include "platform/input_internal.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_mappings.h"
#include "platform/window.h"

// Offers a DirectInput-style interface to the game: a system object is created first, devices are
// made from it, given a data format and cooperative level, acquired, and then read by polling.
// Presses travel a second path: an SDL event watch marks them on acquired devices, and
// GetDevicePresses hands them out. Both reading calls pass through one check that notices lost
// focus or a detached joystick and drops the acquisition. The lists of live systems and devices
// are shared by all of this; the first system starts SDL's event and joystick support and the last
// one released shuts it down. Virtual joysticks are kept apart, each with its own hold on SDL's
// joystick support.
struct InputDevice : InputDeviceRecord {
    // Set for a device created from GUID_SysKeyboard; both handles below then stay null and the id
    // stays -1.
    bool keyboard = false;
    SDL_GameController* controller = nullptr;   // a mapped gamepad, or
    SDL_Joystick* joystick = nullptr;           // any other joystick
    SDL_JoystickID id = -1;                     // a joystick's instance id
};

// Owns every system between DirectInputCreate and Release. Whether it is empty decides when SDL
// support is started and stopped.
static std::vector<InputSystem*> systems;
// Holds only fully opened devices. The event watch walks it, so a device must leave the list
// before it is deleted.
static std::vector<InputDevice*> devices;
static bool ownJoystickInit = false;   // whether the input object's start-up holds SDL's joystick support
static std::string errorText;
// A virtual joystick's number is its position here, so single entries are not removed; the list is
// cleared as a whole.
static std::vector<SDL_Joystick*> virtualHandles;

// The pointer is good only until the next failure replaces the text. A successful call does not
// clear it, so it means something only after an error result.
const char* InputErrorText() { return errorText.c_str(); }

// Stores the reason and passes the code through, so a caller can fail in one return statement.
static int Fail(int result, const std::string& why) {
    errorText = why;
    return result;
}

// Asks SDL rather than ownJoystickInit, because a virtual joystick may have started the support as
// well.
static bool JoysticksReady() { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

// Compares the address only and does not look inside, so a null or already released device can be
// turned away without touching its memory.
static bool IsLive(const InputDevice* d) { return d && std::find(devices.begin(), devices.end(), d) != devices.end(); }

// SDL scancodes (USB usage codes) to key codes, for every key a PC keyboard has.
struct KeyPair {
    SDL_Scancode scancode;
    uint8_t key;
};
// Serves single lookups by scancode and the full keyboard read. Two scancodes may share one key
// code, as BACKSLASH and NONUSHASH do, but a scancode should stand here once, because the lookup
// stops at the first match.
static const KeyPair KEY_TABLE[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, DIK_0}, {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS}, {SDL_SCANCODE_BACKSPACE, DIK_BACK}, {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q}, {SDL_SCANCODE_W, DIK_W}, {SDL_SCANCODE_E, DIK_E}, {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T}, {SDL_SCANCODE_Y, DIK_Y}, {SDL_SCANCODE_U, DIK_U}, {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O}, {SDL_SCANCODE_P, DIK_P}, {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET}, {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL}, {SDL_SCANCODE_A, DIK_A}, {SDL_SCANCODE_S, DIK_S}, {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F}, {SDL_SCANCODE_G, DIK_G}, {SDL_SCANCODE_H, DIK_H}, {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K}, {SDL_SCANCODE_L, DIK_L}, {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE}, {SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH}, {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH}, {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X}, {SDL_SCANCODE_C, DIK_C}, {SDL_SCANCODE_V, DIK_V}, {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N}, {SDL_SCANCODE_M, DIK_M}, {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD}, {SDL_SCANCODE_SLASH, DIK_SLASH}, {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY}, {SDL_SCANCODE_LALT, DIK_LMENU}, {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7}, {SDL_SCANCODE_KP_8, DIK_NUMPAD8}, {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT}, {SDL_SCANCODE_KP_4, DIK_NUMPAD4}, {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6}, {SDL_SCANCODE_KP_PLUS, DIK_ADD}, {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2}, {SDL_SCANCODE_KP_3, DIK_NUMPAD3}, {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER}, {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE}, {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ}, {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE}, {SDL_SCANCODE_HOME, DIK_HOME}, {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR}, {SDL_SCANCODE_LEFT, DIK_LEFT}, {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END}, {SDL_SCANCODE_DOWN, DIK_DOWN}, {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT}, {SDL_SCANCODE_DELETE, DIK_DELETE}, {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN}, {SDL_SCANCODE_APPLICATION, DIK_APPS},
};

// A gamepad's buttons as a JoyState numbers them: face buttons first (A, B, X, Y), then shoulders,
// back, start, sticks, guide and the rest.
static const SDL_GameControllerButton BUTTON_ORDER[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_PADDLE1,
    SDL_CONTROLLER_BUTTON_PADDLE2, SDL_CONTROLLER_BUTTON_PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE4,
    SDL_CONTROLLER_BUTTON_TOUCHPAD,
};

// Returns 0 for a scancode outside the table, which the event watch takes as "no key" and ignores.
int KeyCodeForScancode(int scancode) {
    for (const KeyPair& p : KEY_TABLE)
        if (p.scancode == scancode) return p.key;
    return 0;
}

// A joystick's identity carries SDL's instance id, which stays the same while it is attached.
static const uint8_t JOY_TAG[4] = {'S', 'D', 'L', 'J'};

// For example, id 3 gives data1 = 3 and data4 = 'S','D','L','J',0,0,0,0. FindJoystickIndex
// rebuilds this value and compares the whole of it, so both must keep the same layout.
static Guid InstanceGuid(SDL_JoystickID id) {
    Guid g{};
    g.data1 = uint32_t(id);
    std::memcpy(g.data4, JOY_TAG, 4);
    return g;
}

// Packs SDL's 16 bytes with the low byte first, whatever the machine's byte order: bytes 78 56 34
// 12 become data1 = 0x12345678. The widening to uint32_t comes before the shifts so that a high
// top byte does not run into the sign bit of an int. Two pads of one model can share this value,
// so devices are opened by the instance GUID instead.
static Guid ProductGuid(int index) {
    SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(index);
    Guid g{};
    g.data1 = uint32_t(sdl.data[0]) | uint32_t(sdl.data[1]) << 8 | uint32_t(sdl.data[2]) << 16 | uint32_t(sdl.data[3]) << 24;
    g.data2 = uint16_t(sdl.data[4] | sdl.data[5] << 8);
    g.data3 = uint16_t(sdl.data[6] | sdl.data[7] << 8);
    std::memcpy(g.data4, sdl.data + 8, 8);
    return g;
}

// A device without DISCL_FOREGROUND passes whatever window is in front. With the flag, a null
// window counts as not in the foreground.
static bool InForeground(const InputDevice* d) {
    if (!(d->cooperative & DISCL_FOREGROUND)) return true;
    return d->window && d->window == GetForegroundWindow();
}

// A keyboard has neither handle and so always counts as attached.
static bool Attached(const InputDevice* d) {
    if (d->controller) return SDL_GameControllerGetAttached(d->controller);
    if (d->joystick) return SDL_JoystickGetAttached(d->joystick);
    return true;
}

// Keeps the numberings apart: key codes, positions in BUTTON_ORDER, and the raw device's own
// button numbers.
enum class PressFrom { keyboard, gamepad, rawJoystick };

// A pad opened as a controller has a null joystick handle, so the raw button events it also sends
// do not match it and cannot mark a wrongly numbered button. The id plays no part for the
// keyboard.
static bool PressBelongsTo(const InputDevice* d, PressFrom from, SDL_JoystickID id) {
    switch (from) {
    case PressFrom::keyboard: return d->keyboard && InForeground(d);
    case PressFrom::gamepad: return d->controller && d->id == id;
    case PressFrom::rawJoystick: return d->joystick && d->id == id;
    }
    return false;
}

// Marks the press on every acquired device it belongs to, since several devices may be open on the
// same keyboard or pad. Indexes past 255 for keys or 31 for buttons are dropped before they reach
// the presses array; button 32 of a large raw joystick, for instance, is not noted.
static void NotePress(PressFrom from, SDL_JoystickID id, int index) {
    if (index < 0 || index > (from == PressFrom::keyboard ? 255 : 31)) return;
    for (InputDevice* d : devices)
        if (d->acquired && PressBelongsTo(d, from, id)) d->presses[index] = 0x80;
}

// SDL shows every event to this watch as it is queued (on the thread that pumps them, the game's),
// before the window's loop takes it: a key or button going down is noted on each acquired device it
// belongs to, so that one released again before the next read still counts. SDL's key and button
// state would show it up by then.
static int SDLCALL WatchPresses(void*, SDL_Event* e) {
    switch (e->type) {
    case SDL_KEYDOWN:
        if (int key = KeyCodeForScancode(e->key.keysym.scancode)) NotePress(PressFrom::keyboard, -1, key);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        // The position in BUTTON_ORDER is the index ReadController uses too, so a press and a held
        // button carry the same number.
        for (size_t i = 0; i < sizeof BUTTON_ORDER / sizeof BUTTON_ORDER[0]; ++i)
            if (BUTTON_ORDER[i] == e->cbutton.button) NotePress(PressFrom::gamepad, e->cbutton.which, int(i));
        break;
    case SDL_JOYBUTTONDOWN:
        // A gamepad sends these too, for its buttons numbered as the raw device numbers them.
        NotePress(PressFrom::rawJoystick, e->jbutton.which, e->jbutton.button);
        break;
    default:
        break;
    }
    // SDL ignores what an event watch returns; the event stays queued for the window's loop either
    // way.
    return 1;
}

// Accepts versions 0x0300 to 0x0800 inclusive. After the first check *out is null on every
// failure, so a caller never sees a stale pointer.
int DirectInputCreate(uint32_t version, InputSystem** out) {
    if (!out) return Fail(DIERR_INVALIDPARAM, "no place for the object");
    *out = nullptr;
    if (version < 0x0300) return Fail(DIERR_OLDDIRECTINPUTVERSION, "version too old");
    if (version > 0x0800) return Fail(DIERR_BETADIRECTINPUTVERSION, "version too new");
    // Only the first system starts SDL support and adds the watch. A second watch would mark each
    // press twice and outlive the single removal in Release.
    if (systems.empty()) {
        // Without events there is no keyboard either, so this failure ends the call, unlike the
        // joystick one below.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return Fail(DIERR_GENERIC, std::string("SDL events: ") + SDL_GetError());
        // Without joystick support the keyboard still works.
        ownJoystickInit = SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
        if (!ownJoystickInit)
            std::fprintf(stderr, "vexmire: warning: no joysticks: %s\n", SDL_GetError());
        // SDL forgets added mappings when its game-controller support shuts down.
        HandSdlGamepadMappings();
        SDL_AddEventWatch(WatchPresses, nullptr);
    }
    *out = new InputSystem;
    systems.push_back(*out);
    return DI_OK;
}

// Turns an instance GUID back into SDL's current device index. The index can shift as joysticks
// come and go, so it is looked up afresh and not stored. Returns -1 when joystick support is off,
// the tag is absent, or the joystick has gone.
static int FindJoystickIndex(const Guid& guid) {
    if (!JoysticksReady() || std::memcmp(guid.data4, JOY_TAG, 4) != 0) return -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (InstanceGuid(SDL_JoystickGetDeviceInstanceID(i)) == guid) return i;
    return -1;
}

// The device joins the list only after it has opened; on the failure paths it is deleted here and
// *out stays null. The caller gives it back with Release, or it goes with its system.
int CreateDevice(InputSystem* system, const Guid& guid, InputDevice** out) {
    if (!system || !out) return Fail(DIERR_INVALIDPARAM, "no object");
    *out = nullptr;
    InputDevice* d = new InputDevice;
    d->system = system;
    if (guid == GUID_SysKeyboard) {
        d->keyboard = true;
    } else {
        // A pad plugged in since: SDL gets its mapping before it is asked whether it knows the pad.
        HandSdlGamepadMappings();
        int index = FindJoystickIndex(guid);
        if (index < 0) {
            delete d;
            return Fail(DIERR_DEVICENOTREG, "no such device attached");
        }
        // Only one of the two handles is ever set, and the reading, press and rumble code chooses
        // its path by which one it is.
        if (SDL_IsGameController(index))
            d->controller = SDL_GameControllerOpen(index);
        else
            d->joystick = SDL_JoystickOpen(index);
        if (!d->controller && !d->joystick) {
            delete d;
            return Fail(DIERR_GENERIC, std::string("cannot open the joystick: ") + SDL_GetError());
        }
        // Button events name their joystick by this id, not by the index, so PressBelongsTo needs
        // it.
        d->id = SDL_JoystickGetDeviceInstanceID(index);
    }
    devices.push_back(d);
    *out = d;
    return DI_OK;
}

// A device type of 0 lists the keyboard first and then the joysticks. Missing joystick support
// just shortens the list and is no error.
int EnumDevices(InputSystem* system, uint32_t devType, EnumDevicesCallback callback, void* context, uint32_t flags) {
    if (!system || !callback) return Fail(DIERR_INVALIDPARAM, "no object or callback");
    // The list is complete before the first callback runs, so a callback that opens devices or
    // stirs SDL's joystick list does not disturb the walk.
    std::vector<DeviceInstance> found;
    if (devType == 0 || devType == DIDEVTYPE_KEYBOARD) {
        DeviceInstance k{};
        k.dwSize = sizeof k;
        k.guidInstance = k.guidProduct = GUID_SysKeyboard;
        k.dwDevType = DIDEVTYPE_KEYBOARD;
        std::snprintf(k.tszInstanceName, sizeof k.tszInstanceName, "Keyboard");
        std::snprintf(k.tszProductName, sizeof k.tszProductName, "Keyboard");
        found.push_back(k);
    }
    if ((devType == 0 || devType == DIDEVTYPE_JOYSTICK) && JoysticksReady()) {
        HandSdlGamepadMappings();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            DeviceInstance j{};
            j.dwSize = sizeof j;
            j.guidInstance = InstanceGuid(SDL_JoystickGetDeviceInstanceID(i));
            j.guidProduct = ProductGuid(i);
            j.dwDevType = DIDEVTYPE_JOYSTICK;
            // SDL may have no name for a device and return null, hence the fallback below. The
            // name goes through "%s" so that a percent sign in it is not read as a format.
            const char* name = SDL_IsGameController(i) ? SDL_GameControllerNameForIndex(i) : SDL_JoystickNameForIndex(i);
            std::snprintf(j.tszInstanceName, sizeof j.tszInstanceName, "%s", name ? name : "Joystick");
            std::snprintf(j.tszProductName, sizeof j.tszProductName, "%s", name ? name : "Joystick");
            found.push_back(j);
        }
    }
    // Stopping early is the callback's normal way out and still yields DI_OK.
    for (const DeviceInstance& instance : found)
        if (callback(&instance, context) == DIENUM_STOP) break;
    return DI_OK;
}

// Keeps the pointer and not a copy, so the format must outlive the device; later reads compare
// their buffer size with its dwDataSize.
int SetDataFormat(InputDevice* d, const DataFormat* format) {
    if (!IsLive(d) || !format) return Fail(DIERR_INVALIDPARAM, "no device");
    if (d->acquired) return Fail(DIERR_ACQUIRED, "device is acquired");
    if (format->kind != (d->keyboard ? DIDEVTYPE_KEYBOARD : DIDEVTYPE_JOYSTICK))
        return Fail(DIERR_INVALIDPARAM, "format of another kind of device");
    d->format = format;
    return DI_OK;
}

int SetCooperativeLevel(InputDevice* d, Window* window, uint32_t flags) {
    if (!IsLive(d)) return Fail(DIERR_INVALIDPARAM, "no device");
    // Exactly one flag of each pair must be given. With both or neither, the two sides are equal
    // and the level is refused.
    bool oneShare = bool(flags & DISCL_EXCLUSIVE) != bool(flags & DISCL_NONEXCLUSIVE);
    bool oneFocus = bool(flags & DISCL_FOREGROUND) != bool(flags & DISCL_BACKGROUND);
    // Bits above the low four are refused, and a foreground level needs a window because
    // InForeground compares against it.
    if (!oneShare || !oneFocus || (flags & ~0xFu) || ((flags & DISCL_FOREGROUND) && !window))
        return Fail(DIERR_INVALIDPARAM, "bad cooperative level");
    if (d->acquired) return Fail(DIERR_ACQUIRED, "device is acquired");
    d->window = window;
    d->cooperative = flags;
    return DI_OK;
}

// The header says which axes are meant and the property says what follows it. Each branch checks
// dwSize before casting to the larger structure, so a short one is not read past its end.
int SetProperty(InputDevice* d, int property, const PropHeader* header) {
    if (!IsLive(d) || !header || header->dwHeaderSize != sizeof(PropHeader)) return Fail(DIERR_INVALIDPARAM, "no device or header");
    if (d->keyboard) return Fail(DIERR_UNSUPPORTED, "the keyboard has no axes");
    if (d->acquired) return Fail(DIERR_ACQUIRED, "device is acquired");
    // All six axes by default, in the order X, Y, Z, Rx, Ry, Rz that the reading code uses for
    // d->axes.
    int first = 0, last = 5;
    if (header->dwHow == DIPH_BYOFFSET) {
        // Axes lie four bytes apart in JoyState, so offset 8 picks axis 2 (Z). Offsets inside a
        // field or beyond Rz, such as those of sliders and buttons, are refused.
        if (header->dwObj % 4 != 0 || header->dwObj > DIJOFS_RZ) return Fail(DIERR_INVALIDPARAM, "no axis at that offset");
        first = last = int(header->dwObj / 4);
    } else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
        return Fail(DIERR_INVALIDPARAM, "bad property target");
    }
    if (property == DIPROP_RANGE) {
        if (header->dwSize != sizeof(PropRange)) return Fail(DIERR_INVALIDPARAM, "bad size");
        const PropRange* range = reinterpret_cast<const PropRange*>(header);
        // Keeps lMin below lMax for every range set here; a reversed or single-valued range is
        // refused before any axis changes.
        if (range->lMin >= range->lMax) return Fail(DIERR_INVALIDPARAM, "empty range");
        for (int a = first; a <= last; ++a) {
            d->axes[a].lMin = range->lMin;
            d->axes[a].lMax = range->lMax;
        }
        return DI_OK;
    }
    if (property == DIPROP_DEADZONE) {
        if (header->dwSize != sizeof(PropDword)) return Fail(DIERR_INVALIDPARAM, "bad size");
        const PropDword* zone = reinterpret_cast<const PropDword*>(header);
        // The zone is in ten-thousandths of the travel from the centre, so 2500 is a quarter and
        // 10000 all of it.
        if (zone->dwData > 10000) return Fail(DIERR_INVALIDPARAM, "dead zone above 10000");
        for (int a = first; a <= last; ++a) d->axes[a].deadZone = zone->dwData;
        return DI_OK;
    }
    return Fail(DIERR_UNSUPPORTED, "property not supported");
}

// Needs a data format first, and the foreground if the cooperative level asks for it. Acquiring
// again after a loss is the way back to reading.
int Acquire(InputDevice* d) {
    if (!IsLive(d)) return Fail(DIERR_INVALIDPARAM, "no device");
    if (!d->format) return Fail(DIERR_INVALIDPARAM, "no data format set");
    if (!InForeground(d)) return Fail(DIERR_OTHERAPPHASPRIO, "the game window is not in the foreground");
    if (!Attached(d)) return Fail(DIERR_INPUTLOST, "the joystick is no longer attached");
    d->acquired = true;
    d->lost = false;
    // Presses noted during an earlier acquisition must not turn up in the first read of this one.
    std::memset(d->presses, 0, sizeof d->presses);
    return DI_OK;
}

// Clearing the lost mark makes the next read answer "not acquired" and not "input lost", since the
// caller gave the device up itself.
int Unacquire(InputDevice* d) {
    if (!IsLive(d)) return Fail(DIERR_INVALIDPARAM, "no device");
    d->acquired = false;
    d->lost = false;
    return DI_OK;
}

// Copies SDL's key state as of the last event pump, so it goes stale if events are not pumped.
// Bytes are only ever set after the clearing, so a key code shared by two scancodes is down when
// either is.
static void ReadKeyboard(uint8_t keys[256]) {
    std::memset(keys, 0, 256);
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (const KeyPair& p : KEY_TABLE)
        if (p.scancode < count && state[p.scancode]) keys[p.key] = 0x80;
}

// A hat (or d-pad) as a point of view: hundredths of a degree clockwise from up.
static uint32_t HatAngle(bool up, bool right, bool down, bool left) {
    // The diagonals are tested first, because a single-direction test would catch them: up with
    // right must give 4500, not 0.
    if (up && right) return 4500;
    if (right && down) return 13500;
    if (down && left) return 22500;
    if (left && up) return 31500;
    if (up) return 0;
    if (right) return 9000;
    if (down) return 18000;
    if (left) return 27000;
    // No direction held; 0 would mean "up", so the centre needs a value that is no angle.
    return 0xFFFFFFFFu;
}

// Scales one of SDL's signed 16-bit axis readings to the range and dead zone set for that axis.
static int32_t Axis(const InputDevice* d, int axis, int32_t raw) {
    const AxisSetting& a = d->axes[axis];
    return ScaleAxis(raw, -32768, 32767, a.deadZone, a.lMin, a.lMax);
}

// Lets ScaleAxis work out the rest value, with raw 0 in the centre of -1 to 1 and the full dead
// zone, so that it agrees with what a stick at rest gives.
static int32_t Middle(const AxisSetting& a) { return ScaleAxis(0, -1, 1, 10000, a.lMin, a.lMax); }

// Pads whose direction keys are a hat steer with them too, as digital pads did through X and Y.
static void FoldHat(const InputDevice* d, JoyState* s, bool up, bool right, bool down, bool left) {
    if (s->lX == Middle(d->axes[0]) && left != right) s->lX = left ? d->axes[0].lMin : d->axes[0].lMax;
    if (s->lY == Middle(d->axes[1]) && up != down) s->lY = up ? d->axes[1].lMin : d->axes[1].lMax;
}

static void ReadController(const InputDevice* d, JoyState* s) {
    SDL_GameController* c = d->controller;
    s->lX = Axis(d, 0, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    s->lY = Axis(d, 1, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    // Both triggers share the Z axis as left minus right. Each runs from 0 to 32767, so left alone
    // reaches 32767, right alone -32767, and both pulled equally give 0, the same as neither.
    int triggers = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) -
                   SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    s->lZ = ScaleAxis(triggers, -32767, 32767, 0, d->axes[2].lMin, d->axes[2].lMax);
    s->lRx = Axis(d, 3, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    s->lRy = Axis(d, 4, SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    // A mapped gamepad has no sixth axis, so this one rests at its middle.
    s->lRz = Middle(d->axes[5]);
    for (size_t i = 0; i < sizeof BUTTON_ORDER / sizeof BUTTON_ORDER[0]; ++i)
        s->rgbButtons[i] = SDL_GameControllerGetButton(c, BUTTON_ORDER[i]) ? 0x80 : 0;
    bool up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    bool right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    bool down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    bool left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s->rgdwPOV[0] = HatAngle(up, right, down, left);
    FoldHat(d, s, up, right, down, left);
}

static void ReadRawJoystick(const InputDevice* d, JoyState* s) {
    SDL_Joystick* j = d->joystick;
    int axes = SDL_JoystickNumAxes(j);
    int32_t* fields[6] = {&s->lX, &s->lY, &s->lZ, &s->lRx, &s->lRy, &s->lRz};
    // A missing axis reads as its middle and not 0, which in a range of 0 to 1000 would be a stick
    // pushed all the way over.
    for (int a = 0; a < 6; ++a) *fields[a] = a < axes ? Axis(d, a, SDL_JoystickGetAxis(j, a)) : Middle(d->axes[a]);
    // Axes 6 and 7 become the two sliders with a fixed range of 0 to 65535, which SetProperty does
    // not reach.
    for (int a = 6; a < 8; ++a)
        s->rglSlider[a - 6] = a < axes ? ScaleAxis(SDL_JoystickGetAxis(j, a), -32768, 32767, 0, 0, 65535) : 0;
    // Buttons past 32 and hats past 4 are left out, as the loops would otherwise write beyond what
    // they are meant to fill. Entries the device lacks keep the values GetDeviceState put there.
    int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int b = 0; b < buttons; ++b) s->rgbButtons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
    int hats = std::min(SDL_JoystickNumHats(j), 4);
    for (int h = 0; h < hats; ++h) {
        Uint8 v = SDL_JoystickGetHat(j, h);
        s->rgdwPOV[h] = HatAngle(v & SDL_HAT_UP, v & SDL_HAT_RIGHT, v & SDL_HAT_DOWN, v & SDL_HAT_LEFT);
        // Only the first hat steers; the others are reported as points of view alone.
        if (h == 0) FoldHat(d, s, v & SDL_HAT_UP, v & SDL_HAT_RIGHT, v & SDL_HAT_DOWN, v & SDL_HAT_LEFT);
    }
}

// Whether the device can be read now (DI_OK), as GetDeviceState and GetDevicePresses both ask.
static int Readable(InputDevice* d, uint32_t size, void* state) {
    if (!IsLive(d) || !state) return Fail(DIERR_INVALIDPARAM, "no device");
    if (!d->format || size != d->format->dwDataSize) return Fail(DIERR_INVALIDPARAM, "size differs from the data format");
    // Loss is noticed only here, when a read is tried. The device then stays unacquired until
    // Acquire is called, even if the window comes back to the front.
    if (d->acquired && (!InForeground(d) || !Attached(d))) {
        d->acquired = false;
        d->lost = true;
    }
    if (!d->acquired) {
        // A loss is reported once: the first read after it gives DIERR_INPUTLOST, and further ones
        // DIERR_NOTACQUIRED.
        bool lost = d->lost;
        d->lost = false;
        return lost ? Fail(DIERR_INPUTLOST, "input lost (window in the background or joystick detached)")
                    : Fail(DIERR_NOTACQUIRED, "device not acquired");
    }
    return DI_OK;
}

int GetDeviceState(InputDevice* d, uint32_t size, void* state) {
    if (int r = Readable(d, size, state)) return r;
    if (d->keyboard) {
        ReadKeyboard(static_cast<uint8_t*>(state));
        return DI_OK;
    }
    // Polled: the joystick's state as it is now, not as of the last event pump.
    SDL_JoystickUpdate();
    JoyState s{};
    // Hats the device lacks must read as centred; the zero from the initializer would mean "up".
    for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    if (d->controller)
        ReadController(d, &s);
    else
        ReadRawJoystick(d, &s);
    std::memcpy(state, &s, sizeof s);
    return DI_OK;
}

// Takes the same buffer size as GetDeviceState, but fills it from the presses the event watch has
// noted and not from the current state.
int GetDevicePresses(InputDevice* d, uint32_t size, void* state) {
    if (int r = Readable(d, size, state)) return r;
    HandOutPresses(d->keyboard, d->presses, state);
    return DI_OK;
}

// Drives both motors at the same strength and does not ask for the device to be acquired. A
// keyboard leaves the result at -1 and so ends as unsupported.
int Rumble(InputDevice* d, uint16_t strength, uint32_t ms) {
    if (!IsLive(d)) return Fail(DIERR_INVALIDPARAM, "no device");
    int result = -1;
    if (d->controller) result = SDL_GameControllerRumble(d->controller, strength, strength, ms);
    else if (d->joystick) result = SDL_JoystickRumble(d->joystick, strength, strength, ms);
    return result == 0 ? DI_OK : Fail(DIERR_UNSUPPORTED, std::string("no rumble: ") + SDL_GetError());
}

// Null or an already released device is ignored. The pointer is invalid afterwards.
void Release(InputDevice* d) {
    if (!IsLive(d)) return;
    if (d->controller) SDL_GameControllerClose(d->controller);
    if (d->joystick) SDL_JoystickClose(d->joystick);
    devices.erase(std::find(devices.begin(), devices.end(), d));
    delete d;
}

void Release(InputSystem* system) {
    auto it = std::find(systems.begin(), systems.end(), system);
    if (it == systems.end()) return;
    // Collected first, because Release takes each device out of the list and would upset a loop
    // running over it.
    std::vector<InputDevice*> own;
    for (InputDevice* d : devices)
        if (d->system == system) own.push_back(d);
    for (InputDevice* d : own) Release(d);
    systems.erase(it);
    delete system;
    // Undoes the start-up in reverse: the watch goes before the support it relies on. Joystick
    // support is given up only if this code's own start succeeded, since SDL counts the holds and
    // a virtual joystick may still have one.
    if (systems.empty()) {
        SDL_DelEventWatch(WatchPresses, nullptr);
        if (ownJoystickInit) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        ownJoystickInit = false;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

// Returns the virtual joystick's number for the calls below, not SDL's device index, or -1 on
// failure. Each success keeps one hold on SDL's joystick support until the joysticks are detached.
int SdlAttachVirtualJoystick(bool gamepad, int axes, int buttons, int hats) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return -1;
    int index = SDL_JoystickAttachVirtual(gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN,
                                          axes, buttons, hats);
    // The handle stays open because SDL's virtual setters work on a handle and not on an index.
    SDL_Joystick* handle = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!handle) {
        // A failed open takes back both the attachment and the hold on joystick support.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
        return -1;
    }
    virtualHandles.push_back(handle);
    return int(virtualHandles.size()) - 1;
}

// Null for a number never given out or already detached, which turns the setters below into
// no-ops.
static SDL_Joystick* VirtualHandle(int which) {
    return which >= 0 && size_t(which) < virtualHandles.size() ? virtualHandles[size_t(which)] : nullptr;
}

void SdlSetVirtualAxis(int which, int axis, int value) {
    // Clamped before narrowing, since 40000 would otherwise wrap round to -25536 and swing the
    // axis the other way.
    if (SDL_Joystick* j = VirtualHandle(which)) SDL_JoystickSetVirtualAxis(j, axis, Sint16(std::clamp(value, -32768, 32767)));
}

void SdlSetVirtualButton(int which, int button, bool held) {
    if (SDL_Joystick* j = VirtualHandle(which)) SDL_JoystickSetVirtualButton(j, button, held ? 1 : 0);
}

void SdlSetVirtualHat(int which, int hat, bool up, bool right, bool down, bool left) {
    Uint8 v = (up ? SDL_HAT_UP : 0) | (right ? SDL_HAT_RIGHT : 0) | (down ? SDL_HAT_DOWN : 0) | (left ? SDL_HAT_LEFT : 0);
    if (SDL_Joystick* j = VirtualHandle(which)) SDL_JoystickSetVirtualHat(j, hat, v);
}

// SDL answers this question by device index only, so the index is found through the instance id.
bool SdlVirtualIsGamepad(int which) {
    SDL_Joystick* j = VirtualHandle(which);
    if (!j) return false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == SDL_JoystickInstanceID(j)) return SDL_IsGameController(i);
    return false;
}

std::string SdlVirtualGuid(int which) {
    // Room for 32 hexadecimal digits and the closing zero; the text stays empty for an unknown
    // number.
    char guid[33] = "";
    if (SDL_Joystick* j = VirtualHandle(which)) SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), guid, sizeof guid);
    return guid;
}

std::string SdlGamepadMappingFor(const char* guid) {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    // The mapping is SDL's allocation, so it is copied before being freed; no mapping gives an
    // empty string.
    std::string out = mapping ? mapping : "";
    SDL_free(mapping);
    return out;
}

bool SdlKnowsGamepadMapping(const char* guid) {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(guid));
    SDL_free(mapping);
    return mapping != nullptr;
}

void SdlDetachVirtualJoysticks() {
    for (SDL_Joystick* j : virtualHandles) {
        // Read before the handle is closed, because the id is what finds the device index to
        // detach.
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        // Once per joystick, matching the hold each successful attach took.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    // Old numbers stop working here, and the next attached joystick is number 0 again.
    virtualHandles.clear();
}
