// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/player.h"
int IsSolidAt(int, int) { return 0; }
void MovePlayer(int) {}
