// Keyboard and joystick, polled once per tick into one control word.
#pragma once
#include <cstdint>
#include <vector>

struct Window;
struct DeviceInstance;

constexpr int CTRL_UP = 0x01;
constexpr int CTRL_DOWN = 0x02;
constexpr int CTRL_LEFT = 0x04;
constexpr int CTRL_RIGHT = 0x08;
constexpr int CTRL_FIRE = 0x10;
constexpr int CTRL_SWITCH = 0x20;
// The two extra bits are read like the others (Alt and Space, pad buttons 2 and 3 by default) and
// kept in replays, but no rule of the game acts on them: reserved, unused.
constexpr int CTRL_EXTRA1 = 0x40;
constexpr int CTRL_EXTRA2 = 0x80;

// Which key codes (DIK_*) and joystick buttons set each of the eight control bits, in bit order
// (CTRL_UP's first). Until SetControlBindings, and with DefaultControlBindings, the keys and
// buttons are those of the original keyboard and joystick layout.
struct ControlBindings {
    std::vector<int> keys[8];
    std::vector<int> buttons[8];
};
ControlBindings DefaultControlBindings();
// Key codes outside 0-255 and buttons outside 0-31 are left out.
void SetControlBindings(const ControlBindings& bindings);

// The joystick's dead zone from the next OpenInput on, in hundredths of a percent of the stick's
// half travel (the device's own, DEFAULT_DEAD_ZONE, until set).
void SetJoystickDeadZone(uint32_t hundredthsOfPercent);

// A short rumble of the joystick in use, where it has one and rumble is on (on until set).
void RumbleJoystick();
void SetJoystickRumble(bool on);
// The joystick's buttons as they are now, bit n for button n (0-31); 0 without a joystick.
uint32_t ReadJoystickButtons();

// 0, or -1 when the input object or the keyboard cannot be set up (everything is then closed and
// the game runs without controls). A joystick is looked for too; not finding one is no failure.
int OpenInput(Window* window);
void CloseInput();
// This tick's control word, or -1 when the keyboard cannot be read. A joystick that cannot be
// read even after a re-acquire is dropped for the rest of the game (with one warning naming it)
// and the keyboard's word is returned; another attached one is taken in its place.
int ReadControls();
// A pause ends: what was pressed during it does not act, and fire and weapon change, held now, act
// only once released and pressed again (the words read meanwhile leave them out, as a replay keeps them).
void ForgetPressesAfterPause();
// Devices were attached or detached: with no joystick in use, the first usable one is taken.
void InputDevicesChanged();
// True when the keyboard holds any of the keys (DIK_* codes); false without a keyboard.
bool AnyKeyHeld(const std::vector<int>& keys);
// Sets up the first joystick that gets far enough; `context` is the game window.
int JoystickEnumCallback(const DeviceInstance* instance, void* context);
