// What the SDL input backend offers tests beyond the device interface: its key table and simulated joysticks.
#pragma once
#include <string>

// The key code (DIK_*) an SDL scancode (a USB usage number) is read as, 0 for keys without one.
int KeyCodeForScancode(int scancode);

// Simulated joysticks, attached as SDL's virtual devices and moved in SDL's own units (axes
// -32768..32767). A gamepad is mapped by SDL like any known controller (axes and buttons in SDL's
// game-controller order); otherwise the device is a raw joystick. Returns a handle, or -1.
int SdlAttachVirtualJoystick(bool gamepad, int axes, int buttons, int hats);
void SdlSetVirtualAxis(int which, int axis, int value);
void SdlSetVirtualButton(int which, int button, bool held);
void SdlSetVirtualHat(int which, int hat, bool up, bool right, bool down, bool left);
bool SdlVirtualIsGamepad(int which);
// The device GUID of a simulated joystick, as gamecontrollerdb.txt writes it.
std::string SdlVirtualGuid(int which);
// Whether SDL holds a gamepad mapping for the device GUID (as gamecontrollerdb.txt writes it).
bool SdlKnowsGamepadMapping(const char* guid);
// The mapping SDL holds for that GUID ("" when none).
std::string SdlGamepadMappingFor(const char* guid);
void SdlDetachVirtualJoysticks();
