// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/font.h"
int LoadFont() { return 0; }
void FreeFont() {}
void DrawFontString(const SurfaceDesc*, const char*, int, int) {}
const char* FontErrorText() { return ""; }
