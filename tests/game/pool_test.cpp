// The object pool: what each kind starts with, slot order, a full pool and re-creation.
#include "fixtures/game_fixture.h"

using PoolTest = GameTest;

TEST_F(PoolTest, EachKindStartsAsItsTableSays) {
    struct Case {
        int kind;
        uint8_t flags;
        // ticksLow and ticksHigh are inclusive, and equal where the value is fixed. draws is how
        // many random numbers creating the kind uses up.
        int animMode, ticksLow, ticksHigh, frameTimer, frameCount, glowOffset, width, height, draws;
    } cases[] = {
        {OBJ_ROBOT, 0, ANIM_NONE, 0, 0, 0, 0, 0, ROBOT_W, ROBOT_H, 0},
        {OBJ_BLUEBLOB, OBJF_ANIMATED, ANIM_BACKWARD, 3, 6, 0, BLOB_FRAMES, 0, BLOB_W, BLOB_H, 1},
        {OBJ_REDBLOB, OBJF_ANIMATED, ANIM_BACKWARD, 3, 6, 0, BLOB_FRAMES, 0, BLOB_W, BLOB_H, 1},
        {OBJ_FIREBLOB, OBJF_ANIMATED, ANIM_BACKWARD, 3, 6, 0, 4, 0, FIRE_W, FIRE_H, 1},
        {OBJ_SHOT1, 0x30, ANIM_NONE, 0, 0, 0, 0, SHOT1_W * SHOT1_H * 1, SHOT1_W, SHOT1_H, 0},
        {OBJ_SHOT2, 0x30, ANIM_NONE, 0, 0, 0, 0, SHOT2_W * SHOT2_H * 4, SHOT2_W, SHOT2_H, 0},
        {OBJ_SHOT3, 0x38, ANIM_PULSE, 3, 3, 0, 4, SHOT3_W * SHOT3_H * 4, SHOT3_W, SHOT3_H, 0},
        {OBJ_PARTICLE, 0xD8, ANIM_FORWARD, 5, 5, 5, PARTICLE_FRAMES, 0, PARTICLE_W, PARTICLE_H, 0},
        {OBJ_ALIENSHOT, OBJF_ANIMATED, ANIM_BACKWARD, 8, 11, 0, 4, 0, ALIEN_W, ALIEN_H, 1},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed < 40; ++seed) {
            // A new pool for every seed keeps the slots from running out and gives each object a
            // fresh start.
            CreateObjectPool();
            vx::srand(seed);
            GameObject* o = AllocObject(c.kind);
            ASSERT_NE(o, nullptr);
            // The next number shows how far creation moved the generator. For a blue blob, which
            // draws once, it is the second number of the seed, so the replay below skips one
            // before comparing.
            int afterAlloc = vx::rand();
            // The same seed again, skipping the draws the kind should make, gives the same next number.
            vx::srand(seed);
            for (int i = 0; i < c.draws; ++i) vx::rand();
            EXPECT_EQ(vx::rand(), afterAlloc) << "kind " << c.kind << " draws " << c.draws;
            EXPECT_EQ(o->kind, c.kind);
            EXPECT_EQ(o->flags, c.flags) << "kind " << c.kind;
            EXPECT_EQ(o->animMode, c.animMode) << "kind " << c.kind;
            EXPECT_GE(o->frameTicks, c.ticksLow) << "kind " << c.kind;
            EXPECT_LE(o->frameTicks, c.ticksHigh) << "kind " << c.kind;
            EXPECT_EQ(o->frameTimer, c.frameTimer) << "kind " << c.kind;
            EXPECT_EQ(o->frameCount, c.frameCount) << "kind " << c.kind;
            // The three shots have an offset of width * height, times 1 for the first and times 4
            // for the others; the remaining kinds have 0.
            EXPECT_EQ(o->glowOffset, c.glowOffset) << "kind " << c.kind;
            EXPECT_EQ(o->width, c.width);
            EXPECT_EQ(o->height, c.height);
            EXPECT_EQ(o->frame, 0);
            EXPECT_EQ(o->frameY, 0);
            EXPECT_EQ(o->x, 0);
            EXPECT_EQ(o->behaviour, 0);
            EXPECT_NE(o->surface, nullptr);
        }
    }
}

// Red blobs give 3..6 and alien shots 8..11, so together they fill every value from 3 to 11 except
// 7. The array needs 12 entries for index 11.
TEST_F(PoolTest, BlobTicksCoverTheirWholeRange) {
    bool seen[12] = {};
    for (int i = 0; i < 200; ++i) {
        CreateObjectPool();
        seen[AllocObject(OBJ_REDBLOB)->frameTicks] = true;
        seen[AllocObject(OBJ_ALIENSHOT)->frameTicks] = true;
    }
    for (int t = 3; t <= 11; ++t) EXPECT_EQ(seen[t], t != 7) << t;
}

