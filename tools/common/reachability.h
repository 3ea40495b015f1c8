// The level walked by the game's own movement: every place the robot reaches from its start, and
// whether it can get back from each; for the reachability test and `vxmap check`.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int REACH_MAX_X = 1600 - 30, REACH_MAX_Y = 1600 - 42;
constexpr int REACH_SPAN = REACH_MAX_X + 1;   // a position is y * REACH_SPAN + x

struct Walk {
    std::vector<int32_t> positions;   // reachable positions, y * REACH_SPAN + x, in the order found
    size_t stuck = 0;                 // of them, how many cannot get back to the start
    size_t inSolid = 0;               // of them, how many put the feet inside a solid block
    std::string examples;
};

// Searches every position reachable from the start NewGame gave with the map as it stands now. A
// trigger the robot touches would open a door; the search keeps the map as it is, so a door's
// cells and the door records are put back after every step. Needs a loaded level and NewGame.
Walk Search();

// Each door's top-left cell, found by its trigger codes on its bottom row (col -1 for a door the
// level lacks), and layer 0 as the level was loaded, doors shut.
struct DoorCells {
    int col = -1, row = -1;
};
struct Doors {
    DoorCells cells[3];
    std::vector<int16_t> shutLayer;
};
Doors FindDoors();
// A new game on the level as it was loaded, then door `which` (0 to 2; 3: all three; -1: none)
// opened fully for a search, its timer stopped. False when a door to open is missing or stays solid.
bool OpenDoorsForSearch(const Doors& doors, int which);
// The blocks of layer 0 that are not solid and where the robot's feet never stand in the walk.
std::vector<std::pair<int, int>> UnreachedOpenBlocks(const Walk& walk);
