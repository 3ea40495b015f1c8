// Where SDL plays through no ALSA (Windows, a page), there is nothing of it to keep quiet.
#include "platform/sdl/sdl_alsa.h"

void QuietAlsaErrors() {}
