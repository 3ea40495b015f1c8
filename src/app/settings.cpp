// The settings file: the table of settings with their defaults, reading it with inih, and atomic
// write-back of single lines.
#include "app/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/key_names.h"
#include "platform/system.h"

// Keeps the program's settings in one global object and ties each to its section, key, default
// text and field through the SETTINGS table. Loading resets all of them to their defaults, then
// inih pulls lines through ReadLine and hands pairs to HandlePair, which stores them by way of
// ParseValue. Saving reads the file again, changes one line and replaces the file in a single
// rename. The parallel currentText array remembers how values were spelt, and problems gather in
// warnings, which LoadSettings and SaveSetting both clear when they start.
Settings settings;

namespace {

// The kind decides what type the untyped field pointer is cast to: bool, int, std::string, or
// KeyList for both keys and buttons.
enum SettingKind { SETTING_SWITCH, SETTING_NUMBER, SETTING_CHOICE, SETTING_KEYS, SETTING_BUTTONS };

struct SettingTarget {
    SettingKind kind;
    // Must point to the type that belongs to kind, since ParseValue and ValueText cast it without
    // a check.
    void* field;
    int low = 0, high = 0;            // SETTING_NUMBER
    const char* choices = nullptr;    // SETTING_CHOICE: "a|b|c"
};

// These builders take typed pointers, so the compiler catches a table row whose kind and field do
// not match. Rows should be made through them and not by filling in SettingTarget by hand.
SettingTarget Switch(bool* field) { return {SETTING_SWITCH, field}; }
SettingTarget Number(int* field, int low, int high) { return {SETTING_NUMBER, field, low, high}; }
SettingTarget Choice(std::string* field, const char* choices) {
    return {SETTING_CHOICE, field, 0, 0, choices};
}
SettingTarget Keys(KeyList* field) { return {SETTING_KEYS, field}; }
SettingTarget Buttons(KeyList* field) { return {SETTING_BUTTONS, field}; }

struct SettingEntry {
    const char* section;
    const char* key;
    // Has to be a value that ParseValue accepts for this target, because the defaults are set by
    // parsing this text.
    const char* defaultValue;   // as written in the file
    const char* comment;        // what it does; the values it takes are added from its kind
    SettingTarget target;
};

struct SectionEntry {
    const char* name;
    const char* comment;
};

// Short names for the table below, which takes the addresses of their members. They refer to the
// global object itself, so a parsed value lands there directly.
Settings::Video& V = settings.video;
Settings::Audio& A = settings.audio;
Settings::Keys& K = settings.keys;
Settings::Gamepad& G = settings.gamepad;

// DefaultSettingsText puts "# " before the first line of a comment only, so each further line has
// to bring its own "# " after the line break.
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

// One row is enough for a setting to be loaded, overridden, saved and listed in the default file.
// A row's position is also its index in currentText, and rows of one section appear in the file in
// this order. The section must be spelt exactly as in SECTIONS, or the default file leaves the row
// out.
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

    {"keys", "up", "Up", "Move up", Keys(&K.up)},
    {"keys", "down", "Down", "Move down", Keys(&K.down)},
    {"keys", "left", "Left", "Move left", Keys(&K.left)},
    {"keys", "right", "Right", "Move right", Keys(&K.right)},
    {"keys", "fire", "Left Ctrl, Right Ctrl", "Fire", Keys(&K.fire)},
    {"keys", "switch", "Left Shift, Right Shift", "Switch weapon", Keys(&K.weaponSwitch)},
    {"keys", "extra1", "Left Alt, Right Alt", "Spare control the game does not use yet", Keys(&K.extra1)},
    {"keys", "extra2", "Space", "Second spare control the game does not use yet", Keys(&K.extra2)},
    {"keys", "pause", "Pause, P", "Pause and resume", Keys(&K.pause)},
    {"keys", "screenshot", "F12", "Save the picture as a PNG file", Keys(&K.screenshot)},
    {"keys", "volume_down", "-, Keypad -", "Master volume down", Keys(&K.volumeDown)},
    {"keys", "volume_up", "=, Keypad +", "Master volume up", Keys(&K.volumeUp)},
    {"keys", "mute", "M", "Mute and unmute", Keys(&K.mute)},
    {"keys", "fast_forward", "Tab", "Watching a replay: eight times the speed while held", Keys(&K.fastForward)},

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
};

