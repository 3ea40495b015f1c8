// Shot hits: rewards, particles, pass-through, fire blobs, the top-quarter miss and the back-most victim.
#include "fixtures/game_fixture.h"
#include "game/hits.h"
#include "fixtures/sounds.h"

// Plays out single hit checks on hand-placed objects and reads the outcome from the score, the
// enemy count, the object kinds and the sounds played. Most tests spawn victims and shots, then
// call Check, which sorts the objects before it resolves the hits. Tests that run many cases call
// SetUp again for each one, so nothing carries over. Where chance is involved, vx::srand and this
// generator get the same seed, and the test replays the draws one by one. The number and order of
// draws in the game code are therefore part of what is tested.
struct Lcg {
    uint32_t next;
    int operator()() {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. The result is
        // 0..32767: seed 1 gives next = 1103527590, and dividing by 65536 yields 16838.
        next = next * 1103515245u + 12345u;
        return int((next / 65536u) % 32768u);
    }
};

class HitsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playerObject->x = 100;   // out of the way
        playerObject->y = 100;
        // The tests compare the whole list of sounds, so it has to start empty.
        ClearPlayedSounds();
    }
    // The victim depends on the sorted order, so objects spawned or resized since the last sort
    // must be put in place first.
    void Check() {
        SortObjects();
        CheckShotHits();
    }
    // A shot whose hit box (x + 4 .. x + w - 4, y + 12 .. y + h + 8) lies over (500..., 500...).
    GameObject* ShotAt(int kind, int x, int y) { return Spawn(kind, x, y, BHV_PROJECTILE); }
};

TEST_F(HitsTest, RewardsByVictim) {
    struct Case {
        int victim, score, particles, enemyDrop;
    } cases[] = {
        {OBJ_ALIENSHOT, 15, 1, 0},
        {OBJ_BLUEBLOB, 125, 12, 1},
        {OBJ_FIREBLOB, 50, 5, 0},
        {OBJ_REDBLOB, 90, 8, 1},
    };
    for (const Case& c : cases) {
        for (int shotKind : {OBJ_SHOT1, OBJ_SHOT2, OBJ_SHOT3}) {
            SetUp();
            g.score = 1000;
            g.enemyCount = 4;
            GameObject* v = Spawn(c.victim, 500, 500);
            GameObject* s = ShotAt(shotKind, 500, 494);
            Check();
            // Compares with the old kind, not with 0, because a fire blob thrown by a red blob can
            // take over the freed slot.
            EXPECT_EQ(v->kind == c.victim, false) << "victim freed";
            EXPECT_EQ(g.score, 1000 + c.score);
            EXPECT_EQ(g.enemyCount, 4 - c.enemyDrop);
            EXPECT_EQ(CountKind(OBJ_PARTICLE), c.particles) << "victim " << c.victim;
            EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_EXPLOSION});
            // Only the second weapon outlives its hit; the other two shots are used up whatever
            // the victim.
            const bool shotLives = shotKind == OBJ_SHOT2;
            EXPECT_EQ(CountKind(shotKind), shotLives ? 1 : 0) << "shot " << shotKind << " victim " << c.victim;
            if (shotLives) {
                EXPECT_EQ(s->kind, OBJ_SHOT2);
            }
        }
    }
}

TEST_F(HitsTest, ParticlesScatterInsideTheShrunkBoxWithTheirOwnTimers) {
    GameObject* v = Spawn(OBJ_BLUEBLOB, 500, 600);
    for (int i = 0; i < 20; ++i) {
        SetUp();
        v = Spawn(OBJ_BLUEBLOB, 500, 600);
        // Seeding has to follow the spawn, because creating a blue blob draws a random number
        // itself and would put the replay out of step.
        vx::srand(uint32_t(i + 1));
        BurstParticles(v, 12);
        Lcg r{uint32_t(i + 1)};
        std::vector<GameObject*> particles = ObjectsOfKind(OBJ_PARTICLE);
        ASSERT_EQ(particles.size(), 12u);
        // Each particle uses four draws, in the order timer, ticks, x, y. The expectations below
        // must stay in that order, since every r() call moves the replay on.
        for (GameObject* p : particles) {
            EXPECT_EQ(p->frameTimer, r() % 20);
            EXPECT_EQ(p->frameTicks, 3 + r() % 8);
            // The draw places the particle's centre, kept 4 pixels inside the victim. For a 32
            // pixel wide blob, r() % 24 gives centres 504..527, and half the particle's width is
            // then taken off to get its left edge.
            EXPECT_EQ(p->x, 500 + 4 + r() % (BLOB_W - 8) - PARTICLE_W / 2);
            EXPECT_EQ(p->y, 600 + 4 + r() % (BLOB_H - 8) - PARTICLE_H / 2);
            const int cx = p->x + PARTICLE_W / 2, cy = p->y + PARTICLE_H / 2;
            EXPECT_GE(cx, 504);
            EXPECT_LT(cx, 500 + BLOB_W - 4);
            EXPECT_GE(cy, 604);
            EXPECT_LT(cy, 600 + BLOB_H - 4);
        }
    }
}

