// NewGame: the starting values, a fresh pool with the robot alone, the map's animations rewound,
// the remap tables of the level's palette, and the seed.
// random.h first: its vx::RAND_MAX cannot follow <cstdlib>'s macro of that name.
#include "game/random.h"

#include <gmock/gmock.h>

#include <cstring>

#include "fixtures/game_fixture.h"
#include "map/level_map.h"
#include "platform/clock.h"
#include "platform/null/null_platform.h"
#include "render/light.h"

using ::testing::ElementsAre;

namespace {

class NewGameTest : public GameTest {};

TEST_F(NewGameTest, EveryFieldStartsAfresh) {
    g.score = 777;
    g.gameOver = 1;
    g.musicPhrase = 3;
    g.musicCountdown = 50;
    for (DoorRecord& d : g.doors) d = {12, 3, 4};
    SetNullTickCount(123456);
    ASSERT_EQ(NewGame(), 0);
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

// The pool is made anew before the robot is taken from it: the last game's objects are gone and
// the robot, at the start position, is the only one.
TEST_F(NewGameTest, ALevelsOwnStartPlacesTheRobotAndTheCameraBesideIt) {
    levelMap.hasStart = true;
    levelMap.startX = 96;
    levelMap.startY = 1000;
    ASSERT_EQ(NewGame(), 0);
    levelMap.hasStart = false;
    EXPECT_EQ(g.playerX, 96);
    EXPECT_EQ(g.playerY, 1000);
    EXPECT_EQ(g.cameraX, 96 - 305);   // the frame's camera clamp brings it into the world
    EXPECT_EQ(g.cameraY, 1000 - 220);
    EXPECT_EQ(playerObject->x, 96);
    EXPECT_EQ(playerObject->y, 1000);
    ASSERT_EQ(NewGame(), 0);
    EXPECT_EQ(g.playerX, 800) << "a level without a start of its own";
}

TEST_F(NewGameTest, TheRobotStandsAloneInAFreshPool) {
    Spawn(OBJ_BLUEBLOB, 100, 100);
    Spawn(OBJ_SHOT1, 200, 200);
    ASSERT_EQ(NewGame(), 0);
    ASSERT_EQ(playerObject, Slot(0));
    EXPECT_EQ(playerObject->x, 800);
    EXPECT_EQ(playerObject->y, 1520);
    int live = 0;
    for (int i = 0; i < MAX_OBJECTS; ++i) live += Slot(i)->kind != 0;
    EXPECT_EQ(live, 1);
}

TEST_F(NewGameTest, TheMapsAnimationsAreRewound) {
    BlockAnim* a = GetBlockAnim(1);
    ASSERT_NE(a, nullptr);
    a->current = a->end - 4;   // its second frame
    ASSERT_NE(a->current, a->first);
    NewGame();
    EXPECT_EQ(GetBlockAnim(1)->current, GetBlockAnim(1)->first);
}

TEST_F(NewGameTest, TheRemapTablesAreBuiltFromTheLevelsPalette) {
    for (int i = 0; i < 256; ++i) levelMap.palette[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    BuildRemapTables(levelMap.palette);
    RemapTable shadow, glow1;
    std::memcpy(shadow, ShadowRemap, sizeof shadow);
    std::memcpy(glow1, Glow1Remap, sizeof glow1);
    std::memset(ShadowRemap, 0, sizeof ShadowRemap);
    std::memset(Glow1Remap, 0, sizeof Glow1Remap);
    NewGame();
    EXPECT_EQ(std::memcmp(ShadowRemap, shadow, sizeof shadow), 0);
    EXPECT_EQ(std::memcmp(Glow1Remap, glow1, sizeof glow1), 0);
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
