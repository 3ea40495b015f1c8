// Headless input devices: the keyboard and joysticks report what tests and tools script, and fail where they are told to.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input_device.h"
#include "platform/input_internal.h"
#include "platform/null/null_input.h"
#include "platform/window.h"

// Answers keyboard and joystick calls from file-level state that the Null* setters change.
// DirectInputCreate makes a system, CreateDevice makes devices on it, and a device needs
// SetDataFormat and then Acquire before it can be read; format, cooperative level and properties
// are refused while it is acquired. Held state is shared by the devices on the same keyboard or
// joystick, while new presses are stored in each device until GetDevicePresses. Losing the
// foreground drops the acquisition, and the caller has to Acquire again. Results go through Record
// into a log that tests read.
struct InputDevice : InputDeviceRecord {
    int which = NULL_KEYBOARD;   // or a joystick index
};

// Known by its index in joysticks, which is also the device's which. Joysticks are only appended
// or cleared together, so an index holds until NullInputReset.
struct NullJoystick {
    std::string name;
    JoyState state{};
};

// As well as skipping and counting calls, a script names the device it is meant for.
struct ScriptedFailure {
    int device = NULL_NO_DEVICE, skip = 0, times = 0, result = DIERR_GENERIC;
};

static std::vector<InputSystem*> systems;
static std::vector<InputDevice*> devices;
static std::vector<NullJoystick> joysticks;
static std::vector<NullInputEvent> inputLog;
static ScriptedFailure failures[NI_CALLS];
// One byte per key code, with bit 7 set while the key is held.
static uint8_t keyboard[256];
// Consulted only while followWindows is off; otherwise the foreground window decides.
static bool inForeground = true;
static std::string mappingsFile;
static bool canRumble = true;
static bool followWindows = false;
static std::string errorText;

const char* InputErrorText() { return errorText.c_str(); }

static int Fail(int result, const char* why) {
    errorText = why;
    return result;
}

static int Scripted(NullInputCall call, int device) {
    ScriptedFailure& f = failures[call];
    // NI_CREATE and NI_ENUM have no device to match. For the other calls, one on a different
    // device passes without using up skip or times.
    if (f.times <= 0 || (call != NI_CREATE && call != NI_ENUM && f.device != device)) return DI_OK;
    if (f.skip > 0) {
        --f.skip;
        return DI_OK;
    }
    --f.times;
    errorText = "scripted failure";
    return f.result;
}

static int Record(NullInputCall call, int device, int result) {
    inputLog.push_back({call, device, result});
    return result;
}

static bool IsLive(const InputDevice* d) { return d && std::find(devices.begin(), devices.end(), d) != devices.end(); }

// The index sits in the third field, so each joystick has its own Guid and CreateDevice can find
// the index again by comparing.
static Guid JoystickGuid(int index) {
    return Guid{0x4E4A5359u, 0x0000, uint16_t(index), {'n', 'u', 'l', 'l', 'j', 'o', 'y', 0}};
}

static bool InForeground(const InputDevice* d) {
    // A device without the foreground flag can be read whichever window is in front.
    if (!(d->cooperative & DISCL_FOREGROUND)) return true;
    if (followWindows) return d->window && d->window == GetForegroundWindow();
    return inForeground;
}

