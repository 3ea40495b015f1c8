// The frame driver: ticks due from the clock, the tick's order and mask, music, camera, repairs.
#include <gmock/gmock.h>

#include "app/play/frame_driver.h"
#include "device/input.h"
#include "device/sound.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "shell_fixture.h"

using ::testing::ElementsAre;

namespace {

// Runs the real frame driver on the null platform, one RunFrame call at a time, with the game
// modules replaced by the recording doubles. SetUp starts a game through the launcher, so the
// surfaces and the game state are those of a fresh start. Each test then sets fields of gameState
// or the doubles, moves the null clock, calls Frame and reads the ticks, calls or camera that came
// of it. The tick counts are exact because the clock moves only when a test moves it.
class FrameDriver : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ClickStart();
        ASSERT_TRUE(IsWindow(gameWindow));
        // The start sequence has logged its own calls, which would spoil the exact lists the tests
        // compare.
        doubles.calls.clear();
    }
    void Frame() { RunFrame(FrontSurface, BackSurface); }
    // Puts the robot at (x, y) and the camera so the robot is at screen (sx, sy).
    static void Place(int x, int y, int sx, int sy) {
        gameState.playerX = x;
        gameState.playerY = y;
        gameState.cameraX = x - sx;
        gameState.cameraY = y - sy;
    }
};

TEST_F(FrameDriver, TheFirstFrameRunsNoTickButClampsTheCameraDrawsAndFlips) {
    int flips = NullFlipCount();
    AdvanceNullClock(9);
    Frame();
    EXPECT_EQ(doubles.ticks, 0);
    // The robot stands at (800, 1520). Its screen y of 400 is past the hard limit of 280, but
    // following it would need a camera y of 1240, and the world's bottom stops the camera at 1120.
    EXPECT_EQ(gameState.cameraX, 495);
    EXPECT_EQ(gameState.cameraY, 1120);
    EXPECT_EQ(gameState.playerX - gameState.cameraX, 305);
    EXPECT_EQ(gameState.playerY - gameState.cameraY, 400);
    EXPECT_THAT(doubles.calls, ElementsAre("DrawParallax", "DrawBackgroundBlocks", "DrawShadows", "DrawSprites",
                                           "DrawForegroundBlocks", "DrawHud"));
    EXPECT_EQ(NullFlipCount(), flips + 1);
}

TEST_F(FrameDriver, TicksRunWhileTheClockIsMoreThanTenMillisecondsAhead) {
    // A tick takes 10 ms and runs while more than 10 are due: 35 goes to 25, 15 and 5, three
    // ticks. One frame runs at most 25; 1005 ms leaves 755 after them, of which 75 whole ticks are
    // dropped and 5 ms kept.
    struct Case {
        uint32_t ahead;
        int ticks;
        uint32_t behindAfter;
    } cases[] = {{0, 0, 0},     {10, 0, 10},   {11, 1, 1},    {16, 1, 6},     {20, 1, 10},
                 {21, 2, 1},    {35, 3, 5},    {250, 24, 10}, {251, 25, 1},
                 // Beyond the bound the rest is dropped, in whole ticks: a stall, or hours suspended.
                 {260, 25, 10}, {1000, 25, 10}, {1005, 25, 5}, {3u * 3600 * 1000, 25, 10}};
    for (const Case& c : cases) {
        doubles.ticks = 0;
        // Starts each case level with the clock, or the last case's remainder would add to this
        // one.
        gameState.logicClock = GetTickCount();
        AdvanceNullClock(c.ahead);
        Frame();
        EXPECT_EQ(doubles.ticks, c.ticks) << "ahead " << c.ahead;
        EXPECT_EQ(GetTickCount() - gameState.logicClock, c.behindAfter) << "ahead " << c.ahead;
    }
}

