// The depth list (bottom edge order, hidden objects left out) and the animation modes.
#include "fixtures/game_fixture.h"

using DepthTest = GameTest;

// The hidden and the freed blob have the lowest bottom edges on the screen, so either would head
// the list if it were not left out. Entries name objects by their slot in ObjectPool.
TEST_F(DepthTest, ListsLiveVisibleObjectsLargestBottomFirst) {
    playerObject->y = 100;                     // bottom 142
    GameObject* a = Spawn(OBJ_REDBLOB, 0, 300);   // bottom 332
    GameObject* b = Spawn(OBJ_SHOT1, 0, 50);      // bottom 58
    GameObject* hidden = Spawn(OBJ_BLUEBLOB, 0, 400);
    hidden->flags |= OBJF_HIDDEN;
    GameObject* freed = Spawn(OBJ_BLUEBLOB, 0, 500);
    freed->kind = 0;
    SortObjects();
    ASSERT_EQ(depthCount, 3);
    EXPECT_EQ(ObjectPool[DepthList[0].slot], a);
    EXPECT_EQ(DepthList[0].bottom, 332);
    EXPECT_EQ(ObjectPool[DepthList[1].slot], playerObject);
    EXPECT_EQ(ObjectPool[DepthList[2].slot], b);
    EXPECT_EQ(DepthList[2].bottom, 58);
}

TEST_F(DepthTest, EmptyAndSingleLists) {
    playerObject->flags |= OBJF_HIDDEN;
    // A stale count, which the sort must overwrite even when it lists nothing.
    depthCount = 7;
    SortObjects();
    EXPECT_EQ(depthCount, 0);
    playerObject->flags = 0;
    playerObject->y = 9;
    SortObjects();
    ASSERT_EQ(depthCount, 1);
    EXPECT_EQ(DepthList[0].slot, 0);
    EXPECT_EQ(DepthList[0].bottom, 9 + ROBOT_H);
}

// A positive result puts the second entry first, which gives the largest bottom first. Only the
// bottoms count: 25 - 10 is 15, whatever the slots are.
TEST_F(DepthTest, CompareDepthIsSecondMinusFirst) {
    DepthEntry a{10, 1}, b{25, 2};
    EXPECT_EQ(CompareDepth(&a, &b), 15);
    EXPECT_EQ(CompareDepth(&b, &a), -15);
    EXPECT_EQ(CompareDepth(&a, &a), 0);
}

// Runs AnimateObjects `ticks` times on a listed object and records its frameY after each tick
// (-1 once it is freed).
static std::vector<int> Animate(GameObject* o, int ticks) {
    std::vector<int> rows;
    // Sorted once only, so the same list serves all the ticks, even after the object is freed.
    SortObjects();
    for (int i = 0; i < ticks; ++i) {
        AnimateObjects();
        rows.push_back(o->kind ? o->frameY : -1);
    }
    return rows;
}

// A tick either counts the timer down or, finding it at 0, steps the frame and reloads it.
// Starting at 5, the first frame lasts 5 ticks and the next two 6 each, so the object is freed in
// tick 18.
TEST_F(DepthTest, ForwardOneShotShowsEachFrameFrameTicksPlusOneTicks) {
    GameObject* o = Spawn(OBJ_PARTICLE, 0, 0);   // frameTicks 5, frameTimer 5
    o->frameCount = 3;
    std::vector<int> rows = Animate(o, 18);
    const int h = PARTICLE_H;
    std::vector<int> expected = {0, 0, 0, 0, 0, h, h, h, h, h, h, 2 * h, 2 * h, 2 * h, 2 * h, 2 * h, 2 * h, -1};
    EXPECT_EQ(rows, expected);
}

// With frameTicks at 0 the frame steps on each tick. From frame 0 it wraps to 3, so six ticks end
// on frame 2.
TEST_F(DepthTest, BackwardLoopStepsFromFrameZeroToTheLast) {
    GameObject* o = Spawn(OBJ_REDBLOB, 0, 0);
    o->frameTicks = 0;
    std::vector<int> rows = Animate(o, 6);
    const int h = BLOB_H;
    EXPECT_EQ(rows, (std::vector<int>{3 * h, 2 * h, h, 0, 3 * h, 2 * h}));
    EXPECT_EQ(o->frame, 2);
}

