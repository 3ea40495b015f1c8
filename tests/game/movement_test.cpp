// The robot's movement: steps, edge clamps, probes that undo blocked axes, facing, and the object update.
#include "device/input.h"
#include "fixtures/game_fixture.h"
#include "game/player.h"
#include "map/level_map.h"

using MovementTest = GameTest;

constexpr int U = CTRL_UP, D = CTRL_DOWN, L = CTRL_LEFT, R = CTRL_RIGHT;

TEST_F(MovementTest, FacingFollowsTheRulesInOrder) {
    struct Case {
        int controls;
        int facing;
    } cases[] = {
        {U, 0}, {U | R, 1}, {R, 2}, {D | R, 3}, {D, 4}, {D | L, 5}, {L, 6}, {U | L, 7},
        {U | D, 4}, {L | R, 6}, {U | D | L | R, 7}, {U | D | R, 3}, {U | L | R, 7}, {D | L | R, 5},
        {U | D | L, 7},
    };
    for (const Case& c : cases) {
        StartTestGame();
        playerObject->direction = 2;
        MovePlayer(c.controls);
        EXPECT_EQ(playerObject->direction, c.facing) << "controls " << c.controls;
        EXPECT_EQ(playerObject->frameY, c.facing * ROBOT_H);
    }
}

TEST_F(MovementTest, NoDirectionKeepsFacingAndPosition) {
    playerObject->direction = 5;
    MovePlayer(CTRL_EXTRA1 | CTRL_EXTRA2);
    EXPECT_EQ(playerObject->direction, 5);
    EXPECT_EQ(playerObject->frameY, 5 * ROBOT_H);
    EXPECT_EQ(playerObject->x, 800);
    EXPECT_EQ(playerObject->y, 1520);
}

TEST_F(MovementTest, StepsAndEdgeClamps) {
    struct Case {
        int startX, startY, controls, x, y;
    } cases[] = {
        {800, 1000, R, 801, 1000},
        {800, 1000, L, 799, 1000},
        {800, 1000, U, 800, 999},
        {800, 1000, D, 800, 1001},
        {800, 1000, U | R, 801, 999},
        {800, 1000, L | R, 800, 1000},
        {800, 1000, U | D, 800, 1000},
        {1570, 1000, R, 1570, 1000},       // worldWidth - 30
        {1570, 1000, L | R, 1569, 1000},   // the right step is clamped, the left one is not
        {0, 1000, L, 0, 1000},
        {0, 1000, L | R, 0, 1000},
        {800, 1558, D, 800, 1558},         // worldHeight - 42
        {800, 1558, U | D, 800, 1557},
        {800, 0, U, 800, 0},
        {0, 0, U | L, 0, 0},
        {1570, 1558, D | R, 1570, 1558},
    };
    for (const Case& c : cases) {
        StartTestGame();
        g.playerX = c.startX;
        g.playerY = c.startY;
        MovePlayer(c.controls);
        EXPECT_EQ(g.playerX, c.x) << c.startX << "," << c.startY << " controls " << c.controls;
        EXPECT_EQ(g.playerY, c.y) << c.startX << "," << c.startY << " controls " << c.controls;
        EXPECT_EQ(playerObject->x, g.playerX);
        EXPECT_EQ(playerObject->y, g.playerY);
    }
}

