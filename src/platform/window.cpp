// Window classes and windows: creation, showing, activation, destruction and window-system events.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/backend.h"
#include "platform/display_system.h"
#include "platform/own_message_box.h"
#include "platform/window_internal.h"

// Keeps the list of window classes and windows and turns what the backend reports into messages
// for each window's procedure. A class is found by name when a window is created, and its
// procedure then gets messages either at once through SendMessage or later through PostMessage.
// Top-level windows have a backend window and a pixel buffer; child windows have neither and are
// only entries in the list, placed relative to their parent. Activation, display ownership,
// capture, hover and focus are shared pointers that DestroyWindow resets. Handlers may destroy
// windows or move the activation, so state is checked again after a message is sent.
static std::vector<std::unique_ptr<RegisteredClass>> classes;
static std::vector<Window*> windows;   // never shrinks: a stale pointer can never name a new window
// Owns the Window objects. DestroyWindow only marks one as dead, so its memory stays readable
// through old pointers.
static std::vector<std::unique_ptr<Window>> ownedWindows;
static Window* activeWindow = nullptr;
// The window that display memory belongs to: while it is set but not active, the memory is
// unavailable.
static Window* displayOwner = nullptr;
// The window the pointer was last over, remembered so that it can be sent WM_MOUSELEAVE when the
// pointer goes elsewhere.
static Window* hoverWindow = nullptr;
static Window* captureWindow = nullptr;
static Window* focusWindow = nullptr;

struct Cursor {
    int id;
};
static Cursor arrowCursor{IDC_ARROW};
static Cursor* currentCursor = &arrowCursor;

// Held outside `classes`: FindClass knows it without registration, a second "button" cannot be
// registered, and UnregisterClass, which walks only `classes`, never removes it.
static RegisteredClass buttonClass{
    {CS_HREDRAW | CS_VREDRAW, ButtonWindowProc, 0, 0, nullptr, nullptr, &arrowCursor, GRAY_BRUSH, nullptr,
     "button"},
    "button"};

const Resource* FindResource(const Instance* instance, const char* name) {
    if (!instance || !name) return nullptr;
    for (size_t i = 0; i < instance->count; ++i)
        if (instance->resources[i].name && std::strcmp(instance->resources[i].name, name) == 0)
            return &instance->resources[i];
    return nullptr;
}

static RegisteredClass* FindClass(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "button") == 0) return &buttonClass;
    for (auto& c : classes)
        if (c->name == name) return c.get();
    return nullptr;
}

int RegisterClass(const WindowClass* windowClass) {
    if (!windowClass || !windowClass->className || !windowClass->windowProc) return 0;
    if (FindClass(windowClass->className)) return 0;
    auto c = std::make_unique<RegisteredClass>();
    c->desc = *windowClass;
    c->name = windowClass->className;
    // The caller's string may not outlive the call, so the description points at the class's own
    // copy. The unique_ptr keeps that copy in place when the vector grows.
    c->desc.className = c->name.c_str();
    classes.push_back(std::move(c));
    // The count after adding, so never 0 on success, but not a lasting identifier: register two
    // classes (1, 2), unregister one, and the next registration returns 2 again.
    return int(classes.size());
}

int UnregisterClass(const char* className, const Instance*) {
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if ((*it)->name != (className ? className : "")) continue;
        for (Window* w : windows)
            if (w->alive && w->windowClass == it->get()) return 0;   // still in use
        // Dead windows may still point at the class freed here, so windowClass may be read only
        // after IsWindow has said yes.
        classes.erase(it);
        return 1;
    }
    return 0;
}

// Includes destroyed windows; callers have to check each entry before using it.
const std::vector<Window*>& AllWindows() { return windows; }
Window* WindowDisplayOwner() { return displayOwner; }
void SetMouseCapture(Window* window) { captureWindow = window; }
Window* MouseCapture() { return captureWindow; }

uint32_t BrushColor(int brush) {
    switch (brush) {
    case WHITE_BRUSH: return 0xFFFFFF;
    case LTGRAY_BRUSH: return 0xC0C0C0;
    case GRAY_BRUSH: return 0x808080;
    default: return 0x000000;
    }
}

// Compares addresses and reads `alive` only from an entry of the list, so the argument itself is
// never dereferenced and may be stale.
int IsWindow(const Window* window) {
    if (!window) return 0;
    for (const Window* w : windows)
        if (w == window) return w->alive ? 1 : 0;
    return 0;
}

