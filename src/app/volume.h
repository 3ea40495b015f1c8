// The volume keys during a game: master volume down and up and mute, the level shown for a moment.
#pragma once

struct Surface;

constexpr int VOLUME_STEP = 10;            // percent per key press
constexpr unsigned VOLUME_SHOWN_MS = 1000;

// Moves the master volume by `step` percent (clamped to 0-100; unmutes), or toggles mute; the
// change is heard at once and written into the settings file.
void ChangeMasterVolume(int step);
void ToggleMute();
// For about a second after a change: the level in the HUD font, centred at the bottom of the view.
void DrawVolumeLevel(Surface* back);
