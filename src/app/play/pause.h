// Pausing a running game: no ticks, every sound held, the frozen frame shown darkened with "PAUSED".
#pragma once

struct Surface;

bool GamePaused();
// Pauses with the view redrawn into `back` as the game stands (the robot in sight even while it
// blinks), or resumes: the sounds go on from where they stood and the time paused is dropped.
void TogglePause(Surface* back);
// The game window lost the focus: the game pauses (if it is not paused already) and the paused
// picture is shown at once; it stays paused until the player resumes it.
void PauseForSwitchAway(Surface* front, Surface* back);
// Shows the paused picture: the frozen frame through the shadow remap table, "PAUSED" centred on
// it in the HUD font. Repairs lost surfaces on the way, as a frame does.
void ShowPausedFrame(Surface* front, Surface* back);
// The game ended while paused: the next one starts running.
void ForgetPause();
