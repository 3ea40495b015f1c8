// The settings file: the table of settings with their defaults, reading it line by line with a
// warning for every bad line, and atomic write-back of single lines.
#include "app/settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "app/settings/settings_file.h"
#include "platform/key_names.h"
#include "platform/system.h"

Settings settings;

namespace {

// When a key or button does its work: two controls sharing one clash only when both are read at once.
enum { IN_GAME = 1, IN_REPLAY = 2 };

struct SettingTarget {
    SettingKind kind;
    void* field;
    int low = 0, high = 0;            // SETTING_NUMBER
    const char* choices = nullptr;    // SETTING_CHOICE: "a|b|c"
    int when = IN_GAME | IN_REPLAY;   // SETTING_KEYS, SETTING_BUTTONS
};

SettingTarget Switch(bool* field) { return {SETTING_SWITCH, field}; }
SettingTarget Number(int* field, int low, int high) { return {SETTING_NUMBER, field, low, high}; }
SettingTarget Choice(std::string* field, const char* choices) {
    return {SETTING_CHOICE, field, 0, 0, choices};
}
SettingTarget Keys(KeyList* field, int when = IN_GAME | IN_REPLAY) { return {SETTING_KEYS, field, 0, 0, nullptr, when}; }
SettingTarget Buttons(KeyList* field) { return {SETTING_BUTTONS, field}; }
// Any text of one line (a file's name or path); the one who reads it judges it.
SettingTarget Text(std::string* field) { return {SETTING_TEXT, field}; }

struct SettingEntry {
    const char* section;
    const char* key;
    const char* defaultValue;   // as written in the file
    const char* comment;        // what it does; the values it takes are added from its kind
    SettingTarget target;
};

struct SectionEntry {
    const char* name;
    const char* comment;
};

Settings::Video& V = settings.video;
Settings::Audio& A = settings.audio;
Settings::Keys& K = settings.keys;
Settings::Gamepad& G = settings.gamepad;

const SectionEntry SECTIONS[] = {
    {"video", "The picture."},
    {"audio", "Sound and music. Volumes are percentages of the full level."},
    {"keys",
     "Keyboard. Each control takes one or more key names as SDL names them, separated by commas, e.g.\n"
     "#   fire = Left Ctrl, Right Ctrl\n"
     "# Names: A-Z, 0-9, F1-F12, Up, Down, Left, Right, Space, Return, Tab, Backspace, Left Ctrl,\n"
     "# Right Ctrl, Left Shift, Right Shift, Left Alt, Right Alt, Insert, Delete, Home, End, PageUp,\n"
     "# PageDown, Pause, Keypad 0-9, Keypad +, Keypad -, Keypad Enter, - = [ ] ; ' ` \\ . / and Comma.\n"
     "# 'none' leaves a control without a key. Escape always ends the game."},
    {"gamepad",
     "Gamepad or joystick. Buttons are numbers (on a gamepad 0 = A, 1 = B, 2 = X, 3 = Y,\n"
     "# 4 = left shoulder, 5 = right shoulder, 6 = Back, 7 = Start) or the names a, b, x, y,\n"
     "# leftshoulder, rightshoulder, back, start, leftstick, rightstick, guide; several separated by\n"
     "# commas; 'none' for no button. Mappings for unusual pads: gamecontrollerdb.txt beside this file."},
    {"game", "How the game plays."},
};

const SettingEntry SETTINGS[] = {
    {"video", "fullscreen", "on", "Full screen, or a window when off", Switch(&V.fullscreen)},
    {"video", "scale", "1", "The window's size as a whole multiple of 640 x 480", Number(&V.scale, 1, 8)},
    {"video", "vsync", "on", "Wait for the screen's refresh before showing a frame", Switch(&V.vsync)},
    {"video", "renderer", "auto",
     "How frames reach the screen (gl: colours looked up on the graphics card; auto: gl only with a "
     "hardware GL driver)",
     Choice(&V.renderer, "auto|gl|sdl")},
    {"video", "scale_mode", "auto",
     "How the picture is enlarged (integer: whole multiples; sharp: fills the height; auto: sharp "
     "where whole multiples leave over a quarter of it unused)",
     Choice(&V.scaleMode, "auto|integer|sharp")},

    {"audio", "volume", "100", "Master volume", Number(&A.volume, 0, 100)},
    {"audio", "music_volume", "100", "Music volume", Number(&A.musicVolume, 0, 100)},
    {"audio", "effects_volume", "100", "Sound effects volume", Number(&A.effectsVolume, 0, 100)},
    {"audio", "mute", "off", "Silence without forgetting the volumes (the mute key toggles it)", Switch(&A.mute)},
    {"audio", "sound", "on", "Sound at all: off plays nothing, not even music", Switch(&A.sound)},
    {"audio", "music", "on", "Music", Switch(&A.music)},

    {"keys", "up", "Up", "Move up", Keys(&K.up, IN_GAME)},
    {"keys", "down", "Down", "Move down", Keys(&K.down, IN_GAME)},
    {"keys", "left", "Left", "Move left", Keys(&K.left, IN_GAME)},
    {"keys", "right", "Right", "Move right", Keys(&K.right, IN_GAME)},
    {"keys", "fire", "Left Ctrl, Right Ctrl", "Fire", Keys(&K.fire, IN_GAME)},
    {"keys", "switch", "Left Shift, Right Shift", "Switch weapon", Keys(&K.weaponSwitch, IN_GAME)},
    {"keys", "extra1", "Left Alt, Right Alt", "Spare control the game does not use yet", Keys(&K.extra1, IN_GAME)},
    {"keys", "extra2", "Space", "Second spare control the game does not use yet", Keys(&K.extra2, IN_GAME)},
    {"keys", "pause", "Pause, P", "Pause and resume", Keys(&K.pause)},
    {"keys", "screenshot", "F12", "Save the picture as a PNG file", Keys(&K.screenshot)},
    {"keys", "volume_down", "-, Keypad -", "Master volume down", Keys(&K.volumeDown)},
    {"keys", "volume_up", "=, Keypad +", "Master volume up", Keys(&K.volumeUp)},
    {"keys", "mute", "M", "Mute and unmute", Keys(&K.mute)},
    {"keys", "fast_forward", "Tab", "Watching a replay: eight times the speed while held", Keys(&K.fastForward, IN_REPLAY)},
    {"keys", "options", "Tab, O", "While paused: the options screen", Keys(&K.options, IN_GAME)},

    {"gamepad", "fire", "0", "Fire", Buttons(&G.fire)},
    {"gamepad", "switch", "1", "Switch weapon", Buttons(&G.weaponSwitch)},
    {"gamepad", "extra1", "2", "Spare control the game does not use yet", Buttons(&G.extra1)},
    {"gamepad", "extra2", "3", "Second spare control the game does not use yet", Buttons(&G.extra2)},
    {"gamepad", "pause", "7", "Pause and resume", Buttons(&G.pause)},
    {"gamepad", "dead_zone", "24", "How far a stick moves before it counts, in percent of its travel",
     Number(&G.deadZone, 0, 95)},
    {"gamepad", "rumble", "on", "A short rumble when the robot is hit, on pads that can", Switch(&G.rumble)},

    {"game", "fire_repeat", "off",
     "Holding fire keeps firing at the weapon's own rate; off fires once per press",
     Switch(&settings.game.fireRepeat)},
    {"game", "level", "LEVEL01.FMP",
     "The level to play: a name in the data set or in the levels folder ($XDG_DATA_HOME/vexmire/levels,\n"
     "# %APPDATA%\\Vexmire\\levels on Windows), or the path of a level file",
     Text(&settings.game.level)},
    {"game", "difficulty", "3", "How many blobs come, and how often (the game as it always played: 3)",
     Number(&settings.game.difficulty, 1, 5)},
    {"game", "confirm_escape", "off", "Escape asks before it ends a game", Switch(&settings.game.confirmEscape)},
};

constexpr int SETTING_COUNT = int(sizeof SETTINGS / sizeof SETTINGS[0]);

// The text each setting was last given (keys and buttons are written back as the player spelt them),
// each key or button of a list as the player spelt it, and the line of the file that set it (0: the default).
std::string currentText[SETTING_COUNT];
std::vector<std::string> itemNames[SETTING_COUNT];
int lineOf[SETTING_COUNT];
int ignoredLine[SETTING_COUNT];
std::vector<std::string> warnings;
std::vector<SettingsLineWarning> lineWarnings;
std::string loadedFile;
// Why the file is left as it is this run ("" while it may be written), said once.
std::string notWritten;
bool toldNotWritten = false;

// Gamepad button names in the order the input backends number a gamepad's buttons.
const char* const BUTTON_NAMES[] = {"a", "b", "x", "y", "leftshoulder", "rightshoulder", "back", "start",
                                    "leftstick", "rightstick", "guide"};
constexpr int MAX_BUTTON = 31;

std::string Trim(const std::string& s) { return TrimSettingsText(s); }

bool Same(const std::string& a, const char* b) { return SameSettingsName(a, b); }

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(value);
    while (std::getline(in, item, ',')) items.push_back(Trim(item));
    if (!value.empty() && value.back() == ',') items.push_back("");
    return items;
}

