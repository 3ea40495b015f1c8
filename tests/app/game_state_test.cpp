// NewGame: the starting values, the order of its calls, and the refused pool.
// random.h first: its vx::RAND_MAX cannot follow <cstdlib>'s macro of that name.
#include "game/random.h"

#include <gmock/gmock.h>

#include "game/objects.h"
#include "platform/clock.h"
#include "shell_fixture.h"

using ::testing::ElementsAre;

namespace {

// Calls NewGame directly, without the launcher's Start button, and reads the outcome from its
// return value, from globals such as gameState and playerObject, and from the calls the doubles
// record. NewGame takes no arguments, so a test arranges the globals, the doubles or the null
// clocks before calling it. The ShellTest fixture empties the call list before each test, so the
// list holds just what NewGame caused.
class NewGameTest : public ShellTest {};

TEST_F(NewGameTest, EveryFieldStartsAfresh) {
    // The fixture leaves gameState zeroed, so these fields are dirtied first; otherwise a NewGame
    // that skipped them would still pass.
    gameState.score = 777;
    gameState.gameOver = 1;
    gameState.musicPhrase = 3;
    gameState.musicCountdown = 50;
    for (DoorRecord& d : gameState.doors) d = {12, 3, 4};
    // Differs from the fixture's 100000, so both clock fields must come from this reading.
    SetNullTickCount(123456);
    ASSERT_EQ(NewGame(), 0);
    const GameState& g = gameState;
    EXPECT_EQ(g.gameOver, 0);
    EXPECT_EQ(g.logicClock, 123456u);
    EXPECT_EQ(g.clockBase, 123456u);
    EXPECT_EQ(g.clockBaseCountdown, 99);
    EXPECT_EQ(g.playerX, 800);
    EXPECT_EQ(g.playerY, 1520);
    EXPECT_EQ(g.cameraX, 495);
    EXPECT_EQ(g.cameraY, 1300);
    EXPECT_EQ(g.hurtTimer, 300);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.fireCooldown, 0);
    EXPECT_EQ(g.fireHeld, 0);
    EXPECT_EQ(g.switchHeld, 0);
    EXPECT_EQ(g.weapon, 0);
    EXPECT_EQ(g.ammoRegenCountdown, 0);
    EXPECT_THAT(g.ammo, ElementsAre(99, 50, 20));
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.difficulty, 3);
    EXPECT_EQ(g.spawnCountdown, 100);
    EXPECT_EQ(g.enemyCount, 0);
    EXPECT_EQ(g.maxEnemies, 9);
    EXPECT_EQ(g.worldWidth, 1600);
    EXPECT_EQ(g.worldHeight, 1600);
    EXPECT_EQ(g.musicCountdown, 0);
    EXPECT_EQ(g.musicPhrase, 0);
    for (const DoorRecord& d : g.doors) {
        EXPECT_EQ(d.closeTimer, 0);
        EXPECT_EQ(d.col, 3);   // only the timers are cleared
    }
    ASSERT_NE(playerObject, nullptr);
    EXPECT_EQ(playerObject->kind, OBJ_ROBOT);
    EXPECT_EQ(highScore, 1000000);
}

TEST_F(NewGameTest, ThePoolComesBeforeTheRobotAndTheMapAndRemapTablesAfter) {
    NewGame();
    EXPECT_THAT(doubles.calls, ElementsAre("CreateObjectPool", "AllocObject", "RewindBlockAnims", "BuildRemapTables"));
}

TEST_F(NewGameTest, APoolThatCannotBeMadeIsReported) {
    doubles.objectPoolResult = -1;
    // The later steps still run after the failure, as the shell test's object pool case lists, so
    // callers must check the result.
    EXPECT_EQ(NewGame(), -1);
    EXPECT_EQ(playerObject, nullptr);
}

TEST_F(NewGameTest, TheCalendarSeedsTheRandomNumbers) {
    SetNullCalendarTime(1000);
    NewGame();
    int a = vx::rand(), b = vx::rand();
    SetNullCalendarTime(1000);
    NewGame();
    EXPECT_EQ(vx::rand(), a);
    EXPECT_EQ(vx::rand(), b);
    SetNullCalendarTime(1001);
    NewGame();
    EXPECT_NE(vx::rand(), a);
}

}  // namespace
