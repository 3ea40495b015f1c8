// The game's random numbers: the C standard's portable example generator, the same on every machine.
#pragma once
#include <cstdint>

namespace vx {
constexpr int RAND_MAX = 32767;
int rand();                  // 0..32767
void srand(uint32_t seed);
}  // namespace vx
