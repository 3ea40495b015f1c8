// Keyboard and joystick, polled once per tick into one control word.
#pragma once

struct Window;
struct DeviceInstance;

constexpr int CTRL_UP = 0x01;
constexpr int CTRL_DOWN = 0x02;
constexpr int CTRL_LEFT = 0x04;
constexpr int CTRL_RIGHT = 0x08;
constexpr int CTRL_FIRE = 0x10;
constexpr int CTRL_SWITCH = 0x20;
constexpr int CTRL_EXTRA1 = 0x40;
constexpr int CTRL_EXTRA2 = 0x80;

// 0, or -1 when the input object or the keyboard cannot be set up (everything is then closed and
// the game runs without controls). A joystick is looked for too; not finding one is no failure.
int OpenInput(Window* window);
void CloseInput();
// This tick's control word, or -1 when the keyboard cannot be read. A joystick that cannot be
// read even after a re-acquire is dropped for the rest of the game (with one warning naming it)
// and the keyboard's word is returned; another attached one is taken in its place.
int ReadControls();
// Devices were attached or detached: with no joystick in use, the first usable one is taken.
void InputDevicesChanged();
// Sets up the first joystick that gets far enough; `context` is the game window.
int JoystickEnumCallback(const DeviceInstance* instance, void* context);
