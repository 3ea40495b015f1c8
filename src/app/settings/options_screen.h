// The options screen as a model: its pages and rows, the focus, and what the verbs of every hand
// (keys, pad, mouse, touch) do to them. Nothing here draws; options_view.h does.
//
// Every change goes at once through the settings writer (SaveSetting: one line of the file) and
// to the modules the setting steers; in a game, what changes its rules waits for the next game.
#pragma once
#include <string>
#include <vector>

struct PadPresses;

enum OptionsPage { PAGE_VIDEO, PAGE_SOUND, PAGE_KEYS, PAGE_GAMEPAD, PAGE_GAME, PAGE_COUNT };
extern const char* const OPTIONS_PAGE_NAMES[PAGE_COUNT];

enum OptionsRowKind {
    ROW_PAGES,          // the page strip, always the first row
    ROW_SETTING,
    ROW_PAGE_DEFAULTS,  // the page's keys or buttons back to their defaults
    ROW_ALL_DEFAULTS,   // every setting of the file back to its default
    ROW_DONE,
};

struct OptionsRow {
    OptionsRowKind kind;
    std::string setting;   // ROW_SETTING: "section.key"
    std::string label;
    std::string value;     // as shown
    int bar = -1;          // a number shown as a bar: its place from 0 to 100, else -1
    int ignoredLine = 0;   // the file's line for it was wrong and ignored
};

enum OptionsState { OPTIONS_BROWSING, OPTIONS_WAITING_KEY, OPTIONS_WAITING_BUTTON, OPTIONS_ASKING };

enum OptionsVerb { VERB_UP, VERB_DOWN, VERB_LEFT, VERB_RIGHT, VERB_CHOOSE, VERB_BACK, VERB_REMOVE };

// Opens on the first page with the focus on the page strip. `inGame`: over a paused game, where
// the rules of the game being played do not change.
void OpenOptionsScreen(bool inGame);
void CloseOptionsScreen();
bool OptionsScreenOpen();

OptionsPage OptionsScreenPage();
int OptionsFocus();
const std::vector<OptionsRow>& OptionsRows();
OptionsState OptionsScreenState();
// While asking or waiting: the question or the request, in words.
const std::string& OptionsQuestion();
// A line about the focused row: when a change takes effect, why the file's line was ignored, or
// why the last change could not be written.
std::string OptionsNote();

// One verb: move the focus, change the focused setting, choose, go back (closing the screen from
// its pages), remove the last key or button of a list.
void OptionsDo(OptionsVerb verb);
// A key pressed (a virtual key and its key code, DIK_*): while waiting for a key it is the new
// key (Escape cancels); else the arrows, Return, Space, Escape, Backspace and Delete are verbs and
// Tab goes to the next page. True when it did something.
bool OptionsKey(int virtualKey, int keyCode, bool repeat);
// What the pad did since it was last read: directions move, the first button chooses, the
// second goes back; while waiting for a button, the first one pressed is the new button.
void OptionsPad(const PadPresses& presses);
// A click or a tap: on the page strip `part` is the page; on a bar, `fraction` (0..1) is where;
// the row takes the focus and is chosen. While asking, OptionsAnswer.
void OptionsClick(int row, int part, double fraction);
// The wheel over the screen: the focused row's value moves by `steps`.
void OptionsWheel(int steps);
void OptionsAnswer(bool yes);

// The game window is going: the rules the screen changed during the game are the next game's.
void OptionsGameEnded();

// A key code's name as the settings file spells it ("Space", "Comma"); "" for an unknown code.
std::string KeyCodeName(int keyCode);