constexpr int SETTING_COUNT = int(sizeof SETTINGS / sizeof SETTINGS[0]);

// The text each setting was last given (keys and buttons are written back as the player spelt them).
std::string currentText[SETTING_COUNT];
// Holds the messages of the latest LoadSettings or SaveSetting call, as both empty it first.
std::vector<std::string> warnings;
// The file SaveSetting writes to. It is empty until LoadSettings has run, and stays so when no
// path could be worked out.
std::string loadedFile;

// Gamepad button names in the order the input backends number a gamepad's buttons.
const char* const BUTTON_NAMES[] = {"a", "b", "x", "y", "leftshoulder", "rightshoulder", "back", "start",
                                    "leftstick", "rightstick", "guide"};
constexpr int MAX_BUTTON = 31;

// Blank text gives an empty string. Taking off '\r' as well lets files with Windows line ends
// parse the same.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// "Up, Down" gives "Up" and "Down", and an empty value gives no items at all.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(value);
    while (std::getline(in, item, ',')) items.push_back(Trim(item));
    // getline yields nothing after a final comma, so "Up," would pass as "Up" alone. The empty
    // item added here makes ParseValue refuse it.
    if (!value.empty() && value.back() == ',') items.push_back("");
    return items;
}

// Returns an index good for both SETTINGS and currentText, or -1. Case does not matter in either
// name.
int FindSetting(const std::string& section, const std::string& key) {
    for (int i = 0; i < SETTING_COUNT; ++i)
        if (Same(section, SETTINGS[i].section) && Same(key, SETTINGS[i].key)) return i;
    return -1;
}

// Splits at the first dot, so "audio.volume" looks for volume in audio; a name without a dot is
// unknown.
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

// Serves both the comments of the default file and the error for a bad choice. "auto|gl|sdl" comes
// out as "auto | gl | sdl".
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
    }
    return "";
}

// Turns a value into the setting's field; on a bad value the field is left alone.
bool ParseValue(const SettingTarget& t, const std::string& raw, std::string* error) {
    std::string value = Trim(raw);
    switch (t.kind) {
    case SETTING_SWITCH: {
        bool on;
        if (Same(value, "on") || Same(value, "yes") || Same(value, "true") || value == "1") on = true;
        else if (Same(value, "off") || Same(value, "no") || Same(value, "false") || value == "0") on = false;
        else {
            *error = "'" + value + "' is neither on nor off";
            return false;
        }
        *static_cast<bool*>(t.field) = on;
        return true;
    }
    case SETTING_NUMBER: {
        char* end = nullptr;
        errno = 0;
        // An empty value skips strtol and leaves end null, which is why the next line tests for
        // empty before it reads *end. "12x" fails because end stops at the x.
        long n = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
        // The range is checked while n is still a long, so the cast to int below cannot cut it.
        // Values outside the range are refused and not clamped: a volume of 150 is an error, not
        // 100.
        if (value.empty() || *end != '\0' || errno == ERANGE || n < t.low || n > t.high) {
            *error = "'" + value + "' is not a whole number from " + std::to_string(t.low) + " to " +
                     std::to_string(t.high);
            return false;
        }
        *static_cast<int*>(t.field) = int(n);
        return true;
    }
    case SETTING_CHOICE: {
        std::istringstream in(t.choices);
        std::string choice;
        // The table's spelling is stored, not the player's: "GL" becomes "gl", so code reading the
        // field can compare exactly.
        while (std::getline(in, choice, '|'))
            if (Same(value, choice.c_str())) {
                *static_cast<std::string*>(t.field) = choice;
                return true;
            }
        *error = "'" + value + "' is not one of " + ValuesText(t);
        return false;
    }
    case SETTING_KEYS:
    case SETTING_BUTTONS: {
        // Collected in a local list first, so that a bad second name does not leave the field half
        // changed.
        KeyList list;
        // "none" counts only as the whole value and gives an empty list. An empty value ends the
        // same way, since SplitList then returns no items.
        if (!Same(value, "none")) {
            for (const std::string& item : SplitList(value)) {
                int code = -1;
                if (t.kind == SETTING_KEYS) {
                    // The comma separates items, so its key can only be given by the word Comma.
                    code = KeyCodeForName(Same(item, "Comma") ? "," : item.c_str());
                    if (code == 0) {
                        *error = item.empty() ? std::string("an empty key name") : "'" + item + "' is not a key SDL knows";
                        return false;
                    }
                } else {
                    char* end = nullptr;
                    // An empty item becomes -1 without calling strtol; end is then null, and the
                    // test below looks at the item before it reads *end.
                    long n = item.empty() ? -1 : std::strtol(item.c_str(), &end, 10);
                    if (!item.empty() && *end == '\0' && n >= 0 && n <= MAX_BUTTON) code = int(n);
                    // A name stands for its position in BUTTON_NAMES, so "start" and "7" give the
                    // same code.
                    for (int b = 0; b < int(sizeof BUTTON_NAMES / sizeof BUTTON_NAMES[0]); ++b)
                        if (Same(item, BUTTON_NAMES[b])) code = b;
                    if (code < 0) {
                        *error = "'" + item + "' is not a button (0 to " + std::to_string(MAX_BUTTON) + " or a name)";
                        return false;
                    }
                }
                list.push_back(code);
            }
        }
        *static_cast<KeyList*>(t.field) = list;
        return true;
    }
    }
    return false;
}

