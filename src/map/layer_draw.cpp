// Placeholder until this module is built; every function does nothing and fails where it can.
#include "map/layer_draw.h"
int DrawBackgroundBlocks(Surface*, int, int) { return 0; }
int DrawForegroundBlocks(Surface*, int, int, int) { return 0; }
