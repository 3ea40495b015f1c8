// The SDL backend's tests put their windows on SDL's dummy video driver on purpose.
#include "platform/sdl/sdl_test_hooks.h"

static const bool screenlessAllowed = (SdlAllowScreenlessVideo(true), true);