// Switches, numbers and choices are read from their fields, so a change the program made directly
// is saved too. Keys and buttons come from currentText, so assigning to such a list directly does
// not change what gets saved.
std::string ValueText(int index) {
    const SettingTarget& t = SETTINGS[index].target;
    switch (t.kind) {
    case SETTING_SWITCH: return *static_cast<bool*>(t.field) ? "on" : "off";
    case SETTING_NUMBER: return std::to_string(*static_cast<int*>(t.field));
    case SETTING_CHOICE: return *static_cast<std::string*>(t.field);
    default: return currentText[index];
    }
}

// Keeps the text for SettingsWarnings and prints it to stderr at once.
void Warn(const std::string& text) {
    warnings.push_back(text);
    std::fprintf(stderr, "vexmire: warning: %s\n", text.c_str());
}

// inih reads through this so that every pair can be told its line number.
struct ParseState {
    // Points at the text held by LoadSettings, which has to outlive the parse.
    const std::string* text;
    size_t position = 0;
    // Counts from 1 once the first line is read; 0 means that nothing has been read yet.
    int line = 0;
    bool lineHandled = false;
    bool lineExpectsPair = false;
    std::string file;
    std::string section;
    // Line numbers gathered during the parse; LoadSettings sorts them and warns about them at the
    // end.
    std::vector<int> malformed;
};

// Flags the line just finished when it should have been a pair and inih called nobody for it.
void FinishLine(ParseState* s) {
    // Runs when the next line is asked for, because only then is it certain that HandlePair was
    // not called for this one.
    if (s->line > 0 && s->lineExpectsPair && !s->lineHandled) s->malformed.push_back(s->line);
    // Cleared so that a second call for the same line, as at the end of the file, does not list it
    // twice.
    s->lineExpectsPair = false;
}

