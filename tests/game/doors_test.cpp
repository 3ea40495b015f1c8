// Trigger codes under the robot, the doors they open, re-triggering, and closing 400 ticks later.
#include "device/input.h"
#include "fixtures/game_fixture.h"
#include "game/doors.h"
#include "game/player.h"
#include "map/level_map.h"
#include "fixtures/sounds.h"

class DoorsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // NewGame rewound every animation; show each one's second frame so that a rewind is visible.
        for (int n = 1; n <= DOOR_ANIMS; ++n) GetBlockAnim(n)->current = GetBlockAnim(n)->first + 4;
        ClearPlayedSounds();
    }
    // Puts the trigger block at (col, row) and the standing robot's probe point (x + 14, y + 32) on it.
    void StandOnTrigger(int col, int row, int code) {
        SetTrigger(code);
        SetCell(col, row, B_TRIGGER);
        g.playerX = col * 32 + 5 - 14;
        g.playerY = row * 32 + 5 - 32;
    }
    bool Rewound(int n) { return GetBlockAnim(n)->current == GetBlockAnim(n)->first; }
};

TEST_F(DoorsTest, EveryCodeOpensItsDoorOrNothing) {
    for (int code = 0; code < 50; ++code) {
        SetUp();
        StandOnTrigger(10, 7, code);
        MovePlayer(0);
        const int k = code - 11;
        const bool listed = k >= 0 && k < 36 && k % 12 <= 2;
        if (!listed) {
            for (const DoorRecord& d : g.doors) EXPECT_EQ(d.closeTimer, 0) << "code " << code;
            EXPECT_EQ(CellValue(10, 7), B_TRIGGER * 32) << "code " << code;
            EXPECT_TRUE(PlayedSounds().empty()) << "code " << code;
            continue;
        }
        const int door = k / 12, column = k % 12, col = 10 - column, row = 6, first = 8 + 12 * door;
        EXPECT_EQ(g.doors[door].closeTimer, 400) << "code " << code;
        EXPECT_EQ(g.doors[door].col, col) << "code " << code;
        EXPECT_EQ(g.doors[door].row, row) << "code " << code;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(CellValue(col + i % 3, row + i / 3), -16 * (first + i)) << "code " << code << " cell " << i;
            EXPECT_TRUE(Rewound(first + i)) << "code " << code;
            EXPECT_FALSE(Rewound(first + 6 + i)) << "code " << code;   // the closing ones are not touched
        }
        EXPECT_EQ(CellValue(col - 1, row), B_FLOOR * 32);
        EXPECT_EQ(CellValue(col + 3, row + 1), B_FLOOR * 32);
        EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_DOOR}) << "code " << code;
        for (int other = 0; other < DOOR_RECORDS; ++other)
            if (other != door) {
                EXPECT_EQ(g.doors[other].closeTimer, 0);
            }
    }
}

TEST_F(DoorsTest, Code24AtTenSevenOpensDoorOneAndClosesIt400TicksLater) {
    StandOnTrigger(10, 7, 24);
    MovePlayer(0);
    UpdateDoors();   // the tick of the opening already counts
    EXPECT_EQ(g.doors[1].closeTimer, 399);
    EXPECT_EQ(g.doors[1].col, 9);
    EXPECT_EQ(g.doors[1].row, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(CellValue(9 + i % 3, 6 + i / 3), -16 * (20 + i));
    for (int tick = 2; tick < 400; ++tick) UpdateDoors();
    EXPECT_EQ(g.doors[1].closeTimer, 1);
    EXPECT_EQ(CellValue(9, 6), -16 * 20);
    EXPECT_EQ(PlayedSounds(), std::vector<int>{SND_DOOR});
    UpdateDoors();
    EXPECT_EQ(g.doors[1].closeTimer, 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(CellValue(9 + i % 3, 6 + i / 3), -16 * (26 + i));
        EXPECT_TRUE(Rewound(26 + i));
    }
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SND_DOOR, SND_DOOR}));
    for (int tick = 0; tick < 500; ++tick) UpdateDoors();
    EXPECT_EQ(PlayedSounds().size(), 2u);
    EXPECT_EQ(CellValue(9, 6), -16 * 26);
}

TEST_F(DoorsTest, TriggeringAnOpenDoorAgainRestartsIt) {
    HandleTriggerBlock(20, 20, 35);
    for (int tick = 0; tick < 150; ++tick) UpdateDoors();
    GetBlockAnim(32)->current = GetBlockAnim(32)->first + 4;
    HandleTriggerBlock(21, 20, 36);   // the same door from its middle column
    EXPECT_EQ(g.doors[2].closeTimer, 400);
    EXPECT_EQ(g.doors[2].col, 20);
    EXPECT_TRUE(Rewound(32));
    EXPECT_EQ(PlayedSounds(), (std::vector<int>{SND_DOOR, SND_DOOR}));
    for (int tick = 0; tick < 399; ++tick) UpdateDoors();
    EXPECT_EQ(CellValue(20, 19), -16 * 32);
    UpdateDoors();
    EXPECT_EQ(CellValue(20, 19), -16 * 38);
}

TEST_F(DoorsTest, ATriggerIsActedOnInEveryTickItIsFound) {
    // As in a level whose opening frame still carried the code: the door restarts in every tick.
    for (int tick = 0; tick < 5; ++tick) {
        StandOnTrigger(30, 30, 11);
        MovePlayer(0);
        UpdateDoors();
    }
    EXPECT_EQ(g.doors[0].closeTimer, 399);
    EXPECT_EQ(g.doors[0].col, 30);
    EXPECT_EQ(g.doors[0].row, 29);
    EXPECT_EQ(PlayedSounds().size(), 5u);
    // Once the cell is rewritten to the door's own opening animation, nothing triggers it again.
    for (int tick = 0; tick < 5; ++tick) {
        MovePlayer(0);
        UpdateDoors();
    }
    EXPECT_EQ(g.doors[0].closeTimer, 394);
    EXPECT_EQ(CellValue(30, 30), -16 * 11);
    EXPECT_EQ(PlayedSounds().size(), 5u);
}

TEST_F(DoorsTest, ATriggerUnderASolidBlockStillOpens) {
    levelMap.blocks[B_TRIGGER].flags = BLKF_SOLID;
    SetTrigger(12);
    SetCell(26, 32, B_TRIGGER);   // under probe A of a step right from (800, 1000)
    g.playerX = 800;
    g.playerY = 1000;
    MovePlayer(CTRL_RIGHT);
    EXPECT_EQ(g.doors[0].closeTimer, 400);
    EXPECT_EQ(g.doors[0].col, 25);
    EXPECT_EQ(g.doors[0].row, 31);
    EXPECT_EQ(g.playerX, 800);   // the block read before the trigger call was solid
}
