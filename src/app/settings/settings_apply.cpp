// Hands the player's settings to the modules they steer: controls, weapons, sound and the display.
#include "app/settings/settings_apply.h"

#include <string>

#include "app/settings/settings.h"
#include "device/sound.h"
#include "game/game_state.h"
#include "game/weapons.h"
#include "platform/present_options.h"
#include "platform/input_device.h"
#include "platform/system.h"
#include "platform/window_mode.h"

ControlBindings BindingsFromSettings() {
    const Settings::Keys& k = settings.keys;
    const Settings::Gamepad& p = settings.gamepad;
    ControlBindings b;
    // The index is the control bit, CTRL_UP first, so both arrays must keep this order; swapping
    // two entries swaps the player's controls.
    const KeyList* keys[8] = {&k.up, &k.down, &k.left, &k.right, &k.fire, &k.weaponSwitch, &k.extra1, &k.extra2};
    // The settings hold no gamepad buttons for the four directions, so their null entries leave
    // `b.buttons` as constructed.
    const KeyList* buttons[8] = {nullptr, nullptr, nullptr, nullptr, &p.fire, &p.weaponSwitch, &p.extra1, &p.extra2};
    for (int bit = 0; bit < 8; ++bit) {
        b.keys[bit] = *keys[bit];
        if (buttons[bit]) b.buttons[bit] = *buttons[bit];
    }
    return b;
}

void ApplySettings() {
    ApplyRuleSettings();
    ApplyDeviceSettings();
}

void ApplyRuleSettings() {
    SetFireRepeat(settings.game.fireRepeat);
    SetNextGameDifficulty(settings.game.difficulty);
}

void ApplyDeviceSettings() {
    SetControlBindings(BindingsFromSettings());
    // The setting is a percentage and the call takes hundredths of a percent: 25 becomes 2500.
    SetJoystickDeadZone(uint32_t(settings.gamepad.deadZone) * 100);
    SetJoystickRumble(settings.gamepad.rumble);
    // Mappings for unusual pads live beside the settings file.
    std::string folder = SettingsFile().substr(0, SettingsFile().find_last_of('/') + 1);
    // The folder keeps its trailing slash. Without a slash in the path, `npos + 1` wraps to 0, the
    // folder is empty and "" is passed below.
    std::string mappings = folder + "gamecontrollerdb.txt";
    SetGamepadMappingsFile(!folder.empty() && NameExists(mappings) ? mappings.c_str() : "");
    PresentOptions present;
    ParseRendererChoice(settings.video.renderer.c_str(), &present.renderer);
    ParseScaleMode(settings.video.scaleMode.c_str(), &present.scale);
    SetPresentOptions(present);
    WindowMode mode;
    mode.fullscreen = settings.video.fullscreen;
    mode.scale = settings.video.scale;
    mode.vsync = settings.video.vsync;
    SetWindowMode(mode);
    const Settings::Audio& a = settings.audio;
    SetSoundEnabled(a.sound);
    SetSoundLevels(a.volume, a.musicVolume, a.effectsVolume, a.mute, a.music);
}

void KeepDisplayChoice(bool fullscreen, int scale) {
    // Starting from the current mode keeps the fields not set here, such as vsync.
    WindowMode mode = GetWindowMode();
    mode.fullscreen = fullscreen;
    if (!fullscreen && scale > 0) mode.scale = scale;
    SetWindowMode(mode);
    // SaveSetting writes the value held in `settings`, so the field must change first.
    settings.video.fullscreen = fullscreen;
    SaveSetting("video.fullscreen");
    // Going full screen leaves the stored window scale alone: (true, 3) saves only the switch,
    // (false, 3) saves both.
    if (fullscreen || scale <= 0) return;
    settings.video.scale = scale;
    SaveSetting("video.scale");
}
