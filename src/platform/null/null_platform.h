// Controls of the headless backend for tests, tools and benchmarks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/surface.h"

void SetNullTickCount(uint32_t ms);
void AdvanceNullClock(uint32_t ms);
void SetNullCalendarTime(int64_t seconds);

// The frame the last Flip presented (the back buffer's pixels through its palette), or null.
const uint8_t* NullPresentedPixels(int* width, int* height, int* pitch);
const PaletteEntry* NullPresentedPalette();
int NullFlipCount();

struct Window;

// Windows: message boxes are recorded instead of shown, and window-system events come from a
// script: each time the message loop waits, the next scripted event runs. Waiting with nothing
// left posts WM_QUIT with NULL_WAIT_EXHAUSTED, since no event could ever arrive.
constexpr int NULL_WAIT_EXHAUSTED = 97;
struct NullMessageBox {
    Window* owner;
    std::string text, caption;
    uint32_t type;
};
void NullScriptEvent(std::function<void()> event);
void NullClearScript();
size_t NullScriptLeft();
const std::vector<NullMessageBox>& NullMessageBoxes();
void NullClearMessageBoxes();
// Runs once inside the next message box, as what the player does while it is open.
void NullWhileMessageBoxOpen(std::function<void()> event);
bool NullCursorVisible();
int NullWindowPresentCount();
// What BackendLargestWindowScale says (0, unknown, until set).
void NullSetLargestWindowScale(int scale);
// What the last BackendSetDisplayFullscreen asked since the last call: 1 full screen, 0 a window, -1 nothing.
int NullDisplayFullscreenAsked();
// The next display-mode changes fail (as a display that cannot do 640 x 480 x 8 would).
void NullFailDisplayMode(bool fail);
// Top-level windows cannot be created (as without a display to put them on).
void NullFailWindowCreation(bool fail);
