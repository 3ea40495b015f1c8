// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/sprites.h"
int DrawSprites(Surface*, int, int) { return 0; }
