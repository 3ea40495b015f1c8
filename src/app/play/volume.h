// The volume keys during a game: master volume down and up and mute, the level shown for a moment.
#pragma once

struct Surface;

constexpr int VOLUME_STEP = 10;            // percent per key press
constexpr unsigned VOLUME_SHOWN_MS = 1000;

// Moves the master volume by `step` percent (clamped to 0-100; unmutes), or toggles mute; the
// change is heard at once and written into the settings file.
void ChangeMasterVolume(int step);
void ToggleMute();
constexpr int VOLUME_TEXT_Y = 16;          // the top of the HUD's first line

// For about a second after a change: the level in the HUD font, centred on the HUD's first line
// (between "Score:" and "High:"), where it hides none of the play.
void DrawVolumeLevel(Surface* back);
