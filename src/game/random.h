// The game's random numbers: the C standard's portable example generator, the same on every machine.
#pragma once
#include <cstdint>

namespace vx {
constexpr int RAND_LIMIT = 32767;   // not RAND_MAX: <cstdlib> makes that a macro
int rand();                  // 0..32767
void srand(uint32_t seed);
uint32_t RandomState();       // the generator's whole state, for replay check records
}  // namespace vx