int DirectInputCreate(uint32_t version, InputSystem** out) {
    if (!out) return Record(NI_CREATE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no place for the object"));
    *out = nullptr;
    // Versions from 0x0300 up to and including 0x0800 are accepted; those below and above get
    // different errors.
    if (version < 0x0300) return Record(NI_CREATE, NULL_NO_DEVICE, Fail(DIERR_OLDDIRECTINPUTVERSION, "version too old"));
    if (version > 0x0800) return Record(NI_CREATE, NULL_NO_DEVICE, Fail(DIERR_BETADIRECTINPUTVERSION, "version too new"));
    if (int r = Scripted(NI_CREATE, NULL_NO_DEVICE)) return Record(NI_CREATE, NULL_NO_DEVICE, r);
    *out = new InputSystem;
    systems.push_back(*out);
    return Record(NI_CREATE, NULL_NO_DEVICE, DI_OK);
}

int CreateDevice(InputSystem* system, const Guid& guid, InputDevice** out) {
    if (!system || !out) return Record(NI_CREATEDEVICE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no object"));
    *out = nullptr;
    int which = NULL_NO_DEVICE;
    if (guid == GUID_SysKeyboard) which = NULL_KEYBOARD;
    // Only joysticks attached at this moment are found; a Guid whose index is not in use ends as
    // NULL_NO_DEVICE.
    for (size_t i = 0; i < joysticks.size(); ++i)
        if (guid == JoystickGuid(int(i))) which = int(i);
    if (which == NULL_NO_DEVICE) return Record(NI_CREATEDEVICE, which, Fail(DIERR_DEVICENOTREG, "no such device"));
    // Asked only now because the script is matched against the device found above.
    if (int r = Scripted(NI_CREATEDEVICE, which)) return Record(NI_CREATEDEVICE, which, r);
    InputDevice* d = new InputDevice;
    d->system = system;
    d->which = which;
    devices.push_back(d);
    *out = d;
    return Record(NI_CREATEDEVICE, which, DI_OK);
}

int EnumDevices(InputSystem* system, uint32_t devType, EnumDevicesCallback callback, void* context, uint32_t flags) {
    if (!system || !callback) return Record(NI_ENUM, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no object or callback"));
    if (int r = Scripted(NI_ENUM, NULL_NO_DEVICE)) return Record(NI_ENUM, NULL_NO_DEVICE, r);
    // Logged before the callbacks run, so calls made from inside a callback come later in the log.
    Record(NI_ENUM, NULL_NO_DEVICE, DI_OK);
    // The list is complete before the first callback, so a callback that attaches a joystick does
    // not disturb the walk.
    std::vector<DeviceInstance> found;
    // Type 0 asks for both kinds; the keyboard then comes first, followed by the joysticks in the
    // order attached.
    if (devType == 0 || devType == DIDEVTYPE_KEYBOARD) {
        DeviceInstance k{};
        k.dwSize = sizeof k;
        k.guidInstance = k.guidProduct = GUID_SysKeyboard;
        k.dwDevType = DIDEVTYPE_KEYBOARD;
        std::snprintf(k.tszInstanceName, sizeof k.tszInstanceName, "Keyboard");
        std::snprintf(k.tszProductName, sizeof k.tszProductName, "Keyboard");
        found.push_back(k);
    }
    if (devType == 0 || devType == DIDEVTYPE_JOYSTICK) {
        for (size_t i = 0; i < joysticks.size(); ++i) {
            DeviceInstance j{};
            j.dwSize = sizeof j;
            j.guidInstance = j.guidProduct = JoystickGuid(int(i));
            j.dwDevType = DIDEVTYPE_JOYSTICK;
            // A longer name is cut to fit the field, still with its closing zero.
            std::snprintf(j.tszInstanceName, sizeof j.tszInstanceName, "%s", joysticks[i].name.c_str());
            std::snprintf(j.tszProductName, sizeof j.tszProductName, "%s", joysticks[i].name.c_str());
            found.push_back(j);
        }
    }
    for (const DeviceInstance& instance : found)
        if (callback(&instance, context) == DIENUM_STOP) break;
    return DI_OK;
}

int SetDataFormat(InputDevice* d, const DataFormat* format) {
    if (!IsLive(d) || !format) return Record(NI_SETDATAFORMAT, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device"));
    if (d->acquired) return Record(NI_SETDATAFORMAT, d->which, Fail(DIERR_ACQUIRED, "device is acquired"));
    uint32_t kind = d->which == NULL_KEYBOARD ? DIDEVTYPE_KEYBOARD : DIDEVTYPE_JOYSTICK;
    // The keyboard takes only a keyboard format and a joystick only a joystick format.
    if (format->kind != kind) return Record(NI_SETDATAFORMAT, d->which, Fail(DIERR_INVALIDPARAM, "format of another kind of device"));
    if (int r = Scripted(NI_SETDATAFORMAT, d->which)) return Record(NI_SETDATAFORMAT, d->which, r);
    // Keeps the pointer, not a copy, so the format must outlive its use by the device.
    d->format = format;
    return Record(NI_SETDATAFORMAT, d->which, DI_OK);
}

int SetCooperativeLevel(InputDevice* d, Window* window, uint32_t flags) {
    if (!IsLive(d)) return Record(NI_SETCOOPERATIVE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device"));
    // Comparing the two as bools is true when exactly one flag is set; neither or both is refused.
    // The foreground and background pair below works the same way.
    bool oneShare = bool(flags & DISCL_EXCLUSIVE) != bool(flags & DISCL_NONEXCLUSIVE);
    bool oneFocus = bool(flags & DISCL_FOREGROUND) != bool(flags & DISCL_BACKGROUND);
    if (!oneShare || !oneFocus || (flags & ~0xFu) || ((flags & DISCL_FOREGROUND) && !window))
        return Record(NI_SETCOOPERATIVE, d->which, Fail(DIERR_INVALIDPARAM, "bad cooperative level"));
    // Comes after the flag check, so bad flags on an acquired device give DIERR_INVALIDPARAM and
    // not DIERR_ACQUIRED.
    if (d->acquired) return Record(NI_SETCOOPERATIVE, d->which, Fail(DIERR_ACQUIRED, "device is acquired"));
    if (int r = Scripted(NI_SETCOOPERATIVE, d->which)) return Record(NI_SETCOOPERATIVE, d->which, r);
    d->window = window;
    d->cooperative = flags;
    return Record(NI_SETCOOPERATIVE, d->which, DI_OK);
}

// The header is the front part of a larger property struct. Its dwHeaderSize is checked first, and
// dwSize must match the full struct before the cast that reads the values.
int SetProperty(InputDevice* d, int property, const PropHeader* header) {
    if (!IsLive(d) || !header || header->dwHeaderSize != sizeof(PropHeader))
        return Record(NI_SETPROPERTY, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device or header"));
    // Tested before acquisition, so the keyboard answers DIERR_UNSUPPORTED even while acquired.
    if (d->which == NULL_KEYBOARD) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_UNSUPPORTED, "the keyboard has no axes"));
    if (d->acquired) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_ACQUIRED, "device is acquired"));
    // The whole device by default, axes 0 to 5; DIPH_BYOFFSET narrows this to one axis.
    int first = 0, last = 5;
    if (header->dwHow == DIPH_BYOFFSET) {
        if (header->dwObj % 4 != 0 || header->dwObj > DIJOFS_RZ)
            return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "no axis at that offset"));
        // Axis fields lie 4 bytes apart, so offset 8 is axis 2.
        first = last = int(header->dwObj / 4);
    } else if (header->dwHow != DIPH_DEVICE || header->dwObj != 0) {
        return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "bad property target"));
    }
    if (property == DIPROP_RANGE) {
        if (header->dwSize != sizeof(PropRange)) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "bad size"));
        const PropRange* range = reinterpret_cast<const PropRange*>(header);
        // Equal limits are refused too: the minimum must be below the maximum.
        if (range->lMin >= range->lMax) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "empty range"));
        if (int r = Scripted(NI_SETPROPERTY, d->which)) return Record(NI_SETPROPERTY, d->which, r);
        for (int a = first; a <= last; ++a) {
            d->axes[a].lMin = range->lMin;
            d->axes[a].lMax = range->lMax;
        }
        return Record(NI_SETPROPERTY, d->which, DI_OK);
    }
    if (property == DIPROP_DEADZONE) {
        if (header->dwSize != sizeof(PropDword)) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "bad size"));
        const PropDword* zone = reinterpret_cast<const PropDword*>(header);
        // 10000 itself is still accepted.
        if (zone->dwData > 10000) return Record(NI_SETPROPERTY, d->which, Fail(DIERR_INVALIDPARAM, "dead zone above 10000"));
        if (int r = Scripted(NI_SETPROPERTY, d->which)) return Record(NI_SETPROPERTY, d->which, r);
        for (int a = first; a <= last; ++a) d->axes[a].deadZone = zone->dwData;
        return Record(NI_SETPROPERTY, d->which, DI_OK);
    }
    return Record(NI_SETPROPERTY, d->which, Fail(DIERR_UNSUPPORTED, "property not supported"));
}

