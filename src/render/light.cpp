// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/light.h"
RemapTable ShadowRemap, Glow1Remap, Glow2Remap, Glow3Remap;
void BuildRemapTables(const PaletteEntry*) {}
int DrawShadows(Surface*, int, int) { return 0; }
int DrawGlow(Surface*, GameObject*, int, int, const Rect&) { return 0; }
