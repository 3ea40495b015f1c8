// Placeholder until this module is built; every function does nothing and fails where it can.
#include "map/level_loader.h"
int LoadLevelMap(const uint8_t*, size_t, VideoDevice*) { return -1; }
const char* LevelMapErrorText() { return "the map loader is not built yet"; }
