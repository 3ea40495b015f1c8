// Enemy spawning (rate, sides, rejection) and the motion of walkers, shooters, shots and thrown blobs.
#include "fixtures/game_fixture.h"
#include "game/enemies.h"
#include "fixtures/sounds.h"

// An independent copy of the generator, to predict the draws in their order.
struct Lcg {
    // The seed goes in here unchanged, so Lcg{77} yields the same draws as vx::rand after
    // vx::srand(77).
    uint32_t next;
    int operator()() {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on; a signed type
        // would overflow.
        next = next * 1103515245u + 12345u;
        // Drops the low 16 bits and keeps the next 15, so a draw lies in 0..32767.
        return int((next / 65536u) % 32768u);
    }
};

class EnemiesTest : public GameTest {
protected:
    // Tests that loop over seeds or cases call this again for each one, so every round starts from
    // a fresh pool, map and game state.
    void SetUp() override {
        GameTest::SetUp();
        // The robot's position is kept both in its pool object and in the game state. Both are set
        // to (800, 800), so offsets from the robot can be worked out from one centre.
        playerObject->x = g.playerX = 800;
        playerObject->y = g.playerY = 800;
        ClearPlayedSounds();
    }
    // One tick of motion. SortObjects has to run first: it builds the list that MoveObjects walks,
    // and hidden objects are left out of it.
    void Move() {
        SortObjects();
        MoveObjects(g.worldWidth, g.worldHeight, playerObject);
    }
};

// NewGame allows 9 enemies, so a count of 9 is at the limit: the countdown must keep cycling while
// no attempt is made.
TEST_F(EnemiesTest, CountdownCyclesWithoutSpawningAtTheLimit) {
    g.enemyCount = 9;
    vx::srand(77);
    std::vector<int> zeros;
    for (int tick = 1; tick <= 400; ++tick) {
        SpawnEnemies();
        if (g.spawnCountdown == 0) zeros.push_back(tick);
    }
    // The first zero comes after the initial 100 ticks. The cycle is then 10 * 9 + 11 = 101 ticks,
    // giving 201 and 302; the next would be 403, past the end of the loop.
    EXPECT_EQ(zeros, (std::vector<int>{100, 201, 302}));
    EXPECT_EQ(CountKind(OBJ_REDBLOB) + CountKind(OBJ_BLUEBLOB), 0);
    // If the generator was left alone, its next value is still the first one for seed 77.
    Lcg lcg{77};
    EXPECT_EQ(vx::rand(), lcg());   // nothing was drawn
}

TEST_F(EnemiesTest, AttemptsComeTenTimesTheCountPlusElevenTicksApart) {
    for (int count = 0; count < 9; ++count) {
        SetUp();
        g.enemyCount = count;
        // Starting at zero makes the loop measure one whole cycle, from the reload to the next
        // zero.
        g.spawnCountdown = 0;
        int ticks = 0;
        do {
            g.enemyCount = count;   // whatever an attempt spawned, the rate follows this count
            SpawnEnemies();
            ++ticks;
        } while (g.spawnCountdown != 0);
        // An empty world waits 11 ticks between attempts, one with 8 enemies 91.
        EXPECT_EQ(ticks, 10 * count + 11) << count;
    }
}

