// The robot's hurt phases: hit test, explosion, hidden phase, blinking, lost lives and game over.
#include "fixtures/game_fixture.h"
#include "game/damage.h"
#include "fixtures/sounds.h"

// One timer, g.hurtTimer, drives what happens to the robot after a hit. A hit sets it to 500 and
// takes a life. The robot is then hidden down to 301 and blinks from 300 on, and it can be hit
// again once the timer is at 0. Each test places the robot at 800,1000, sets the timer, spawns
// enemies near it and calls Tick.
class DamageTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playerObject->x = 800;
        playerObject->y = 1000;
        ClearPlayedSounds();
    }
    void Tick() {
        // The depth list is rebuilt first, so it holds whatever the test spawned or freed since
        // the last tick.
        SortObjects();
        UpdatePlayerDamage(playerObject);
    }
    bool Hidden() { return playerObject->flags & OBJF_HIDDEN; }
};

// From 300 down the robot is hidden while timer % 32 is 22 or more: 278 gives 22 and hides it, 277
// gives 21 and shows it, 255 gives 31 and hides it.
TEST_F(DamageTest, HurtPhasesByTimerValue) {
    // hurtTimer after this tick's decrement, and whether the robot is hidden then.
    struct Case {
        int timer;
        bool hidden;
    } cases[] = {
        {499, true}, {301, true}, {300, false}, {299, false}, {278, true}, {277, false},
        {256, false}, {255, true}, {32, false}, {31, true}, {22, true}, {21, false}, {1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        g.hurtTimer = c.timer + 1;
        // The flag starts out opposite to the expected result, so the tick has to change it
        // itself.
        playerObject->flags = c.hidden ? 0 : OBJF_HIDDEN;
        Tick();
        EXPECT_EQ(g.hurtTimer, c.timer);
        EXPECT_EQ(Hidden(), c.hidden) << "timer " << c.timer;
        EXPECT_EQ(g.gameOver, 0);
    }
}

// The robot's box runs from 800 to 830 across and from 1024 to 1040 down, edges included. An
// enemy's top quarter does not count, so this blob's upper edge for the test is exactly 1040. The
// robot disappears one tick after the hit.
TEST_F(DamageTest, AnEnemyTouchingTheBoxHitsTheRobot) {
    g.hurtTimer = 0;
    GameObject* blob = Spawn(OBJ_BLUEBLOB, 800 + 30, 1000 + 40 - BLOB_H / 4);   // just touches
    Tick();
    EXPECT_EQ(g.hurtTimer, 500);
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(CountKind(OBJ_PARTICLE), 10);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_EXPLOSION});
    EXPECT_EQ(blob->kind, OBJ_BLUEBLOB);   // the enemy survives
    EXPECT_FALSE(Hidden());
    Tick();
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(g.lives, 2);
}

TEST_F(DamageTest, TheBoxAndWhatCountsAsAnEnemy) {
    struct Case {
        int kind, x, y;
        uint8_t extraFlags;
        bool hits;
    } cases[] = {
        {OBJ_REDBLOB, 800 + 31, 1000, 0, false},                  // right of the box
        {OBJ_REDBLOB, 800 - BLOB_W, 1010, 0, true},               // left edge touches
        {OBJ_REDBLOB, 800 - BLOB_W - 1, 1010, 0, false},
        {OBJ_REDBLOB, 800, 1000 + 24 - BLOB_H, 0, true},          // bottom edge touches the box top
        {OBJ_REDBLOB, 800, 1000 + 23 - BLOB_H, 0, false},
        {OBJ_REDBLOB, 800, 1000 + 41 - BLOB_H / 4, 0, false},     // only its top quarter is below
        {OBJ_FIREBLOB, 805, 1020, 0, true},
        {OBJ_ALIENSHOT, 805, 1020, 0, true},
        {OBJ_REDBLOB, 805, 1020, OBJF_NOHIT, false},
        {OBJ_PARTICLE, 805, 1020, 0, false},
        {OBJ_SHOT1, 805, 1020, 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // A running timer would make the robot invulnerable and turn every row into a miss.
        g.hurtTimer = 0;
        GameObject* o = Spawn(c.kind, c.x, c.y);
        o->flags |= c.extraFlags;
        Tick();
        EXPECT_EQ(g.hurtTimer, c.hits ? 500 : 0) << "kind " << c.kind << " at " << c.x << "," << c.y;
    }
}

// The timer drops to 0 before the hit test of the same tick, so there is no free tick between two
// hits.
TEST_F(DamageTest, TheTickThatReachesZeroAlreadyTests) {
    g.hurtTimer = 1;
    Spawn(OBJ_REDBLOB, 805, 1020);
    Tick();
    EXPECT_EQ(g.hurtTimer, 500);
}

TEST_F(DamageTest, InvulnerableWhileTheTimerRuns) {
    g.hurtTimer = 250;
    Spawn(OBJ_REDBLOB, 805, 1020);
    Tick();
    EXPECT_EQ(g.hurtTimer, 249);
    EXPECT_EQ(g.lives, 3);
}

TEST_F(DamageTest, ExplodedThenBlinkingThenVulnerable) {
    g.hurtTimer = 0;
    GameObject* blob = Spawn(OBJ_REDBLOB, 805, 1020);
    Tick();
    // A blob left here would hit again in the tick where the timer reaches 0.
    blob->kind = 0;
    int ticks = 0;
    while (g.hurtTimer > 300) {
        Tick();
        ++ticks;
        // The tick that arrives at 300 is left out, since the robot is back in sight by then.
        if (g.hurtTimer > 300) {
            EXPECT_TRUE(Hidden());
        }
    }
    EXPECT_EQ(ticks, 200);
    EXPECT_FALSE(Hidden());   // 300 % 32 = 12
    while (g.hurtTimer > 0) Tick();
    EXPECT_EQ(g.lives, 2);
    EXPECT_EQ(g.gameOver, 0);
    EXPECT_EQ(playerObject->x, 800);   // not moved back anywhere
}

// Lives go 3, 2, 1, 0, -1, so the robot still plays on with 0 left. After the fourth hit the timer
// is not run down, and the count below starts from 500.
TEST_F(DamageTest, TheFourthHitEndsTheGame200TicksLater) {
    for (int hit = 1; hit <= 4; ++hit) {
        g.hurtTimer = 0;
        GameObject* blob = Spawn(OBJ_REDBLOB, 805, 1020);
        Tick();
        blob->kind = 0;
        EXPECT_EQ(g.lives, 3 - hit);
        if (hit < 4)
            while (g.hurtTimer > 0) Tick();
    }
    EXPECT_EQ(g.lives, -1);
    int ticks = 0;
    while (!g.gameOver) {
        Tick();
        ++ticks;
        // Stops the loop if the game never ends.
        ASSERT_LT(ticks, 1000);
    }
    EXPECT_EQ(ticks, 200);
    EXPECT_EQ(g.hurtTimer, 300);
    // At 300 a robot with lives left would be visible again; after the last hit it stays hidden.
    EXPECT_TRUE(Hidden());
}
