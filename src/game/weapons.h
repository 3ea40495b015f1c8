// The robot's three weapons: fire and switch controls, shots, and ammunition regrowth.
#pragma once

struct GameObject;

void HandleWeaponControls(int controlWord);
// Off (the default): fire acts on the press only. On: held fire fires whenever the cooldown allows.
void SetFireRepeat(bool on);
bool FireRepeat();
void FireWeapon(GameObject* robot);
void RegenerateAmmo();
