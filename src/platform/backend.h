// What each backend (sdl/ or null/) provides to the backend-independent platform code.
#pragma once
#include <cstdint>

#include "platform/surface.h"

struct Window;

// Puts `window` up as the game's display of width x height (desktop full screen on SDL).
int BackendSetDisplayMode(Window* window, int width, int height);
// Gives the display back (the mode the desktop had).
void BackendRestoreDisplayMode();
// Shows an 8-bit frame through its palette and waits until it is on screen.
void BackendPresent(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry palette[256]);
