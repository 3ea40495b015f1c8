// Placeholder until this module is built; every function does nothing and fails where it can.
#include "platform/backend.h"
int BackendSetDisplayMode(Window*, int, int) { return -1; }
void BackendRestoreDisplayMode() {}
void BackendPresent(const uint8_t*, int, int, int, const PaletteEntry*) {}