// What SpawnEnemies should make of the draws of a given seed, camera at (400, 400).
TEST_F(EnemiesTest, SpawnsOnEverySideWithTheDrawsInOrder) {
    // Counts the spawns per side, to show at the end that the seeds reached all four.
    int sides[4] = {};
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SetUp();
        g.cameraX = 400;
        g.cameraY = 400;
        // One tick before the attempt, so a single SpawnEnemies call makes it.
        g.spawnCountdown = 1;
        vx::srand(seed);
        SpawnEnemies();

        // Replays the same seed beside the game. The draws below must stay in this order: attempt,
        // kind, frame ticks, side, place along the side.
        Lcg r{seed};
        std::vector<GameObject*> blobs = ObjectsOfKind(OBJ_REDBLOB), blue = ObjectsOfKind(OBJ_BLUEBLOB);
        blobs.insert(blobs.end(), blue.begin(), blue.end());
        // A draw of 2 modulo 3 gives up before anything else is drawn, so about a third of the
        // attempts make nothing.
        if (r() % 3 >= 2) {
            EXPECT_TRUE(blobs.empty()) << seed;
            EXPECT_EQ(g.enemyCount, 0);
            continue;
        }
        const int kind = r() % 3 < 2 ? OBJ_REDBLOB : OBJ_BLUEBLOB;
        const int ticks = 3 + r() % 4;
        const int side = r() % 4;
        int x = 0, y = 0;
        // The blob's box starts 40 pixels outside a 640 by 480 view: with the camera at 400, its
        // bottom is at 360, its top at 920, its right at 360 or its left at 1080. Along the side
        // it may lie up to 100 pixels past the view's ends, hence 300 and the spans 840 and 680,
        // less the blob's own size.
        switch (side) {
        case 0: x = 300 + r() % (840 - BLOB_W); y = 360 - BLOB_H; break;
        case 1: x = 300 + r() % (840 - BLOB_W); y = 920; break;
        case 2: x = 360 - BLOB_W; y = 300 + r() % (680 - BLOB_H); break;
        default: x = 1080; y = 300 + r() % (680 - BLOB_H); break;
        }
        ASSERT_EQ(blobs.size(), 1u) << seed;
        GameObject* b = blobs[0];
        ++sides[side];
        // The robot holds slot 0 of the fresh pool, so the first blob gets slot 1.
        EXPECT_EQ(b, Slot(1));
        EXPECT_EQ(b->kind, kind) << seed;
        EXPECT_EQ(b->frameTicks, ticks) << seed;
        EXPECT_EQ(b->x, x) << seed << " side " << side;
        EXPECT_EQ(b->y, y) << seed << " side " << side;
        // Walkers move in sixteenths of a pixel, so the fixed-point place must start in step with
        // the pixel place.
        EXPECT_EQ(b->fixX, 16 * x);
        EXPECT_EQ(b->fixY, 16 * y);
        EXPECT_EQ(b->behaviour, kind == OBJ_REDBLOB ? BHV_WANDER : BHV_SHOOTER);
        EXPECT_EQ(b->timer, 0);
        EXPECT_EQ(b->dx, 0);
        EXPECT_EQ(g.enemyCount, 1);
        // One more comparison after the last predicted draw shows that spawning drew neither more
        // nor fewer numbers.
        EXPECT_EQ(vx::rand(), r()) << "draws out of step, seed " << seed;
    }
    for (int side = 0; side < 4; ++side) EXPECT_GT(sides[side], 10) << side;
}

TEST_F(EnemiesTest, PlacesOutsideTheWorldOrOnSolidBlocksAreRejected) {
    int made = 0, rejected = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SetUp();
        g.cameraX = 0;   // above and left of the view lie outside the world
        g.cameraY = 0;
        g.spawnCountdown = 1;
        vx::srand(seed);
        SpawnEnemies();
        Lcg r{seed};
        if (r() % 3 >= 2) continue;
        // Skips the draws for kind and frame ticks to reach the one for the side.
        r();
        r();
        const int side = r() % 4;
        const int blobs = CountKind(OBJ_REDBLOB) + CountKind(OBJ_BLUEBLOB);
        // With the camera at (0, 0) these sides put the blob at a negative y or x, so it must be
        // refused and not counted.
        if (side == 0 || side == 2) {
            EXPECT_EQ(blobs, 0) << seed;
            EXPECT_EQ(g.enemyCount, 0);
            ++rejected;
        } else {
            ++made;
        }
    }
    EXPECT_GT(rejected, 10);
    EXPECT_GT(made, 10);

    // Right of the view at (0, 0): x = 680; any probe corner on a crate rejects it.
    for (int corner = 0; corner < 4; ++corner) {
        // Searches for the first seed that attempts a spawn on the right side at a usable height;
        // the break below ends the search for this corner.
        for (uint32_t seed = 1;; ++seed) {
            Lcg r{seed};
            if (r() % 3 >= 2) continue;
            r();
            r();
            if (r() % 4 != 3) continue;
            const int y = -100 + r() % (680 - BLOB_H);
            // A place above the world would be refused for that reason alone and prove nothing
            // about the crate.
            if (y < 0) continue;
            SetUp();
            g.cameraX = g.cameraY = 0;
            g.spawnCountdown = 1;
            // Bit 0 of the corner picks the right probes and bit 1 the lower ones, so corner 3 is
            // the lower right. Those probes lie 4 pixels past the blob's box.
            const int px = corner & 1 ? 680 + BLOB_W + 4 : 680, py = corner & 2 ? y + BLOB_H + 4 : y;
            SetCell(px / 32, py / 32, B_CRATE);
            vx::srand(seed);
            SpawnEnemies();
            EXPECT_EQ(CountKind(OBJ_REDBLOB) + CountKind(OBJ_BLUEBLOB), 0) << "corner " << corner;
            // The slot a blob would have taken must be free after the refusal.
            EXPECT_EQ(Slot(1)->kind, 0);
            EXPECT_EQ(g.enemyCount, 0);
            break;
        }
    }
}

