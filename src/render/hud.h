// The heads-up display: score, high score, lives, ammunition and the weapon icon.
#pragma once

struct Surface;

void DrawWeaponIcon(Surface* target, int weapon);
void DrawHud(Surface* target);
