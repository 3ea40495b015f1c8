// The game state and the start of a new game.
#include "game/game_state.h"

#include "game/objects.h"
#include "game/random.h"
#include "map/level_map.h"
#include "platform/clock.h"
#include "render/light.h"

GameState gameState;
const int32_t highScore = 1000000;
GameObject* playerObject = nullptr;
uint32_t gameSeed = 0;

static bool seedGiven = false;
static uint32_t givenSeed = 0;

void GiveNextGameSeed(uint32_t seed) {
    seedGiven = true;
    givenSeed = seed;
}

static int nextDifficulty = 3;

void SetNextGameDifficulty(int difficulty) {
    if (difficulty >= 1 && difficulty <= 5) nextDifficulty = difficulty;
}

int NextGameDifficulty() { return nextDifficulty; }

int NewGame() {
    GameState& g = gameState;
    g.gameOver = 0;
    gameSeed = seedGiven ? givenSeed : uint32_t(CalendarTime());
    seedGiven = false;
    vx::srand(gameSeed);
    g.logicClock = GetTickCount();
    // A level may name a start of its own; the first level keeps the fixed one.
    g.playerX = levelMap.hasStart ? levelMap.startX : 800;
    g.playerY = levelMap.hasStart ? levelMap.startY : 1520;
    g.cameraX = g.playerX - 305;
    g.cameraY = g.playerY - 220;
    g.clockBase = GetTickCount();
    g.clockBaseCountdown = 99;
    g.hurtTimer = 300;
    g.lives = 3;
    g.fireCooldown = 0;
    g.fireHeld = 0;
    g.switchHeld = 0;
    g.weapon = 0;
    g.ammoRegenCountdown = 0;
    g.ammo[0] = 99;
    g.ammo[1] = 50;
    g.ammo[2] = 20;
    g.score = 0;
    // A pool that cannot be made leaves no robot; the caller refuses to start such a game.
    int poolResult = CreateObjectPool();
    playerObject = AllocObject(OBJ_ROBOT);
    // At the start position from the first tick on: a shot fired then leaves from the robot, not from (0, 0).
    if (playerObject) {
        playerObject->x = g.playerX;
        playerObject->y = g.playerY;
    }
    g.difficulty = nextDifficulty;
    g.spawnCountdown = 100;
    g.enemyCount = 0;
    g.maxEnemies = g.difficulty + 6;
    g.worldWidth = 1600;
    g.worldHeight = 1600;
    RewindBlockAnims();
    BuildRemapTables(levelMap.palette);
    g.musicCountdown = 0;
    g.musicPhrase = 0;
    for (DoorRecord& door : g.doors) door.closeTimer = 0;
    return poolResult == 0 && playerObject ? 0 : -1;
}