TEST_F(HitsTest, BurstWithNoParticlesOrAFullPoolStillSounds) {
    GameObject* v = Spawn(OBJ_BLUEBLOB, 500, 600);
    BurstParticles(v, 0);
    EXPECT_EQ(CountKind(OBJ_PARTICLE), 0);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_EXPLOSION});
    // Uses up every free slot, so the next burst cannot create a single particle but must still
    // play its sound.
    while (AllocObject(OBJ_SHOT1)) {
    }
    BurstParticles(v, 5);
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SND_EXPLOSION, SND_EXPLOSION}));
}

// Shrinking by 4 pixels on each side leaves nothing to draw from when a side is 8 or less, so that
// axis falls back to size / 2. The axes are independent: 8 x 30 pins x to 404 but scatters y over
// 304..325.
TEST_F(HitsTest, TinyObjectsBurstAtTheirCentre) {
    struct Case {
        int width, height;
    } cases[] = {{8, 8}, {8, 30}, {30, 8}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SetUp();
        GameObject* v = Spawn(OBJ_ALIENSHOT, 400, 300);
        v->width = c.width;
        v->height = c.height;
        BurstParticles(v, 4);
        for (GameObject* p : ObjectsOfKind(OBJ_PARTICLE)) {
            const int cx = p->x + PARTICLE_W / 2, cy = p->y + PARTICLE_H / 2;
            if (c.width <= 8) EXPECT_EQ(cx, 400 + c.width / 2);
            else EXPECT_TRUE(cx >= 404 && cx < 400 + c.width - 4);
            if (c.height <= 8) EXPECT_EQ(cy, 300 + c.height / 2);
            else EXPECT_TRUE(cy >= 304 && cy < 300 + c.height - 4);
        }
        // Without this count the loop above would also pass if no particle had been created.
        EXPECT_EQ(CountKind(OBJ_PARTICLE), 4);
    }
}

// Touching edges count as a hit. On the left, x = 500 - SHOT1_W + 4 puts the shot box's right edge
// at exactly 500, a hit, and one pixel less gives 499, a miss. At the top, the box's bottom y + h
// + 8 must reach 508, so 507 misses although it overlaps the blob's picture.
TEST_F(HitsTest, TheHitBoxAndTheTopQuarterMiss) {
    // Victim: a blue blob at (500, 500), 32 x 32; hittable rows 508..532 (y + h / 4 .. y + h).
    struct Case {
        const char* what;
        int shotX, shotY;
        bool hits;
    } cases[] = {
        {"centred", 505, 505, true},
        {"shot box right edge touches the blob's left", 500 - SHOT1_W + 4, 505, true},
        {"one pixel further left", 500 - SHOT1_W + 3, 505, false},
        {"shot box left edge touches the blob's right", 500 + BLOB_W - 4, 505, true},
        {"one pixel further right", 500 + BLOB_W - 3, 505, false},
        {"shot box top touches the blob's bottom", 505, 500 + BLOB_H - 12, true},
        {"one pixel lower", 505, 500 + BLOB_H - 11, false},
        {"shot box bottom reaches the top quarter's end", 505, 500 + BLOB_H / 4 - SHOT1_H - 8, true},
        {"only over the top quarter", 505, 500 + BLOB_H / 4 - SHOT1_H - 9, false},
    };
    for (const Case& c : cases) {
        SetUp();
        GameObject* v = Spawn(OBJ_BLUEBLOB, 500, 500);
        ShotAt(OBJ_SHOT1, c.shotX, c.shotY);
        Check();
        // The burst takes its slots before the victim is freed, so no particle moves into the
        // blob's slot and its kind stays 0 after a hit.
        EXPECT_EQ(v->kind == 0, c.hits) << c.what;
    }
}

TEST_F(HitsTest, NoHitObjectsAndNonEnemiesAreIgnored) {
    GameObject* a = Spawn(OBJ_BLUEBLOB, 500, 500);
    // The blob lies right under the shot, so this flag alone keeps it from being hit.
    a->flags |= OBJF_NOHIT;
    Spawn(OBJ_SHOT3, 505, 505);
    Spawn(OBJ_PARTICLE, 500, 500);
    ShotAt(OBJ_SHOT1, 505, 505);
    Check();
    EXPECT_EQ(a->kind, OBJ_BLUEBLOB);
    EXPECT_EQ(CountKind(OBJ_SHOT1), 1);
    EXPECT_EQ(CountKind(OBJ_SHOT3), 1);
    EXPECT_EQ(g.score, 0);
}

