// The launcher's logo bitmap and the program icon.
#pragma once
#include "art.h"

// 320 x 240 palette indices; the lower middle (buttons at y 140-200) is left calm.
bool BuildLogo(const Settings& settings, Img* logo);
// An 8-bit BMP file of the picture with the palette (bottom-up rows, as the format stores them).
Bytes BmpBytes(const Img& img, const Palette256& palette);
// The icon at size x size, index 0 transparent.
Img BuildIcon(int size);