Window* TopLevelOf(Window* window) {
    while (window && window->parent) window = window->parent;
    return window;
}

Window* CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                       int x, int y, int width, int height, Window* parent, int id,
                       const Instance* instance, void* param) {
    RegisteredClass* cls = FindClass(className);
    if (!cls) return nullptr;
    if ((style & WS_CHILD) && !IsWindow(parent)) return nullptr;
    if (parent && !IsWindow(parent)) return nullptr;
    ownedWindows.push_back(std::make_unique<Window>());
    Window* w = ownedWindows.back().get();
    w->windowClass = cls;
    w->title = windowName ? windowName : "";
    w->style = style;
    w->exStyle = exStyle;
    // Only a WS_CHILD window gets a parent here. For a top-level window the `parent` argument
    // instead becomes its owner further down.
    w->parent = (style & WS_CHILD) ? parent : nullptr;
    w->id = id;
    w->instance = instance;
    if (!w->parent) {
        // A default-placed window goes near the top-left, as a window manager may move it anyway;
        // with CW_USEDEFAULT as x, y does not count.
        w->x = x == CW_USEDEFAULT ? 64 : x;
        w->y = x == CW_USEDEFAULT ? 64 : y;
    } else {
        w->x = x;
        w->y = y;
    }
    w->width = width == CW_USEDEFAULT ? 640 : width;
    w->height = height == CW_USEDEFAULT ? 480 : height;
    // Width and height are the framed size; the window keeps its client area.
    if (!w->parent && (style & (WS_CAPTION | WS_THICKFRAME))) {
        // A default size is already the client size, so nothing is taken off it. The caption's
        // height goes only when all bits of WS_CAPTION are set.
        if (width != CW_USEDEFAULT) w->width -= 2 * FRAME_BORDER;
        if (height != CW_USEDEFAULT) w->height -= 2 * FRAME_BORDER + ((style & WS_CAPTION) == WS_CAPTION ? CAPTION_HEIGHT : 0);
    }
    // A framed size smaller than its borders would come out zero or negative, and a negative one
    // would turn into a huge count when the pixel buffer is sized.
    w->width = std::max(w->width, 1);
    w->height = std::max(w->height, 1);
    // Listed before any message is sent, because SendMessage drops messages for a window that
    // IsWindow does not find.
    windows.push_back(w);

    if (!w->parent) {
        w->pixels.assign(size_t(w->width) * size_t(w->height), BrushColor(cls->desc.background));
        // A default place is the backend's to choose (the middle of the screen the player looks at).
        const int bx = x == CW_USEDEFAULT ? CW_USEDEFAULT : w->x, by = x == CW_USEDEFAULT ? CW_USEDEFAULT : w->y;
        // A top-level window given a parent is owned by it, as a dialog is: kept over it by the window manager.
        if (parent && IsWindow(parent) && !(style & WS_CHILD)) w->owner = TopLevelOf(parent);
        // On failure the window stays in the list as a dead entry and gets neither WM_CREATE nor
        // WM_DESTROY.
        if (BackendCreateWindow(w, w->title.c_str(), bx, by, w->width, w->height, style, exStyle, w->owner) != 0) {
            w->alive = false;
            w->pixels.clear();
            return nullptr;
        }
        if (cls->desc.icon) {
            int iw = 0, ih = 0;
            const uint32_t* argb = IconPixels(cls->desc.icon, &iw, &ih);
            if (argb) BackendSetWindowIcon(w, argb, iw, ih);
        }
    }
    // A handler refuses the window by returning -1; it then goes through the full DestroyWindow,
    // so it also receives WM_DESTROY.
    if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<intptr_t>(param)) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    // Showing waits until WM_CREATE has been accepted, and goes through ShowWindow so that the
    // window is invalidated and, if top-level, raised and activated. ShowWindow sets the style bit
    // again.
    if (style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        ShowWindow(w, SW_SHOW);
    }
    return w;
}

// Moves the keyboard to `window` (or nowhere): the old active window hears of it first.
static void Activate(Window* window) {
    if (window == activeWindow) return;
    Window* old = activeWindow;
    // Set before the messages go out, so a handler that asks for the foreground window gets the
    // new one, and a nested Activate starts from the current state.
    activeWindow = window;
    if (old && IsWindow(old)) {
        // The window hears of it while the display is still its own (it may show a last picture);
        // then exclusive display memory goes to whoever takes over the screen.
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<intptr_t>(window));
        // The handler may have activated the display owner again; its surfaces must then be kept.
        if (old == displayOwner && activeWindow != displayOwner) {
            LoseAllSurfaces();
            SetDisplayMemoryAvailable(false);
        }
    }
    // If a handler has moved the activation on meanwhile, the nested call has already told the
    // right window, and this one must not announce a stale one. Memory comes back before
    // WA_ACTIVE, so the handler can already use it.
    if (window && activeWindow == window) {
        if (window == displayOwner) SetDisplayMemoryAvailable(true);
        SendMessage(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<intptr_t>(old));
    }
}

