// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/damage.h"
void UpdatePlayerDamage(GameObject*) {}
