// The end of a game: its last frame held darkened under "GAME OVER", the final score and the best
// scores, until a key, a pad button or five seconds have passed.
#pragma once
#include <cstdint>

struct Surface;

constexpr uint32_t SUMMARY_SHOWN_MS = 5000;
// Keys and buttons pressed this soon after the end are still the game's (fire hammered as the
// last life went): they do not end the summary.
constexpr uint32_t SUMMARY_DEAF_MS = 1000;

// The game just ended (its last life lost, or Escape): its score enters the best scores, and the
// summary shows from the next loop pass on. False for a replay played back (--play, the timedemo),
// which adds no score and shows none: the game window closes at once, as it always did.
bool BeginGameSummary();
bool GameSummaryShowing();
// One loop pass while it shows: the pad is read and the picture presented (paced by the flip).
// True when the summary is over and the game window is to go.
bool GameSummaryPass(Surface* front, Surface* back);
// A key pressed in the game window while the summary shows: the volume, mute and screenshot keys
// do what they always do; any other key ends it.
void GameSummaryKey(int keyCode, bool repeat);
// A click or a tap on the game window while the summary shows ends it as a key does.
void GameSummaryTap();
// The game window is gone.
void ForgetGameSummary();
