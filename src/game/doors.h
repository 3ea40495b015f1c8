// Trigger codes under the robot, and the doors they open and close again.
#pragma once

void HandleTriggerBlock(int col, int row, int code);
void OpenDoor(int col, int row, int firstAnim, int door);
void UpdateDoors();