// A piece of the player's text inside a warning, cut short where it runs long, and with no control
// character that the terminal showing it would act on.
std::string Clip(const std::string& text) {
    constexpr size_t MOST = 40;
    size_t cut = text.size();
    if (cut > MOST) {
        cut = MOST;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;   // whole UTF-8 letters
    }
    std::string out = text.substr(0, cut);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return cut < text.size() ? out + "..." : out;
}

std::string Quote(const std::string& text) { return "'" + Clip(text) + "'"; }

int FindSetting(const std::string& section, const std::string& key) {
    for (int i = 0; i < SETTING_COUNT; ++i)
        if (Same(section, SETTINGS[i].section) && Same(key, SETTINGS[i].key)) return i;
    return -1;
}

int FindSetting(const std::string& name) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) return -1;
    return FindSetting(name.substr(0, dot), name.substr(dot + 1));
}

bool KnownSection(const std::string& section) {
    for (const SectionEntry& s : SECTIONS)
        if (Same(section, s.name)) return true;
    return false;
}

std::string ValuesText(const SettingTarget& t) {
    switch (t.kind) {
    case SETTING_SWITCH: return "on or off";
    case SETTING_NUMBER: return std::to_string(t.low) + " to " + std::to_string(t.high);
    case SETTING_CHOICE: {
        std::string s = t.choices, out;
        for (char c : s) out += c == '|' ? std::string(" | ") : std::string(1, c);
        return out;
    }
    case SETTING_KEYS: return "key names";
    case SETTING_BUTTONS: return "buttons";
    case SETTING_TEXT: return "a name or a path";
    }
    return "";
}

