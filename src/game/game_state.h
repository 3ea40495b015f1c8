// The state of the game in progress, read and written directly by every part of the simulation.
#pragma once
#include <cstdint>

struct GameObject;

struct DoorRecord {
    int32_t closeTimer;   // ticks until the door closes; 0 = no open door here
    int32_t col;          // map column of the door's top-left cell
    int32_t row;          // map row of that cell
};

constexpr int DOOR_RECORDS = 8;

struct GameState {
    int32_t clockBaseCountdown;
    uint32_t logicClock;
    int32_t difficulty;
    int32_t enemyCount;
    int32_t score;
    int32_t maxEnemies;
    int32_t spawnCountdown;
    int32_t playerX;
    int32_t playerY;
    int32_t fireCooldown;
    int32_t fireHeld;
    int32_t hurtTimer;
    int32_t switchHeld;
    int32_t weapon;
    int32_t lives;
    int32_t ammoRegenCountdown;
    int32_t ammo[3];
    int32_t musicCountdown;
    int32_t musicPhrase;
    int32_t gameOver;
    int32_t worldWidth;
    int32_t worldHeight;
    int32_t cameraX;
    int32_t cameraY;
    uint32_t frameStartTime;
    uint32_t clockBase;
    DoorRecord doors[DOOR_RECORDS];
};

extern GameState gameState;
extern const int32_t highScore;     // 1000000, shown by the HUD
extern GameObject* playerObject;    // the robot, slot 0 of a fresh pool

extern uint32_t gameSeed;          // the seed the last NewGame gave the random generator

// Makes the next NewGame take `seed` instead of the calendar time (a replay being played).
void GiveNextGameSeed(uint32_t seed);

// The difficulty the next NewGame takes, 1 to 5 (others are refused); 3, as the game always
// played, until set. The spawner's limit is the difficulty + 6.
void SetNextGameDifficulty(int difficulty);
int NextGameDifficulty();

// Puts the game state back to the start of a game (also rewinds the block animations and builds the
// remap tables of the loaded level). Returns 0, or -1 when the object pool cannot be made.
int NewGame();
