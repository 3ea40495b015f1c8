// The level in memory: cell reads and writes, every block animation mode, rewinding and release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/level_map.h"

namespace {

// Drives a level in memory without a map file: InstallLevelMap puts cells, blocks and animations
// into the global levelMap, and the tests read and write cells, tick the animations and rewind
// them. Cell (0, 0) of the map from InstallOneAnim shows animation 1, so the block GetMapCell
// returns there tells which frame is current. Tests that use this helper free their map before
// installing another, because levelMap is shared.
BlockRecord blocks[10];

int IndexOf(const BlockRecord* b) { return int(b - levelMap.blocks); }

// A 4 x 3 map of ten blocks whose cell (0, 0) shows animation 1, over frames of blocks 1, 2, 3.
void InstallOneAnim(AnimSetup setup, std::vector<int> frames = {1, 2, 3}) {
    int16_t cells[12] = {-16, 32, 64, 96, 128, 160, 192, 224, 256, 288, 0, 0};
    for (int i = 0; i < 10; ++i) blocks[i].trigger = uint8_t(i);
    ASSERT_EQ(InstallLevelMap(4, 3, cells, blocks, 10, frames.data(), int(frames.size()), &setup, 1), 0);
}

// A tick adds the block shown after it, so the frame before the first tick is absent. With ten
// blocks an index is one digit, and the string is as long as the number of ticks.
std::string Shown(int ticks) {
    std::string s;
    for (int i = 0; i < ticks; ++i) {
        AdvanceBlockAnims();
        s += std::to_string(IndexOf(GetMapCell(0, 0)));
    }
    return s;
}

TEST(LevelMap, GetMapCellResolvesBlocksAndAnswersBlockZeroOutside) {
    // AnimSetup is written as first, end, current, unlike AnimRecord in map_bytes.h, where current
    // comes before first. Here the sequence is entries 0 to 2, and entry 1, block 2, is current.
    InstallOneAnim({BANIM_NONE, 0, 0, 0, 3, 1});
    EXPECT_EQ(IndexOf(GetMapCell(1, 0)), 1);
    EXPECT_EQ(IndexOf(GetMapCell(3, 0)), 3);
    EXPECT_EQ(IndexOf(GetMapCell(1, 2)), 9);
    EXPECT_EQ(IndexOf(GetMapCell(0, 0)), 2);   // animation 1 shows its current frame, block 2
    // x needs a check of its own: (4, 0) would otherwise become index 4 and read cell (0, 1),
    // which holds block 4.
    struct { int x, y; } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {100000, 5}};
    for (auto c : outside) EXPECT_EQ(IndexOf(GetMapCell(c.x, c.y)), 0) << c.x << "," << c.y;
    FreeLevelMap();
    ASSERT_NE(GetMapCell(0, 0), nullptr);   // no map: still a block, never null
}

TEST(LevelMap, PutMapCellScalesAndGetMapCellFollows) {
    InstallOneAnim({BANIM_LOOP, 0, 0, 0, 3, 0});
    // Values from 0 up are stored times 32, negative ones times 16. 1024 * 32 is 32768, which
    // wraps to -32768 in 16 bits and then reads as an animation that does not exist, so block 0
    // shows; -2048 * 16 gives the same cell.
    struct Case { int value; int16_t stored; int shown; } cases[] = {
        {5, 160, 5}, {0, 0, 0}, {9, 288, 9}, {-1, -16, 1}, {-3, -48, 0}, {-2, -32, 0},
        {1023, int16_t(1023 * 32), 0}, {1024, int16_t(-32768), 0}, {-2048, int16_t(-32768), 0},
    };
    for (const Case& c : cases) {
        PutMapCell(2, 1, c.value);
        EXPECT_EQ(levelMap.layers[0][2 + 1 * 4], c.stored) << c.value;
        EXPECT_EQ(IndexOf(GetMapCell(2, 1)), c.shown) << c.value;   // missing animations and blocks: 0
    }
    PutMapCell(2, 1, -1);
    EXPECT_EQ(IndexOf(GetMapCell(2, 1)), 1);
    AdvanceBlockAnims();
    EXPECT_EQ(IndexOf(GetMapCell(2, 1)), 2);   // the cell follows the animation's steps
    int16_t before[12];
    std::copy(levelMap.layers[0], levelMap.layers[0] + 12, before);
    PutMapCell(-1, 0, 7);
    PutMapCell(4, 0, 7);
    PutMapCell(0, 3, 7);
    EXPECT_TRUE(std::equal(before, before + 12, levelMap.layers[0]));   // writes outside are dropped
    FreeLevelMap();
}

