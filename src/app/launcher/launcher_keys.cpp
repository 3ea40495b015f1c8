// The launcher without a mouse: the focus on its buttons, moved and pressed by keys and by a pad.
#include "app/launcher/launcher_keys.h"

#include "app/launcher/launcher_pad.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "device/input.h"
#include "platform/display_system.h"
#include "platform/window.h"

void FocusLauncherStart(Window* launcher) {
    if (Window* start = GetDlgItem(launcher, ID_START)) SetFocus(start);
}

// The buttons in their focus order; onwards from the last comes the first again.
static void MoveFocus(Window* launcher, int step) {
    Window* order[] = {GetDlgItem(launcher, ID_START), GetDlgItem(launcher, ID_INFO),
                       GetDlgItem(launcher, ID_OPTIONS)};
    constexpr int COUNT = 3;
    int at = 0;
    for (int i = 0; i < COUNT; ++i)
        if (order[i] == GetFocus()) at = i;
    for (int tries = 0; tries < COUNT; ++tries) {
        at = (at + step + COUNT) % COUNT;
        if (order[at]) {
            SetFocus(order[at]);
            return;
        }
    }
}

static void PressFocused(Window* launcher) {
    Window* focus = GetFocus();
    if (!focus || GetParent(focus) != launcher) focus = GetDlgItem(launcher, ID_START);
    if (focus) SendMessage(focus, BM_CLICK, 0, 0);
}

// Closing the launcher ends the program: not where it cannot be started again (a page, whose players
// press Escape to leave full screen or a box of the browser's).
static void CloseLauncher(Window* launcher) {
    if (!SystemKeepsProgramRunning()) PostMessage(launcher, WM_CLOSE, 0, 0);
}

bool LauncherKey(Window* launcher, int virtualKey, bool repeat) {
    switch (virtualKey) {
    case VK_TAB: case VK_RIGHT: case VK_DOWN:
        MoveFocus(launcher, 1);
        return true;
    case VK_LEFT: case VK_UP:
        MoveFocus(launcher, -1);
        return true;
    case VK_RETURN: case VK_SPACE:
        if (!repeat) PressFocused(launcher);
        return true;
    case VK_ESCAPE:
        if (!repeat) CloseLauncher(launcher);
        return true;
    default:
        return false;
    }
}

void PollLauncherPad(Window* launcher) {
    if (!IsWindow(launcher) || GetForegroundWindow() != launcher) return;
    const PadPresses p = ReadLauncherPad(launcher);
    if (p.directions & (CTRL_UP | CTRL_LEFT)) MoveFocus(launcher, -1);
    else if (p.directions) MoveFocus(launcher, 1);
    for (int b : settings.gamepad.pause)
        if (b >= 0 && b < 32 && (p.buttons & (1u << b))) {
            FocusLauncherStart(launcher);
            SendMessage(launcher, WM_COMMAND, MakeWParam(uint32_t(ID_START), BN_CLICKED), 0);
            return;
        }
    if (p.buttons & 1u) PressFocused(launcher);
    else if (p.buttons & 2u) CloseLauncher(launcher);
}
