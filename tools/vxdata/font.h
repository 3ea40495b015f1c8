// The HUD font "ARB11I.FNT": glyphs rasterised with FreeType and stored run-length coded.
#pragma once
#include <string>

#include "art.h"

constexpr int FONT_ROWS = 21;

struct Glyph {
    Img img;   // width x 21; width includes the two columns the next glyph overlaps
};

// Glyphs for codes 32..127; false with a message when the face cannot be loaded.
bool BuildFont(const Settings& settings, std::vector<Glyph>* glyphs);
Bytes FontBytes(const std::vector<Glyph>& glyphs);
// A line of text in the font's face at any size, as coverage 0..1 per pixel (for the logo).
bool RenderTextCoverage(const Settings& settings, const std::string& text, int pixelSize, double slant,
                        int* width, int* height, std::vector<double>* cover);
