// The robot's three weapons: fire and switch controls, shots, and ammunition regrowth.
#pragma once

struct GameObject;

void HandleWeaponControls(int controlWord);
void FireWeapon(GameObject* robot);
void RegenerateAmmo();
