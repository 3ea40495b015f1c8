// Fingers on the page's touch controls, kept between the page's reports and the game's reads.
#include "platform/touch_input.h"

#include <cmath>

static TouchState touches{};
static bool pressed[TOUCH_CONTROLS];
static bool pauseMenu = false;

void NoteTouch(int control, int phase, float x, float y) {
    if (control < 0 || control >= TOUCH_CONTROLS || phase < TOUCH_DOWN || phase > TOUCH_UP) return;
    if (phase == TOUCH_UP) {
        touches.held[control] = false;
        return;
    }
    if (phase == TOUCH_DOWN) pressed[control] = true;
    // A move with no down before it (a finger that was there before the game listened) holds too.
    touches.held[control] = true;
    if (control == TOUCH_STICK && std::isfinite(x) && std::isfinite(y)) {
        touches.stickX = x;
        touches.stickY = y;
    }
}

TouchState ReadTouchState() { return touches; }

bool TakeTouchPress(int control) {
    if (control < 0 || control >= TOUCH_CONTROLS || !pressed[control]) return false;
    pressed[control] = false;
    return true;
}

void ClearTouches() {
    touches = TouchState{};
    for (bool& p : pressed) p = false;
}

void SetTouchPauseMenu(bool shown) { pauseMenu = shown; }

bool TouchPauseMenu() { return pauseMenu; }
