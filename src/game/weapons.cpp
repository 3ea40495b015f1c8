// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/weapons.h"
void HandleWeaponControls(int) {}
void FireWeapon(GameObject*) {}
void RegenerateAmmo() {}
