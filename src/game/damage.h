// The robot's hurt phases, blinking, hits by enemies and the end of the game.
#pragma once

struct GameObject;

void UpdatePlayerDamage(GameObject* robot);
// True while the robot is out of sight only for a moment of its blinking: not exploded, the game not lost.
bool RobotBlinkedOut(const GameObject* robot);
