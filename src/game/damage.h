// The robot's hurt phases, blinking, hits by enemies and the end of the game.
#pragma once

struct GameObject;

void UpdatePlayerDamage(GameObject* robot);
