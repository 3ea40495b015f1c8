// Every level of the data set walked by the game's own movement: from every place the robot can
// reach it can get back to the start, its feet never stand inside a solid block, the map's
// foreground never hides most of it, and with the doors open it reaches every open block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "data_set_fixture.h"
#include "reachability.h"
#include "device/input.h"
#include "game/doors.h"
#include "game/game_state.h"
#include "game/player.h"
#include "map/layer_draw.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace {

constexpr int SPAN = REACH_SPAN;

// The cells just north of a wall or holding a door's lintel, read from the level's source: the
// legend names each character's kind.
std::vector<uint8_t> WallTopCells(const std::string& source) {
    std::vector<uint8_t> cells(50 * 50, 0);
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/data/" + source);
    std::string line;
    std::set<char> walls, doors;
    std::vector<std::string> rows;
    bool inMap = false;
    while (std::getline(in, line)) {
        if (inMap) {
            if (line.size() == 52 && line.front() == '|') rows.push_back(line.substr(1, 50));
        } else if (line.rfind("legend '", 0) == 0 && line.size() > 12) {
            std::string kind = line.substr(line.find('=') + 2);
            kind = kind.substr(0, kind.find_first_of(" #"));
            if (kind.rfind("wall", 0) == 0) walls.insert(line[8]);
            if (kind.rfind("door", 0) == 0) doors.insert(line[8]);
        } else if (line == "map") {
            inMap = true;
        }
    }
    for (int y = 0; y + 1 < int(rows.size()); ++y)
        for (int x = 0; x < 50; ++x) {
            char here = rows[y][x], below = rows[y + 1][x];
            bool lintel = doors.count(here) && below == here;
            bool aboveWall = !walls.count(here) && !doors.count(here) && walls.count(below);
            cells[y * 50 + x] = lintel || aboveWall;
        }
    return cells;
}

// Which world pixels the map's foreground layer covers in the given cells, drawn by the game's
// own pass view by view.
std::vector<uint8_t> ForegroundMask(const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> mask(1600 * 1600, 0);
    Surface* view = CreateMemorySurface(640, 480);
    if (!view) return mask;
    for (int cy : {0, 480, 960, 1120})
        for (int cx : {0, 640, 960}) {
            SurfaceDesc d{};
            if (Lock(view, nullptr, &d, DDLOCK_WAIT) != DD_OK) continue;
            for (int y = 0; y < 480; ++y) std::memset(d.lpSurface + y * d.lPitch, 0, 640);
            Unlock(view);
            DrawForegroundBlocks(view, cx, cy, 0);
            if (Lock(view, nullptr, &d, DDLOCK_WAIT) != DD_OK) continue;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    if (d.lpSurface[y * d.lPitch + x] && cells[(cy + y) / 32 * 50 + (cx + x) / 32])
                        mask[size_t(cy + y) * 1600 + cx + x] = 1;
            Unlock(view);
        }
    Release(view);
    return mask;
}

struct LevelSource {
    const char* file;
    const char* source;                      // its text map in data/
    std::vector<std::pair<int, int>> shut;   // open blocks no robot can reach, as the level always had them
};

class Reachability : public ::testing::TestWithParam<LevelSource> {
protected:
    void SetUp() override {
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(DataSetDir());
        ASSERT_EQ(DirectDrawCreate(&device), DD_OK);
        size_t length = 0;
        uint8_t* image = LoadResourceFile(GetParam().file, nullptr, 0, &length);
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
        if (!oldDir.empty()) std::filesystem::current_path(oldDir);
    }
    std::filesystem::path oldDir;
    VideoDevice* device = nullptr;
};

TEST_P(Reachability, EveryReachablePlaceLeadsBackToTheStartWithTheFeetOnTheFloorAndTheRobotInSight) {
    const Doors doors = FindDoors();
    const std::vector<uint8_t> wallTops = WallTopCells(GetParam().source);
    ASSERT_GT(std::count(wallTops.begin(), wallTops.end(), 1), 100);
    // Doors shut, each door open on its own, then all three open (a door may lie beyond another).
    for (int open = -1; open < 4; ++open) {
        ASSERT_TRUE(OpenDoorsForSearch(doors, open)) << "door " << open << " is missing or stays shut";
        Walk w = Search();
        const char* what = open < 0    ? "doors shut"
                           : open == 0 ? "door 0 open"
                           : open == 1 ? "door 1 open"
                           : open == 2 ? "door 2 open"
                                       : "every door open";
        EXPECT_GT(w.positions.size(), 100000u) << what;
        EXPECT_EQ(w.stuck, 0u) << what << ":" << w.examples;
        EXPECT_EQ(w.inSolid, 0u) << what << ":" << w.examples;

        // The robot, facing down, at every reachable place: the edges of wall tops and door
        // lintels drawn in front of it hide at most a band across its feet, less than a third of it.
        std::vector<uint8_t> mask = ForegroundMask(wallTops);
        const uint8_t* robot = SheetPixels(RobotImage) + 4 * 30 * 42;
        int inked = 0;
        for (int k = 0; k < 30 * 42; ++k) inked += robot[k] != 0;
        int worst = 0, worstX = 0, worstY = 0;
        for (int32_t p : w.positions) {
            const int x = p % SPAN, y = p / SPAN;
            bool near = false;
            for (int r = y / 32; r <= (y + 41) / 32; ++r)
                for (int c = x / 32; c <= (x + 29) / 32; ++c) near = near || wallTops[r * 50 + c];
            if (!near) continue;
            int hidden = 0;
            for (int j = 0; j < 42; ++j)
                for (int i = 0; i < 30; ++i) hidden += robot[j * 30 + i] && mask[size_t(y + j) * 1600 + x + i];
            if (hidden > worst) worst = hidden, worstX = x, worstY = y;
        }
        EXPECT_LE(worst * 3, inked) << what << ": " << worst << " of the robot's " << inked
                                    << " pixels hidden at " << worstX << "," << worstY;

        // With every door open, the robot's feet reach every block that is not solid: no open
        // area is shut off.
        if (open != 3) continue;
        std::string unreached;
        int count = 0;
        for (const auto& cell : UnreachedOpenBlocks(w))
            if (std::find(GetParam().shut.begin(), GetParam().shut.end(), cell) == GetParam().shut.end() && ++count <= 20)
                unreached += " (" + std::to_string(cell.first) + "," + std::to_string(cell.second) + ")";
        EXPECT_EQ(count, 0) << "open blocks the robot never reaches:" << unreached;
    }
}

INSTANTIATE_TEST_SUITE_P(DataSet, Reachability,
                         // The first level's two blocks between the parked shuttle, its crates, a
                         // barrel and the wall stay as they were: the default game does not change.
                         ::testing::Values(LevelSource{"LEVEL01.FMP", "level.txt", {{14, 8}, {15, 8}}},
                                           LevelSource{"LEVEL02.FMP", "level2.txt", {}},
                                           LevelSource{"LEVEL03.FMP", "level3.txt", {}}),
                         [](const ::testing::TestParamInfo<LevelSource>& info) {
                             return std::string(info.param.file).substr(0, 7);
                         });

}  // namespace
