// The game's random numbers: next = next * 1103515245 + 12345, in 32-bit unsigned arithmetic.
#include "game/random.h"

static uint32_t next = 1;

namespace vx {
int rand() {
    next = next * 1103515245u + 12345u;
    return int((next / 65536u) % 32768u);
}

void srand(uint32_t seed) { next = seed; }

uint32_t RandomState() { return next; }
}  // namespace vx
