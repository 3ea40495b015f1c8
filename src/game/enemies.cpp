// Blobs spawned just outside the view, and the per-tick motion of walkers, shots and thrown fire blobs.
#include "game/enemies.h"

#include <cstdlib>

#include "device/sound.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "map/level_map.h"

// rand % n, except that a range that is empty (a sprite as wide as the spawn band) gives 0 instead
// of dividing by zero; the number is drawn either way.
static int RandMod(int n) {
    int r = vx::rand();
    return n > 0 ? r % n : 0;
}

// SpawnEnemies counts only these two kinds, so MoveWalker asks here before lowering enemyCount; a
// thrown object that has landed walks too, but was not counted there.
static bool IsEnemyBlob(const GameObject* o) { return o->kind == OBJ_REDBLOB || o->kind == OBJ_BLUEBLOB; }

void SpawnEnemies() {
    GameState& g = gameState;
    // An attempt is made only on the tick that reaches 0; the next tick reloads the countdown.
    // With 3 enemies it restarts at 40, so attempts come 41 ticks apart, and more enemies slow
    // them down.
    if (--g.spawnCountdown < 0) g.spawnCountdown = 10 * g.enemyCount + 10;
    if (g.spawnCountdown != 0) return;
    if (g.enemyCount >= g.maxEnemies) return;
    // At difficulty 3 the remainder is 0, 1 or 2, so two attempts in three go on. The difficulty
    // must stay below 6, or the divisor reaches zero.
    if (vx::rand() % (6 - g.difficulty) >= 2) return;
    const int kind = vx::rand() % 3 < 2 ? OBJ_REDBLOB : OBJ_BLUEBLOB;
    GameObject* o = AllocObject(kind);
    if (!o) return;

    const int side = vx::rand() % 4;
    const int cx = g.cameraX, cy = g.cameraY, w = o->width, h = o->height;
    // Sides 0 to 3 are above, below, left and right of the camera. The position along a side is
    // random, from 100 pixels before the camera's corner.
    switch (side) {
    case 0:
        o->x = cx - 100 + RandMod(840 - w);
        o->y = cy - 40 - h;
        break;
    case 1:
        o->x = cx - 100 + RandMod(840 - w);
        o->y = cy + 520;
        break;
    case 2:
        o->x = cx - 40 - w;
        o->y = cy - 100 + RandMod(680 - h);
        break;
    default:
        o->x = cx + 680;
        o->y = cy - 100 + RandMod(680 - h);
        break;
    }
    const int x = o->x, y = o->y;
    if (x < 0 || x + w > g.worldWidth || y < 0 || y + h > g.worldHeight || IsSolidAt(x, y) ||
        IsSolidAt(x + w + 4, y) || IsSolidAt(x, y + h + 4) || IsSolidAt(x + w + 4, y + h + 4)) {
        // A bad spot is not retried: the slot is given back and the attempt is lost. enemyCount
        // has not been raised yet, so nothing needs undoing.
        o->kind = 0;
        return;
    }
    // Walkers keep their position in sixteenths of a pixel, so x = 100 is stored as 1600.
    o->fixX = 16 * x;
    o->fixY = 16 * y;
    o->behaviour = kind == OBJ_REDBLOB ? BHV_WANDER : BHV_SHOOTER;
    ++g.enemyCount;
}

static void ShootAtRobot(GameObject* o, const GameObject* robot) {
    GameObject* shot = AllocObject(OBJ_ALIENSHOT);
    if (shot) {
        shot->x = o->x + o->width / 2 - shot->width / 2;
        shot->y = o->y + 4;
        // Direction 8 makes MoveFlyer add dx and dy as signed speeds, here 1 to 3 pixels a tick on
        // each axis towards the robot.
        shot->direction = 8;
        shot->behaviour = BHV_PROJECTILE;
        shot->timer = 200;
        shot->dx = robot->x > shot->x ? 1 + vx::rand() % 3 : -(1 + vx::rand() % 3);
        shot->dy = robot->y > shot->y ? 1 + vx::rand() % 3 : -(1 + vx::rand() % 3);
    }
    // The shooter stands still for 121 ticks whether or not a shot could be made.
    o->timer = 120;
    o->dx = 0;
    o->dy = 0;
}

