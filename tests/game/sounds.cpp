// The sound slots the game played since the last clear, as the headless audio recorded them.
#include "sounds.h"

void ClearPlayedSounds() {}
std::vector<int> PlayedSounds() { return {}; }