TEST_F(FrameDriver, ResumingTheClockDropsTheTimeSinceTheFreezeOnly) {
    gameState.logicClock = GetTickCount();
    AdvanceNullClock(5);
    Frame();
    gameState.score = 1234;
    doubles.ticks = 0;
    AdvanceNullClock(90 * 1000);
    // Without this the 90 s would count as a stall and the next frame would run the full 25 ticks.
    ResumeGameClock();
    EXPECT_EQ(gameState.logicClock, GetTickCount());
    EXPECT_EQ(gameState.clockBase, GetTickCount());
    Frame();
    EXPECT_EQ(doubles.ticks, 0);
    for (int frame = 0; frame < 10; ++frame) {
        AdvanceNullClock(16);
        Frame();
    }
    EXPECT_EQ(doubles.ticks, 15);   // 160 ms since the return
    EXPECT_EQ(gameState.score, 1234);
}

TEST_F(FrameDriver, ATickRunsItsStepsInOrder) {
    // Just over 10 ms makes one tick, so each step is logged once. A sound is in the list because
    // a music phrase is due on the first tick.
    AdvanceNullClock(11);
    Frame();
    EXPECT_THAT(doubles.calls,
                ElementsAre("AdvanceBlockAnims", "StepWarpTexture", "ReadControls", "MovePlayer", "UpdateDoors",
                            "SpawnEnemies", "SortObjects", "UpdatePlayerDamage", "CheckShotHits", "MoveObjects",
                            "AnimateObjects", "RegenerateAmmo", "PlaySoundSlot(4)", "DrawParallax",
                            "DrawBackgroundBlocks", "DrawShadows", "DrawSprites", "DrawForegroundBlocks", "DrawHud"));
}

TEST_F(FrameDriver, AWrappedClockRestartsTheTickClockAtZero) {
    // A tick count of 25 below a base of 4000000000 is how a wrap shows. Both clocks restart at 0,
    // so 25 ms are due: two ticks, and the tick clock stands at 20.
    gameState.clockBase = 4000000000u;
    gameState.logicClock = 4000000000u;
    SetNullTickCount(25);
    Frame();
    EXPECT_EQ(doubles.ticks, 2);
    EXPECT_EQ(gameState.logicClock, 20u);
    EXPECT_EQ(gameState.clockBase, 0u);
}

// Near the top of the range logicClock + 10 overflows: UINT32_MAX - 5 would become 4, and a check
// on that wrapped sum would run ticks too early.
TEST_F(FrameDriver, TheCatchUpStopsBeforeTheTickClockWouldPassTheLimit) {
    struct Case {
        uint32_t logicClock;
        int ticks;
    } cases[] = {{UINT32_MAX - 5, 0}, {UINT32_MAX - 10, 0}, {UINT32_MAX - 11, 1}, {UINT32_MAX - 25, 2}};
    for (const Case& c : cases) {
        doubles.ticks = 0;
        // Below the current count, so that the frame does not take the case for a wrap.
        gameState.clockBase = UINT32_MAX - 1000;
        gameState.logicClock = c.logicClock;
        SetNullTickCount(UINT32_MAX);
        Frame();
        EXPECT_EQ(doubles.ticks, c.ticks) << c.logicClock;
    }
    // Once the millisecond counter wraps, ticks run again from 0.
    doubles.ticks = 0;
    SetNullTickCount(15);
    Frame();
    EXPECT_EQ(doubles.ticks, 1);
}

TEST_F(FrameDriver, TheHurtPhaseMasksMovementAndFireButNotTheSwitch) {
    struct Case {
        int hurtTimer;
        int controls;
        int moved;
    } cases[] = {
        {301, 0xFF, CTRL_SWITCH | CTRL_EXTRA1 | CTRL_EXTRA2},
        {1000, CTRL_FIRE | CTRL_UP, 0},
        {300, 0xFF, 0xFF},
        {0, CTRL_LEFT | CTRL_FIRE, CTRL_LEFT | CTRL_FIRE},
        {0, -1, 0},     // a device that cannot be read holds nothing
        {301, -1, 0},
    };
    // With the hurt timer above 300, just the switch and the two extra bits pass. The answer -1
    // has every bit set, so it must be caught apart from the mask, or at 301 it would leave those
    // three held.
    for (const Case& c : cases) {
        doubles.moves.clear();
        gameState.hurtTimer = c.hurtTimer;
        gameState.logicClock = GetTickCount();
        doubles.controls = {c.controls};
        AdvanceNullClock(11);
        Frame();
        EXPECT_THAT(doubles.moves, ElementsAre(c.moved)) << "hurt " << c.hurtTimer << " controls " << c.controls;
    }
}

