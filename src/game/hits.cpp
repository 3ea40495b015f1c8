// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/hits.h"
GameObject* FindObjectInBox(int, int, int, int) { return nullptr; }
void BurstParticles(GameObject*, int) {}
void CheckShotHits() {}
