// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/enemies.h"
void SpawnEnemies() {}
void MoveObjects(int, int, GameObject*) {}