TEST_F(EnemiesTest, AFullPoolSpawnsNothing) {
    while (AllocObject(OBJ_PARTICLE)) {
    }
    // With no enemies counted, attempts come every 11 ticks after the first 100, so 2000 ticks
    // hold well over a hundred of them.
    for (int i = 0; i < 2000; ++i) SpawnEnemies();
    EXPECT_EQ(g.enemyCount, 0);
}

TEST_F(EnemiesTest, WalkersDecideThenStepInSixteenths) {
    GameObject* b = Spawn(OBJ_REDBLOB, 600, 700, BHV_WANDER);
    vx::srand(5);
    Lcg r{5};
    Move();
    // The declarators are evaluated from left to right, so the draws fall in the order timer, dx,
    // dy. Both steps range from -15 to 16 sixteenths.
    const int timer = r() % 256, dx = 16 - r() % 32, dy = 16 - r() % 32;
    EXPECT_EQ(b->timer, timer);
    EXPECT_EQ(b->dx, dx);
    EXPECT_EQ(b->dy, dy);
    EXPECT_EQ(b->fixX, 16 * 600 + dx);
    EXPECT_EQ(b->fixY, 16 * 700 + dy);
    EXPECT_EQ(b->x, (16 * 600 + dx) / 16);
    EXPECT_EQ(b->y, (16 * 700 + dy) / 16);
    b->timer = 10;
    b->dx = 8;
    b->dy = -8;
    b->fixX = 16 * 600;
    b->fixY = 16 * 700;
    Move();
    // 9608 / 16 gives 600 and 11192 / 16 gives 699: half a pixel right does not show yet, half a
    // pixel up does.
    EXPECT_EQ(b->x, 600);
    EXPECT_EQ(b->y, 699);
    Move();
    // The kept fraction now adds up: 9616 / 16 is 601, while 11184 / 16 is exactly 699.
    EXPECT_EQ(b->x, 601);
    EXPECT_EQ(b->y, 699);
    EXPECT_EQ(b->timer, 8);
}