// Only sets flags, for the window and all its living descendants; the painting itself happens
// later.
static void InvalidateTree(Window* window) {
    window->needsPaint = true;
    window->needsErase = true;
    for (Window* w : windows)
        if (w->alive && w->parent == window) InvalidateTree(w);
}

int ShowWindow(Window* window, int command) {
    if (!IsWindow(window)) return 0;
    bool wasVisible = window->visible;
    bool show = command != SW_HIDE;
    window->visible = show;
    if (show) window->style |= WS_VISIBLE;
    else window->style &= ~WS_VISIBLE;
    if (window->parent) {
        // A hidden child leaves its picture behind in the top-level window's pixels, so the parent
        // has to paint over that place.
        if (show) InvalidateTree(window);
        else InvalidateTree(window->parent);
        return wasVisible;
    }
    BackendShowWindow(window, show);
    if (show) {
        InvalidateTree(window);
        BackendRaiseWindow(window);
        Activate(window);
    } else if (window == activeWindow) {
        // Hiding the active window leaves none active, whereas DestroyWindow looks for a
        // successor.
        Activate(nullptr);
    }
    return wasVisible;
}

int InvalidateRect(Window* window, const Rect*, int erase) {
    if (!IsWindow(window)) return 0;
    InvalidateTree(window);
    // The rectangle is ignored and the whole window is repainted. Without `erase` only this window
    // skips its background; its children still erase theirs.
    if (!erase) window->needsErase = false;
    return 1;
}

int UpdateWindow(Window* window) {
    if (!IsWindow(window)) return 0;
    // Sent directly, ahead of anything queued. A hidden window keeps its flag until it is shown.
    if (window->needsPaint && window->visible) SendMessage(window, WM_PAINT, 0, 0);
    return 1;
}

// Walks the list backwards, so the most recently created visible top-level window wins, whatever
// the stacking order on screen.
static Window* NextToActivate(Window* leaving) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = *it;
        if (w != leaving && w->alive && !w->parent && w->visible) return w;
    }
    return nullptr;
}

int DestroyWindow(Window* window) {
    if (!IsWindow(window) || window->destroying) return 0;
    // Stops a second DestroyWindow from inside a handler, such as one called during WM_DESTROY,
    // which then returns 0.
    window->destroying = true;
    if (window == activeWindow) {
        // Done first, while the window can still receive WM_ACTIVATE. If it owns the display, this
        // also takes display memory away, and SetDisplayWindow(nullptr) below makes it available
        // again.
        Activate(nullptr);
        if (!IsWindow(window)) return 1;
        if (!window->parent) {
            BackendShowWindow(window, false);
            window->visible = false;
            Window* next = NextToActivate(window);
            if (next) {
                BackendRaiseWindow(next);
                Activate(next);
            }
        }
    }
    if (!IsWindow(window)) return 1;
    // The parent hears first, so its handler still finds its children alive.
    SendMessage(window, WM_DESTROY, 0, 0);
    // By index: a destroy handler may create windows.
    for (size_t i = 0; i < windows.size(); ++i)
        if (windows[i]->alive && windows[i]->parent == window) DestroyWindow(windows[i]);
    if (!IsWindow(window)) return 1;
    // From here SendMessage no longer reaches the window, so this must follow its last message.
    // Queued messages are discarded afterwards, which also covers those its handlers posted.
    window->alive = false;
    if (hoverWindow == window) hoverWindow = nullptr;
    if (captureWindow == window) captureWindow = nullptr;
    if (focusWindow == window) focusWindow = nullptr;
    if (displayOwner == window) SetDisplayWindow(nullptr);
    DiscardMessagesFor(window);
    if (!window->parent) BackendDestroyWindow(window);
    window->pixels.clear();
    window->pixels.shrink_to_fit();
    return 1;
}

