// Pausing a running game: no ticks, every sound held, the frozen frame shown darkened with "PAUSED".
#pragma once

struct Surface;

bool GamePaused();
// Pauses with the picture now in `back` (the last frame drawn), or resumes: the sounds go on from
// where they stood and the time paused is dropped, as after a switch away.
void TogglePause(Surface* back);
// Shows the paused picture: the frozen frame through the shadow remap table, "PAUSED" centred on
// it in the HUD font. Repairs lost surfaces on the way, as a frame does.
void ShowPausedFrame(Surface* front, Surface* back);
// The game ended while paused: the next one starts running.
void ForgetPause();
