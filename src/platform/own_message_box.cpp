// A message box of the window layer's own, for a system that has none (a page): a window with the
// caption, the text and an OK button, drawn like the program's other windows.
#include "platform/own_message_box.h"

#include <algorithm>
#include <cstring>

#include "platform/window_internal.h"

static constexpr const char* BOX_CLASS = "Vexmire Message";
static constexpr int TEXT_WIDTH = 440, MARGIN = 14, BAND_HEIGHT = 24;
static constexpr int OK_WIDTH = 100, OK_HEIGHT = 30, ID_BOX_OK = 1;
// The box fits a 640 x 480 canvas with its frame; a longer text is cut at the bottom.
static constexpr int MAX_TEXT_HEIGHT = 480 - 2 * FRAME_BORDER - CAPTION_HEIGHT - BAND_HEIGHT - OK_HEIGHT - 4 * MARGIN;

struct BoxText {
    const char* text;
    const char* caption;
    uint32_t type;
};
static const BoxText* shown = nullptr;
static bool closing = false;
static bool pressedOnBox = false;   // a click is a press and a release both on the box

static uint32_t BandColor(uint32_t type) {
    if ((type & 0xF0) == MB_ICONERROR) return 0x902828;
    if ((type & 0xF0) == MB_ICONWARNING) return 0x906818;
    return 0x284c90;
}

static bool ClosingKey(uintptr_t key) {
    return key == uintptr_t(VK_RETURN) || key == uintptr_t(VK_ESCAPE) || key == uintptr_t(VK_SPACE);
}

static intptr_t BoxProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const BoxText* box = shown;
    switch (message) {
    case WM_CREATE: {
        Rect client;
        GetClientRect(window, &client);
        Window* ok = CreateWindowEx(0, "button", "OK", WS_CHILD | WS_VISIBLE, (client.right - OK_WIDTH) / 2,
                                    client.bottom - OK_HEIGHT - MARGIN, OK_WIDTH, OK_HEIGHT, window, ID_BOX_OK,
                                    window->instance, nullptr);
        SetFocus(ok);
        return 0;
    }
    case WM_PAINT: {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(window, &ps);
        // The caption stands in a band of the box's own: a page has no window manager to draw one.
        for (int y = 0; y < BAND_HEIGHT && y < window->height; ++y)
            std::fill_n(window->pixels.begin() + ptrdiff_t(y) * window->width, window->width, BandColor(box->type));
        const uint32_t before = SetTextColor(dc, 0xFFFFFF);
        Rect band{MARGIN, (BAND_HEIGHT - UiTextHeight(window->instance, "X", TEXT_WIDTH)) / 2, MARGIN + TEXT_WIDTH,
                  BAND_HEIGHT};
        DrawText(dc, box->caption, -1, &band, 0);
        SetTextColor(dc, before);
        Rect r{MARGIN, BAND_HEIGHT + MARGIN, MARGIN + TEXT_WIDTH, BAND_HEIGHT + MARGIN + MAX_TEXT_HEIGHT};
        DrawText(dc, box->text, -1, &r, DT_WORDBREAK);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        if (ClosingKey(wParam) && !IsKeyRepeat(lParam)) closing = true;
        return 0;
    case WM_LBUTTONDOWN:
        pressedOnBox = true;
        return 0;
    case WM_LBUTTONUP:   // a click (or a tap) anywhere on the box
        if (pressedOnBox) closing = true;
        return 0;
    case WM_CLOSE:
        closing = true;
        return 0;
    case WM_COMMAND:
        if (LowWord(wParam) == uint32_t(ID_BOX_OK)) closing = true;
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

static bool InputMessage(uint32_t m) {
    return (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSELEAVE) || m == WM_COMMAND;
}

// The instance whose font the box draws in: its owner's, else that of any window there is.
static const Instance* FontInstance(Window* owner) {
    if (IsWindow(owner)) return owner->instance;
    const std::vector<Window*>& all = AllWindows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsWindow(*it) && (*it)->instance) return (*it)->instance;
    return nullptr;
}

int ShowOwnMessageBox(Window* owner, const char* text, const char* caption, uint32_t type) {
    const Instance* instance = FontInstance(owner);
    WindowClass wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    wc.windowProc = BoxProc;
    wc.instance = instance;
    wc.cursor = LoadCursor(nullptr, IDC_ARROW);
    wc.background = LTGRAY_BRUSH;
    wc.className = BOX_CLASS;
    RegisterClass(&wc);   // once; later calls find it there
    BoxText box{text, caption, type};
    shown = &box;
    const int textHeight = std::min(MAX_TEXT_HEIGHT, std::max(UiTextHeight(instance, text, TEXT_WIDTH), 20));
    const int width = TEXT_WIDTH + 2 * MARGIN, height = BAND_HEIGHT + textHeight + OK_HEIGHT + 3 * MARGIN;
    Window* previousFocus = GetFocus();
    closing = pressedOnBox = false;
    Window* window = CreateWindowEx(0, BOX_CLASS, caption, WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                    width + 2 * FRAME_BORDER, height + 2 * FRAME_BORDER + CAPTION_HEIGHT, owner, 0,
                                    instance, &box);
    if (!window) {
        shown = nullptr;
        return 0;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    // Modal: keys and clicks meant for any other window are dropped until the box is closed.
    while (IsWindow(window) && !closing) {
        Message m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                PostQuitMessage(int(m.wParam));
                break;
            }
            if (InputMessage(m.message) && m.window != window && GetParent(m.window) != window) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        WaitMessage();
    }
    if (IsWindow(window)) DestroyWindow(window);
    shown = nullptr;
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
    return IDOK;
}