TEST(LevelMap, EveryModeStepsExactly) {
    // shown starts after the first tick. A ping-pong turns without repeating its end frame: from 1
    // it gives 2, 3, 2, 1, 2. An empty loopback rests on first, entry 1, and shows block 2, rather
    // than going to end - 1.
    struct Case { const char* name; AnimSetup setup; std::vector<int> frames; int rewoundShows; const char* shown; int8_t modeAfter; } cases[] = {
        {"loop", {BANIM_LOOP, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "2312", BANIM_LOOP},
        {"loopback", {BANIM_LOOPBACK, 0, 0, 0, 3, 0}, {1, 2, 3}, 3, "2132", BANIM_LOOPBACK},
        {"once", {BANIM_ONCE, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "23111", BANIM_ONCEDONE},
        {"oncehold", {BANIM_ONCEHOLD, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "23333", BANIM_ONCEHOLD},
        {"pingpong forward", {BANIM_PP_FWD, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "2321232", BANIM_PP_FWD_RET},
        {"pingpong backward", {BANIM_PP_BACK, 0, 0, 0, 3, 0}, {1, 2, 3}, 3, "2123212", BANIM_PP_BACK_RET},
        {"pingpong of two", {BANIM_PP_FWD, 0, 0, 0, 2, 0}, {1, 2, 3}, 1, "2121", BANIM_PP_FWD_RET},
        {"pingpong back of two", {BANIM_PP_BACK, 0, 0, 0, 2, 0}, {1, 2, 3}, 2, "1212", BANIM_PP_BACK_RET},
        {"pingpong of one", {BANIM_PP_FWD, 0, 0, 1, 2, 1}, {1, 2, 3}, 2, "2222", BANIM_PP_FWD},
        {"pingpong back of one", {BANIM_PP_BACK, 0, 0, 1, 2, 1}, {1, 2, 3}, 2, "2222", BANIM_PP_BACK},
        {"sub-sequence loop", {BANIM_LOOP, 0, 0, 1, 3, 1}, {1, 2, 3}, 2, "3232", BANIM_LOOP},
        {"empty sequence", {BANIM_LOOP, 0, 0, 2, 2, 0}, {1, 2, 3}, 3, "3333", BANIM_LOOP},
        {"empty loopback", {BANIM_LOOPBACK, 0, 0, 1, 1, 0}, {1, 2, 3}, 2, "2222", BANIM_LOOPBACK},
        {"unknown mode", {42, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "1111", 42},
        {"none", {BANIM_NONE, 0, 0, 0, 3, 0}, {1, 2, 3}, 1, "1111", BANIM_NONE},
    };
    for (const Case& c : cases) {
        InstallOneAnim(c.setup, c.frames);
        RewindBlockAnims();
        EXPECT_EQ(IndexOf(GetMapCell(0, 0)), c.rewoundShows) << c.name;
        EXPECT_EQ(Shown(int(std::string(c.shown).size())), c.shown) << c.name;
        EXPECT_EQ(GetBlockAnim(1)->mode, c.modeAfter) << c.name;
        FreeLevelMap();
    }
}

TEST(LevelMap, RewindResetsModesPositionsAndCountdowns) {
    struct Case { int8_t mode; int current; int8_t modeAfter; int currentAfter; } cases[] = {
        {BANIM_PP_FWD_RET, 2, BANIM_PP_FWD, 0}, {BANIM_PP_BACK_RET, 1, BANIM_PP_BACK, 2},
        {BANIM_ONCEDONE, 1, BANIM_ONCE, 0}, {BANIM_LOOPBACK, 0, BANIM_LOOPBACK, 2},
        {BANIM_ONCEHOLD, 2, BANIM_ONCEHOLD, 0}, {BANIM_NONE, 1, BANIM_NONE, 0},
    };
    for (const Case& c : cases) {
        InstallOneAnim({c.mode, 7, -3, 0, 3, c.current});
        RewindBlockAnims();
        BlockAnim* a = GetBlockAnim(1);
        EXPECT_EQ(a->mode, c.modeAfter);
        EXPECT_EQ(a->current, a->first + 4 * c.currentAfter) << int(c.mode);
        EXPECT_EQ(a->ticksLeft, 7);
        FreeLevelMap();
    }
}

TEST(LevelMap, CountdownStepsEveryReloadPlusOneTicksUpTo128) {
    // These are the periods of a signed byte counted down until it drops below 0, so 5 takes 6
    // ticks. 128 is -128 there; one decrement wraps it to 127, and 1 + 128 ticks make 129. 129 is
    // -127, still negative after a decrement, so it steps on each tick.
    struct Case { int reload; int period; } cases[] = {{0, 1}, {1, 2}, {5, 6}, {127, 128}, {128, 129}, {129, 1}, {255, 1}};
    for (const Case& c : cases) {
        InstallOneAnim({BANIM_LOOP, uint8_t(c.reload), 0, 0, 3, 0});
        RewindBlockAnims();
        int firstStep = 0, secondStep = 0;
        // Two steps of the longest period take 2 * 129 = 258 ticks, so 400 suffices and also ends
        // the loop if nothing moves.
        for (int t = 1; t <= 400 && !secondStep; ++t) {
            int before = IndexOf(GetMapCell(0, 0));
            AdvanceBlockAnims();
            if (IndexOf(GetMapCell(0, 0)) != before) (firstStep ? secondStep : firstStep) = t;
        }
        EXPECT_EQ(firstStep, c.period) << "reload " << c.reload;
        EXPECT_EQ(secondStep - firstStep, c.period) << "reload " << c.reload;
        FreeLevelMap();
    }
}

TEST(LevelMap, NoneKeepsItsCountdownOnceDoneKeepsCounting) {
    InstallOneAnim({BANIM_NONE, 3, 2, 0, 3, 0});
    for (int i = 0; i < 5; ++i) AdvanceBlockAnims();
    EXPECT_EQ(GetBlockAnim(1)->ticksLeft, 2);
    FreeLevelMap();
    InstallOneAnim({BANIM_ONCEDONE, 3, 2, 0, 3, 1});
    std::string countdown;
    for (int i = 0; i < 5; ++i) {
        AdvanceBlockAnims();
        countdown += std::to_string(GetBlockAnim(1)->ticksLeft);
    }
    // From 2 the count goes to 1 and 0, reloads to 3 instead of dropping below 0, and runs on
    // although the frame stays.
    EXPECT_EQ(countdown, "10321");
    EXPECT_EQ(IndexOf(GetMapCell(0, 0)), 2);
    FreeLevelMap();
}

TEST(LevelMap, DoorStyleRewindAndMissingAnimations) {
    InstallOneAnim({BANIM_LOOP, 0, 0, 0, 3, 2});
    BlockAnim* a = GetBlockAnim(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetBlockAnim(0), nullptr);
    EXPECT_EQ(GetBlockAnim(2), nullptr);
    EXPECT_EQ(IndexOf(GetMapCell(0, 0)), 3);
    a->current = a->first;
    EXPECT_EQ(IndexOf(GetMapCell(0, 0)), 1);
    EXPECT_EQ(a->end - a->first, 12);   // positions are byte offsets back from animDataEnd
    EXPECT_LT(a->first, 0);
    FreeLevelMap();
    FreeLevelMap();   // twice is harmless
    EXPECT_EQ(GetBlockAnim(1), nullptr);
    AdvanceBlockAnims();
    RewindBlockAnims();
}

TEST(LevelMap, InstallRefusesInconsistentMaps) {
    int frames[] = {1, 2};
    AnimSetup ok{BANIM_LOOP, 0, 0, 0, 2, 0};
    AnimSetup badEnd{BANIM_LOOP, 0, 0, 0, 3, 0};
    AnimSetup badCurrent{BANIM_LOOP, 0, 0, 0, 2, 2};
    int badFrames[] = {1, 10};
    // The accepted call comes first, as the baseline for the refusals below: a zero width, an end
    // past the two entries, a current equal to end, and a frame naming block 10 when blocks run
    // from 0 to 9.
    EXPECT_EQ(InstallLevelMap(2, 2, nullptr, blocks, 10, frames, 2, &ok, 1), 0);
    EXPECT_EQ(InstallLevelMap(0, 2, nullptr, blocks, 10), -1);
    EXPECT_EQ(InstallLevelMap(2, 2, nullptr, blocks, 10, frames, 2, &badEnd, 1), -1);
    EXPECT_EQ(InstallLevelMap(2, 2, nullptr, blocks, 10, frames, 2, &badCurrent, 1), -1);
    EXPECT_EQ(InstallLevelMap(2, 2, nullptr, blocks, 10, badFrames, 2, &ok, 1), -1);
    EXPECT_EQ(levelMap.layers[0], nullptr);
}

}  // namespace