// The back blob has the smaller bottom edge but is spawned second, so the test fails if slot order
// rather than sorted order picks the victim. The score of 125 is the blue blob's; the red one
// would give 90.
TEST_F(HitsTest, AShotTouchingTwoEnemiesFreesTheOneNearerTheBack) {
    GameObject* front = Spawn(OBJ_REDBLOB, 500, 510);   // bottom 542
    GameObject* back = Spawn(OBJ_BLUEBLOB, 500, 505);   // bottom 537
    ShotAt(OBJ_SHOT1, 505, 505);
    Check();
    EXPECT_NE(back->kind, OBJ_BLUEBLOB);
    EXPECT_EQ(front->kind, OBJ_REDBLOB);
    EXPECT_EQ(g.score, 125);
}

// A shot takes at most one victim per check, even if it passes through. Both blobs are under it
// from the start, yet the second falls only at the second Check.
TEST_F(HitsTest, SecondWeaponPassesThroughAndHitsTheNextOnALaterTick) {
    GameObject* back = Spawn(OBJ_BLUEBLOB, 500, 505);
    GameObject* front = Spawn(OBJ_BLUEBLOB, 500, 510);
    GameObject* s = ShotAt(OBJ_SHOT2, 505, 505);
    Check();
    EXPECT_EQ(back->kind, 0);
    EXPECT_EQ(front->kind, OBJ_BLUEBLOB);
    Check();
    EXPECT_EQ(front->kind, 0);
    EXPECT_EQ(s->kind, OBJ_SHOT2);
    EXPECT_EQ(g.score, 250);
    // Spawn does not raise the count, so two kills from zero end at -2.
    EXPECT_EQ(g.enemyCount, -2);
}

TEST_F(HitsTest, ARedBlobThrowsFireBlobsFromTheShotsCentre) {
    int counts[4] = {};
    for (uint32_t n = 1; n <= 60; ++n) {
        const uint32_t seed = n * 7919 + 13;
        for (int shotKind : {OBJ_SHOT1, OBJ_SHOT2}) {
            SetUp();
            Spawn(OBJ_REDBLOB, 500, 500);
            GameObject* s = ShotAt(shotKind, 507, 509);
            // Remembers the slot by number, to look up after the check whether the shot is still
            // there.
            const int shotSlot = int(s - Slot(0));
            // Must come after the spawns, as creating the red blob uses a draw.
            vx::srand(seed);
            Check();
            // Draws: 8 particles of 4 each, then the count, then 4 per fire blob (ticks, timer, dx, dy).
            Lcg r{seed};
            for (int i = 0; i < 32; ++i) r();
            // The 33rd draw picks the number of fire blobs, 0 to 3.
            const int k = r() % 4;
            ++counts[k];
            std::vector<GameObject*> fire = ObjectsOfKind(OBJ_FIREBLOB);
            ASSERT_EQ(int(fire.size()), k) << seed;
            for (GameObject* f : fire) {
                EXPECT_EQ(f->frameTicks, 3 + r() % 4);
                EXPECT_EQ(f->behaviour, BHV_THROWN);
                EXPECT_EQ(f->direction, 8);
                // The start is the centre of the shot at (507, 509), not that of the blob at (500,
                // 500); the offset between them tells the two apart.
                EXPECT_EQ(f->x, 507 + s->width / 2 - FIRE_W / 2);
                EXPECT_EQ(f->y, 509 + s->height / 2 - FIRE_H / 2);
                EXPECT_EQ(f->timer, 20 + r() % 100);
                // Gives a speed of -2..2 on each axis, so a fire blob may also stand still.
                EXPECT_EQ(f->dx, 2 - r() % 5);
                EXPECT_EQ(f->dy, 2 - r() % 5);
            }
            EXPECT_EQ(Slot(shotSlot)->kind == shotKind, shotKind == OBJ_SHOT2) << seed;
            EXPECT_EQ(g.enemyCount, -1);
        }
    }
    // Makes sure the seeds really covered each count from 0 to 3, including the case of no fire at
    // all.
    for (int k = 0; k < 4; ++k) EXPECT_GT(counts[k], 0) << k;
}

TEST_F(HitsTest, FireBlobsDoNotCountAsEnemies) {
    g.enemyCount = 3;
    Spawn(OBJ_FIREBLOB, 500, 500)->behaviour = BHV_THROWN;
    ShotAt(OBJ_SHOT3, 503, 500);
    Check();
    EXPECT_EQ(g.enemyCount, 3);
    EXPECT_EQ(g.score, 50);
    EXPECT_EQ(CountKind(OBJ_SHOT3), 0);
}