TEST_F(FrameDriver, TheMaskUsesTheHurtTimerFromBeforeTheTicksDamageStep) {
    gameState.hurtTimer = 302;
    // UpdatePlayerDamage comes after MovePlayer in a tick, so its decrement counts from the next
    // tick on. A mask taken after it would see 301, 300 and 299 and let fire through on the second
    // tick.
    doubles.onDamage = [] { --gameState.hurtTimer; };
    doubles.defaultControls = CTRL_FIRE;
    AdvanceNullClock(31);   // three ticks: hurt 302, 301, then 300 when read
    Frame();
    EXPECT_THAT(doubles.moves, ElementsAre(0, 0, CTRL_FIRE));
}

TEST_F(FrameDriver, MusicPlaysFourShortPhrasesThenALongOne) {
    doubles.logTicks = false;
    for (int frame = 0; frame < 1531; ++frame) {   // 1531 ticks, one a frame
        AdvanceNullClock(10);
        Frame();
    }
    // Frames exactly 10 ms apart keep one tick waiting, since a tick needs more than 10; these 5
    // ms bring out the last one, on which the next phrase starts.
    AdvanceNullClock(5);
    Frame();
    ASSERT_EQ(doubles.sounds.size(), 6u);
    EXPECT_THAT(doubles.sounds, ElementsAre(SND_MUSIC1, SND_MUSIC1, SND_MUSIC1, SND_MUSIC1, SND_MUSIC2, SND_MUSIC1));
    // Short phrases are 193 ticks apart and the long one lasts 758, so the cycle starts over at
    // tick 1531.
    EXPECT_THAT(doubles.soundTicks, ElementsAre(1, 194, 387, 580, 773, 773 + 758));
}

TEST_F(FrameDriver, TheCameraFollowsTheRobotWithHardAndSoftLimits) {
    // Each axis has a hard range that the camera jumps to keep (206 to 406 across, 160 to 280
    // down) and a soft one it drifts towards (246 to 366, 180 to 260). At screen x 420 the camera
    // jumps to 1000 - 406 = 594. The world's edges, 0 to 960 and 0 to 1120, win over both ranges.
    struct Case {
        int x, y, sx, sy;         // robot in the world, and on screen before the frame
        int cameraX, cameraY;     // after one frame
    } cases[] = {
        {1000, 600, 380, 220, 621, 380},    // beyond the soft limit: one pixel
        {1000, 600, 366, 220, 634, 380},    // at the soft limit: still
        {1000, 600, 420, 220, 594, 380},    // beyond the hard limit: jump to 406
        {1000, 600, 200, 220, 794, 380},    // left of 206: jump
        {1000, 600, 240, 220, 759, 380},    // left of 246: one pixel
        {1000, 600, 300, 290, 700, 320},    // below 280: jump
        {1000, 600, 300, 270, 700, 331},    // below 260: one pixel
        {1000, 600, 300, 150, 700, 440},    // above 160: jump
        {1000, 600, 300, 170, 700, 429},    // above 180: one pixel
        {100, 600, 300, 220, 0, 380},       // clamped at the left edge
        {1590, 600, 300, 220, 960, 380},    // and at the right
        {1000, 10, 300, 220, 700, 0},       // the top
        {1000, 1590, 300, 220, 700, 1120},  // the bottom
    };
    for (const Case& c : cases) {
        Place(c.x, c.y, c.sx, c.sy);
        Frame();
        EXPECT_EQ(gameState.cameraX, c.cameraX) << c.x << "," << c.y << " at " << c.sx << "," << c.sy;
        EXPECT_EQ(gameState.cameraY, c.cameraY) << c.x << "," << c.y << " at " << c.sx << "," << c.sy;
    }
}

