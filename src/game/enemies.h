// Enemy spawning outside the view, and the per-tick motion of every listed object.
#pragma once

struct GameObject;

void SpawnEnemies();
void MoveObjects(int worldWidth, int worldHeight, GameObject* robot);
