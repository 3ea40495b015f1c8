// The robot's movement, facing and map probes, and the solid-block test of world pixels.
#pragma once

int IsSolidAt(int x, int y);
void MovePlayer(int controlWord);
