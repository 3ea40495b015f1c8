// Placeholder until this module is built; every function does nothing and fails where it can.
#include "game/doors.h"
void HandleTriggerBlock(int, int, int) {}
void OpenDoor(int, int, int, int) {}
void UpdateDoors() {}
