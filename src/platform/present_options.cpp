// The display's present options, as the settings give them.
#include "platform/present_options.h"

#include <cstring>

// Holds the one set of present options for the whole program and turns setting words into their
// enum values.
static PresentOptions options;

// The match is exact and case-sensitive; on null or an unknown word *out keeps its former value.
bool ParseRendererChoice(const char* text, RendererChoice* out) {
    if (!text) return false;
    if (std::strcmp(text, "auto") == 0) *out = RENDERER_AUTO;
    else if (std::strcmp(text, "gl") == 0) *out = RENDERER_GL;
    else if (std::strcmp(text, "sdl") == 0) *out = RENDERER_SDL;
    else return false;
    return true;
}

bool ParseScaleMode(const char* text, ScaleMode* out) {
    if (!text) return false;
    if (std::strcmp(text, "auto") == 0) *out = SCALE_AUTO;
    else if (std::strcmp(text, "integer") == 0) *out = SCALE_INTEGER;
    else if (std::strcmp(text, "sharp") == 0) *out = SCALE_SHARP;
    else return false;
    return true;
}

// The reference is to the live object, so a later SetPresentOptions shows through it.
const PresentOptions& GetPresentOptions() { return options; }

void SetPresentOptions(const PresentOptions& o) { options = o; }
