// The run-length-coded bitmap font of the HUD.
#pragma once

#include "platform/surface.h"

int LoadFont();
void FreeFont();
void DrawFontString(const SurfaceDesc* surface, const char* text, int x, int y);
// Why the last LoadFont failed, in words.
const char* FontErrorText();
