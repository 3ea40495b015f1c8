// The message queue: posting, peeking, waiting, translating and dispatching window messages.
#include <deque>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/window_internal.h"

// Holds posted messages in one first-in, first-out queue and hands them to a message loop, which
// peeks, translates and dispatches them in that order. Quitting and painting are kept outside the
// queue, the first as a flag with its code and the second on the windows themselves, and are
// offered once no queued message matches. TranslateMessage adds to the front of the same queue, so
// it belongs between taking a key message and taking the next.
static std::deque<Message> queue;
static bool quitPending = false;
static int quitCode = 0;

int PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window && !IsWindow(window)) return 0;
    queue.push_back(Message{window, message, wParam, lParam, GetTickCount()});
    return 1;
}

void PostQuitMessage(int exitCode) {
    // The first reason to end stands: a failed Start stays a failure when the windows close after it.
    if (!quitPending) quitCode = exitCode;
    // A flag, not a queue entry, so quitting waits behind matching queued messages and two
    // requests in a row yield one WM_QUIT.
    quitPending = true;
}

void DiscardMessagesFor(Window* window) {
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->window == window) it = queue.erase(it);
        else ++it;
    }
}

void DiscardInputMessagesFor(Window* window) {
    auto input = [](uint32_t m) { return (m >= WM_KEYDOWN && m <= WM_CHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSELEAVE); };
    for (auto it = queue.begin(); it != queue.end();) {
        // Child windows count too, but just one level down; messages with no window stay.
        bool ours = it->window && (it->window == window || it->window->parent == window);
        if (ours && input(it->message)) it = queue.erase(it);
        else ++it;
    }
}

static bool InRange(uint32_t message, uint32_t first, uint32_t last) {
    // A range of 0 to 0 stands for no filter at all.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

static bool Matches(const Window* window, const Window* filter) {
    return !filter || window == filter || (window && window->parent == filter);
}

static Window* WindowNeedingPaint(const Window* filter) {
    for (Window* w : AllWindows()) {
        if (!w->alive || !w->needsPaint || !w->visible) continue;
        // A hidden parent hides its child, whatever the child's own flag says.
        if (w->parent && !w->parent->visible) continue;
        if (Matches(w, filter)) return w;
    }
    return nullptr;
}

bool AnyWindowNeedsPaint() { return WindowNeedingPaint(nullptr) != nullptr; }

int PeekMessage(Message* message, Window* filter, uint32_t first, uint32_t last, uint32_t flags) {
    if (!message) return 0;
    BackendPumpEvents(false);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(it->window, filter) || !InRange(it->message, first, last)) continue;
        *message = *it;
        if (flags & PM_REMOVE) queue.erase(it);
        return 1;
    }
    // WM_QUIT belongs to no window, so a peek filtered to one window never gets it and the flag
    // stays set.
    if (quitPending && !filter && InRange(WM_QUIT, first, last)) {
        *message = Message{nullptr, WM_QUIT, uintptr_t(quitCode), 0, GetTickCount()};
        if (flags & PM_REMOVE) quitPending = false;
        return 1;
    }
    if (InRange(WM_PAINT, first, last)) {
        // Paint requests are not queued: they stand until the window is painted.
        if (Window* w = WindowNeedingPaint(filter)) {
            *message = Message{w, WM_PAINT, 0, 0, GetTickCount()};
            return 1;
        }
    }
    return 0;
}

int WaitMessage() {
    BackendPumpEvents(false);
    if (!queue.empty() || quitPending || AnyWindowNeedsPaint()) return 1;
    // Reached only when nothing is pending. The return value is 1 either way and does not promise
    // that a message has come.
    BackendPumpEvents(true);
    return 1;
}

int TranslateMessage(const Message* message) {
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_KEYUP)) return 0;
    if (message->message == WM_KEYDOWN) {
        int vk = int(message->wParam);
        int ch = 0;
        // Letter key codes are the capitals, so 'C' (67) gives 'c' (99); Shift is not looked at.
        if (vk >= 'A' && vk <= 'Z') ch = vk - 'A' + 'a';
        else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE ||
                 vk == VK_BACK || vk == VK_TAB)
            ch = vk;
        // The character is the very next message, ahead of whatever else waits.
        if (ch && IsWindow(message->window))
            queue.push_front(Message{message->window, WM_CHAR, uintptr_t(ch), message->lParam, message->time});
    }
    return 1;
}

intptr_t DispatchMessage(const Message* message) {
    if (!message || !message->window) return 0;
    return SendMessage(message->window, message->message, message->wParam, message->lParam);
}
