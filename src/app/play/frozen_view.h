// The game's view held still as the game stands, for the pictures drawn over it: the pause, the end of a game.
#pragma once

struct Surface;
struct SurfaceDesc;

// Redraws the view and the HUD into `back` as the game stands and keeps a copy, which display
// memory lost later does not touch. The robot is in sight even at a moment its blinking hides it;
// nothing of the game changes.
void FreezeGameView(Surface* back);
// Writes the kept view through the shadow remap table into the locked surface.
void DrawFrozenViewDarkened(const SurfaceDesc* desc);
void ForgetFrozenView();