// The key code or button number of one name of a list; -1 for none.
int ListItemCode(SettingKind kind, const std::string& item) {
    // A name with a control character in it (a NUL, a lone CR) is no name: looked up as a C string
    // it would pass as the key its first letters name, and be written back with the rest.
    for (unsigned char c : item)
        if (c < 0x20 || c == 0x7F) return -1;
    if (kind == SETTING_KEYS) {
        int code = KeyCodeForName(Same(item, "Comma") ? "," : item.c_str());
        return code == 0 ? -1 : code;
    }
    for (int b = 0; b < int(sizeof BUTTON_NAMES / sizeof BUTTON_NAMES[0]); ++b)
        if (Same(item, BUTTON_NAMES[b])) return b;
    if (item.empty() || item.size() > 2 || item.find_first_not_of("0123456789") != std::string::npos) return -1;
    int n = std::atoi(item.c_str());
    return n <= MAX_BUTTON ? n : -1;
}

// What is wrong with the names of a list that are neither keys nor buttons.
std::string BadItemsText(SettingKind kind, const std::vector<std::string>& bad) {
    std::string names;
    int count = 0;
    for (const std::string& item : bad)
        if (!item.empty()) names += (count++ ? ", " : "") + Quote(item);
    if (count == 0) return kind == SETTING_KEYS ? "an empty key name" : "an empty button";
    bool one = count == 1;
    if (kind == SETTING_KEYS) return names + (one ? " is not a key SDL knows" : " are not keys SDL knows");
    return names + (one ? " is not a button (0 to " : " are not buttons (0 to ") + std::to_string(MAX_BUTTON) +
           (one ? " or a name)" : " or names)");
}

enum ValueResult { VALUE_GOOD, VALUE_PART, VALUE_BAD };

