// The desktops have no page canvas: SDL hands the window surface over.
#include "platform/sdl/canvas_present.h"

bool CanvasHandOver(SDL_Surface*, bool, std::span<const SDL_Rect>) { return false; }
