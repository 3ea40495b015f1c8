// The page's touch controls read as the game's controls: the same control word keys would give.
#pragma once

// The direction bits (CTRL_UP...) of the stick held (x, y) radii from its centre, down positive:
// nothing within a third of the radius, else the nearest of eight directions.
int StickDirection(float x, float y);
// This tick's control word from the fingers on the controls; a control touched and let go since the
// last tick counts as held for this one, as a tapped key does.
int TouchControlWord();
// Whether the pause control was touched since the last call.
bool TakeTouchPause();
// Whether End game or Options (the paused game's controls) was touched since the last call.
bool TakeTouchEndGame();
bool TakeTouchOptions();
