// Key names as players write them in the settings file (SDL's key names), turned into key codes.
#pragma once

// The key code (DIK_*) of a key name, case ignored ("Left Ctrl", "space", "F12", "Keypad +");
// 0 when no key has that name. The SDL backend asks SDL; the null backend uses KEY_NAMES.
int KeyCodeForName(const char* name);

// SDL's names of the keys a PC keyboard has, with their key codes: what the null backend knows
// (the SDL backend's tests check that SDL agrees with every entry).
struct KeyName {
    const char* name;
    int code;
};
extern const KeyName KEY_NAMES[];
extern const int KEY_NAME_COUNT;
