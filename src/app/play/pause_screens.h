// What shows over the paused frame besides "PAUSED": the options screen, and the question before
// Escape ends a game.
#pragma once
#include <cstdint>

struct SurfaceDesc;

enum PausedKey { PAUSED_KEY_NOT_MINE, PAUSED_KEY_TAKEN, PAUSED_KEY_ENDS_GAME };

// A key pressed in the game window: while the options screen shows it is the screen's; paused,
// the options key opens it; while the question is asked, Return ends the game.
PausedKey PausedScreenKey(int virtualKey, int keyCode, bool repeat);
// Escape released in the game window: true when it ends the game now; false when the options
// screen had its press, or it asks its question first (game.confirm_escape), pausing the game for
// it, or it answers the question with no (the game goes on as it stood).
bool EscapeEndsGame();
// A click, a tap or the wheel in the game window (the picture's coordinates).
void PausedScreenClick(int x, int y);
void PausedScreenWheel(int notches);
// The pad while a game runs: true when the options screen or the question took its presses.
// *endGame: the question was answered yes.
bool PausedScreenPad(bool* endGame);
// The page's controls of a paused game. End game takes Escape's way (the question first with
// game.confirm_escape, which a second tap answers yes); Options opens the screen as its key does;
// the pause control answers the question no. True when the game ends now.
bool TouchEndGame();
void TouchOptions();
// The pause control: no to the question, else pause or resume.
void TouchPauseControl();
// Whether the paused game's controls show: paused, with nothing but the question over it.
bool TouchPauseMenuWanted();
// Draws the options screen or the question over the darkened frame; false when neither shows.
bool DrawPausedScreens(const SurfaceDesc* desc);
// The one short line under "PAUSED" that names the options key ("" without one, or in a replay).
const char* PausedOptionsHint();
bool EndQuestionShowing();
// The game window is going.
void ForgetPausedScreens();

constexpr const char* END_QUESTION = "End this game? Return = yes, Escape = no";
