// The sound slots the game played since the last clear, as the headless audio recorded them.
#pragma once
#include <vector>

#include "device/sound.h"

void ClearPlayedSounds();
std::vector<int> PlayedSounds();
