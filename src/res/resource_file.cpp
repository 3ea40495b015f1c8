// Placeholder until this module is built; every function does nothing and fails where it can.
#include "res/resource_file.h"
uint8_t* LoadResourceFile(const char*, uint8_t*, size_t, size_t*) { return nullptr; }
