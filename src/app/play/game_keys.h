// The keys the game window acts on at once, outside the game's controls: pause, screenshot, volume.
#pragma once

// Acts on a key pressed in the game window (a key code, DIK_*) when it is bound to one of them;
// a held key's repeats only move the volume. True when the key was one of them.
bool HandleGameKey(int keyCode, bool repeat);
// Once per pass of the loop while a game runs: a press of a gamepad's pause button pauses or resumes.
void PollGamepadKeys();
