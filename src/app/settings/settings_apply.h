// Hands the player's settings to the modules they steer: controls, weapons, sound and the display.
#pragma once

#include "device/input.h"

// The control bindings the settings' [keys] and [gamepad] lines make.
ControlBindings BindingsFromSettings();
// Gives every module its part of `settings` (call after LoadSettings and the options).
void ApplySettings();
// Only the settings that change a game's rules (a game takes them as it starts), or all the others.
void ApplyRuleSettings();
void ApplyDeviceSettings();
// The player switched the game between full screen and a window of `scale` (Alt+Enter): kept for
// the next Start and, through the settings file, for the next run.
void KeepDisplayChoice(bool fullscreen, int scale);
