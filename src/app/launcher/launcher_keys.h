// The launcher without a mouse: the focus on its buttons, moved and pressed by keys and by a pad.
#pragma once

struct Window;

// Puts the focus on Start-o-matic, as the launcher opens.
void FocusLauncherStart(Window* launcher);
// A key pressed in the launcher (a virtual key): Tab, Down and Right move the focus to the next
// button (Start-o-matic, Information, Options, round again), Up and Left to the one before;
// Return and Space press the focused one, Escape closes the launcher (ending the
// program; in a page it does nothing).
// A held key's repeats only move the focus. True when the key was one of them.
bool LauncherKey(Window* launcher, int virtualKey, bool repeat);
// Once per pass of the loop while no game runs: the pad's d-pad or stick moves the focus, its first
// button presses the focused button, its Start (the pause button of the settings) starts a game,
// its second button closes the launcher.
void PollLauncherPad(Window* launcher);