Window* GetParent(const Window* window) { return IsWindow(window) ? window->parent : nullptr; }
int GetDlgCtrlID(const Window* window) { return IsWindow(window) ? window->id : 0; }
uint32_t GetWindowStyle(const Window* window) { return IsWindow(window) ? window->style : 0; }
uint32_t GetWindowExStyle(const Window* window) { return IsWindow(window) ? window->exStyle : 0; }
const char* GetClassName(const Window* window) {
    return IsWindow(window) ? window->windowClass->name.c_str() : "";
}

int GetClientRect(const Window* window, Rect* rect) {
    if (!IsWindow(window) || !rect) return 0;
    *rect = Rect{0, 0, window->width, window->height};
    return 1;
}

int GetWindowText(const Window* window, char* text, int size) {
    if (!IsWindow(window) || !text || size <= 0) return 0;
    // `size` counts the terminating zero: the title "Options" with size 5 gives "Opti" and returns
    // 4.
    size_t n = std::min(window->title.size(), size_t(size - 1));
    std::memcpy(text, window->title.data(), n);
    text[n] = 0;
    return int(n);
}

Window* GetForegroundWindow() { return activeWindow; }

int SetForegroundWindow(Window* window) {
    if (!IsWindow(window) || window->parent || !window->visible || window->destroying) return 0;
    BackendRaiseWindow(window);
    Activate(window);
    return 1;
}

int IsWindowVisible(const Window* window) { return IsWindow(window) && window->visible && !window->destroying; }

Window* SetFocus(Window* window) {
    Window* previous = IsWindow(focusWindow) ? focusWindow : nullptr;
    if (window && !IsWindow(window)) return previous;
    if (window == previous) return previous;
    // Changed before either message, so a WM_KILLFOCUS handler may set another focus; the check
    // before WM_SETFOCUS then skips the overtaken window.
    focusWindow = window;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(window), 0);
    if (window && focusWindow == window) SendMessage(window, WM_SETFOCUS, reinterpret_cast<uintptr_t>(previous), 0);
    return previous;
}

Window* GetFocus() { return IsWindow(focusWindow) ? focusWindow : nullptr; }

Window* GetDlgItem(Window* parent, int id) {
    if (!IsWindow(parent)) return nullptr;
    for (Window* w : windows)
        if (w->alive && w->parent == parent && w->id == id) return w;
    return nullptr;
}

// Null for child windows, with width and height left untouched. The pointer leads into the
// window's own buffer, which DestroyWindow empties, so it must not be kept.
const uint32_t* WindowPixels(const Window* window, int* width, int* height) {
    if (!IsWindow(window) || window->parent || window->pixels.empty()) return nullptr;
    if (width) *width = window->width;
    if (height) *height = window->height;
    return window->pixels.data();
}

// Runs the procedure before returning, and the window may be dead afterwards. A dead window gives
// 0, which looks the same as a handler returning 0.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!IsWindow(window)) return 0;
    return window->windowClass->desc.windowProc(window, message, wParam, lParam);
}

intptr_t DefWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (IsWindow(window) && window->windowClass->desc.cursor) {
            SetCursor(window->windowClass->desc.cursor);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

Cursor* LoadCursor(const Instance*, int id) { return id == IDC_ARROW ? &arrowCursor : nullptr; }

Cursor* SetCursor(Cursor* cursor) {
    Cursor* previous = currentCursor;
    currentCursor = cursor;
    // The backend is told only when the pointer changes between shown and hidden; a null cursor
    // hides it.
    if ((previous != nullptr) != (cursor != nullptr)) BackendShowCursor(cursor != nullptr);
    return previous;
}

bool CanShowWindows() { return BackendCanShowWindows(); }

int MessageBox(Window* owner, const char* text, const char* caption, uint32_t type) {
    if (!IsWindow(owner)) owner = nullptr;
    text = text ? text : "";
    caption = caption ? caption : "";
    const int result = SystemHasMessageBoxes() ? BackendMessageBox(owner, text, caption, type)
                                               : ShowOwnMessageBox(owner, text, caption, type);
    // The box is modal: its owner is disabled while it is open, so clicks and keys aimed at the
    // owner meanwhile (waiting in the queue) must not act once it closes.
    if (owner) {
        BackendDiscardInput();
        DiscardInputMessagesFor(owner);
    }
    return result;
}

void WindowDisplayModeEvent(Window* window, int scale) {
    if (!IsWindow(window)) return;
    // Scale 2 reports 1280 x 960; zero or less reports a maximized window with no size.
    if (scale > 0) PostMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(640 * scale, 480 * scale));
    else PostMessage(window, WM_SIZE, SIZE_MAXIMIZED, 0);
}

