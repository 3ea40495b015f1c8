// Key names on SDL: SDL itself turns a name into a key, our key table turns that into a key code.
#include <SDL.h>

#include "platform/key_names.h"
#include "platform/sdl/sdl_input.h"

int KeyCodeForName(const char* name) {
    if (!name || !*name) return 0;
    SDL_Scancode scancode = SDL_GetScancodeFromName(name);
    return scancode == SDL_SCANCODE_UNKNOWN ? 0 : KeyCodeForScancode(scancode);
}
