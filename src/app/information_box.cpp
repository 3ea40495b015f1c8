// The Information box: the launcher's notice and the keys as the settings bind them, in a box of our own.
#include "app/information_box.h"

#include "app/launcher_pad.h"
#include "app/settings.h"
#include "app/shell.h"
#include "platform/key_names.h"
#include "platform/window.h"

// Client area: with the window manager's frame it stays inside a 640 x 480 screen.
static constexpr int BOX_WIDTH = 552, BOX_HEIGHT = 366, MARGIN = 14;
static constexpr int OK_WIDTH = 100, OK_HEIGHT = 30;

// Each code takes the first KEY_NAMES entry that matches it, and a code without an entry is
// skipped. So "(no key)" stands both for an empty list and for one where no code has a name.
static std::string KeyNames(const KeyList& keys) {
    std::string out;
    for (int code : keys) {
        const char* name = nullptr;
        for (int i = 0; i < KEY_NAME_COUNT && !name; ++i)
            if (KEY_NAMES[i].code == code) name = KEY_NAMES[i].name;
        if (!name) continue;
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out.empty() ? "(no key)" : out;
}

std::string InformationBoxText() {
    const Settings::Keys& k = settings.keys;
    std::string text = INFORMATION_TEXT;
    text += "\n\nKeys as the settings file binds them:";
    text += "\nFire: " + KeyNames(k.fire);
    text += "\nChange weapon: " + KeyNames(k.weaponSwitch);
    text += "\nPause: " + KeyNames(k.pause);
    text += "\nVolume down: " + KeyNames(k.volumeDown) + "; up: " + KeyNames(k.volumeUp);
    text += "\nMute: " + KeyNames(k.mute);
    text += "\nScreenshot: " + KeyNames(k.screenshot);
    text += "\nFull screen or a window: Alt+Enter";
    return text;
}

// Raised by InformationProc and watched by the loop in ShowInformationBox, which then destroys the
// box itself. Being shared by the whole file, it serves one box at a time.
static bool closing = false;

static intptr_t InformationProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CREATE: {
        Window* ok = CreateWindowEx(0, "button", "OK", WS_CHILD | WS_VISIBLE, (BOX_WIDTH - OK_WIDTH) / 2,
                                    BOX_HEIGHT - OK_HEIGHT - 10, OK_WIDTH, OK_HEIGHT, window, ID_INFO_OK, appInstance,
                                    nullptr);
        SetFocus(ok);
        return 0;
    }
    case WM_PAINT: {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(window, &ps);
        const std::string text = InformationBoxText();
        // The text ends at y = 366 - 30 - 20 = 316 and the button starts at 366 - 30 - 10 = 326,
        // which leaves 10 pixels between them. A change to either offset has to keep that gap.
        Rect r{MARGIN, MARGIN, BOX_WIDTH - MARGIN, BOX_HEIGHT - OK_HEIGHT - 20};
        DrawText(dc, text.c_str(), -1, &r, DT_WORDBREAK);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        // Repeats are ignored so that a key still held from opening the box does not close it
        // again at once.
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

// Painting and other messages are not matched, so the owner goes on drawing itself behind the box.
// WM_COMMAND counts as input because a pressed button reports itself that way.
static bool InputMessage(uint32_t m) {
    return (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSELEAVE) || m == WM_COMMAND;
}

void ShowInformationBox(Window* owner) {
    WindowClass wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    wc.windowProc = InformationProc;
    wc.instance = appInstance;
    wc.icon = LoadIcon(appInstance, "VXICON");
    wc.cursor = LoadCursor(nullptr, IDC_ARROW);
    wc.background = LTGRAY_BRUSH;
    wc.className = INFORMATION_CLASS;
    RegisterClass(&wc);   // once; later calls find it there
    Window* previousFocus = GetFocus();
    // Cleared before the box exists: left true by the previous box, it would end the loop below
    // before its first pass.
    closing = false;
    // The size given here is the outer one, so frame and caption are added to keep the client area
    // at 552 x 366, which the button and text positions rely on.
    Window* box = CreateWindowEx(0, INFORMATION_CLASS, INFORMATION_CAPTION, WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                 CW_USEDEFAULT, BOX_WIDTH + 2 * FRAME_BORDER,
                                 BOX_HEIGHT + 2 * FRAME_BORDER + CAPTION_HEIGHT, owner, 0, appInstance, nullptr);
    if (!box) {
        // Without a window of our own the system's box still tells it.
        MessageBox(owner, InformationBoxText().c_str(), INFORMATION_CAPTION, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowWindow(box, SW_SHOW);
    UpdateWindow(box);
    // Modal: the owner's keys and clicks are dropped until the box is closed.
    while (IsWindow(box) && !closing) {
        Message m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PM_REMOVE took the message off the queue, so it is posted again with its exit
                // code for the program's main loop to end on.
                PostQuitMessage(int(m.wParam));
                break;
            }
            if (owner && (m.window == owner || GetParent(m.window) == owner) && InputMessage(m.message)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        // Reached only when the queue is empty. The first read for a new window reports no
        // presses, so the button that opened the box cannot close it while still held.
        const PadPresses p = ReadLauncherPad(box);
        if (p.buttons & 3u) break;
        WaitMessage();
    }
    // The window may already be gone here, as when its close button ended the loop through
    // IsWindow.
    if (IsWindow(box)) DestroyWindow(box);
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
}