// Turns a value into the setting's field (and its spelling into currentText and itemNames). On a
// bad value the field is left alone; a list keeps the names that are good (VALUE_PART), *error
// saying what was dropped.
ValueResult ParseValue(int index, const std::string& raw, std::string* error) {
    const SettingTarget& t = SETTINGS[index].target;
    std::string value = Trim(raw);
    switch (t.kind) {
    case SETTING_SWITCH: {
        bool on;
        if (Same(value, "on") || Same(value, "yes") || Same(value, "true") || value == "1") on = true;
        else if (Same(value, "off") || Same(value, "no") || Same(value, "false") || value == "0") on = false;
        else {
            *error = Quote(value) + " is neither on nor off";
            return VALUE_BAD;
        }
        *static_cast<bool*>(t.field) = on;
        break;
    }
    case SETTING_NUMBER: {
        char* end = nullptr;
        errno = 0;
        long n = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno == ERANGE || n < t.low || n > t.high) {
            *error = Quote(value) + " is not a whole number from " + std::to_string(t.low) + " to " +
                     std::to_string(t.high);
            return VALUE_BAD;
        }
        *static_cast<int*>(t.field) = int(n);
        break;
    }
    case SETTING_CHOICE: {
        std::istringstream in(t.choices);
        std::string choice;
        bool found = false;
        while (!found && std::getline(in, choice, '|'))
            if (Same(value, choice.c_str())) {
                *static_cast<std::string*>(t.field) = choice;
                found = true;
            }
        if (!found) {
            *error = Quote(value) + " is not one of " + ValuesText(t);
            return VALUE_BAD;
        }
        break;
    }
    case SETTING_TEXT: {
        bool control = false;
        for (unsigned char c : value) control = control || c < 0x20 || c == 0x7F;
        if (value.empty() || control) {
            *error = value.empty() ? "no value" : Quote(value) + " has a control character in it";
            return VALUE_BAD;
        }
        *static_cast<std::string*>(t.field) = value;
        break;
    }
    case SETTING_KEYS:
    case SETTING_BUTTONS: {
        KeyList list;
        std::vector<std::string> names, bad;
        // Nothing after the `=` is more likely a slip than a wish: `none` says that.
        if (value.empty()) {
            *error = "no " + std::string(t.kind == SETTING_KEYS ? "key" : "button") + " given ('none' unbinds it)";
            return VALUE_BAD;
        }
        if (!Same(value, "none")) {
            for (const std::string& item : SplitList(value)) {
                int code = ListItemCode(t.kind, item);
                if (code < 0) {
                    bad.push_back(item);
                    continue;
                }
                list.push_back(code);
                names.push_back(item);
            }
        }
        if (!bad.empty()) *error = BadItemsText(t.kind, bad);
        if (list.empty() && !bad.empty()) return VALUE_BAD;
        *static_cast<KeyList*>(t.field) = list;
        itemNames[index] = names;
        if (bad.empty()) {
            currentText[index] = value;
            return VALUE_GOOD;
        }
        currentText[index].clear();
        for (const std::string& name : names) currentText[index] += (currentText[index].empty() ? "" : ", ") + name;
        return VALUE_PART;
    }
    }
    currentText[index] = value;
    return VALUE_GOOD;
}

void SetDefault(int index) {
    std::string ignored;
    ParseValue(index, SETTINGS[index].defaultValue, &ignored);
    lineOf[index] = 0;
}

std::string ValueText(int index) {
    const SettingTarget& t = SETTINGS[index].target;
    switch (t.kind) {
    case SETTING_SWITCH: return *static_cast<bool*>(t.field) ? "on" : "off";
    case SETTING_NUMBER: return std::to_string(*static_cast<int*>(t.field));
    case SETTING_CHOICE:
    case SETTING_TEXT: return *static_cast<std::string*>(t.field);
    default: return currentText[index];
    }
}

std::string Name(int index) { return std::string(SETTINGS[index].section) + "." + SETTINGS[index].key; }

void Warn(const std::string& text) {
    warnings.push_back(text);
    std::fprintf(stderr, "vexmire: warning: %s\n", text.c_str());
}

// Warnings about one line of the file are kept until every line is read, so that all come in line order.
using LineWarning = SettingsLineWarning;