TEST_F(EnemiesTest, BlockedStepsKeepThePlaceAndForceADecision) {
    struct Case {
        const char* what;
        // The start is in pixels and the step in sixteenths, so 16 is one pixel per tick. At the
        // left edge a step of -1 must already block, although -1 / 16 truncates to pixel 0.
        int x, y, dx, dy;
        int wallX, wallY;   // a pixel of the crate, or -1
        bool blocked;
    } cases[] = {
        {"free", 600, 700, 16, 16, -1, -1, false},
        {"crate under the lower right probe", 600, 700, 16, 16, 601 + BLOB_W + 4, 701 + BLOB_H + 4, true},
        {"crate under the lower left probe", 600, 700, 16, 0, 601, 700 + BLOB_H + 4, true},
        {"crate under the upper left probe", 600, 700, 16, 0, 601, 700 + BLOB_H / 4 + 4, true},
        {"crate beside the top quarter", 600, 700, 0, -16, 600 + BLOB_W + 4, 690, false},
        {"left edge of the world", 0, 700, -1, 0, -1, -1, true},
        {"right edge of the world", 1600 - BLOB_W, 700, 16, 0, -1, -1, true},
        {"top edge", 600, 0, 0, -1, -1, -1, true},
        {"bottom edge", 600, 1600 - BLOB_H, 0, 16, -1, -1, true},
        {"probes past the world's edge read block 0", 1600 - BLOB_W - 1, 700, 16, 0, -1, -1, false},
    };
    for (const Case& c : cases) {
        SetUp();
        MakeTestMap();
        if (c.wallX >= 0) SetCell(c.wallX / 32, c.wallY / 32, B_CRATE);
        GameObject* b = Spawn(OBJ_REDBLOB, c.x, c.y, BHV_WANDER);
        b->dx = c.dx;
        b->dy = c.dy;
        // A running timer keeps this tick from making a decision, which would overwrite the step
        // under test.
        b->timer = 50;
        Move();
        if (c.blocked) {
            // The refused step is undone as a whole, and the zero timer makes the blob choose anew
            // on its next tick.
            EXPECT_EQ(b->timer, 0) << c.what;
            EXPECT_EQ(b->fixX, 16 * c.x) << c.what;
            EXPECT_EQ(b->fixY, 16 * c.y) << c.what;
            EXPECT_EQ(b->x, c.x) << c.what;
        } else {
            EXPECT_EQ(b->timer, 49) << c.what;
            EXPECT_EQ(b->fixX, 16 * c.x + c.dx) << c.what;
        }
    }
}

