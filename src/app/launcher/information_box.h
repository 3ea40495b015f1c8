// The Information box: the launcher's notice and the keys as the settings bind them, in a box of our own
// that keys, a click or the pad close, and that fits a 640 x 480 screen.
#pragma once
#include <cstddef>
#include <string>

struct Window;

constexpr const char* INFORMATION_CLASS = "Vexmire Information";
constexpr const char* INFORMATION_CAPTION = "Vexmire Preview";
constexpr int ID_INFO_OK = 1;

// The eight lines of InformationText(), then the keys the settings bind (fire, weapon change, pause,
// volume, mute, screenshot, and Alt+Enter), then the lines of the settings file that were ignored,
// each with its number and fault (the first `listed`; the rest counted). The box lists as many as fit.
std::string InformationBoxText(size_t listed = size_t(-1));
// The launcher's one line when lines of the settings file were ignored ("2 lines of vexmire.ini
// were ignored: Information shows which"), else "".
std::string IgnoredLinesNote();
// Shows the box over `owner` and returns once it is closed (Return, Space, Escape, its OK button,
// the window's close button, or the pad's first or second button). The owner hears no key or
// click meanwhile. A WM_QUIT that arrives meanwhile closes the box and stays posted.
void ShowInformationBox(Window* owner);
