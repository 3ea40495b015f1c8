// Fingers on the page's touch controls, as the page reports them, kept until the game reads them.
#pragma once

// The controls a finger can be on, and what a finger does.
// TOUCH_END and TOUCH_OPTIONS show only while the game is paused (TouchPauseMenu).
enum TouchControl { TOUCH_STICK, TOUCH_FIRE, TOUCH_SWITCH, TOUCH_PAUSE, TOUCH_END, TOUCH_OPTIONS, TOUCH_CONTROLS };
enum TouchPhase { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP };

// A finger came down on, moved on or left `control`; (x, y) is where it is from the control's
// centre in the control's radii (right and down positive). Anything out of range is ignored.
void NoteTouch(int control, int phase, float x, float y);

struct TouchState {
    bool held[TOUCH_CONTROLS];   // a finger is on it now
    float stickX, stickY;        // the finger on the stick while held, else where it last was
};
TouchState ReadTouchState();
// Whether a finger came down on `control` since the last call for it (the press is then taken).
bool TakeTouchPress(int control);
// Forgets every finger and press.
void ClearTouches();

// Whether the page shows the controls of a paused game (End game, Options): set by the game,
// read by the page as it draws its controls.
void SetTouchPauseMenu(bool shown);
bool TouchPauseMenu();