TEST_F(EnemiesTest, FarBlobsVanishAtTheirNextDecision) {
    struct Case {
        // Offsets are from the robot at (800, 800). The limits are inclusive: red and fire blobs
        // stay at 450 across and 350 down, blue ones at 640 and 480, and one pixel more removes
        // them.
        int kind, behaviour, offX, offY;
        bool vanishes;
    } cases[] = {
        {OBJ_REDBLOB, BHV_WANDER, 450, 0, false},   {OBJ_REDBLOB, BHV_WANDER, 451, 0, true},
        {OBJ_REDBLOB, BHV_WANDER, -451, 0, true},   {OBJ_REDBLOB, BHV_WANDER, 0, 350, false},
        {OBJ_REDBLOB, BHV_WANDER, 0, -351, true},   {OBJ_BLUEBLOB, BHV_SHOOTER, 640, 0, false},
        {OBJ_BLUEBLOB, BHV_SHOOTER, 641, 0, true},  {OBJ_BLUEBLOB, BHV_SHOOTER, 0, 480, false},
        {OBJ_BLUEBLOB, BHV_SHOOTER, 0, -481, true}, {OBJ_FIREBLOB, BHV_WANDER, 451, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        // A made-up count, larger than the one blob present, so that a decrement shows as 4.
        g.enemyCount = 5;
        GameObject* b = Spawn(c.kind, 800 + c.offX, 800 + c.offY, c.behaviour);
        vx::srand(1);
        Move();
        EXPECT_EQ(b->kind == 0, c.vanishes) << c.kind << " at " << c.offX << "," << c.offY;
        // Only red and blue blobs count; a landed fire blob does not.
        EXPECT_EQ(g.enemyCount, c.vanishes && c.kind != OBJ_FIREBLOB ? 4 : 5);
    }
}

TEST_F(EnemiesTest, ShootersShootOnlyWhenNearAndOneInSix) {
    // Seeds whose first draw is a multiple of 6 (shoot) and not.
    uint32_t shootSeed = 0, walkSeed = 0;
    // Zero means not found yet, which is why the search starts at seed 1.
    for (uint32_t s = 1; !shootSeed || !walkSeed; ++s) {
        Lcg r{s};
        (r() % 6 == 0 ? shootSeed : walkSeed) = s;
    }
    struct Case {
        // Near means less than 300 pixels across and less than 200 down, both at once: (299, 199)
        // shoots, while 300 or 200 on either axis does not.
        int offX, offY;
        uint32_t seed;
        bool shoots;
    } cases[] = {
        {-299, -199, shootSeed, true}, {-300, -199, shootSeed, false}, {-299, -200, shootSeed, false},
        {299, 199, shootSeed, true},   {-299, -199, walkSeed, false},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* b = Spawn(OBJ_BLUEBLOB, 800 + c.offX, 800 + c.offY, BHV_SHOOTER);
        vx::srand(c.seed);
        Move();
        EXPECT_EQ(CountKind(OBJ_ALIENSHOT), c.shoots ? 1 : 0) << c.offX << "," << c.offY;
        if (c.shoots) {
            // After shooting, the blob stands still for 120 ticks.
            EXPECT_EQ(b->timer, 120);
            EXPECT_EQ(b->dx, 0);
            EXPECT_EQ(b->dy, 0);
        } else {
            // A walk's length may happen to be 120 too, so just its range is checked.
            EXPECT_LT(b->timer, 256);
        }
    }
}

TEST_F(EnemiesTest, AnEnemyShotAimsAtTheRobot) {
    uint32_t seed = 1;
    while (Lcg{seed}() % 6 != 0) ++seed;
    // The blob stands first up and left of the robot, then down and right, so both signs of the
    // aim are covered.
    for (int side = 0; side < 2; ++side) {
        SetUp();
        const int bx = side ? 900 : 700, by = side ? 900 : 700;
        GameObject* b = Spawn(OBJ_BLUEBLOB, bx, by, BHV_SHOOTER);
        vx::srand(seed);
        Move();
        Lcg r{seed};
        // Passes over the draw that decided to shoot; the shot's own draws follow it.
        r();
        const int ticks = 8 + r() % 4;
        const int speedX = 1 + r() % 3, speedY = 1 + r() % 3;
        std::vector<GameObject*> shots = ObjectsOfKind(OBJ_ALIENSHOT);
        ASSERT_EQ(shots.size(), 1u);
        GameObject* s = shots[0];
        EXPECT_EQ(s->frameTicks, ticks);
        // Centred across the blob. The starting place and the full timer of 200 also show that a
        // shot is not moved in the tick that makes it.
        EXPECT_EQ(s->x, bx + BLOB_W / 2 - ALIEN_W / 2);
        EXPECT_EQ(s->y, by + 4);
        // Direction 8 flies by the signed dx and dy, as the aim needs; directions 0 to 7 take
        // their signs from the direction.
        EXPECT_EQ(s->direction, 8);
        EXPECT_EQ(s->behaviour, BHV_PROJECTILE);
        EXPECT_EQ(s->timer, 200);
        EXPECT_EQ(s->dx, side ? -speedX : speedX);
        EXPECT_EQ(s->dy, side ? -speedY : speedY);
        EXPECT_EQ(b->timer, 120);
    }
}

TEST_F(EnemiesTest, AShooterPausesEvenWhenThePoolIsFull) {
    uint32_t seed = 1;
    while (Lcg{seed}() % 6 != 0) ++seed;
    GameObject* b = Spawn(OBJ_BLUEBLOB, 700, 700, BHV_SHOOTER);
    // A step other than zero, so that the stop below is visible.
    b->dx = 5;
    while (AllocObject(OBJ_PARTICLE)) {
    }
    vx::srand(seed);
    Move();
    EXPECT_EQ(b->timer, 120);
    EXPECT_EQ(b->dx, 0);
}

TEST_F(EnemiesTest, ShotsFlyByDirection) {
    struct Case {
        // Direction 0 is up and the numbers go round clockwise. Diagonal steps are shorter than
        // straight ones, 3 becoming 2 and 5 becoming 4; direction 9 stands still, yet its timer
        // runs.
        int direction, dx, dy, moveX, moveY;
    } cases[] = {
        {0, 3, 3, 0, -3}, {1, 3, 3, 2, -2}, {2, 3, 3, 3, 0}, {3, 3, 3, 2, 2}, {4, 3, 3, 0, 3},
        {5, 3, 3, -2, 2}, {6, 3, 3, -3, 0}, {7, 3, 3, -2, -2}, {8, -2, 3, -2, 3}, {9, 3, 3, 0, 0},
        {1, 5, 5, 4, -4},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* s = Spawn(OBJ_SHOT1, 500, 500, BHV_PROJECTILE);
        s->direction = uint8_t(c.direction);
        s->dx = c.dx;
        s->dy = c.dy;
        s->timer = 60;
        Move();
        EXPECT_EQ(s->x, 500 + c.moveX) << "direction " << c.direction;
        EXPECT_EQ(s->y, 500 + c.moveY) << "direction " << c.direction;
        EXPECT_EQ(s->timer, 59);
    }
}

TEST_F(EnemiesTest, ShotsExpireWhenTheirTimeRunsOut) {
    GameObject* s = Spawn(OBJ_ALIENSHOT, 500, 500, BHV_PROJECTILE);
    s->direction = 8;
    s->dx = 1;
    s->timer = 2;
    Move();
    EXPECT_EQ(s->kind, OBJ_ALIENSHOT);
    EXPECT_EQ(s->x, 501);
    Move();
    EXPECT_EQ(s->kind, 0);
    // The tick that brings the timer to 0 frees the shot without another step, so x stays at 501.
    EXPECT_EQ(s->x, 501);
}

TEST_F(EnemiesTest, ShotsLeavingTheWorldVanishQuietly) {
    struct Case {
        // The probe point is half the width across and 6 pixels below the box, taken after the
        // step of 3. Flying left from -SHOT1_W / 2 + 2, it lands on 2 - 3 = -1.
        int x, y, direction;
    } cases[] = {
        {1600 - SHOT1_W / 2 - 3, 500, 2},   // probe x reaches 1600
        {-SHOT1_W / 2 + 2, 500, 6},         // probe x below 0
        {500, 1600 - SHOT1_H - 6, 4},       // probe y reaches 1600
        {500, -SHOT1_H - 6 + 2, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* s = Spawn(OBJ_SHOT1, c.x, c.y, BHV_PROJECTILE);
        s->direction = uint8_t(c.direction);
        s->dx = s->dy = 3;
        s->timer = 60;
        Move();
        EXPECT_EQ(s->kind, 0) << c.x << "," << c.y;
        // Unlike a hit on a wall, leaving the world makes neither a particle nor a sound.
        EXPECT_EQ(CountKind(OBJ_PARTICLE), 0);
        EXPECT_TRUE(PlayedSounds().empty());
    }
}

TEST_F(EnemiesTest, WallsThatStopShotsLeaveAParticleAndAThud) {
    // After one step right the probe point is (x + 3 + 4, y + 8 + 6).
    SetCell((503 + 4) / 32, (500 + 14) / 32, B_GRATE);
    GameObject* s = Spawn(OBJ_SHOT1, 500, 500, BHV_PROJECTILE);
    s->direction = 2;
    s->dx = s->dy = 3;
    s->timer = 60;
    // Remembered before the move, because the shot is freed during it.
    const int slot = int(s - Slot(0));
    Move();
    std::vector<GameObject*> particles = ObjectsOfKind(OBJ_PARTICLE);
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0], Slot(slot));   // freed first, so the particle takes the shot's slot
    // The particle is centred on the shot's place after the step, 503, not on where the tick
    // began.
    EXPECT_EQ(particles[0]->x, 503 + SHOT1_W / 2 - PARTICLE_W / 2);
    EXPECT_EQ(particles[0]->y, 500 + SHOT1_H / 2 - PARTICLE_H / 2);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_THUD});
}