TEST_F(PoolTest, NewGamePutsTheRobotInSlotZeroOfAnEmptyPool) {
    EXPECT_EQ(playerObject, Slot(0));
    EXPECT_EQ(Slot(0)->kind, OBJ_ROBOT);
    for (int i = 1; i < MAX_OBJECTS; ++i) EXPECT_EQ(Slot(i)->kind, 0);
    // Leaves an object behind, to show that a second NewGame empties the pool and puts the robot
    // back in slot 0.
    Spawn(OBJ_REDBLOB, 10, 10);
    ASSERT_EQ(NewGame(), 0);
    EXPECT_EQ(CountKind(OBJ_REDBLOB), 0);
    EXPECT_EQ(playerObject, Slot(0));
}

// The robot holds slot 0, so allocation starts at 1. Setting kind to 0 is all it takes to free a
// slot; the gaps at 5 and 7 are filled in that order before slot 10 is used.
TEST_F(PoolTest, TakesTheLowestFreeSlot) {
    for (int i = 1; i < 10; ++i) EXPECT_EQ(AllocObject(OBJ_SHOT1), Slot(i));
    Slot(5)->kind = 0;
    Slot(7)->kind = 0;
    EXPECT_EQ(AllocObject(OBJ_PARTICLE), Slot(5));
    EXPECT_EQ(AllocObject(OBJ_PARTICLE), Slot(7));
    EXPECT_EQ(AllocObject(OBJ_PARTICLE), Slot(10));
}

TEST_F(PoolTest, AFullPoolGivesNullAndStaysAsItWas) {
    while (AllocObject(OBJ_SHOT1)) {
    }
    // One less than the pool's size, because the robot keeps its slot.
    EXPECT_EQ(CountKind(OBJ_SHOT1), MAX_OBJECTS - 1);
    // Folds all kinds into one number in slot order, so a changed or moved kind shows up. Unsigned
    // overflow simply wraps and does no harm here.
    unsigned before = 0;
    for (int i = 0; i < MAX_OBJECTS; ++i) before = before * 31 + unsigned(Slot(i)->kind);
    EXPECT_EQ(AllocObject(OBJ_REDBLOB), nullptr);
    unsigned after = 0;
    for (int i = 0; i < MAX_OBJECTS; ++i) after = after * 31 + unsigned(Slot(i)->kind);
    EXPECT_EQ(before, after);
}

TEST_F(PoolTest, ReCreationEmptiesEverySlot) {
    Spawn(OBJ_REDBLOB, 1, 1);
    EXPECT_EQ(CreateObjectPool(), 0);
    for (int i = 0; i < MAX_OBJECTS; ++i) EXPECT_EQ(Slot(i)->kind, 0);
    FreeObjectPool();
    EXPECT_EQ(ObjectPool[0], nullptr);
    // Freeing twice in a row must work, as the first call leaves ObjectPool[0] null.
    FreeObjectPool();
    // With no pool in place, AllocObject creates one by itself. There is no robot in it, so the
    // shot gets slot 0 and the others are empty.
    GameObject* o = AllocObject(OBJ_SHOT2);
    ASSERT_NE(ObjectPool[0], nullptr);
    EXPECT_EQ(o, Slot(0));
    for (int i = 1; i < MAX_OBJECTS; ++i) EXPECT_EQ(Slot(i)->kind, 0);
}

// Freeing only resets kind and leaves the old speed, position and flags in the slot, so
// AllocObject has to clear them. Otherwise the shot would start hidden and with the red blob's dx
// of 7.
TEST_F(PoolTest, ReusedSlotIsClearedOfItsFormerObject) {
    GameObject* o = Spawn(OBJ_REDBLOB, 100, 200, BHV_WANDER);
    o->dx = 7;
    o->flags |= OBJF_HIDDEN;
    o->kind = 0;
    GameObject* p = AllocObject(OBJ_SHOT1);
    // Confirms that both pointers name the same slot; without this the checks below would prove
    // nothing about reuse.
    EXPECT_EQ(p, o);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->dx, 0);
    EXPECT_EQ(p->behaviour, 0);
    // Comparing the whole value, not one bit, shows that the hidden flag is gone and only the
    // shot's own flags are set.
    EXPECT_EQ(p->flags, 0x30);
}
