// The robot's hurt phases: explosion, hidden phase, blinking recovery, lost lives and the lost game.
#include "game/damage.h"

#include "device/input.h"
#include "game/game_state.h"
#include "game/hits.h"
#include "game/objects.h"

constexpr int HURT_HIT = 500;        // set by a hit
constexpr int HURT_EXPLODED = 300;   // above this the robot is hidden and out of play

void UpdatePlayerDamage(GameObject* robot) {
    GameState& g = gameState;
    if (g.hurtTimer != 0) --g.hurtTimer;
    if (g.hurtTimer != 0) {
        if (g.hurtTimer > HURT_EXPLODED) {
            robot->flags |= OBJF_HIDDEN;
        } else if (g.lives < 0) {
            g.gameOver = 1;
        } else if (g.hurtTimer % 32 < 22) {
            robot->flags &= uint8_t(~OBJF_HIDDEN);
        } else {
            robot->flags |= OBJF_HIDDEN;
        }
        return;
    }
    if (FindObjectInBox(robot->x, robot->y + 24, robot->x + 30, robot->y + 40)) {
        BurstParticles(robot, 10);
        g.hurtTimer = HURT_HIT;
        g.lives -= 1;
        RumbleJoystick();
    }
}

bool RobotBlinkedOut(const GameObject* robot) {
    const GameState& g = gameState;
    return robot && (robot->flags & OBJF_HIDDEN) && g.hurtTimer > 0 && g.hurtTimer <= HURT_EXPLODED && g.lives >= 0;
}