TEST_F(EnemiesTest, SolidBlocksAloneDoNotStopShots) {
    SetCell((503 + 4) / 32, (500 + 14) / 32, B_CRATE);
    // Lowered by the difference in height, so that this shot's probe point falls on the same y,
    // 514, as in the test above.
    GameObject* s = Spawn(OBJ_SHOT2, 500, 500 + SHOT1_H - SHOT2_H, BHV_PROJECTILE);
    s->direction = 2;
    s->dx = s->dy = 3;
    s->timer = 60;
    Move();
    EXPECT_EQ(s->kind, OBJ_SHOT2);
    EXPECT_EQ(CountKind(OBJ_PARTICLE), 0);
}

TEST_F(EnemiesTest, AWallHitWithAFullPoolStillThuds) {
    SetCell(520 / 32, 514 / 32, B_WALL);
    while (AllocObject(OBJ_FIREBLOB)) {
    }
    // No slot is left for Spawn, so one fire blob is turned into a shot by hand. Its size must be
    // set too, since the probe point and the particle's place depend on it. The probe lands on
    // (517, 514), inside the wall's cell.
    GameObject* s = Slot(50);
    s->kind = OBJ_SHOT1;
    s->x = 510;
    s->y = 500;
    s->width = SHOT1_W;
    s->height = SHOT1_H;
    s->behaviour = BHV_PROJECTILE;
    s->direction = 2;
    s->dx = s->dy = 3;
    s->timer = 60;
    for (int i = 0; i < MAX_OBJECTS; ++i)
        if (Slot(i)->kind == OBJ_FIREBLOB) Slot(i)->flags |= OBJF_HIDDEN;   // keep them out of the list
    Move();
    // The shot's own slot is free again, so exactly one particle fits.
    EXPECT_EQ(CountKind(OBJ_PARTICLE), 1);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_THUD});
}

