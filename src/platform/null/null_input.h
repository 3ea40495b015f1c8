// Controls of the headless input devices: scripted key bytes, joysticks and failures, and a record of every call.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/input_device.h"

enum NullInputCall {
    NI_CREATE,            // DirectInputCreate
    NI_CREATEDEVICE,
    NI_SETDATAFORMAT,
    NI_SETCOOPERATIVE,
    NI_SETPROPERTY,
    NI_ACQUIRE,
    NI_UNACQUIRE,
    NI_GETSTATE,          // GetDeviceState
    NI_ENUM,              // EnumDevices
    NI_RELEASEDEVICE,
    NI_RELEASESYSTEM,
    NI_RUMBLE,
    NI_GETPRESSES,        // GetDevicePresses
    NI_CALLS
};

// Which device a failure or a record is about: the keyboard, or a joystick by attach order.
constexpr int NULL_KEYBOARD = -1;
constexpr int NULL_NO_DEVICE = -2;

struct NullInputEvent {
    NullInputCall call;
    int device;   // NULL_KEYBOARD, a joystick index, or NULL_NO_DEVICE
    int result;
};

const std::vector<NullInputEvent>& NullInputLog();
// Forgets the record, the scripted failures, the keys and the joysticks; back in the foreground.
void NullInputReset();

// The next call of that kind on that device after `skip` successful ones fails `times` times in a row.
void NullInputFail(NullInputCall call, int device, int skip = 0, int times = 1, int result = DIERR_GENERIC);

// The keyboard's 256 bytes as GetDeviceState hands them out. A key whose bit 7 goes from clear to
// set is a press, which GetDevicePresses reports once even if the key is up again by then.
void NullSetKeyboardState(const uint8_t keys[256]);
void NullSetKey(int keyCode, bool held);

// Joysticks attached from now on are enumerated in attach order; the index is returned.
int NullAttachJoystick(const char* name);
// The state a joystick reports, as it is (as a calibrated driver gives it in the range set); its
// buttons' presses count as the keyboard's do.
void NullSetJoystickState(int index, const JoyState& state);

// Where the devices stand towards the foreground. Normally they are simply in it, or out of it
// after NullSetInputForeground(false) (acquired foreground devices are then lost, as when the
// player switches away). With followWindows, a foreground device is in it exactly while its window
// is GetForegroundWindow().
void NullSetInputForeground(bool inForeground);
void NullInputFollowWindows(bool followWindows);

// The mappings file the input objects are to read ("" for none).
const char* NullGamepadMappingsFile();
// Pads can rumble unless told otherwise (for every joystick attached).
void NullJoysticksCanRumble(bool can);

int NullLiveInputDevices();
int NullLiveInputSystems();
// The range an axis (offset DIJOFS_*) of the newest live device on a joystick was given, false
// for no such device.
bool NullJoystickAxisRange(int index, uint32_t axisOffset, int32_t* lMin, int32_t* lMax);
