// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/depth_list.h"
DepthEntry DepthList[MAX_OBJECTS];
int32_t depthCount = 0;
void SortObjects() {}
int CompareDepth(const void*, const void*) { return 0; }
void AnimateObjects() {}
