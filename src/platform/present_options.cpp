// The display's present options, from the settings or the environment.
#include "platform/present_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static PresentOptions options;
static bool known = false;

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

const PresentOptions& GetPresentOptions() {
    if (!known) {
        known = true;
        const char* renderer = std::getenv("VEXMIRE_RENDERER");
        if (renderer && !ParseRendererChoice(renderer, &options.renderer))
            std::fprintf(stderr, "vexmire: VEXMIRE_RENDERER=%s is not auto, gl or sdl; using auto\n", renderer);
        const char* scale = std::getenv("VEXMIRE_SCALE");
        if (scale && !ParseScaleMode(scale, &options.scale))
            std::fprintf(stderr, "vexmire: VEXMIRE_SCALE=%s is not auto, integer or sharp; using auto\n", scale);
    }
    return options;
}

void SetPresentOptions(const PresentOptions& o) {
    options = o;
    known = true;
}