// One warning for each key or button that two controls read at the same time share, on the later
// of the two lines that bound them (a control left at its default has no line).
void FindClashes(std::vector<LineWarning>* out) {
    for (int a = 0; a < SETTING_COUNT; ++a) {
        const SettingTarget& ta = SETTINGS[a].target;
        if (ta.kind != SETTING_KEYS && ta.kind != SETTING_BUTTONS) continue;
        const KeyList& keysA = *static_cast<KeyList*>(ta.field);
        for (int b = 0; b < SETTING_COUNT; ++b) {
            const SettingTarget& tb = SETTINGS[b].target;
            if (b == a || tb.kind != ta.kind || !(ta.when & tb.when)) continue;
            // Told once, at the setting whose line came later.
            if (lineOf[a] < lineOf[b] || (lineOf[a] == lineOf[b] && a < b) || lineOf[a] == 0) continue;
            const KeyList& keysB = *static_cast<KeyList*>(tb.field);
            for (size_t i = 0; i < keysA.size(); ++i) {
                if (std::find(keysA.begin(), keysA.begin() + long(i), keysA[i]) != keysA.begin() + long(i)) continue;
                if (std::find(keysB.begin(), keysB.end(), keysA[i]) == keysB.end()) continue;
                std::string what = ta.kind == SETTING_KEYS ? itemNames[a][i] : "button " + std::to_string(keysA[i]);
                out->push_back({lineOf[a], Name(a) + ": " + what + " is also bound to " + Name(b) +
                                               (lineOf[b] ? " (line " + std::to_string(lineOf[b]) + ")"
                                                          : " (its default)")});
            }
        }
    }
}

}  // namespace

void ReadSettingsText(const std::string& text, const std::string& file) {
    warnings.clear();
    lineWarnings.clear();
    ResetSettings();
    for (int& line : ignoredLine) line = 0;
    std::vector<LineWarning> found;
    for (const SettingsLine& line : ReadSettingsLines(text)) {
        auto warn = [&](const std::string& what) { found.push_back({line.number, what}); };
        switch (line.kind) {
        case LINE_BLANK:
        case LINE_COMMENT: break;
        case LINE_MALFORMED: warn("not a 'key = value' line or a [section], ignored"); break;
        case LINE_SECTION:
            if (!KnownSection(line.section)) warn("unknown section [" + Clip(line.section) + "]");
            break;
        case LINE_PAIR: {
            if (line.section.empty()) {
                warn("setting " + Quote(line.key) + " outside any [section]");
                break;
            }
            if (!KnownSection(line.section)) break;   // told once, at the section's head
            int index = FindSetting(line.section, line.key);
            if (index < 0) {
                warn("unknown setting " + Quote(line.key) + " in [" + line.section + "]");
                break;
            }
            std::string error;
            const bool list = SETTINGS[index].target.kind == SETTING_KEYS || SETTINGS[index].target.kind == SETTING_BUTTONS;
            switch (ParseValue(index, list ? line.value : SettingsValueBeforeNote(line), &error)) {
            case VALUE_GOOD: lineOf[index] = line.number; break;
            case VALUE_PART:
                lineOf[index] = line.number;
                warn(Name(index) + ": " + error + "; keeping " + currentText[index]);
                break;
            case VALUE_BAD:
                // The default stands, not whatever an earlier line of the same setting said.
                SetDefault(index);
                ignoredLine[index] = line.number;
                warn(Name(index) + ": " + error + "; keeping " + SETTINGS[index].defaultValue);
                break;
            }
            break;
        }
        }
    }
    FindClashes(&found);
    std::stable_sort(found.begin(), found.end(),
                     [](const LineWarning& a, const LineWarning& b) { return a.line < b.line; });
    for (const LineWarning& w : found) warnings.push_back(ShownPath(file) + ":" + std::to_string(w.line) + ": " + w.text);
    lineWarnings = std::move(found);
}

