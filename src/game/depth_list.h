// The per-tick list of live, visible objects sorted by bottom edge, and the sprite animation step.
#pragma once
#include <cstdint>

#include "game/objects.h"

struct DepthEntry {
    int32_t bottom;   // y + height when the list was built
    int32_t slot;     // pool slot
};

extern DepthEntry DepthList[MAX_OBJECTS];
extern int32_t depthCount;

void SortObjects();
int CompareDepth(const void* a, const void* b);
void AnimateObjects();
