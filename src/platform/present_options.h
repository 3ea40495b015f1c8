// How the display presents: which path draws the frame, and how it is scaled to the screen.
#pragma once
#include "platform/picture_fit.h"

// RENDERER_AUTO: the GPU path where a hardware OpenGL driver is present, else the window surface.
enum RendererChoice { RENDERER_AUTO, RENDERER_GL, RENDERER_SDL };

struct PresentOptions {
    RendererChoice renderer = RENDERER_AUTO;
    ScaleMode scale = SCALE_AUTO;
};

// Read by the display when a game starts (the renderer) and at every present (the scale); the
// settings set them.
const PresentOptions& GetPresentOptions();
void SetPresentOptions(const PresentOptions& options);
// "auto" | "gl" | "sdl" and "auto" | "integer" | "sharp"; false for anything else.
bool ParseRendererChoice(const char* text, RendererChoice* out);
bool ParseScaleMode(const char* text, ScaleMode* out);