// When the timer runs out, a shooter near the robot fires one time in six; otherwise the walker
// draws a new heading, and is removed if it is too far away. The step is then tried and kept only
// if the way is free.
static void MoveWalker(GameObject* o, int worldWidth, int worldHeight, const GameObject* robot) {
    GameState& g = gameState;
    if (--o->timer < 0) {
        const bool shooter = o->behaviour == BHV_SHOOTER;
        if (shooter && std::abs(o->x - robot->x) < 300 && std::abs(o->y - robot->y) < 200 &&
            vx::rand() % 6 == 0) {
            ShootAtRobot(o, robot);
        } else {
            o->timer = vx::rand() % 256;
            // Gives -15 to 16 sixteenths, so a walker moves at most one pixel a tick on each axis.
            o->dx = 16 - vx::rand() % 32;
            o->dy = 16 - vx::rand() % 32;
            const int rangeX = shooter ? 640 : 450, rangeY = shooter ? 480 : 350;
            if (std::abs(o->x - robot->x) > rangeX || std::abs(o->y - robot->y) > rangeY) {
                if (IsEnemyBlob(o)) --g.enemyCount;
                o->kind = 0;
                return;
            }
        }
    }
    // The probes cover the lower three quarters, 4 pixels past the right and bottom edges.
    const int nx = o->fixX + o->dx, ny = o->fixY + o->dy;
    const int px = nx / 16, py = ny / 16;
    const int upper = py + o->height / 4 + 4, lower = py + o->height + 4, right = px + o->width + 4;
    // nx and ny are tested rather than px and py because division rounds towards zero: nx = -5
    // gives px = 0, which would look inside the world.
    if (nx < 0 || px + o->width > worldWidth || ny < 0 || py + o->height > worldHeight ||
        IsSolidAt(px, upper) || IsSolidAt(right, upper) || IsSolidAt(px, lower) || IsSolidAt(right, lower)) {
        // The position is left as it was, and the zero timer makes the next tick choose again.
        o->timer = 0;
        return;
    }
    o->fixX = nx;
    o->fixY = ny;
    o->x = px;
    o->y = py;
}

// Places a particle with its centre on (x, y); none when the pool is full.
static void ParticleCentredOn(int x, int y) {
    if (GameObject* p = AllocObject(OBJ_PARTICLE)) {
        p->x = x - p->width / 2;
        p->y = y - p->height / 2;
    }
}

static void MoveFlyer(GameObject* o, int worldWidth, int worldHeight) {
    if (--o->timer <= 0) {
        if (o->behaviour == BHV_PROJECTILE) {
            o->kind = 0;
            return;
        }
        o->behaviour = BHV_WANDER;
        // Flight changes only x and y, so the fine position is renewed here; otherwise the first
        // walking step would throw the object back to an old place.
        o->fixX = 16 * o->x;
        o->fixY = 16 * o->y;
        if (IsSolidAt(o->x + o->width / 2, o->y + o->height / 2)) {
            ParticleCentredOn(o->x, o->y);
            o->kind = 0;
        }
        return;
    }
    // Directions 0 to 7 run clockwise from straight up, with dx and dy as plain speeds. Diagonals
    // lose one pixel on each axis: a speed of 6 moves 5 across and 5 along.
    switch (o->direction) {
    case 0: o->y -= o->dy; break;
    case 1: o->x += o->dx - 1; o->y -= o->dy - 1; break;
    case 2: o->x += o->dx; break;
    case 3: o->x += o->dx - 1; o->y += o->dy - 1; break;
    case 4: o->y += o->dy; break;
    case 5: o->x -= o->dx - 1; o->y += o->dy - 1; break;
    case 6: o->x -= o->dx; break;
    case 7: o->x -= o->dx - 1; o->y -= o->dy - 1; break;
    case 8: o->x += o->dx; o->y += o->dy; break;
    default: break;
    }
    const int cx = o->x + o->width / 2, by = o->y + o->height + 6;
    // Also keeps the map lookup below inside the world: cx = 100 and by = 70 read cell (3, 2).
    if (cx < 0 || cx >= worldWidth || by < 0 || by >= worldHeight) {
        o->kind = 0;
        return;
    }
    // Only projectiles are stopped by such cells; thrown objects fly over them and are tested for
    // solid ground when they land.
    if (o->behaviour == BHV_PROJECTILE && (GetMapCell(cx / 32, by / 32)->flags & BLKF_STOPSHOTS)) {
        const int cy = o->y + o->height / 2;
        o->kind = 0;
        ParticleCentredOn(cx, cy);
        PlaySoundSlot(SND_THUD);
    }
}

// Goes by the list from the last SortObjects, from its end, so the smallest bottom edge moves
// first. The robot must not be null, as walkers read its position.
void MoveObjects(int worldWidth, int worldHeight, GameObject* robot) {
    for (int n = depthCount - 1; n >= 0; --n) {
        GameObject* o = ObjectPool[DepthList[n].slot];
        // A listed object may have been removed since the list was built.
        if (o->kind == 0) continue;
        switch (o->behaviour) {
        case BHV_WANDER:
        case BHV_SHOOTER: MoveWalker(o, worldWidth, worldHeight, robot); break;
        case BHV_PROJECTILE:
        case BHV_THROWN: MoveFlyer(o, worldWidth, worldHeight); break;
        default: break;
        }
    }
}