// Frame 0 is still shown for one tick; the object is freed where a loop would wrap to the last
// frame.
TEST_F(DepthTest, BackwardOneShotIsFreedBeforeFrameZero) {
    GameObject* o = Spawn(OBJ_REDBLOB, 0, 0);
    o->flags |= OBJF_ONESHOT;
    o->frame = 1;
    o->frameTicks = 0;
    EXPECT_EQ(Animate(o, 2), (std::vector<int>{0, -1}));
}

TEST_F(DepthTest, PulseSwingsOverTheFirstFourFrames) {
    GameObject* o = Spawn(OBJ_SHOT3, 0, 0);
    o->frameTicks = 0;
    const int h = SHOT3_H;
    EXPECT_EQ(Animate(o, 8), (std::vector<int>{h, 2 * h, 3 * h, 2 * h, h, 0, h, 2 * h}));
    // A frame number below the swing comes back to 0 in one step. The object is still in the list
    // Animate sorted, so no new sort is needed.
    o->frame = -4;
    AnimateObjects();
    EXPECT_EQ(o->frame, 0);
}

TEST_F(DepthTest, NotAnimatedHiddenOrFreedObjectsAreLeftAlone) {
    GameObject* still = Spawn(OBJ_REDBLOB, 0, 0);
    // The complement is an int, so it is cast back to the width of the flags.
    still->flags &= uint8_t(~OBJF_ANIMATED);
    GameObject* hidden = Spawn(OBJ_REDBLOB, 0, 10);
    hidden->flags |= OBJF_HIDDEN;
    GameObject* none = Spawn(OBJ_REDBLOB, 0, 20);
    none->animMode = ANIM_NONE;
    SortObjects();
    AnimateObjects();
    EXPECT_EQ(none->frameTimer, none->frameTicks);   // the countdown runs, nothing moves
    // The blobs start with their timer at 0 and would step on the very first tick if they were
    // animated, so unchanged values after eleven ticks show they were skipped.
    for (int i = 0; i < 10; ++i) AnimateObjects();
    EXPECT_EQ(still->frameTimer, 0);
    EXPECT_EQ(hidden->frameTimer, 0);
    EXPECT_EQ(hidden->frameY, 0);
    EXPECT_EQ(none->frameY, 0);
}

// AnimateObjects walks the depth list, not the pool, so a new object stays still until a sort has
// listed it.
TEST_F(DepthTest, ObjectsAllocatedAfterTheSortWaitForTheNextTick) {
    SortObjects();
    GameObject* late = Spawn(OBJ_REDBLOB, 0, 0);
    late->frameTicks = 0;
    AnimateObjects();
    EXPECT_EQ(late->frameY, 0);
    SortObjects();
    AnimateObjects();
    EXPECT_EQ(late->frameY, 3 * BLOB_H);
}

TEST_F(DepthTest, EqualBottomsKeepSlotOrderAndWideRangesSortToo) {
    // Bottoms spread over more than 65536 pixels take the other sorting path; both must agree.
    for (int spread : {1, 300, 70000}) {
        // A new game for each spread, so that the blobs fill the slots from 1 up. The robot in
        // slot 0 is hidden to keep it out of the count.
        StartTestGame();
        playerObject->flags |= OBJF_HIDDEN;
        std::vector<int> bottoms;
        for (int i = 0; i < 60; ++i) {
            // i * 37 % 11 takes only the values 0 to 10, so 60 blobs share 11 bottoms and ties are
            // certain. The bottoms span ten spreads, partly below zero: 10, 3000 and 700000
            // pixels.
            const int y = (i * 37 % 11) * spread - 5 * spread;
            Spawn(OBJ_REDBLOB, 0, y);
            bottoms.push_back(y + BLOB_H);
        }
        SortObjects();
        ASSERT_EQ(depthCount, 60);
        for (int n = 1; n < depthCount; ++n) {
            const DepthEntry& a = DepthList[n - 1];
            const DepthEntry& b = DepthList[n];
            ASSERT_GE(a.bottom, b.bottom) << "spread " << spread;
            if (a.bottom == b.bottom) {
                ASSERT_LT(a.slot, b.slot) << "spread " << spread;
            }
            // Slot 1 holds the first blob, hence the shift by one. This ties each entry to its own
            // object, which the order checks alone would not.
            ASSERT_EQ(a.bottom, bottoms[size_t(a.slot - 1)]);
        }
    }
}