// Both shots lie over the same blob. The first one to be handled frees it, so the other finds no
// victim, survives and adds no score.
TEST_F(HitsTest, ObjectsFreedThisTickCannotBeHitAgain) {
    GameObject* v = Spawn(OBJ_BLUEBLOB, 500, 500);
    ShotAt(OBJ_SHOT1, 505, 505);
    ShotAt(OBJ_SHOT1, 506, 505);
    Check();
    EXPECT_EQ(v->kind, 0);
    EXPECT_EQ(CountKind(OBJ_SHOT1), 1);
    EXPECT_EQ(g.score, 125);
}

TEST_F(HitsTest, HiddenShotsAndVictimsTakeNoPart) {
    GameObject* v = Spawn(OBJ_BLUEBLOB, 500, 500);
    GameObject* s = ShotAt(OBJ_SHOT1, 505, 505);
    s->flags |= OBJF_HIDDEN;
    Check();
    EXPECT_EQ(v->kind, OBJ_BLUEBLOB);
    // Clears all the shot's flags, so in the second check only the victim's hidden flag prevents
    // the hit.
    s->flags = 0;
    v->flags |= OBJF_HIDDEN;
    Check();
    EXPECT_EQ(v->kind, OBJ_BLUEBLOB);
    EXPECT_EQ(s->kind, OBJ_SHOT1);
}

TEST_F(HitsTest, AFireBlobInASlotFreedThisTickCanBeHitByALaterShot) {
    uint32_t seed = 1;
    // Looks for a seed whose 33rd draw gives exactly one fire blob, after the 32 draws for the red
    // blob's eight particles.
    for (;; ++seed) {
        Lcg r{seed};
        for (int i = 0; i < 32; ++i) r();
        if (r() % 4 == 1) break;
    }
    GameObject* red = Spawn(OBJ_REDBLOB, 500, 500);              // slot 1, bottom 532
    // The box starts at 528 + 4 = 532, just touching the red blob's right edge, which still counts
    // as a hit.
    GameObject* pierce = ShotAt(OBJ_SHOT2, 528, 500);            // slot 2, bottom 512, goes first
    // Right of the red blob's box, but over the fire blob thrown from the piercing shot's centre.
    GameObject* later = ShotAt(OBJ_SHOT1, 536, 502);             // slot 3
    later->height = 20;                                          // bottom 522: after the piercing shot
    ASSERT_EQ(red, Slot(1));
    vx::srand(seed);
    Check();
    // The red blob's slot, freed after its burst, took the fire blob, which the later shot then hit.
    EXPECT_EQ(g.score, 90 + 50);
    EXPECT_EQ(pierce->kind, OBJ_SHOT2);
    EXPECT_EQ(later->kind == OBJ_SHOT1, false);
    EXPECT_EQ(CountKind(OBJ_FIREBLOB), 0);
}

TEST_F(HitsTest, InABusyListEachShotFindsItsOwnVictim) {
    // 24 blobs in a row with mixed bottoms, so that the victims fall at every place of the list.
    for (int target = 0; target < 24; ++target) {
        SetUp();
        std::vector<GameObject*> blobs;
        // The y offsets run 0, 6, 12, 3, 9 and repeat, so the sorted order differs from the slot
        // order. Steps of 40 pixels leave gaps of 8 between the 32 pixel blobs.
        for (int i = 0; i < 24; ++i) blobs.push_back(Spawn(OBJ_BLUEBLOB, 100 + 40 * i, 500 + (i * 7) % 5 * 3));
        for (int i = 0; i < 10; ++i) Spawn(OBJ_PARTICLE, 100 + 90 * i, 520);   // not hittable, in the list
        ShotAt(OBJ_SHOT1, 100 + 40 * target + 10, 505);
        Check();
        for (int i = 0; i < 24; ++i) EXPECT_EQ(blobs[size_t(i)]->kind == OBJ_BLUEBLOB, i != target) << target << " " << i;
        EXPECT_EQ(g.score, 125);
    }
    // A shot over two neighbours frees the one nearer the back.
    SetUp();
    GameObject* front = Spawn(OBJ_BLUEBLOB, 500, 510);
    GameObject* back = Spawn(OBJ_REDBLOB, 510, 505);
    // These lie far above the shot, with bottoms from 132 to 151, and so sort ahead of both
    // candidates.
    for (int i = 0; i < 20; ++i) Spawn(OBJ_BLUEBLOB, 40 * i, 100 + i);
    ShotAt(OBJ_SHOT1, 513, 505);
    Check();
    EXPECT_NE(back->kind, OBJ_REDBLOB);
    EXPECT_EQ(front->kind, OBJ_BLUEBLOB);
}