// Follows the contract of fgets, which inih expects: at most size - 1 characters, the line break
// kept, a closing zero, and null at the end of the text.
char* ReadLine(char* out, int size, void* stream) {
    ParseState* s = static_cast<ParseState*>(stream);
    FinishLine(s);
    if (s->position >= s->text->size() || size < 2) return nullptr;
    size_t end = s->text->find('\n', s->position);
    size_t next = end == std::string::npos ? s->text->size() : end + 1;
    std::string line = s->text->substr(s->position, next - s->position);
    s->position = next;
    ++s->line;
    // A line too long for inih's buffer is cut rather than read as several lines.
    if (line.size() > size_t(size - 1)) {
        Warn(s->file + ":" + std::to_string(s->line) + ": line too long, ignored");
        // inih sees a blank line instead. As Trim then gives an empty string, the line is not
        // reported a second time as malformed.
        line = "\n";
    }
    std::string t = Trim(line);
    s->lineHandled = false;
    // Blank lines, comments and section heads do not lead to a HandlePair call, so they must not
    // be flagged for lacking one.
    s->lineExpectsPair = !t.empty() && t[0] != '#' && t[0] != ';' && t[0] != '[';
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        // For "[video]" the bracket is found at 6, and 5 characters from position 1 give "video".
        // Without a closing bracket the line goes on the malformed list.
        s->section = close == std::string::npos ? "" : Trim(t.substr(1, close - 1));
        if (close == std::string::npos) s->malformed.push_back(s->line);
        else if (!KnownSection(s->section))
            Warn(s->file + ":" + std::to_string(s->line) + ": unknown section [" + s->section + "]");
    }
    std::memcpy(out, line.data(), line.size());
    out[line.size()] = '\0';
    return out;
}

// Returns 1 on every path, since inih takes 0 as an error on that line. Problems with a pair are
// reported through Warn, and parsing goes on.
int HandlePair(void* user, const char* section, const char* key, const char* value) {
    ParseState* s = static_cast<ParseState*>(user);
    // Set before any return, so that a pair refused below is not reported again as a malformed
    // line.
    s->lineHandled = true;
    std::string where = s->file + ":" + std::to_string(s->line) + ": ";
    if (!*section) {
        Warn(where + "setting '" + key + "' outside any [section]");
        return 1;
    }
    if (!KnownSection(section)) return 1;   // warned once at the section head
    int index = FindSetting(section, key);
    if (index < 0) {
        Warn(where + "unknown setting '" + key + "' in [" + section + "]");
        return 1;
    }
    std::string error;
    if (!ParseValue(SETTINGS[index].target, value, &error)) {
        Warn(where + SETTINGS[index].section + "." + SETTINGS[index].key + ": " + error + "; keeping " +
             SETTINGS[index].defaultValue);
        // The default stands, not whatever an earlier line of the same setting said.
        std::string ignored;
        // With "volume = 50" followed by "volume = 500", the volume ends at its default of 100,
        // not at 50. currentText is put back with it to keep the two in step.
        ParseValue(SETTINGS[index].target, SETTINGS[index].defaultValue, &ignored);
        currentText[index] = SETTINGS[index].defaultValue;
        return 1;
    }
    // Keeps the player's spelling, which ValueText gives back for keys and buttons.
    currentText[index] = Trim(value);
    return 1;
}

// Failure with *missing false means that something is there but could not be read. Both callers
// then give up, so that a file they could not read is not replaced by defaults.
bool ReadWholeFile(const std::string& path, std::string* text, bool* missing) {
    *missing = false;
    // Opened without waiting: a pipe or a device in its place is refused, not waited on.
    InputFile in = OpenInputFile(path);
    std::FILE* f = in.file;
    if (!f) {
        // A plain file where a folder of the path should be is as good as missing: creating says why.
        *missing = in.missing;
        // Passed on through errno because LoadSettings builds its message from it.
        errno = in.error;
        return false;
    }
    text->clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text->append(buffer, n);
        // The limit is 1048576 bytes. Reading stops once it is passed, and the test below then
        // fails the whole read, so a cut-off text is not parsed as if it were complete.
        if (text->size() > (1u << 20)) break;   // no settings file is a megabyte long
    }
    bool ok = !std::ferror(f) && text->size() <= (1u << 20);
    std::fclose(f);
    return ok;
}

