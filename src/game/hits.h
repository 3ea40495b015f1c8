// Player shots against enemies: the box query, scoring, explosions and fire blobs.
#pragma once

struct GameObject;

GameObject* FindObjectInBox(int left, int top, int right, int bottom);
void BurstParticles(GameObject* object, int count);
void CheckShotHits();
