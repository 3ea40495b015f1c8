// The Information box: the launcher's notice and the keys as the settings bind them, in a box of our own.
#include "app/launcher/information_box.h"

#include "app/launcher/launcher_pad.h"
#include "app/launcher/modal_window.h"
#include "app/settings/options_screen.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
#include "platform/window.h"

// Client area: with the window manager's frame it stays inside a 640 x 480 screen, the taller one
// that lists the settings file's ignored lines too.
static constexpr int BOX_WIDTH = 552, PLAIN_HEIGHT = 366, LISTING_HEIGHT = 446, MARGIN = 14;

// The window, its OK button and its text area are all sized from this one value, so the list of
// warnings must not turn from empty to filled, or back, while the box is open.
static int BoxHeight() { return SettingsLineWarnings().empty() ? PLAIN_HEIGHT : LISTING_HEIGHT; }

// The settings file's name without its folders.
static std::string SettingsFileName() {
    const std::string& path = SettingsFile();
    const size_t slash = path.find_last_of('/');
    // A path without a slash is already a bare name and comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string IgnoredLinesNote() {
    const int lines = SettingsLinesWarnedAbout();
    if (lines == 0) return "";
    return std::to_string(lines) + (lines == 1 ? " line of " : " lines of ") + SettingsFileName() +
           (lines == 1 ? " was" : " were") + " ignored: Information shows which";
}
static constexpr int OK_WIDTH = 100, OK_HEIGHT = 30;

static std::string KeyNames(const KeyList& keys) {
    std::string out;
    for (int code : keys) {
        const std::string name = KeyCodeName(code);
        // A code without a name is skipped before the comma is added, so it leaves no stray
        // separator; a list of nothing but such codes reads "(no key)", as an empty one does.
        if (name.empty()) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out.empty() ? "(no key)" : out;
}

std::string InformationBoxText(size_t listed) {
    const Settings::Keys& k = settings.keys;
    std::string text = InformationText();
    text += "\n\nKeys as the settings file binds them:";
    text += "\nFire: " + KeyNames(k.fire);
    text += "\nChange weapon: " + KeyNames(k.weaponSwitch);
    text += "\nPause: " + KeyNames(k.pause);
    text += "\nOptions (while paused): " + KeyNames(k.options);
    text += "\nVolume down: " + KeyNames(k.volumeDown) + "; up: " + KeyNames(k.volumeUp);
    text += "\nMute: " + KeyNames(k.mute);
    text += "\nScreenshot: " + KeyNames(k.screenshot);
    text += "\nFull screen or a window: Alt+Enter";
    const std::vector<SettingsLineWarning>& ignored = SettingsLineWarnings();
    if (!ignored.empty()) text += "\n\nIgnored in " + SettingsFileName() + " (the settings there keep their defaults):";
    for (size_t i = 0; i < ignored.size() && i < listed; ++i)
        text += "\nline " + std::to_string(ignored[i].line) + ": " + ignored[i].text;
    // With five ignored lines and `listed` at 3 this says "(and 2 more)"; the comparison comes
    // first because the unsigned subtraction would wrap if `listed` were the larger.
    if (ignored.size() > listed) text += "\n(and " + std::to_string(ignored.size() - listed) + " more)";
    return text;
}

// Set by the window procedure and read by the loop in ShowInformationBox, so it serves one box at
// a time.
static bool closing = false;

static intptr_t InformationProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CREATE: {
        Window* ok = CreateWindowEx(0, "button", "OK", WS_CHILD | WS_VISIBLE, (BOX_WIDTH - OK_WIDTH) / 2,
                                    BoxHeight() - OK_HEIGHT - 10, OK_WIDTH, OK_HEIGHT, window, ID_INFO_OK, appInstance,
                                    nullptr);
        SetFocus(ok);
        return 0;
    }
    case WM_PAINT: {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(window, &ps);
        // The text ends 10 pixels above the button: at 316 in the plain box, whose button starts
        // at 326, and at 396 in the listing one, whose button starts at 406.
        Rect r{MARGIN, MARGIN, BOX_WIDTH - MARGIN, BoxHeight() - OK_HEIGHT - 20};
        // As many ignored lines as fit above the button; the rest are counted.
        std::string text;
        // Starts with every ignored line and drops one per round until the measured text fits. The
        // stop at 0 keeps the unsigned count from wrapping, and text still too tall then is drawn
        // anyway.
        for (size_t listed = SettingsLineWarnings().size();; --listed) {
            text = InformationBoxText(listed);
            // DT_CALCRECT draws nothing and writes the measured size into the rectangle, so it
            // gets a copy and `r` keeps the limit for the next round and for the drawing.
            Rect needed = r;
            DrawText(dc, text.c_str(), -1, &needed, DT_WORDBREAK | DT_CALCRECT);
            if (needed.bottom <= r.bottom || listed == 0) break;
        }
        DrawText(dc, text.c_str(), -1, &r, DT_WORDBREAK);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        // A Return or Space still held from pressing the launcher's button would otherwise close
        // the box as soon as it repeats.
        if ((wParam == uintptr_t(VK_RETURN) || wParam == uintptr_t(VK_SPACE) || wParam == uintptr_t(VK_ESCAPE)) &&
            !IsKeyRepeat(lParam))
            closing = true;
        return 0;
    case WM_COMMAND:
        if (LowWord(wParam) == uint32_t(ID_INFO_OK)) closing = true;
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void ShowInformationBox(Window* owner) {
    // Read before the box is made, because WM_CREATE moves the focus to the OK button.
    Window* previousFocus = GetFocus();
    // The last showing left this true; without the reset the loop would end at once.
    closing = false;
    Window* box = CreateModalWindow(INFORMATION_CLASS, InformationProc, LTGRAY_BRUSH, INFORMATION_CAPTION, BOX_WIDTH,
                                    BoxHeight(), owner);
    if (!box) {
        // Without a window of our own the system's box still tells it.
        MessageBox(owner, InformationBoxText().c_str(), INFORMATION_CAPTION, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The mask 3 takes bits 0 and 1, the pad's first and second buttons; pushes of the stick do
    // nothing here.
    RunModalWindow(box, owner, previousFocus, [] { return !closing; },
                   [](const PadPresses& p) { return p.buttons & 3u ? MODAL_PAD_CLOSE : MODAL_PAD_NOTHING; });
}