namespace {

// No settings file is anywhere near this long; a longer one is not read at all.
constexpr int64_t MOST_BYTES = 1 << 20;

enum ReadResult { READ_OK, READ_MISSING, READ_FAILED };

// *why: on READ_FAILED, the words that follow the file's name.
ReadResult ReadWholeFile(const std::string& path, std::string* text, std::string* why) {
    // Opened without waiting: a pipe or a device in its place is refused, not waited on.
    InputFile in = OpenInputFile(path);
    std::FILE* f = in.file;
    if (!f) {
        // A plain file where a folder of the path should be is as good as missing: creating says why.
        if (in.missing) return READ_MISSING;
        *why = in.why;
        return READ_FAILED;
    }
    if (in.size > MOST_BYTES) {
        std::fclose(f);
        *why = "is " + std::to_string(in.size) + " bytes, over the " + std::to_string(MOST_BYTES >> 20) +
               " MB a settings file may have";
        return READ_FAILED;
    }
    text->clear();
    char buffer[4096];
    size_t n;
    while (int64_t(text->size()) <= MOST_BYTES && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text->append(buffer, n);
    ReadResult result = READ_OK;
    if (int64_t(text->size()) > MOST_BYTES) {   // it grew since it was opened
        *why = "is over the " + std::to_string(MOST_BYTES >> 20) + " MB a settings file may have";
        result = READ_FAILED;
    } else if (std::ferror(f)) {
        *why = std::string("cannot be read: ") + std::strerror(errno ? errno : EIO);
        result = READ_FAILED;
    }
    std::fclose(f);
    return result;
}

// A byte-order mark of UTF-16 (either order): such a file's text is no UTF-8, and ASCII lines
// written into it would leave it valid in no encoding.
bool IsUtf16(const std::string& text) { return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0; }

std::string Utf16Text(const std::string& path) {
    return ShownPath(path) + " is UTF-16 text, and a settings file must be UTF-8 (save it as UTF-8): it is not read, and "
                  "changes are kept for this run only";
}

// Writes the whole file beside the old one and renames it over it: a crash or a full disk
// leaves either the old file or the new one, never half of one. A settings file that is a link
// (kept with the player's other dotfiles) stays one: the file it points to is what gets written.
bool WriteAtomically(const std::string& path, const std::string& text, std::string* error) {
    size_t slash = path.find_last_of('/');
    std::string why;
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), true, &why)) {
        *error = "cannot make its folder: " + why;
        return false;
    }
    return ReplaceFileAtomically(path, text, error);
}

}  // namespace

void ResetSettings() {
    for (int i = 0; i < SETTING_COUNT; ++i) SetDefault(i);
}

std::string SettingsPath() {
    std::string folder = SettingsFolder();
    return folder.empty() ? "" : folder + "/vexmire.ini";
}

std::string DefaultSettingsText() {
    std::string out =
        "# Vexmire settings. Lines starting with # are comments. A line that is removed or wrong\n"
        "# gives that setting its default; deleting this file brings every default back.\n";
    for (const SectionEntry& section : SECTIONS) {
        out += "\n# " + std::string(section.comment) + "\n[" + section.name + "]\n";
        for (const SettingEntry& e : SETTINGS) {
            if (std::strcmp(e.section, section.name) != 0) continue;
            out += "# " + std::string(e.comment) + ": " + ValuesText(e.target) + "\n";
            out += std::string(e.key) + " = " + e.defaultValue + "\n";
        }
    }
    return out;
}

int LoadSettings(const char* pathArgument) {
    warnings.clear();
    lineWarnings.clear();
    notWritten.clear();
    toldNotWritten = false;
    ResetSettings();
    for (int& line : ignoredLine) line = 0;
    std::string path = pathArgument && *pathArgument ? pathArgument : SettingsPath();
    loadedFile = path;
    if (path.empty()) {
        Warn("no settings file: neither XDG_CONFIG_HOME nor HOME is set; using the defaults");
        return -1;
    }
    // What a kill between writing and renaming left of an earlier save goes first.
    RemoveUnfinishedReplacements(path);
    std::string text, why;
    ReadResult read = ReadWholeFile(path, &text, &why);
    if (read == READ_MISSING) {
        // Another copy of the game may be starting too, or saving a setting into the file it just
        // made: looked at again under the lock, the defaults are written only where nothing is.
        LockBeside lock(path);
        read = ReadWholeFile(path, &text, &why);
        if (read == READ_MISSING) {
            std::string error;
            if (!WriteAtomically(path, DefaultSettingsText(), &error)) {
                Warn(ShownPath(path) + ": cannot be created (" + error + "); using the defaults");
                return -1;
            }
            std::printf("vexmire: wrote %s with every setting at its default\n", ShownPath(path).c_str());
            return 0;
        }
    }
    if (read != READ_OK) {
        Warn(ShownPath(path) + ": " + why + "; using the defaults");
        return -1;
    }
    if (IsUtf16(text)) {
        notWritten = Utf16Text(path);
        toldNotWritten = true;
        Warn(notWritten + "; using the defaults");
        return -1;
    }
    ReadSettingsText(text, path);
    for (const std::string& warning : warnings) std::fprintf(stderr, "vexmire: warning: %s\n", warning.c_str());
    return 0;
}

const std::vector<std::string>& SettingsWarnings() { return warnings; }
const std::vector<SettingsLineWarning>& SettingsLineWarnings() { return lineWarnings; }

