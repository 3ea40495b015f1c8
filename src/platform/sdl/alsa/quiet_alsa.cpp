// ALSA's error printing kept quiet: the library SDL loads is this one, so its handler is ours.
#include <alsa/asoundlib.h>

#include "platform/sdl/sdl_alsa.h"

static void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() { snd_lib_error_set_handler(IgnoreAlsaError); }
