// Translucent shadows and glows by palette remapping of the back buffer.
#pragma once
#include <cstdint>

#include "platform/surface.h"

struct GameObject;

using RemapTable = uint8_t[256];

extern RemapTable ShadowRemap, Glow1Remap, Glow2Remap, Glow3Remap;

void BuildRemapTables(const PaletteEntry palette[256]);
int DrawShadows(Surface* target, int cameraX, int cameraY);
int DrawGlow(Surface* target, GameObject* object, int dx, int dy, const Rect& rect);
