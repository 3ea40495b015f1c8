// A window of our own shown modally over its owner, as a dialog box is: the owner hears no key or
// click until it closes.
#pragma once
#include <functional>

#include "platform/window.h"

struct PadPresses;

// Makes `className` a class of the program's dialog windows (its icon, the arrow pointer), once;
// then a framed window of that class over `owner` whose client area is width x height (null when
// none can be made).
Window* CreateModalWindow(const char* className, WindowProc proc, int background, const char* caption,
                          int width, int height, Window* owner);

// What the pad's presses did to the window: nothing (the loop waits for the next message), taken
// (the loop goes on at once), or it is to close.
enum ModalPad { MODAL_PAD_NOTHING, MODAL_PAD_TAKEN, MODAL_PAD_CLOSE };

// Shows `box` and handles messages until `open()` says no, the window is gone or the pad closes
// it; `pad` hears the pad's presses made while it shows. A WM_QUIT that arrives meanwhile closes it
// and stays posted. Destroys `box` and gives the focus to `focusAfter` (where it was before the
// window was made).
void RunModalWindow(Window* box, Window* owner, Window* focusAfter, const std::function<bool()>& open,
                    const std::function<ModalPad(const PadPresses&)>& pad);