void SetDisplayWindow(Window* window) {
    displayOwner = IsWindow(window) ? window : nullptr;
    // Memory is taken away only while the owner of the display is switched away from.
    SetDisplayMemoryAvailable(!displayOwner || displayOwner == activeWindow);
}

// For example, key code 0xC8 has the extended bit and scan code 0x48: a first press gives
// 0x01480001, a repeat 0x41480001 and a release 0xC1480001.
void WindowKeyEvent(Window* window, int virtualKey, bool down, int keyCode, bool repeat) {
    if (!IsWindow(window)) return;
    // lParam as keyboards report it: repeat count 1, the scan code in bits 16-23 with bit 24 for
    // the extended keys, bit 30 the previous state, bit 31 a release.
    uint32_t bits = 1u | uint32_t(keyCode & 0x7F) << 16 | ((keyCode & 0x80) ? 1u << 24 : 0u);
    if (!down) bits |= 0xC0000000u;
    else if (repeat) bits |= 0x40000000u;
    intptr_t lParam = intptr_t(bits);
    PostMessage(window, down ? WM_KEYDOWN : WM_KEYUP, uintptr_t(virtualKey), lParam);
}

void WindowFocusEvent(Window* window, bool focused) {
    if (!IsWindow(window) || window->parent) return;
    if (focused) Activate(window);
    else if (window == activeWindow) Activate(nullptr);
}

void WindowCloseEvent(Window* window) {
    // Posted rather than destroyed here, so the window's procedure decides; DefWindowProc destroys
    // it.
    if (IsWindow(window)) PostMessage(window, WM_CLOSE, 0, 0);
}

void WindowDeviceChangeEvent(bool arrival) {
    for (Window* window : AllWindows())
        if (IsWindow(window) && !window->parent)
            PostMessage(window, WM_DEVICECHANGE, arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, 0);
}

void WindowExposeEvent(Window* window) {
    if (IsWindow(window)) InvalidateRect(window, nullptr, 1);
}

// Looks at direct children only, newest first, so a later child wins an overlap. Right and bottom
// edges are outside: x 10 with width 20 covers 10 to 29.
static Window* ChildAt(Window* top, int x, int y) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = *it;
        if (w->alive && w->parent == top && w->visible && x >= w->x && y >= w->y && x < w->x + w->width &&
            y < w->y + w->height)
            return w;
    }
    return top;
}

void WindowMouseEvent(Window* window, MouseEvent event, int x, int y) {
    if (!IsWindow(window)) return;
    Window* target = captureWindow && IsWindow(captureWindow) ? captureWindow : ChildAt(window, x, y);
    if (event == MOUSE_LEAVE) target = nullptr;
    // During a capture the hover stays as it was, so no WM_MOUSELEAVE is sent until an event
    // arrives after the capture ends.
    if (hoverWindow != target && !captureWindow) {
        if (IsWindow(hoverWindow)) PostMessage(hoverWindow, WM_MOUSELEAVE, 0, 0);
        hoverWindow = target;
    }
    if (!target) return;
    int cx = x, cy = y;
    // Messages carry coordinates relative to their target: for a child at (100, 50), the point
    // (130, 60) becomes (30, 10).
    if (target->parent) {
        cx -= target->x;
        cy -= target->y;
    }
    switch (event) {
    case MOUSE_MOVE:
        // Sent at once, so the cursor is already right before the queued move is handled.
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<uintptr_t>(target), MakeLParam(1, int(WM_MOUSEMOVE)));
        PostMessage(target, WM_MOUSEMOVE, 0, MakeLParam(cx, cy));
        break;
    case MOUSE_DOWN: PostMessage(target, WM_LBUTTONDOWN, 1, MakeLParam(cx, cy)); break;
    case MOUSE_UP: PostMessage(target, WM_LBUTTONUP, 0, MakeLParam(cx, cy)); break;
    case MOUSE_LEAVE: break;
    }
}

void WindowWheelEvent(Window* window, int notches) {
    // Goes to the given window itself, not to the child under the pointer.
    if (IsWindow(window) && notches)
        PostMessage(window, WM_MOUSEWHEEL, MakeWParam(0, uint32_t(notches * WHEEL_DELTA)), 0);
}

void SetDisplayFullscreen(Window* window, bool on) {
    if (IsWindow(window)) BackendSetDisplayFullscreen(window, on);
}

int LargestWindowScale() { return BackendLargestWindowScale(); }
