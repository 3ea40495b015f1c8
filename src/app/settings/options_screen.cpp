// The options screen as a model: pages, rows, focus, and the verbs every hand feeds it.
#include "app/settings/options_screen.h"

#include <algorithm>
#include <cmath>

#include "app/launcher/launcher_pad.h"
#include "app/play/level_choice.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "device/input.h"
#include "device/sound.h"
#include "platform/key_names.h"
#include "platform/window.h"

// Keeps the options screen's state (the open page, its rows, the focused row and what the screen
// is waiting for) and turns keys, pad presses, clicks and the wheel into changes of settings. Most
// input becomes a verb for OptionsDo, which moves the focus, turns the page or changes the focused
// setting. A change goes through Set, which checks the text, saves its line and hands it to Apply.
// BuildRows then makes the rows anew, since they hold copies of the values as text. Questions and
// waits for a key or button are states that hold back normal input until they are answered or
// cancelled.
const char* const OPTIONS_PAGE_NAMES[PAGE_COUNT] = {"Video", "Sound", "Keys", "Gamepad", "Game"};

namespace {

// Indexed by page, in the same order as OPTIONS_PAGE_NAMES. BuildRows shows the settings whose
// section equals the page's entry, so a setting in a section not listed here gets no row.
const char* const PAGE_SECTIONS[PAGE_COUNT] = {"video", "audio", "keys", "gamepad", "game"};

// A step of 0 counts as 1 where numbers are moved, and `bar` has an effect only on settings of
// kind SETTING_NUMBER.
struct Label {
    const char* setting;
    const char* label;
    int step;    // numbers: how far one move goes
    bool bar;    // numbers: shown as a bar
};

// Short names for the screen; a setting missing here shows its key.
const Label LABELS[] = {
    {"video.fullscreen", "Full screen", 0, false},
    {"video.scale", "Window scale", 1, false},
    {"video.vsync", "Vsync", 0, false},
    {"video.renderer", "Renderer", 0, false},
    {"video.scale_mode", "Scale mode", 0, false},
    {"audio.volume", "Master volume", 5, true},
    {"audio.music_volume", "Music volume", 5, true},
    {"audio.effects_volume", "Effects volume", 5, true},
    {"audio.mute", "Mute", 0, false},
    {"audio.sound", "Sound", 0, false},
    {"audio.music", "Music", 0, false},
    {"keys.up", "Up", 0, false},
    {"keys.down", "Down", 0, false},
    {"keys.left", "Left", 0, false},
    {"keys.right", "Right", 0, false},
    {"keys.fire", "Fire", 0, false},
    {"keys.switch", "Switch weapon", 0, false},
    {"keys.extra1", "Spare 1", 0, false},
    {"keys.extra2", "Spare 2", 0, false},
    {"keys.pause", "Pause", 0, false},
    {"keys.screenshot", "Screenshot", 0, false},
    {"keys.volume_down", "Volume down", 0, false},
    {"keys.volume_up", "Volume up", 0, false},
    {"keys.mute", "Mute", 0, false},
    {"keys.fast_forward", "Fast forward", 0, false},
    {"keys.options", "Options", 0, false},
    {"gamepad.fire", "Fire", 0, false},
    {"gamepad.switch", "Switch weapon", 0, false},
    {"gamepad.extra1", "Spare 1", 0, false},
    {"gamepad.extra2", "Spare 2", 0, false},
    {"gamepad.pause", "Pause", 0, false},
    {"gamepad.dead_zone", "Dead zone", 5, true},
    {"gamepad.rumble", "Rumble", 0, false},
    {"game.fire_repeat", "Fire repeat", 0, false},
    {"game.level", "Level", 0, false},
    {"game.difficulty", "Difficulty", 1, false},
    {"game.confirm_escape", "Ask before Escape ends a game", 0, false},
};

// Settings read only when the display starts, and those that change the rules of a game.
const char* const AT_START[] = {"video.fullscreen", "video.scale", "video.vsync", "video.renderer", "game.level"};
// Of those, shown at once over a game.
const char* const AT_ONCE_IN_GAME[] = {"video.fullscreen"};
// Changed during a game, these are only marked as pending by Apply, and OptionsGameEnded applies
// them. game.level is in AT_START too, and OptionsNote tests that list first, so its note speaks
// of the next Start.
const char* const RULES[] = {"game.fire_repeat", "game.difficulty", "game.level"};

// What a yes would carry out. It is kept apart from the question's text so that OptionsAnswer need
// not look at the words.
enum Question { ASK_NOTHING, ASK_CLASH, ASK_PAGE_DEFAULTS, ASK_ALL_DEFAULTS };

// rulesPending outlives the screen: a rule changed in a paused game stays pending through closing
// and reopening until OptionsGameEnded.
bool screenOpen = false, inGame = false, rulesPending = false;
bool musicSample = false;   // the music plays while its volume's row has the focus
OptionsPage page = PAGE_VIDEO;
// An index into `rows`. BuildRows clamps it, because another page may have fewer rows.
int focus = 0;
OptionsState state = OPTIONS_BROWSING;
Question question = ASK_NOTHING;
// `failure` is the last error from Set, and OptionsNote shows it before any other note until a
// later Set succeeds or the screen is opened again.
std::string questionText, failure;
std::vector<OptionsRow> rows;
// A clash being asked about: the key or button, and the list it would leave.
int clashCode = 0;
std::string clashOther;

// Null for a setting without an entry in LABELS, so callers test the result before they read step
// or bar.
const Label* LabelOf(const std::string& name) {
    for (const Label& l : LABELS)
        if (name == l.setting) return &l;
    return nullptr;
}

const SettingInfo* InfoOf(const std::string& name) {
    for (const SettingInfo& s : AllSettings())
        if (s.name == name) return &s;
    return nullptr;
}

// The array is taken by reference so that its length N is known. The comparison is by text, not by
// pointer, because `name` is a std::string.
template <size_t N>
bool Listed(const char* const (&list)[N], const std::string& name) {
    return std::find_if(std::begin(list), std::end(list), [&](const char* n) { return name == n; }) != std::end(list);
}

std::string LabelText(const std::string& name) {
    const Label* l = LabelOf(name);
    // Without a label the part after the dot is shown: "game.speed" would give "speed". With no
    // dot, find returns npos, npos + 1 wraps to 0 and the whole name is shown.
    return l ? l->label : name.substr(name.find('.') + 1);
}

std::string ShownValue(const SettingInfo& s) {
    std::string text = SettingText(s.name);
    if (s.kind == SETTING_KEYS || s.kind == SETTING_BUTTONS) {
        // An emptied list is stored as the word "none" (see JoinNames), so both that and empty
        // text are shown the same way.
        if (text.empty() || text == "none") return "(none)";
        return text;
    }
    if (s.name == "video.scale") return text + " x";
    if (s.name == "gamepad.dead_zone") return text + "%";
    if (s.kind == SETTING_NUMBER && LabelOf(s.name) && LabelOf(s.name)->bar) return text + "%";
    return text;
}

// Refills `rows` for the current page. Pointers and references into `rows` are invalid afterwards,
// so callers finish with their row before they call this. The page row comes first and Done last,
// so the list is never empty, which Move and the clamp at the end rely on.
void BuildRows() {
    rows.clear();
    rows.push_back({ROW_PAGES, "", "", "", -1, 0});
    bool lists = false;
    for (const SettingInfo& s : AllSettings()) {
        if (s.section != PAGE_SECTIONS[page]) continue;
        OptionsRow row{ROW_SETTING, s.name, LabelText(s.name), ShownValue(s), -1, IgnoredSettingLine(s.name)};
        const Label* l = LabelOf(s.name);
        // The bar is the value's place in its range in percent: 50 in a range of 10 to 90 gives 40
        // * 100 / 80 = 50. The test high > low keeps the division from being by zero. Rows without
        // a bar keep -1, which OptionsClick tests.
        if (s.kind == SETTING_NUMBER && l && l->bar && s.high > s.low)
            row.bar = (std::atoi(SettingText(s.name).c_str()) - s.low) * 100 / (s.high - s.low);
        lists = lists || s.kind == SETTING_KEYS || s.kind == SETTING_BUTTONS;
        rows.push_back(row);
    }
    // Only pages with key or button lists get a row that resets the page, and Defaults(true)
    // resets just those lists.
    if (lists)
        rows.push_back({ROW_PAGE_DEFAULTS, "", page == PAGE_KEYS ? "Every key back to its default"
                                                                 : "Every button back to its default", "", -1, 0});
    rows.push_back({ROW_ALL_DEFAULTS, "", "Every setting back to its default", "", -1, 0});
    rows.push_back({ROW_DONE, "", "Done", "", -1, 0});
    focus = std::clamp(focus, 0, int(rows.size()) - 1);
}

// Hands the change to the modules it steers. In a game, its rules stay as the game began.
void Apply(const std::string& name) {
    if (!inGame) ApplySettings();
    else if (Listed(RULES, name)) rulesPending = true;
    else ApplyDeviceSettings();
    // The full screen setting is otherwise read only when the display starts, so over a running
    // game the window is switched here.
    if (inGame && name == "video.fullscreen") SetDisplayFullscreen(gameWindow, settings.video.fullscreen);
    // A volume is heard at its new level: a shot, or the music for as long as its row has the
    // focus. (Over a paused game every sound is held, so there it would only sound once the game
    // goes on.)
    if (!inGame && (name == "audio.volume" || name == "audio.effects_volume")) PlaySoundSlot(SND_LASER);
    // Starts the music only if it is not playing already, so that several moves of the volume do
    // not begin it again each time.
    if (!inGame && name == "audio.music_volume" && !musicSample) musicSample = PlaySoundSlot(SND_MUSIC1) == 0;
}

// Sets one setting from the text the file would hold and writes its line.
bool Set(const std::string& name, const std::string& text) {
    std::string error;
    // A refused value ends here: nothing is saved or applied, and the reason is kept for the note.
    if (OverrideSetting(name, text, &error) != 0) {
        failure = error;
        return false;
    }
    // A failed save does not undo the change. The setting holds for this run, Apply still runs and
    // the result is true, while the note shows the failure.
    if (SaveSetting(name) != 0) {
        const std::vector<std::string>& w = SettingsWarnings();
        failure = w.empty() ? "the settings file could not be written" : w.back();
    } else {
        failure.clear();
    }
    Apply(name);
    return true;
}

// The row with the focus, or null. The pointer leads into `rows` and must not be used after
// BuildRows.
const OptionsRow* Focused() { return focus >= 0 && focus < int(rows.size()) ? &rows[focus] : nullptr; }

// The music heard for its volume stops once the focus leaves that row.
void EndMusicSample() {
    if (!musicSample) return;
    const bool onItsRow = screenOpen && focus >= 0 && focus < int(rows.size()) &&
                          rows[size_t(focus)].setting == "audio.music_volume";
    if (onItsRow) return;
    StopAllSounds();
    musicSample = false;
}

// Each way in: what it did may have moved the focus off the music's row.
struct AfterwardsEndMusicSample {
    ~AfterwardsEndMusicSample() { EndMusicSample(); }
};

void ChangePage(int delta) {
    // PAGE_COUNT is added before the remainder so that a step back from the first page stays
    // positive: with five pages, (0 - 1 + 5) % 5 = 4, the last one.
    page = OptionsPage((int(page) + delta + PAGE_COUNT) % PAGE_COUNT);
    BuildRows();
}

void Move(int delta) {
    // Wraps at both ends: with 8 rows, up from row 0 gives (0 - 1 + 8) % 8 = 7.
    focus = (focus + delta + int(rows.size())) % int(rows.size());
}

// A window's scale goes only as far as the screen holds.
int HighestOffered(const SettingInfo& s) {
    const int fits = s.name == "video.scale" ? LargestWindowScale() : 0;
    // A size of 0 or less from LargestWindowScale sets no limit. The result does not fall below
    // s.low, because std::clamp in Adjust needs its lower bound not to exceed the upper.
    return fits > 0 ? std::max(s.low, std::min(s.high, fits)) : s.high;
}

// Moves a setting by `delta` (numbers by their step, choices round, switches flip).
void Adjust(const SettingInfo& s, int delta) {
    std::string now = SettingText(s.name);
    switch (s.kind) {
    case SETTING_SWITCH: Set(s.name, now == "on" ? "off" : "on"); break;
    case SETTING_NUMBER: {
        const Label* l = LabelOf(s.name);
        int step = l && l->step ? l->step : 1;
        // A move past the end stops at the end: with a step of 5 and a highest value of 100, 98
        // goes to 100. At the end itself the value stays the same, and the next line then skips
        // the save.
        int value = std::clamp(std::atoi(now.c_str()) + delta * step, s.low, HighestOffered(s));
        if (std::to_string(value) != now) Set(s.name, std::to_string(value));
        break;
    }
    case SETTING_CHOICE: {
        if (s.choices.empty()) break;
        int n = int(s.choices.size());
        int at = int(std::find(s.choices.begin(), s.choices.end(), now) - s.choices.begin());
        // The double remainder makes a negative index wrap: at 0 with delta -1 and 3 choices, (-1
        // % 3 + 3) % 3 = 2.
        Set(s.name, s.choices[size_t(((at + delta) % n + n) % n)]);
        break;
    }
    case SETTING_TEXT: {
        // The level is chosen among those there are; a path the file names stays one of them.
        std::vector<std::string> choices;
        if (s.name == "game.level") choices = AvailableLevels();
        if (std::find(choices.begin(), choices.end(), now) == choices.end()) choices.insert(choices.begin(), now);
        const int n = int(choices.size());
        const int at = int(std::find(choices.begin(), choices.end(), now) - choices.begin());
        // Text settings other than game.level have only their present value as a choice, so n is 1
        // and they stay as they are.
        if (n > 1) Set(s.name, choices[size_t(((at + delta) % n + n) % n)]);
        break;
    }
    default: break;
    }
    BuildRows();
}

void Ask(Question q, const std::string& text) {
    question = q;
    questionText = text;
    state = OPTIONS_ASKING;
}

// The text of one key or button as the settings file takes it: a key by its name, a pad button by
// its number.
std::string ItemName(const SettingInfo& s, int code) {
    return s.kind == SETTING_KEYS ? KeyCodeName(code) : std::to_string(code);
}

std::string JoinNames(const std::vector<std::string>& names) {
    // An empty list is written as the word "none", which is what remains once RemoveLast or
    // MoveClash has taken the last item.
    if (names.empty()) return "none";
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The list read at the same time as `s` that holds `code` already, or "".
std::string ClashingList(const SettingInfo& s, int code) {
    for (const SettingInfo& other : AllSettings()) {
        // Only lists of the same kind are compared, since a key code and a button number may be
        // equal without meaning the same thing. readTogether is a set of bits: lists that share no
        // bit may hold the same code.
        if (other.name == s.name || other.kind != s.kind || !(other.readTogether & s.readTogether)) continue;
        const KeyList codes = SettingCodes(other.name);
        if (std::find(codes.begin(), codes.end(), code) != codes.end()) return other.name;
    }
    return "";
}

// Gives the setting this one key or button in place of its whole list. If another list read at the
// same time holds the code, nothing changes yet: the clash is remembered and asked about, and
// MoveClash does the work after a yes.
void Bind(const std::string& name, int code) {
    const SettingInfo* s = InfoOf(name);
    if (!s) return;
    const std::string other = ClashingList(*s, code);
    if (!other.empty()) {
        clashCode = code;
        clashOther = other;
        Ask(ASK_CLASH, ItemName(*s, code) + " is bound to " + LabelText(other) + " (" + other + "). Move it to " +
                           LabelText(name) + "? Return = yes, Escape = no");
        return;
    }
    state = OPTIONS_BROWSING;
    Set(name, ItemName(*s, code));
    BuildRows();
}

// Takes the clashing key or button from the other list, then binds it here.
void MoveClash() {
    // The focus cannot move while a question is open, so the focused row is still the one the key
    // was pressed for.
    const OptionsRow* row = Focused();
    if (!row || !InfoOf(row->setting) || !InfoOf(clashOther)) return;
    // Codes and names are matched by position, so the items that stay keep the names they had. For
    // codes {4, 7} and a clash on 7, only the first name is kept.
    const KeyList codes = SettingCodes(clashOther);
    const std::vector<std::string> names = SettingItemNames(clashOther);
    std::vector<std::string> kept;
    for (size_t i = 0; i < codes.size() && i < names.size(); ++i)
        if (codes[i] != clashCode) kept.push_back(names[i]);
    // Taken from the other list before it is given to this one, so the two never hold it together.
    // Set does not rebuild the rows, so `row` is still valid on the next line.
    Set(clashOther, JoinNames(kept));
    Set(row->setting, ItemName(*InfoOf(row->setting), clashCode));
}

void Defaults(bool onlyPage) {
    for (const SettingInfo& s : AllSettings()) {
        if (onlyPage && (s.section != PAGE_SECTIONS[page] || (s.kind != SETTING_KEYS && s.kind != SETTING_BUTTONS)))
            continue;
        // Settings already at their default are skipped, which saves writing their lines and
        // applying them for nothing.
        if (SettingText(s.name) != s.defaultText) Set(s.name, s.defaultText);
    }
}

// What Return, a click or the pad's first button does to the focused row. Key and button lists
// only begin a wait here, and the binding follows in OptionsKey or OptionsPad. A number does not
// react, as it has no single next value.
void Choose() {
    const OptionsRow* row = Focused();
    if (!row) return;
    switch (row->kind) {
    case ROW_PAGES: ChangePage(1); break;
    case ROW_SETTING: {
        const SettingInfo* s = InfoOf(row->setting);
        if (!s) break;
        if (s->kind == SETTING_KEYS) {
            state = OPTIONS_WAITING_KEY;
            questionText = "Press the new key for " + row->label + " (Escape cancels)";
        } else if (s->kind == SETTING_BUTTONS) {
            state = OPTIONS_WAITING_BUTTON;
            questionText = "Press the pad's new button for " + row->label + " (Escape cancels)";
        } else if (s->kind != SETTING_NUMBER) {
            Adjust(*s, 1);
        }
        break;
    }
    case ROW_PAGE_DEFAULTS:
        Ask(ASK_PAGE_DEFAULTS, row->label + "? Return = yes, Escape = no");
        break;
    case ROW_ALL_DEFAULTS:
        Ask(ASK_ALL_DEFAULTS, "Every setting of the file back to its default? Return = yes, Escape = no");
        break;
    case ROW_DONE: CloseOptionsScreen(); break;
    }
}

void RemoveLast() {
    const OptionsRow* row = Focused();
    if (!row || row->kind != ROW_SETTING) return;
    std::vector<std::string> names = SettingItemNames(row->setting);
    if (names.empty()) return;
    names.pop_back();
    Set(row->setting, JoinNames(names));
    BuildRows();
}

}  // namespace

void OpenOptionsScreen(bool game) {
    screenOpen = true;
    inGame = game;
    page = PAGE_VIDEO;
    focus = 0;
    state = OPTIONS_BROWSING;
    question = ASK_NOTHING;
    questionText.clear();
    failure.clear();
    BuildRows();
}

void CloseOptionsScreen() {
    // Must come before EndMusicSample, which lets the music play on while the screen is open with
    // the focus on its row.
    screenOpen = false;
    state = OPTIONS_BROWSING;
    question = ASK_NOTHING;
    EndMusicSample();
}

bool OptionsScreenOpen() { return screenOpen; }
OptionsPage OptionsScreenPage() { return page; }
int OptionsFocus() { return focus; }
const std::vector<OptionsRow>& OptionsRows() { return rows; }
OptionsState OptionsScreenState() { return state; }
const std::string& OptionsQuestion() { return questionText; }

// The first reason that applies wins: a failure, then an ignored line of the file, then when the
// change takes effect, then the help for key and button lists.
std::string OptionsNote() {
    if (!failure.empty()) return "Not saved: " + failure;
    const OptionsRow* row = Focused();
    if (!row || row->kind != ROW_SETTING) return "";
    if (row->ignoredLine)
        return "Line " + std::to_string(row->ignoredLine) + " of the settings file was wrong and is ignored";
    // Tested before AT_START, which lists video.scale as well, so that the row can also tell how
    // large the window may get.
    if (row->setting == "video.scale" && LargestWindowScale() > 0)
        return "Up to " + std::to_string(LargestWindowScale()) + " x fits this screen; takes effect at the next Start";
    if (Listed(AT_START, row->setting) && !(inGame && Listed(AT_ONCE_IN_GAME, row->setting)))
        return "Takes effect at the next Start";
    if (inGame && Listed(RULES, row->setting)) return "Takes effect in the next game";
    const SettingInfo* s = InfoOf(row->setting);
    if (s && s->kind == SETTING_KEYS) return "Return: a new key; Delete: remove the last";
    if (s && s->kind == SETTING_BUTTONS) return "Return: a new button; Delete: remove the last";
    return "";
}

void OptionsAnswer(bool yes) {
    if (state != OPTIONS_ASKING) return;
    // The question is copied and the state reset first, so that the screen is browsing again
    // whatever the answer sets off.
    Question q = question;
    state = OPTIONS_BROWSING;
    question = ASK_NOTHING;
    if (yes) {
        if (q == ASK_CLASH) MoveClash();
        else if (q == ASK_PAGE_DEFAULTS) Defaults(true);
        else if (q == ASK_ALL_DEFAULTS) Defaults(false);
    }
    BuildRows();
}

// While a question is open, only choose and back count, as yes and no. While a key or button is
// awaited, only back counts and ends the wait.
void OptionsDo(OptionsVerb verb) {
    AfterwardsEndMusicSample after;
    if (!screenOpen) return;
    if (state == OPTIONS_ASKING) {
        if (verb == VERB_CHOOSE || verb == VERB_BACK) OptionsAnswer(verb == VERB_CHOOSE);
        return;
    }
    if (state != OPTIONS_BROWSING) {
        // This is how the pad's second button cancels a wait for a key, since OptionsPad sends it
        // here as VERB_BACK.
        if (verb == VERB_BACK) state = OPTIONS_BROWSING;
        return;
    }
    const OptionsRow* row = Focused();
    switch (verb) {
    case VERB_UP: Move(-1); break;
    case VERB_DOWN: Move(1); break;
    case VERB_LEFT:
    case VERB_RIGHT: {
        int delta = verb == VERB_LEFT ? -1 : 1;
        if (row && row->kind == ROW_PAGES) ChangePage(delta);
        else if (row && row->kind == ROW_SETTING)
            if (const SettingInfo* s = InfoOf(row->setting)) Adjust(*s, delta);
        break;
    }
    case VERB_CHOOSE: Choose(); break;
    case VERB_BACK: CloseOptionsScreen(); break;
    case VERB_REMOVE: RemoveLast(); break;
    }
}

// True means the screen used the key up and the caller should not act on it. Keys unknown to the
// screen give false while it is browsing or asking; during a wait every key is used up.
bool OptionsKey(int virtualKey, int keyCode, bool repeat) {
    AfterwardsEndMusicSample after;
    if (!screenOpen) return false;
    if (state == OPTIONS_WAITING_KEY) {
        // Return starts the wait, and while it is still held down its repeats arrive here. Without
        // this test Return itself would be bound at once.
        if (repeat) return true;
        if (virtualKey == VK_ESCAPE) {
            state = OPTIONS_BROWSING;
        } else if (keyCode && !KeyCodeName(keyCode).empty()) {
            // A key without a name is passed over and the wait goes on, because the settings file
            // stores keys by name.
            if (const OptionsRow* row = Focused()) Bind(row->setting, keyCode);
        }
        return true;
    }
    if (state == OPTIONS_WAITING_BUTTON) {
        if (virtualKey == VK_ESCAPE && !repeat) state = OPTIONS_BROWSING;
        return true;
    }
    switch (virtualKey) {
    case VK_UP: OptionsDo(VERB_UP); return true;
    case VK_DOWN: OptionsDo(VERB_DOWN); return true;
    case VK_LEFT: OptionsDo(VERB_LEFT); return true;
    case VK_RIGHT: OptionsDo(VERB_RIGHT); return true;
    case VK_TAB:
        // Tab bypasses OptionsDo, so the state is tested here to keep the page from changing under
        // an open question.
        if (state == OPTIONS_BROWSING) ChangePage(1);
        return true;
    case VK_RETURN: case VK_SPACE:
        // Held keys may repeat movement but not choose, back or remove. Otherwise holding Return
        // would open a question and then answer it with yes.
        if (!repeat) OptionsDo(VERB_CHOOSE);
        return true;
    case VK_ESCAPE:
        if (!repeat) OptionsDo(VERB_BACK);
        return true;
    case VK_BACK: case VK_DELETE:
        if (!repeat) OptionsDo(VERB_REMOVE);
        return true;
    default: return false;
    }
}

void OptionsPad(const PadPresses& p) {
    if (!screenOpen) return;
    if (state == OPTIONS_WAITING_BUTTON) {
        // While waiting, the lowest pressed button is bound by its bit number, so 0x8 gives button
        // 3. The buttons that otherwise choose and go back can be bound too, and Escape on the
        // keyboard cancels.
        for (int b = 0; b < 32; ++b)
            if (p.buttons & (1u << b)) {
                if (const OptionsRow* row = Focused()) Bind(row->setting, b);
                return;
            }
        return;
    }
    // Directions come before buttons, so with down and the first button in one call the focus
    // moves first and the new row is chosen.
    if (p.directions & CTRL_UP) OptionsDo(VERB_UP);
    if (p.directions & CTRL_DOWN) OptionsDo(VERB_DOWN);
    if (p.directions & CTRL_LEFT) OptionsDo(VERB_LEFT);
    if (p.directions & CTRL_RIGHT) OptionsDo(VERB_RIGHT);
    if (p.buttons & 1u) OptionsDo(VERB_CHOOSE);
    else if (p.buttons & 2u) OptionsDo(VERB_BACK);
}

// Clicks are ignored during a question or a wait. `part` picks a page on the page row, and
// `fraction` is the place across the value, negative if the click was not on it.
void OptionsClick(int row, int part, double fraction) {
    AfterwardsEndMusicSample after;
    if (!screenOpen || state != OPTIONS_BROWSING || row < 0 || row >= int(rows.size())) return;
    focus = row;
    const OptionsRow& r = rows[size_t(row)];
    if (r.kind == ROW_PAGES) {
        if (part >= 0 && part < PAGE_COUNT) {
            page = OptionsPage(part);
            BuildRows();
        }
        return;
    }
    const SettingInfo* s = r.kind == ROW_SETTING ? InfoOf(r.setting) : nullptr;
    if (s && s->kind == SETTING_NUMBER && r.bar >= 0 && fraction >= 0) {
        const Label* l = LabelOf(s->name);
        int step = l && l->step ? l->step : 1;
        // Rounds to the nearest step from the low end: for 0 to 100 with step 5, a click at 0.52
        // gives 10.4, rounded to 10, so 50. Rounding can pass the high end if the range is no
        // multiple of the step, hence the clamp below.
        int value = s->low + int(std::lround(std::clamp(fraction, 0.0, 1.0) * (s->high - s->low) / step)) * step;
        Set(s->name, std::to_string(std::clamp(value, s->low, s->high)));
        BuildRows();
        return;
    }
    if (s && s->kind == SETTING_NUMBER) {
        // A number without a bar: the click's side says which way.
        Adjust(*s, fraction >= 0 && fraction < 0.5 ? -1 : 1);
        return;
    }
    Choose();
}

void OptionsWheel(int steps) {
    if (!screenOpen || state != OPTIONS_BROWSING || steps == 0) return;
    OptionsDo(steps > 0 ? VERB_RIGHT : VERB_LEFT);
    // One move was made above, so the loop adds the rest: three notches make 1 + 2 moves.
    for (int i = 1; i < std::abs(steps); ++i) OptionsDo(steps > 0 ? VERB_RIGHT : VERB_LEFT);
}

void OptionsGameEnded() {
    CloseOptionsScreen();
    // Rule changes held back during the game are applied now that no game depends on the old ones.
    if (rulesPending) ApplyRuleSettings();
    rulesPending = false;
}

std::string KeyCodeName(int keyCode) {
    // Code 0x33 gets the word "Comma" instead of its name in the table, as lists of names are
    // joined with commas. Codes not in the table give "", which OptionsKey takes as a key that
    // cannot be bound.
    for (int i = 0; i < KEY_NAME_COUNT; ++i)
        if (KEY_NAMES[i].code == keyCode) return keyCode == 0x33 ? "Comma" : KEY_NAMES[i].name;
    return "";
}
