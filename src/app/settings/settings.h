// The player's settings file: every setting's default and explanation, reading it, and writing
// single settings back without touching the player's other lines.
//
// The file is an INI file (its lines read by settings_file.h): `[section]` heads, `key = value`
// lines, and comment lines starting with `#` or `;` (comments sit on lines of their own; a `;` after
// a value is part of it, so the `;` key can be bound). Where it lives: SettingsPath().
//
// Adding a setting takes two edits:
//   1. a field with its type in `Settings` below (bool, int, std::string, or KeyList for keys and
//      buttons), and
//   2. one entry in the SETTINGS table in settings.cpp: section, key, default value as written in
//      the file, what it does (the comment above it in the file), and the field with its kind:
//      Switch(&field) (on/off), Number(&field, low, high), Choice(&field, "auto|gl|sdl"),
//      Keys(&field) (key names as SDL names them) or Buttons(&field) (gamepad buttons).
// A new section also needs a line in SECTIONS there. Files written before the setting existed
// simply lack its line and keep its default. The command line can set it for one run through
// OverrideSetting (options.cpp maps options onto settings).
#pragma once
#include <string>
#include <vector>

// Key codes (DIK_*, platform/input_device.h) or gamepad button numbers; empty = not bound.
using KeyList = std::vector<int>;

struct Settings {
    struct Video {
        bool fullscreen;
        int scale;
        bool vsync;
        std::string renderer;    // auto | gl | sdl
        std::string scaleMode;   // auto | integer | sharp
    } video;
    struct Audio {
        int volume;          // master, 0-100
        int musicVolume;
        int effectsVolume;
        bool mute;
        bool sound;
        bool music;
    } audio;
    // One list per control bit, in bit order (CTRL_UP first), then the keys the window handles.
    struct Keys {
        KeyList up, down, left, right, fire, weaponSwitch, extra1, extra2;
        KeyList pause, screenshot, volumeDown, volumeUp, mute;
        KeyList fastForward;   // watching a replay: eight times the speed while held
        KeyList options;       // while paused: the options screen
    } keys;
    struct Gamepad {
        KeyList fire, weaponSwitch, extra1, extra2;
        KeyList pause;
        int deadZone;        // percent of the stick's half travel
        bool rumble;
    } gamepad;
    struct Game {
        bool fireRepeat;
        std::string level;   // a name in the data set or the levels folder, or a file's path
        int difficulty;       // 1-5; the spawner's limit is this + 6
        bool confirmEscape;   // Escape asks before it ends a game
    } game;
};

extern Settings settings;

// Every setting back at its default.
void ResetSettings();

// $XDG_CONFIG_HOME/vexmire/vexmire.ini, else ~/.config/vexmire/vexmire.ini; "" when neither
// XDG_CONFIG_HOME (absolute) nor HOME is set.
std::string SettingsPath();

// Resets the settings and reads them from `path` (SettingsPath() when null or ""). A missing
// file is created with every setting at its default, each explained by a comment line. A bad
// line prints one warning naming the file, its line and the fault, and keeps that setting's
// default; a list of keys or buttons keeps its good names. A key or button that two controls read
// at the same time gets a warning too. The warnings come in the order of the lines. 0 when the file
// was read or created; -1 when it could be neither read nor created (a warning says why; the
// defaults hold).
int LoadSettings(const char* path = nullptr);
// Resets the settings and reads them from `text` as LoadSettings reads the file named `file`, the
// warnings kept for SettingsWarnings() but not printed.
void ReadSettingsText(const std::string& text, const std::string& file);
// The warnings of the last LoadSettings, OverrideSetting or SaveSetting, as printed.
const std::vector<std::string>& SettingsWarnings();
// The warnings of the last file read (LoadSettings, ReadSettingsText) that are about one of its
// lines: the line's number and what was wrong there (without the file's name), in line order; a
// line may have more than one. Empty when every line was read as written.
struct SettingsLineWarning {
    int line;
    std::string text;
};
const std::vector<SettingsLineWarning>& SettingsLineWarnings();
// How many lines of the file those warnings name.
int SettingsLinesWarnedAbout();
// The file the settings were last loaded from ("" before any LoadSettings).
const std::string& SettingsFile();

// Sets "section.key" to `value` for this run only, as the file would. 0, or -1 with *error
// saying what was wrong (unknown setting, bad value).
int OverrideSetting(const std::string& name, const std::string& value, std::string* error);
// Writes the current value of "section.key" into its one line of the settings file, keeping every
// other line as it is (the line is added when missing) and the player's note after the value. The
// new file replaces the old one only once it is completely written; a file of several names (hard
// links) is written in place instead, so that each name sees it. All under the file's lock: two
// copies of the game saving settings at once take turns. 0, or -1 with a warning (the file is then
// as it was). A read-only file, or one of UTF-16 text, is never written: -1, its warning said once
// a run, and the change holds for this run only.
int SaveSetting(const std::string& name);

// What a screen of settings needs to know of each one, in the order of the file.
enum SettingKind { SETTING_SWITCH, SETTING_NUMBER, SETTING_CHOICE, SETTING_KEYS, SETTING_BUTTONS, SETTING_TEXT };
struct SettingInfo {
    std::string name;                   // "section.key"
    std::string section;
    SettingKind kind;
    int low, high;                      // SETTING_NUMBER
    std::vector<std::string> choices;   // SETTING_CHOICE
    std::string defaultText;            // as the file spells it
    int readTogether;                   // keys and buttons: two lists clash when these share a bit
};
const std::vector<SettingInfo>& AllSettings();
// A list's key codes or buttons and, at the same places, each as the file spells it.
KeyList SettingCodes(const std::string& name);
std::vector<std::string> SettingItemNames(const std::string& name);
// The line of the last loaded file that was ignored for this setting (its value was wrong, so
// the default stands), or 0.
int IgnoredSettingLine(const std::string& name);

// The file as it is written on the first start (every setting at its default).
std::string DefaultSettingsText();
// A setting's value as the file spells it, "" for an unknown name.
std::string SettingText(const std::string& name);
