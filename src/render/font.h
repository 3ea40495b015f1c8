// The run-length-coded bitmap font of the HUD.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

// Every glyph is this many rows tall.
constexpr int FONT_HEIGHT = 21;

int LoadFont();
// Takes a whole font file image (malloc'd; owned from here on, freed also when refused) and checks
// every glyph before keeping it: 0, or -1 with FontErrorText saying why.
int LoadFontFromMemory(uint8_t* data, size_t length);
void FreeFont();
// Draws text with its top-left at (x, y), clipped to the described surface; characters outside
// 32..127 draw nothing.
void DrawFontString(const SurfaceDesc* surface, const char* text, int x, int y);
// How many columns DrawFontString covers for `text` (0 without a font).
int FontStringWidth(const char* text);
// Why the last LoadFont failed, in words.
const char* FontErrorText();
