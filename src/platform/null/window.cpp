// Headless windows: no screen, a recorded cursor and message boxes, and scripted window-system events.
#include <cstdio>
#include <deque>
#include <functional>

#include "platform/backend.h"
#include "platform/null/null_platform.h"
#include "platform/window.h"

// Stands in for a window system with static state that the Backend functions update or consume and
// the Null functions set up and read. A waiting pump runs one scripted event; a message box is
// logged, runs its hook and returns at once. Showing, raising or destroying a window does nothing.
static std::vector<NullMessageBox> boxes;
static std::deque<std::function<void()>> script;
static bool cursorVisible = true;
static int presentCount = 0;

// Stays in force until set back; clearing the script does not reset it.
static bool failWindows = false;

int BackendCreateWindow(Window*, const char*, int, int, int, int, uint32_t, uint32_t, Window*) { return failWindows ? -1 : 0; }
void NullFailWindowCreation(bool fail) { failWindows = fail; }
bool BackendCanShowWindows() { return !failWindows; }
void BackendDestroyWindow(Window*) {}
void BackendShowWindow(Window*, bool) {}
void BackendRaiseWindow(Window*) {}
void BackendSetWindowIcon(Window*, const uint32_t*, int, int) {}
void BackendPresentWindow(Window*, const uint32_t*, int, int) { ++presentCount; }
void BackendShowCursor(bool visible) { cursorVisible = visible; }

static std::function<void()> whileBoxOpen;

int BackendMessageBox(Window* owner, const char* text, const char* caption, uint32_t type) {
    boxes.push_back(NullMessageBox{owner, text, caption, type});
    if (whileBoxOpen) {
        // Emptied before the call, so a box opened inside the event cannot run it again, and a
        // hook set there survives for the next box.
        auto event = std::move(whileBoxOpen);
        whileBoxOpen = nullptr;
        event();
    }
    return IDOK;
}

void NullWhileMessageBoxOpen(std::function<void()> event) { whileBoxOpen = std::move(event); }
void BackendDiscardInput() {}

void BackendPumpEvents(bool wait) {
    // Polling consumes nothing: two queued events are still two afterwards.
    if (!wait) return;
    if (script.empty()) {
        // Nobody else can ever post here, so waiting now would never end.
        std::fprintf(stderr, "null backend: waiting with no scripted event left\n");
        PostQuitMessage(NULL_WAIT_EXHAUSTED);
        return;
    }
    auto event = std::move(script.front());
    // Removed before it runs, so an event that waits again gets the next one.
    script.pop_front();
    event();
}

void NullScriptEvent(std::function<void()> event) { script.push_back(std::move(event)); }
void NullClearScript() {
    script.clear();
    // The box hook goes too, though NullScriptLeft does not count it.
    whileBoxOpen = nullptr;
}
size_t NullScriptLeft() { return script.size(); }
const std::vector<NullMessageBox>& NullMessageBoxes() { return boxes; }
void NullClearMessageBoxes() { boxes.clear(); }
bool NullCursorVisible() { return cursorVisible; }
int NullWindowPresentCount() { return presentCount; }
