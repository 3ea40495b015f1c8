// Keyboard and joystick, polled once per tick into one control word.
#pragma once

struct Window;

constexpr int CTRL_UP = 0x01;
constexpr int CTRL_DOWN = 0x02;
constexpr int CTRL_LEFT = 0x04;
constexpr int CTRL_RIGHT = 0x08;
constexpr int CTRL_FIRE = 0x10;
constexpr int CTRL_SWITCH = 0x20;
constexpr int CTRL_EXTRA1 = 0x40;
constexpr int CTRL_EXTRA2 = 0x80;

int OpenInput(Window* window);
void CloseInput();
// This tick's control word, or -1 when a device cannot be read.
int ReadControls();
