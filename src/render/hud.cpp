// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/hud.h"
void DrawWeaponIcon(Surface*, int) {}
void DrawHud(Surface*) {}