// A solid block at the world pixel; the robot at (x, y) holding the controls ends where expected.
TEST_F(MovementTest, ProbesUndoTheBlockedAxes) {
    struct Case {
        const char* what;
        int x, y, controls;
        int blockPixelX, blockPixelY;   // a pixel of the cell made solid
        int endX, endY;
    } cases[] = {
        // Robot at (800, 1000): cells of pixel x 833 (col 26), 798 (col 24), rows of y 1024 / 1044.
        {"right into A (32,24)", 800, 1000, R, 833, 1024, 800, 1000},
        {"right into B (32,44)", 800, 1000, R, 833, 1045, 800, 1000},
        {"left into A (-2,24)", 800, 1000, L, 797, 1024, 800, 1000},
        {"left into B (-2,44)", 800, 1000, L, 797, 1044, 800, 1000},
        {"down into A (-2,44)", 800, 1000, D, 798, 1045, 800, 1000},
        {"down into B (32,44)", 800, 1000, D, 832, 1045, 800, 1000},
        {"up into A (-2,24)", 800, 1000, U, 798, 1023, 800, 1000},
        {"up into B (32,24)", 800, 1000, U, 832, 1023, 800, 1000},
        {"diagonal undoes both axes", 800, 1000, D | R, 833, 1045, 800, 1000},
        {"up-left undoes both axes", 800, 1000, U | L, 797, 1023, 800, 1000},
        {"the vertical step decides the probes", 800, 1000, U | R, 834, 1030, 801, 999},
        {"probes past the right edge read block 0", 1570, 1000, R, 1569, 1030, 1570, 1000},
        {"still robot probes (14, 32)", 800, 1000, 0, 814, 1032, 800, 1000},
        {"not solid when clear of the probes", 800, 1000, R, 870, 1030, 801, 1000},
    };
    for (const Case& c : cases) {
        for (int block : {B_WALL, B_CRATE}) {
            StartTestGame();
            MakeTestMap();
            SetCell(c.blockPixelX / 32, c.blockPixelY / 32, block);
            g.playerX = c.x;
            g.playerY = c.y;
            MovePlayer(c.controls);
            EXPECT_EQ(g.playerX, c.endX) << c.what << " block " << block;
            EXPECT_EQ(g.playerY, c.endY) << c.what << " block " << block;
        }
    }
}

TEST_F(MovementTest, ABlockedStepStillTurnsTheRobot) {
    SetCell(26, 32, B_WALL);
    g.playerX = 800;
    g.playerY = 1000;
    playerObject->direction = 4;
    MovePlayer(R);
    EXPECT_EQ(g.playerX, 800);
    EXPECT_EQ(playerObject->direction, 2);
    EXPECT_EQ(playerObject->frameY, 2 * ROBOT_H);
}

TEST_F(MovementTest, ProbeBUsesThePositionLeftByProbeA) {
    // Right and down into a wall under A (-2, 44) undoes both axes; B then looks from the old place.
    SetCell(24, 32, B_WALL);   // pixel (799, 1045) -> col 24, row 32
    g.playerX = 800;
    g.playerY = 1000;
    MovePlayer(D | R);   // the down step sets A = (-2, 44), B = (32, 44)
    EXPECT_EQ(g.playerX, 800);
    EXPECT_EQ(g.playerY, 1000);
}

TEST_F(MovementTest, ProbesOutsideTheMapAnswerBlockZero) {
    // A 49 x 49 map: the world's last pixels lie outside it; block 0 is not solid.
    MakeTestMap(49, 49);
    StartTestGame();
    g.playerX = 1569;
    g.playerY = 1557;
    MovePlayer(D | R);
    EXPECT_EQ(g.playerX, 1570);
    EXPECT_EQ(g.playerY, 1558);
    EXPECT_EQ(IsSolidAt(1600, 1600), 0);
    EXPECT_EQ(IsSolidAt(-40, 10), 0);
}

TEST_F(MovementTest, IsSolidAtReadsTheBlockFlags) {
    SetCell(3, 4, B_CRATE);
    SetCell(5, 4, B_GRATE);
    EXPECT_EQ(IsSolidAt(3 * 32, 4 * 32), 1);
    EXPECT_EQ(IsSolidAt(3 * 32 + 31, 4 * 32 + 31), 1);
    EXPECT_EQ(IsSolidAt(3 * 32 + 32, 4 * 32), 0);
    EXPECT_EQ(IsSolidAt(5 * 32 + 1, 4 * 32 + 1), 0);   // stops shots, not movement
    SetCell(0, 0, B_WALL);
    EXPECT_EQ(IsSolidAt(-31, 5), 1);                   // truncation toward zero: column 0
}

TEST_F(MovementTest, AShotFiredWhileMovingStartsFromTheLastTicksPlaceAndFacing) {
    g.playerX = 800;
    g.playerY = 1000;
    MovePlayer(0);   // the robot object at (800, 1000), facing up
    MovePlayer(CTRL_RIGHT | CTRL_DOWN | CTRL_FIRE);
    std::vector<GameObject*> shots = ObjectsOfKind(OBJ_SHOT1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->x, 810);
    EXPECT_EQ(shots[0]->y, 1014);
    EXPECT_EQ(shots[0]->direction, 0);
    EXPECT_EQ(playerObject->x, 801);
    EXPECT_EQ(playerObject->y, 1001);
    EXPECT_EQ(playerObject->direction, 3);
}