TEST_F(FrameDriver, TheCameraDriftsOnePixelPerFrameUntilTheSoftLimit) {
    Place(1000, 600, 380, 220);
    // 14 frames bring the robot from 380 to 366; the other six show that the camera then rests.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(gameState.playerX - gameState.cameraX, 366);
}

TEST_F(FrameDriver, AFailedPassRestoresTheDisplayThenItsOwnSurfaces) {
    struct Case {
        int pass;
        const char* drawn;
        const char* restorer;
    } cases[] = {{1, "DrawParallax", "RestoreParallaxSurface"},
                 {2, "DrawBackgroundBlocks", "RestoreBlockSurfaces"},
                 {3, "DrawShadows", "RestoreSpriteSurfaces"},
                 {4, "DrawSprites", "RestoreSpriteSurfaces"},
                 {5, "DrawForegroundBlocks", "RestoreBlockSurfaces"}};
    const std::vector<std::string> passes = {"DrawParallax", "DrawBackgroundBlocks", "DrawShadows", "DrawSprites",
                                             "DrawForegroundBlocks"};
    for (const Case& c : cases) {
        doubles.calls.clear();
        doubles.failPass[c.pass] = 1;
        Frame();
        std::vector<std::string> expected;
        // The failed pass is expected only once, with its restorer right behind it: it is not
        // drawn again in that frame.
        for (const std::string& p : passes) {
            expected.push_back(p);
            if (p == c.drawn) expected.push_back(c.restorer);
        }
        expected.push_back("DrawHud");
        EXPECT_EQ(doubles.calls, expected) << "pass " << c.pass;
    }
}

TEST_F(FrameDriver, BothBlockPassesFailingRestoreTheBlocksTwice) {
    doubles.failPass[2] = doubles.failPass[5] = 1;
    Frame();
    EXPECT_THAT(doubles.calls, ElementsAre("DrawParallax", "DrawBackgroundBlocks", "RestoreBlockSurfaces",
                                           "DrawShadows", "DrawSprites", "DrawForegroundBlocks",
                                           "RestoreBlockSurfaces", "DrawHud"));
}

TEST_F(FrameDriver, WhenTheDisplayCannotBeRestoredNoRestorerRunsAndTheNextFrameTriesAgain) {
    LoseAllSurfaces();
    // One failure for each of the five passes, so every attempt of this frame fails. In the next
    // frame the first pass finds the surfaces still lost, the restore works, and the later passes
    // draw without a repair.
    FailNextRestores(5);
    int flips = NullFlipCount();
    Frame();
    EXPECT_THAT(doubles.calls, ElementsAre("DrawParallax", "DrawBackgroundBlocks", "DrawShadows", "DrawSprites",
                                           "DrawForegroundBlocks", "DrawHud"));
    EXPECT_EQ(NullFlipCount(), flips);   // a lost chain cannot be shown
    doubles.calls.clear();
    Frame();
    EXPECT_THAT(doubles.calls, ElementsAre("DrawParallax", "RestoreParallaxSurface", "DrawBackgroundBlocks",
                                           "DrawShadows", "DrawSprites", "DrawForegroundBlocks", "DrawHud"));
    EXPECT_EQ(NullFlipCount(), flips + 1);
}

TEST_F(FrameDriver, TheClockBaseIsRefreshedEveryHundredFrames) {
    uint32_t base = gameState.clockBase;
    for (int frame = 1; frame <= 100; ++frame) {
        // The clock moves on in each frame, so a base refreshed too early would differ from the
        // kept one.
        AdvanceNullClock(1);
        Frame();
        ASSERT_EQ(gameState.clockBase, base) << "frame " << frame;
    }
    AdvanceNullClock(1);
    Frame();
    EXPECT_EQ(gameState.clockBase, GetTickCount());
    EXPECT_EQ(gameState.clockBaseCountdown, 98);
}

}  // namespace