// Needs a data format and, for a foreground device, the foreground. Acquiring a device that is
// already acquired succeeds and also clears its waiting presses.
int Acquire(InputDevice* d) {
    if (!IsLive(d)) return Record(NI_ACQUIRE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device"));
    if (!d->format) return Record(NI_ACQUIRE, d->which, Fail(DIERR_INVALIDPARAM, "no data format set"));
    if (!InForeground(d)) return Record(NI_ACQUIRE, d->which, Fail(DIERR_OTHERAPPHASPRIO, "the game window is not in the foreground"));
    if (int r = Scripted(NI_ACQUIRE, d->which)) return Record(NI_ACQUIRE, d->which, r);
    d->acquired = true;
    // Forgets an earlier loss, so a later failed read does not report it.
    d->lost = false;
    // Drops presses kept from an earlier acquisition, which the game would otherwise receive late.
    std::memset(d->presses, 0, sizeof d->presses);
    return Record(NI_ACQUIRE, d->which, DI_OK);
}

int Rumble(InputDevice* d, uint16_t, uint32_t) {
    if (!IsLive(d)) return Record(NI_RUMBLE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device"));
    // The device need not be acquired, and the strength and time passed are not looked at.
    if (d->which == NULL_KEYBOARD || !canRumble) return Record(NI_RUMBLE, d->which, Fail(DIERR_UNSUPPORTED, "no rumble"));
    if (int r = Scripted(NI_RUMBLE, d->which)) return Record(NI_RUMBLE, d->which, r);
    return Record(NI_RUMBLE, d->which, DI_OK);
}

// A null path is stored as an empty string, so the getter always has a string to return.
void SetGamepadMappingsFile(const char* path) { mappingsFile = path ? path : ""; }
const char* NullGamepadMappingsFile() { return mappingsFile.c_str(); }
void NullJoysticksCanRumble(bool can) { canRumble = can; }

int Unacquire(InputDevice* d) {
    if (!IsLive(d)) return Record(NI_UNACQUIRE, NULL_NO_DEVICE, Fail(DIERR_INVALIDPARAM, "no device"));
    d->acquired = false;
    // After a deliberate release the next read gives DIERR_NOTACQUIRED, not DIERR_INPUTLOST.
    // Unacquiring a device that is not acquired also succeeds.
    d->lost = false;
    return Record(NI_UNACQUIRE, d->which, DI_OK);
}

// Whether the device can be read now (DI_OK), as GetDeviceState and GetDevicePresses both ask.
static int Readable(InputDevice* d, uint32_t size, void* state, NullInputCall call) {
    if (!IsLive(d) || !state) return Fail(DIERR_INVALIDPARAM, "no device");
    if (!d->format || size != d->format->dwDataSize) return Fail(DIERR_INVALIDPARAM, "size differs from the data format");
    // With followWindows on, this is where a change of window is noticed: the device loses its
    // acquisition at the next read, not at the change itself.
    if (d->acquired && !InForeground(d)) {
        d->acquired = false;
        d->lost = true;
    }
    if (!d->acquired) {
        // A loss is reported once. The first read gives DIERR_INPUTLOST, later ones
        // DIERR_NOTACQUIRED until Acquire succeeds.
        bool lost = d->lost;
        d->lost = false;
        return lost ? Fail(DIERR_INPUTLOST, "input lost to another window") : Fail(DIERR_NOTACQUIRED, "device not acquired");
    }
    // A scripted failure leaves the device acquired, so the next read can succeed without a new
    // Acquire.
    if (int r = Scripted(call, d->which)) return r;
    // NullInputReset clears the joysticks while devices on them stay alive. This check also keeps
    // the index in GetDeviceState within the list.
    if (d->which != NULL_KEYBOARD && size_t(d->which) >= joysticks.size())
        return Fail(DIERR_INPUTLOST, "joystick detached");
    return DI_OK;
}

// Readable may have failed because the device is not live, and then its which must not be read for
// the log.
static int Who(const InputDevice* d) { return IsLive(d) ? d->which : NULL_NO_DEVICE; }

// Copies what is held now and leaves the waiting presses for GetDevicePresses.
int GetDeviceState(InputDevice* d, uint32_t size, void* state) {
    if (int r = Readable(d, size, state, NI_GETSTATE)) return Record(NI_GETSTATE, Who(d), r);
    if (d->which == NULL_KEYBOARD)
        std::memcpy(state, keyboard, sizeof keyboard);
    else
        std::memcpy(state, &joysticks[size_t(d->which)].state, sizeof(JoyState));
    return Record(NI_GETSTATE, d->which, DI_OK);
}

int GetDevicePresses(InputDevice* d, uint32_t size, void* state) {
    // A failed read hands out nothing. After a scripted failure the presses still wait, but after
    // a loss the Acquire that follows clears them.
    if (int r = Readable(d, size, state, NI_GETPRESSES)) return Record(NI_GETPRESSES, Who(d), r);
    HandOutPresses(d->which == NULL_KEYBOARD, d->presses, state);
    return Record(NI_GETPRESSES, d->which, DI_OK);
}

void Release(InputDevice* d) {
    if (!IsLive(d)) return;
    // Logged first, since which is gone after the delete.
    Record(NI_RELEASEDEVICE, d->which, 0);
    devices.erase(std::find(devices.begin(), devices.end(), d));
    delete d;
}

void Release(InputSystem* system) {
    auto it = std::find(systems.begin(), systems.end(), system);
    if (it == systems.end()) return;
    Record(NI_RELEASESYSTEM, NULL_NO_DEVICE, 0);
    // Each Release below erases from devices, so the system's devices are copied out before the
    // loop that releases them.
    std::vector<InputDevice*> own;
    for (InputDevice* d : devices)
        if (d->system == system) own.push_back(d);
    for (InputDevice* d : own) Release(d);
    systems.erase(it);
    delete system;
}

const std::vector<NullInputEvent>& NullInputLog() { return inputLog; }

// Live devices and systems remain, and so do the acquisition of each device and the mappings path.
// A device on joystick 0 reads as detached until a joystick is attached again and takes index 0.
void NullInputReset() {
    inputLog.clear();
    for (ScriptedFailure& f : failures) f = ScriptedFailure{};
    std::memset(keyboard, 0, sizeof keyboard);
    for (InputDevice* d : devices) std::memset(d->presses, 0, sizeof d->presses);
    joysticks.clear();
    inForeground = true;
    followWindows = false;
    canRumble = true;
    errorText.clear();
}

// A call has one slot, so scripting it for a second device replaces the script for the first.
void NullInputFail(NullInputCall call, int device, int skip, int times, int result) {
    if (call < 0 || call >= NI_CALLS) return;
    failures[call] = {device, skip, times, result};
}

// What going from `before` to `after` pressed (bit 7 newly set) is kept by each acquired device
// on `which` until its next GetDevicePresses, as a real device sees the press when it happens.
static void NotePresses(int which, const uint8_t* before, const uint8_t* after, size_t count) {
    for (InputDevice* d : devices) {
        // A device that is not acquired misses the press for good; nothing is caught up at
        // Acquire.
        if (d->which != which || !d->acquired) continue;
        // Going from 0 to 0x80 is noted, staying at 0x80 is not. A release does not clear the
        // note, so a key tapped between two reads is still reported.
        for (size_t i = 0; i < count; ++i)
            if ((after[i] & 0x80) && !(before[i] & 0x80)) d->presses[i] = 0x80;
    }
}

void NullSetKeyboardState(const uint8_t keys[256]) {
    // Must run before the copy, while keyboard still holds the old state to compare with.
    NotePresses(NULL_KEYBOARD, keyboard, keys, sizeof keyboard);
    std::memcpy(keyboard, keys, sizeof keyboard);
}
void NullSetKey(int keyCode, bool held) {
    if (keyCode < 0 || keyCode >= 256) return;
    // Changes one key in a copy and hands over the whole state, so the press is noted as for any
    // other change. Writing into keyboard directly would leave nothing to compare.
    uint8_t keys[256];
    std::memcpy(keys, keyboard, sizeof keys);
    keys[keyCode] = held ? 0x80 : 0;
    NullSetKeyboardState(keys);
}

int NullAttachJoystick(const char* name) {
    joysticks.push_back({name ? name : "Joystick", JoyState{}});
    JoyState& s = joysticks.back().state;
    // A hat at rest reads 0xFFFFFFFF; left at 0 it would count as pushed up.
    for (uint32_t& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    return int(joysticks.size()) - 1;
}

void NullSetJoystickState(int index, const JoyState& state) {
    if (index < 0 || size_t(index) >= joysticks.size()) return;
    JoyState& now = joysticks[size_t(index)].state;
    // Only buttons make presses; axis and hat changes are just stored.
    NotePresses(index, now.rgbButtons, state.rgbButtons, sizeof now.rgbButtons);
    now = state;
}

// Losing the foreground takes effect at once on acquired foreground devices. Getting it back only
// sets the flag, and each device must be acquired again.
void NullSetInputForeground(bool foreground) {
    inForeground = foreground;
    if (foreground) return;
    for (InputDevice* d : devices) {
        if (d->acquired && (d->cooperative & DISCL_FOREGROUND)) {
            d->acquired = false;
            d->lost = true;
        }
    }
}
void NullInputFollowWindows(bool follow) { followWindows = follow; }

int NullLiveInputDevices() { return int(devices.size()); }
int NullLiveInputSystems() { return int(systems.size()); }

// Reads the range set on the newest live device for that joystick, since ranges belong to devices
// and not to the joystick. Without such a device it returns false and writes nothing.
bool NullJoystickAxisRange(int index, uint32_t axisOffset, int32_t* lMin, int32_t* lMax) {
    if (axisOffset % 4 || axisOffset > DIJOFS_RZ) return false;
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        // A negative index is refused here, so the keyboard is not matched by its which.
        if ((*it)->which != index || index < 0) continue;
        if (lMin) *lMin = (*it)->axes[axisOffset / 4].lMin;
        if (lMax) *lMax = (*it)->axes[axisOffset / 4].lMax;
        return true;
    }
    return false;
}
