// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/objects.h"
GameObject* ObjectPool[MAX_OBJECTS];
int CreateObjectPool() { return -1; }
void FreeObjectPool() {}
GameObject* AllocObject(int) { return nullptr; }
