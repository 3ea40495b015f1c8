// The robot's movement: one pixel per held direction, stopped by solid blocks under two probe points.
#include "game/player.h"

#include "device/input.h"
#include "game/doors.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/weapons.h"
#include "map/level_map.h"

// Cells outside the map answer block 0, so a probe just past the world's edge reads nothing outside.
static BlockRecord* BlockAtPixel(int x, int y) { return GetMapCell(x / 32, y / 32); }

int IsSolidAt(int x, int y) { return (BlockAtPixel(x, y)->flags & BLKF_SOLID) ? 1 : 0; }

struct Probe {
    int x, y;
};

void MovePlayer(int controlWord) {
    GameState& g = gameState;
    const bool up = controlWord & CTRL_UP, down = controlWord & CTRL_DOWN;
    const bool left = controlWord & CTRL_LEFT, right = controlWord & CTRL_RIGHT;
    const int oldX = g.playerX, oldY = g.playerY;
    Probe a{14, 32}, b{14, 32};

    if (right) {
        if (++g.playerX > g.worldWidth - 30) g.playerX = g.worldWidth - 30;
        a = {32, 24};
        b = {32, 44};
    }
    if (left) {
        if (--g.playerX < 0) g.playerX = 0;
        a = {-2, 24};
        b = {-2, 44};
    }
    if (down) {
        if (++g.playerY > g.worldHeight - 42) g.playerY = g.worldHeight - 42;
        a = {-2, 44};
        b = {32, 44};
    }
    if (up) {
        if (--g.playerY < 0) g.playerY = 0;
        a = {-2, 24};
        b = {32, 24};
    }

    // Before the robot object moves, so a shot leaves from where the robot was drawn last.
    HandleWeaponControls(controlWord);

    // A blocked step is undone per held axis, so a diagonal into a wall undoes both.
    auto undoIfSolid = [&](const BlockRecord* block) {
        if (!(block->flags & BLKF_SOLID)) return;
        if (left || right) g.playerX = oldX;
        if (up || down) g.playerY = oldY;
    };
    int ax = g.playerX + a.x, ay = g.playerY + a.y;
    BlockRecord* blockA = BlockAtPixel(ax, ay);
    if (blockA->trigger != 0) HandleTriggerBlock(ax / 32, ay / 32, blockA->trigger);
    undoIfSolid(blockA);
    undoIfSolid(BlockAtPixel(g.playerX + b.x, g.playerY + b.y));

    GameObject* robot = playerObject;
    if (up && !left && !right) robot->direction = 0;
    if (up && right) robot->direction = 1;
    if (right && !up && !left) robot->direction = 2;
    if (down && right) robot->direction = 3;
    if (down && !left && !right) robot->direction = 4;
    if (down && left) robot->direction = 5;
    if (left && !up && !down) robot->direction = 6;
    if (up && left) robot->direction = 7;
    robot->frameY = robot->direction * robot->height;
    robot->x = g.playerX;
    robot->y = g.playerY;
}