// Makes only what lies before the last slash, since the last part is the file itself. A bare file
// name needs no folder and succeeds.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Writes the whole file beside the old one and renames it over it: a crash or a full disk
// leaves either the old file or the new one, never half of one.
bool WriteAtomically(const std::string& wanted, const std::string& text, std::string* error) {
    // A settings file that is a link (kept with the player's other dotfiles) stays one: the file it
    // points to is what gets replaced.
    char resolved[PATH_MAX];
    // realpath fails when the file does not exist yet, and the path is then used as given.
    const std::string path = realpath(wanted.c_str(), resolved) ? std::string(resolved) : wanted;
    if (!MakeFolders(path)) {
        *error = std::string("cannot make its folder: ") + std::strerror(errno);
        return false;
    }
    // The temporary file sits in the same folder because rename cannot cross file systems. mkstemp
    // fills in the six X's in place, so temporary holds the real name afterwards.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = std::string("cannot write beside it: ") + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; a settings file is as readable as any other.
    fchmod(fd, 0644);
    size_t done = 0;
    bool ok = true;
    // write may take only part of the text, so done moves on by what was accepted. An interrupted
    // call is repeated, and a result of 0 counts as failure so that the loop cannot spin.
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the new name on an
    // empty or partial file.
    if (ok && fsync(fd) != 0) ok = false;
    // Saved before close and unlink can change errno. A later failure replaces it only if
    // everything before went well, so the first cause is the one reported.
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *error = std::strerror(savedErrno);
    }
    return ok;
}

}  // namespace

// Sets each field by parsing its default text, so defaults take the same path as values from the
// file. It also runs once during static initialisation, from the last definition in the file, when
// the table and currentText above it are already built.
void ResetSettings() {
    for (int i = 0; i < SETTING_COUNT; ++i) {
        std::string error;
        ParseValue(SETTINGS[i].target, SETTINGS[i].defaultValue, &error);
        currentText[i] = SETTINGS[i].defaultValue;
    }
}

// An empty result means that neither variable gives a usable folder; LoadSettings then warns and
// stays with the defaults.
std::string SettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vexmire/vexmire.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/vexmire/vexmire.ini";
    return "";
}

// Built from the two tables, so it cannot drift from what the parser accepts. The volume row, for
// example, becomes "# Master volume: 0 to 100" and then "volume = 100".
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

// Returns 0 when the file was read or newly created, and -1 when there was no usable file and the
// defaults stand. Bad lines inside a readable file lead to warnings, not to -1. A null or empty
// argument selects SettingsPath.
int LoadSettings(const char* pathArgument) {
    warnings.clear();
    ResetSettings();
    std::string path = pathArgument && *pathArgument ? pathArgument : SettingsPath();
    // Recorded before the file is opened, so SaveSetting has a target even when this load fails.
    loadedFile = path;
    if (path.empty()) {
        Warn("no settings file: neither XDG_CONFIG_HOME nor HOME is set; using the defaults");
        return -1;
    }
    std::string text;
    bool missing = false;
    if (!ReadWholeFile(path, &text, &missing)) {
        if (!missing) {
            Warn(path + ": cannot be read (" + std::strerror(errno ? errno : EIO) + "); using the defaults");
            return -1;
        }
        std::string error;
        if (!WriteAtomically(path, DefaultSettingsText(), &error)) {
            Warn(path + ": cannot be created (" + error + "); using the defaults");
            return -1;
        }
        std::printf("vexmire: wrote %s with every setting at its default\n", path.c_str());
        return 0;
    }

    // Comments sit on their own lines, so a value may hold ';' (a key name); a line is one value.
    ini_allow_inline_comments = false;
    // With multi-line values on, inih would take an indented line as more of the value above it,
    // not as a pair of its own.
    ini_allow_multiline = false;
    ParseState state;
    state.text = &text;
    state.file = path;
    // The same state goes in twice, as the stream for ReadLine and as the user pointer for
    // HandlePair; that is how a pair learns its line number.
    int result = ini_parse_stream(ReadLine, &state, HandlePair, &state);
    FinishLine(&state);
    // A positive result is the first line inih itself refused. It is added only if it was not
    // already noted, to avoid two warnings for one line.
    if (result > 0 && std::find(state.malformed.begin(), state.malformed.end(), result) == state.malformed.end())
        state.malformed.push_back(result);
    std::sort(state.malformed.begin(), state.malformed.end());
    for (int line : state.malformed)
        Warn(path + ":" + std::to_string(line) + ": not a 'key = value' line or a [section], ignored");
    return 0;
}

