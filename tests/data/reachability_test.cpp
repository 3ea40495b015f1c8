// The default level walked by the game's own movement: from every place the robot can reach it
// can get back to the start, and its feet never stand inside a solid block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "data_set_fixture.h"
#include "device/input.h"
#include "game/doors.h"
#include "game/game_state.h"
#include "game/player.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace {

constexpr int START_X = 800, START_Y = 1520;
constexpr int MAX_X = 1600 - 30, MAX_Y = 1600 - 42;
constexpr int SPAN = MAX_X + 1;
constexpr int MOVES[8] = {CTRL_UP, CTRL_DOWN, CTRL_LEFT, CTRL_RIGHT, CTRL_UP | CTRL_LEFT, CTRL_UP | CTRL_RIGHT,
                          CTRL_DOWN | CTRL_LEFT, CTRL_DOWN | CTRL_RIGHT};

struct Walk {
    std::vector<int32_t> positions;   // reachable positions, y * SPAN + x, in the order found
    size_t stuck = 0;                 // of them, how many cannot get back to the start
    size_t inSolid = 0;               // of them, how many put the feet inside a solid block
    std::string examples;
};

// Searches every position reachable from the start with the map as it stands now. A trigger the
// robot touches would open a door; the search keeps the map as it is, so a door's cells and the
// door records are put back after every step.
Walk Search() {
    const std::vector<int16_t> layer(levelMap.layers[0], levelMap.layers[0] + levelMap.layerCells[0]);
    auto restoreDoors = [&] {
        bool armed = false;
        for (DoorRecord& d : gameState.doors) armed = armed || d.closeTimer != 0, d.closeTimer = 0;
        if (armed) std::memcpy(levelMap.layers[0], layer.data(), layer.size() * sizeof(int16_t));
    };
    std::vector<int32_t> id(size_t(SPAN) * (MAX_Y + 1), -1);
    Walk w;
    std::vector<int32_t> next;   // eight successors per found position
    id[START_Y * SPAN + START_X] = 0;
    w.positions.push_back(START_Y * SPAN + START_X);
    for (size_t i = 0; i < w.positions.size(); ++i) {
        const int x = w.positions[i] % SPAN, y = w.positions[i] / SPAN;
        for (int move : MOVES) {
            gameState.playerX = x, gameState.playerY = y;
            MovePlayer(move);
            restoreDoors();
            const int32_t to = gameState.playerY * SPAN + gameState.playerX;
            if (id[to] < 0) {
                id[to] = int32_t(w.positions.size());
                w.positions.push_back(to);
            }
            next.push_back(id[to]);
        }
    }
    // Back from the start along the reversed steps.
    const size_t n = w.positions.size();
    std::vector<int32_t> firstFrom(n + 1, 0), from(next.size());
    for (int32_t to : next) ++firstFrom[to + 1];
    for (size_t i = 0; i < n; ++i) firstFrom[i + 1] += firstFrom[i];
    std::vector<int32_t> fill(firstFrom.begin(), firstFrom.end() - 1);
    for (size_t k = 0; k < next.size(); ++k) from[fill[next[k]]++] = int32_t(k / 8);
    std::vector<char> home(n, 0);
    std::vector<int32_t> queue = {0};
    home[0] = 1;
    for (size_t q = 0; q < queue.size(); ++q)
        for (int32_t k = firstFrom[queue[q]]; k < firstFrom[queue[q] + 1]; ++k)
            if (!home[from[k]]) home[from[k]] = 1, queue.push_back(from[k]);
    for (size_t i = 0; i < n; ++i) {
        const int x = w.positions[i] % SPAN, y = w.positions[i] / SPAN;
        const bool solidFeet = IsSolidAt(x + 14, y + 32);
        w.stuck += !home[i];
        w.inSolid += solidFeet;
        if ((!home[i] || solidFeet) && w.examples.size() < 400)
            w.examples += " (" + std::to_string(x) + "," + std::to_string(y) + (home[i] ? " feet in a solid block)" : " stuck)");
    }
    return w;
}

class Reachability : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir = get_current_dir_name();
        ASSERT_EQ(chdir(DataSetDir().c_str()), 0);
        ASSERT_EQ(DirectDrawCreate(&device), DD_OK);
        size_t length = 0;
        uint8_t* image = LoadResourceFile("LEVEL01.FMP", nullptr, 0, &length);
        ASSERT_NE(image, nullptr);
        int r = LoadLevelMap(image, length, device);
        free(image);
        ASSERT_EQ(r, 0) << LevelMapErrorText();
        ASSERT_EQ(LoadSpriteImages(device), 0) << SpriteImagesErrorText();
        ASSERT_EQ(NewGame(), 0);
    }
    void TearDown() override {
        FreeSpriteImages();
        FreeLevelMap();
        Release(device);
        if (oldDir) EXPECT_EQ(chdir(oldDir), 0);
        free(oldDir);
    }
    char* oldDir = nullptr;
    VideoDevice* device = nullptr;
};

TEST_F(Reachability, EveryReachablePlaceLeadsBackToTheStartWithTheFeetOnTheFloor) {
    // Each door by its trigger codes on the bottom row; its top-left cell is one row up.
    struct DoorCells { int col = -1, row = -1; } doors[3];
    for (int d = 0; d < 3; ++d)
        for (int y = 1; y < levelMap.mapHeight && doors[d].col < 0; ++y)
            for (int x = 0; x + 2 < levelMap.mapWidth; ++x)
                if (GetMapCell(x, y)->trigger == 11 + 12 * d && GetMapCell(x + 2, y)->trigger == 13 + 12 * d) {
                    doors[d] = {x, y - 1};
                    break;
                }
    for (int open = -1; open < 3; ++open) {
        ASSERT_EQ(NewGame(), 0);
        if (open >= 0) {
            ASSERT_GE(doors[open].col, 0) << "door " << open;
            OpenDoor(doors[open].col, doors[open].row, 8 + 12 * open, open);
            for (int t = 0; t < 100; ++t) AdvanceBlockAnims();   // to the opening's last frame
            gameState.doors[open].closeTimer = 0;
            for (int k = 0; k < 3; ++k)
                ASSERT_FALSE(GetMapCell(doors[open].col + k, doors[open].row + 1)->flags & BLKF_SOLID);
        }
        Walk w = Search();
        const char* what = open < 0 ? "doors shut" : open == 0 ? "door 0 open" : open == 1 ? "door 1 open" : "door 2 open";
        EXPECT_GT(w.positions.size(), 100000u) << what;
        EXPECT_EQ(w.stuck, 0u) << what << ":" << w.examples;
        EXPECT_EQ(w.inSolid, 0u) << what << ":" << w.examples;
    }
}

}  // namespace