int SettingsLinesWarnedAbout() {
    int lines = 0, last = 0;
    for (const SettingsLineWarning& w : lineWarnings) {
        if (w.line != last) ++lines;
        last = w.line;
    }
    return lines;
}
const std::string& SettingsFile() { return loadedFile; }

int OverrideSetting(const std::string& name, const std::string& value, std::string* error) {
    int index = FindSetting(name);
    if (index < 0) {
        *error = "unknown setting '" + name + "'";
        return -1;
    }
    // A list with a bad name in it is refused whole here: the command line is fixed at once.
    const std::vector<std::string> names = itemNames[index];
    const std::string text = currentText[index];
    ValueResult result = ParseValue(index, value, error);
    if (result == VALUE_PART) {
        KeyList* list = static_cast<KeyList*>(SETTINGS[index].target.field);
        list->clear();
        for (const std::string& item : names) list->push_back(ListItemCode(SETTINGS[index].target.kind, item));
        itemNames[index] = names;
        currentText[index] = text;
    }
    return result == VALUE_GOOD ? 0 : -1;
}

std::string SettingText(const std::string& name) {
    int index = FindSetting(name);
    return index < 0 ? "" : ValueText(index);
}

int SaveSetting(const std::string& name) {
    warnings.clear();
    int index = FindSetting(name);
    if (index < 0 || loadedFile.empty()) return -1;
    const SettingEntry& e = SETTINGS[index];
    // Another copy of the game saving a setting at the same time waits for this one, then reads it.
    LockBeside lock(loadedFile);
    std::string text, why;
    ReadResult read = ReadWholeFile(loadedFile, &text, &why);
    FileNature nature;
    if (read == READ_MISSING) text = DefaultSettingsText();
    else if (read != READ_OK) {
        Warn(ShownPath(loadedFile) + ": " + why + "; " + name + " not saved");
        return -1;
    } else if (IsUtf16(text)) {
        notWritten = Utf16Text(loadedFile);
    } else if (LookAtFile(loadedFile, &nature) && nature.readOnly) {
        // A file the player made read-only says: do not write me.
        notWritten = ShownPath(loadedFile) + " is read-only: changes are kept for this run only";
    } else {
        notWritten.clear();
        toldNotWritten = false;
    }
    if (!notWritten.empty()) {
        warnings.push_back(notWritten);
        if (!toldNotWritten) std::fprintf(stderr, "vexmire: warning: %s\n", notWritten.c_str());
        toldNotWritten = true;
        return -1;
    }
    const bool list = e.target.kind == SETTING_KEYS || e.target.kind == SETTING_BUTTONS;
    std::string out = RewriteSettingsPair(text, e.section, e.key, ValueText(index), !list);
    std::string error;
    // A file of several names (hard links) is written in place, so that every name sees the change.
    const bool written = read == READ_OK && nature.names > 1 ? RewriteFileInPlace(loadedFile, out, &error)
                                                             : WriteAtomically(loadedFile, out, &error);
    if (!written) {
        Warn(ShownPath(loadedFile) + ": " + name + " not saved (" + error + ")");
        return -1;
    }
    ignoredLine[index] = 0;   // the line now says what holds
    return 0;
}

const std::vector<SettingInfo>& AllSettings() {
    static std::vector<SettingInfo> all;
    if (!all.empty()) return all;
    for (const SettingEntry& e : SETTINGS) {
        SettingInfo info{std::string(e.section) + "." + e.key, e.section, e.target.kind, e.target.low,
                         e.target.high, {}, e.defaultValue, e.target.when};
        if (e.target.choices) {
            std::istringstream in(e.target.choices);
            std::string choice;
            while (std::getline(in, choice, '|')) info.choices.push_back(choice);
        }
        all.push_back(info);
    }
    return all;
}

KeyList SettingCodes(const std::string& name) {
    int index = FindSetting(name);
    if (index < 0 || (SETTINGS[index].target.kind != SETTING_KEYS && SETTINGS[index].target.kind != SETTING_BUTTONS))
        return {};
    return *static_cast<KeyList*>(SETTINGS[index].target.field);
}

std::vector<std::string> SettingItemNames(const std::string& name) {
    int index = FindSetting(name);
    return index < 0 ? std::vector<std::string>{} : itemNames[index];
}

int IgnoredSettingLine(const std::string& name) {
    int index = FindSetting(name);
    return index < 0 ? 0 : ignoredLine[index];
}

// Code that never loads a file (tests, tools) still sees the defaults.
static const bool defaultsSet = (ResetSettings(), true);