TEST_F(EnemiesTest, ThrownFireBlobsFlyThroughWallsAndLand) {
    // The wall covers the whole flight, so any check for walls before the landing would end it
    // early.
    FillCells(9, 9, 20, 20, B_WALL);
    GameObject* f = Spawn(OBJ_FIREBLOB, 300, 300, BHV_THROWN);
    f->direction = 8;
    f->dx = 2;
    f->dy = 1;
    f->timer = 3;
    Move();
    Move();
    // Two steps of (2, 1) from (300, 300); a thrown blob moves in whole pixels.
    EXPECT_EQ(f->x, 304);
    EXPECT_EQ(f->y, 302);
    EXPECT_EQ(f->behaviour, BHV_THROWN);
    Move();   // lands where it is
    EXPECT_EQ(f->behaviour, BHV_WANDER);
    EXPECT_EQ(f->x, 304);
    // Landing loads the sixteenths from the pixel place, 16 * 304 = 4864, because walking goes on
    // from them.
    EXPECT_EQ(f->fixX, 16 * 304);
    EXPECT_EQ(f->fixY, 16 * 302);
    EXPECT_EQ(f->kind, 0) << "landed inside the wall";
    std::vector<GameObject*> particles = ObjectsOfKind(OBJ_PARTICLE);
    ASSERT_EQ(particles.size(), 1u);
    // Centred on the blob's upper left point, not on its middle as with a shot.
    EXPECT_EQ(particles[0]->x, 304 - PARTICLE_W / 2);
    EXPECT_EQ(particles[0]->y, 302 - PARTICLE_H / 2);
    EXPECT_TRUE(PlayedSounds().empty());
}

TEST_F(EnemiesTest, AFireBlobLandingOnFloorWalksOn) {
    GameObject* f = Spawn(OBJ_FIREBLOB, 100, 100, BHV_THROWN);
    f->direction = 8;
    // Runs out in the first tick, so the blob lands at once where it stands.
    f->timer = 1;
    Move();
    EXPECT_EQ(f->kind, OBJ_FIREBLOB);
    EXPECT_EQ(f->behaviour, BHV_WANDER);
    EXPECT_EQ(CountKind(OBJ_PARTICLE), 0);
    Move();
    EXPECT_GE(f->timer, 0);   // decided its first walk
}

TEST_F(EnemiesTest, HiddenObjectsAreNotMoved) {
    GameObject* s = Spawn(OBJ_SHOT1, 500, 500, BHV_PROJECTILE);
    // Hidden objects are missing from the sorted list, so neither their place nor their timer
    // changes.
    s->flags |= OBJF_HIDDEN;
    s->direction = 2;
    s->dx = 3;
    s->timer = 60;
    Move();
    EXPECT_EQ(s->x, 500);
    EXPECT_EQ(s->timer, 60);
}