// Refers to the live list, which the next LoadSettings or SaveSetting empties; copy it to keep the
// messages longer.
const std::vector<std::string>& SettingsWarnings() { return warnings; }
const std::string& SettingsFile() { return loadedFile; }

// Takes a name such as "audio.volume" and changes the setting in memory only. It has to come after
// LoadSettings, which resets every setting first. On failure the old value stays and *error says
// why.
int OverrideSetting(const std::string& name, const std::string& value, std::string* error) {
    int index = FindSetting(name);
    if (index < 0) {
        *error = "unknown setting '" + name + "'";
        return -1;
    }
    if (!ParseValue(SETTINGS[index].target, value, error)) return -1;
    currentText[index] = Trim(value);
    return 0;
}

// Gives "" for an unknown name, which looks the same as a key list that was set to empty text.
std::string SettingText(const std::string& name) {
    int index = FindSetting(name);
    return index < 0 ? "" : ValueText(index);
}

// Works on a fresh copy of the file, so edits made by hand since loading survive and only this
// setting's line changes. The warnings from loading are dropped here.
int SaveSetting(const std::string& name) {
    warnings.clear();
    int index = FindSetting(name);
    if (index < 0 || loadedFile.empty()) return -1;
    const SettingEntry& e = SETTINGS[index];
    std::string text;
    bool missing = false;
    if (!ReadWholeFile(loadedFile, &text, &missing)) {
        if (!missing) {
            Warn(loadedFile + ": cannot be read to save " + name + "; not saved");
            return -1;
        }
        // The file has gone since it was loaded, so it is made anew with the defaults and this one
        // value; other settings changed in memory are not included.
        text = DefaultSettingsText();
    }

    // The line that counts is the last one for this setting in its section.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string section;
    // found is the last line that sets this key. sectionEnd is the last head or setting line of
    // the section, so a new line goes before any blank lines and comments that trail it.
    int found = -1, sectionEnd = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        std::string t = Trim(lines[size_t(i)]);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            section = close == std::string::npos ? "" : Trim(t.substr(1, close - 1));
            if (Same(section, e.section)) sectionEnd = i;
            continue;
        }
        if (!Same(section, e.section)) continue;
        if (!t.empty() && t[0] != '#' && t[0] != ';') sectionEnd = i;
        // inih accepts ':' as well as '='. A commented-out "# volume = 5" does not match, because
        // its key part reads "# volume".
        size_t eq = t.find_first_of("=:");
        if (eq != std::string::npos && Same(Trim(t.substr(0, eq)), e.key)) found = i;
    }
    std::string newLine = std::string(e.key) + " = " + ValueText(index);
    if (found >= 0) {
        // Keep the player's indentation and spelling of the key.
        std::string& line = lines[size_t(found)];
        size_t eq = line.find_first_of("=:");
        // In "  Volume =  80" the '=' is at 9 and the value at 12, so the first 12 characters are
        // kept and only 80 is replaced. With nothing after the '=', one space is added before the
        // value.
        size_t valueStart = line.find_first_not_of(" \t", eq + 1);
        line = line.substr(0, valueStart == std::string::npos ? eq + 1 : valueStart) +
               (valueStart == std::string::npos ? " " : "") + ValueText(index);
    } else if (sectionEnd >= 0) {
        lines.insert(lines.begin() + sectionEnd + 1, newLine);
    } else {
        // The section is not in the file at all, so it is added at the end with its own head after
        // a blank line.
        lines.push_back("");
        lines.push_back("[" + std::string(e.section) + "]");
        lines.push_back(newLine);
    }
    std::string out;
    // Every line gets a line break, including a last one that had none.
    for (const std::string& line : lines) out += line + "\n";
    std::string error;
    if (!WriteAtomically(loadedFile, out, &error)) {
        Warn(loadedFile + ": " + name + " not saved (" + error + ")");
        return -1;
    }
    return 0;
}

// Code that never loads a file (tests, tools) still sees the defaults.
static const bool defaultsSet = (ResetSettings(), true);
