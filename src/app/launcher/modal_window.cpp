// A window of our own shown modally over its owner: its loop, the owner's input dropped meanwhile.
#include "app/launcher/modal_window.h"

#include "app/launcher/launcher_pad.h"
#include "app/launcher/shell.h"
#include "platform/window.h"

// Makes a framed box and runs a message loop of its own on it until the caller's test, the pad
// handler, the box's destruction or a WM_QUIT ends it. Waiting messages go first: the pad is read
// only when the queue is empty, and the loop sleeps when the pad did nothing. The box is created
// hidden, for RunModalWindow to show, and appInstance must be set before.
Window* CreateModalWindow(const char* className, WindowProc proc, int background, const char* caption,
                          int width, int height, Window* owner) {
    WindowClass wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    wc.windowProc = proc;
    wc.instance = appInstance;
    wc.icon = LoadIcon(appInstance, "VXICON");
    wc.cursor = LoadCursor(nullptr, IDC_ARROW);
    wc.background = background;
    wc.className = className;
    RegisterClass(&wc);   // once; later calls find it there
    return CreateWindowEx(0, className, caption, WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                          width + 2 * FRAME_BORDER, height + 2 * FRAME_BORDER + CAPTION_HEIGHT, owner, 0, appInstance,
                          nullptr);
}

static bool InputMessage(uint32_t m) {
    return (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSELEAVE) || m == WM_COMMAND;
}

void RunModalWindow(Window* box, Window* owner, Window* focusAfter, const std::function<bool()>& open,
                    const std::function<ModalPad(const PadPresses&)>& pad) {
    ShowWindow(box, SW_SHOW);
    UpdateWindow(box);
    // What the pad holds as the window opens (the button that opened it) is no press.
    ReadLauncherPad(box);
    while (IsWindow(box) && open()) {
        Message m;
        if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // PeekMessage has already taken the quit message off the queue, so it is posted
                // again for the outer message loop to find and end on.
                PostQuitMessage(int(m.wParam));
                break;
            }
            // The parent test catches the owner's buttons, whose clicks go to the child windows.
            // Other messages pass, so the owner still repaints behind the box.
            if (owner && (m.window == owner || GetParent(m.window) == owner) && InputMessage(m.message)) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        const ModalPad did = pad(ReadLauncherPad(box));
        if (did == MODAL_PAD_CLOSE) break;
        if (did == MODAL_PAD_TAKEN) continue;
        WaitMessage();
    }
    if (IsWindow(box)) DestroyWindow(box);
    if (IsWindow(focusAfter)) SetFocus(focusAfter);
}
