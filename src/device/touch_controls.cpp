// The page's touch controls read as the game's controls: stick and buttons into the control word.
#include "device/touch_controls.h"

#include <cmath>

#include "device/input.h"
#include "platform/touch_input.h"

int StickDirection(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y) || x * x + y * y < 1.0f / 9.0f) return 0;
    // Eight sectors of 45 degrees, the first centred on right, counted towards down.
    static const int sectors[8] = {CTRL_RIGHT, CTRL_RIGHT | CTRL_DOWN, CTRL_DOWN, CTRL_DOWN | CTRL_LEFT,
                                   CTRL_LEFT,  CTRL_LEFT | CTRL_UP,    CTRL_UP,   CTRL_UP | CTRL_RIGHT};
    const double turns = std::atan2(double(y), double(x)) / 6.283185307179586;
    const int sector = int(std::floor(turns * 8 + 0.5)) & 7;
    return sectors[sector];
}

int TouchControlWord() {
    const TouchState s = ReadTouchState();
    int word = 0;
    if (TakeTouchPress(TOUCH_STICK) || s.held[TOUCH_STICK]) word |= StickDirection(s.stickX, s.stickY);
    if (TakeTouchPress(TOUCH_FIRE) || s.held[TOUCH_FIRE]) word |= CTRL_FIRE;
    if (TakeTouchPress(TOUCH_SWITCH) || s.held[TOUCH_SWITCH]) word |= CTRL_SWITCH;
    return word;
}

bool TakeTouchPause() { return TakeTouchPress(TOUCH_PAUSE); }

bool TakeTouchEndGame() { return TakeTouchPress(TOUCH_END); }

bool TakeTouchOptions() { return TakeTouchPress(TOUCH_OPTIONS); }
