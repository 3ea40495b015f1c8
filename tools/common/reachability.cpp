// The level walked by the game's own movement, for the reachability test and `vxmap check`.
#include "reachability.h"

#include <cstring>

#include "device/input.h"
#include "game/doors.h"
#include "game/game_state.h"
#include "game/player.h"
#include "map/level_map.h"

namespace {

constexpr int MAX_Y = REACH_MAX_Y, SPAN = REACH_SPAN;
// Search records one successor per move and gets a position back as k / 8, so the number of moves
// here and that 8 must change together.
constexpr int MOVES[8] = {CTRL_UP, CTRL_DOWN, CTRL_LEFT, CTRL_RIGHT, CTRL_UP | CTRL_LEFT, CTRL_UP | CTRL_RIGHT,
                          CTRL_DOWN | CTRL_LEFT, CTRL_DOWN | CTRL_RIGHT};

}  // namespace

// Breadth-first search over pixel positions, trying the eight moves from each, then a second
// search backwards from the start to find which positions can return. It moves the real player, so
// gameState holds the last tried move afterwards.
Walk Search() {
    const int START_X = gameState.playerX, START_Y = gameState.playerY;
    const std::vector<int16_t> layer(levelMap.layers[0], levelMap.layers[0] + levelMap.layerCells[0]);
    // A nonzero closeTimer shows that the step opened a door. Only then is layer 0 copied back,
    // which spares the copy on the other steps.
    auto restoreDoors = [&] {
        bool armed = false;
        for (DoorRecord& d : gameState.doors) armed = armed || d.closeTimer != 0, d.closeTimer = 0;
        if (armed) std::memcpy(levelMap.layers[0], layer.data(), layer.size() * sizeof(int16_t));
    };
    // Maps an encoded position to its index in w.positions, -1 while not found. With SPAN 1571, x
    // 10 and y 2 encode as 3152.
    std::vector<int32_t> id(size_t(SPAN) * (MAX_Y + 1), -1);
    Walk w;
    std::vector<int32_t> next;   // eight successors per found position
    id[START_Y * SPAN + START_X] = 0;
    w.positions.push_back(START_Y * SPAN + START_X);
    // w.positions is also the queue and grows during the loop, so it is walked by index: push_back
    // may move its elements.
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
    // Groups the steps by target: from[firstFrom[j]] up to from[firstFrom[j + 1] - 1] are the
    // positions that lead to j. With 3, 4 and 1 steps into three positions, firstFrom becomes 0,
    // 3, 7, 8.
    std::vector<int32_t> firstFrom(n + 1, 0), from(next.size());
    for (int32_t to : next) ++firstFrom[to + 1];
    for (size_t i = 0; i < n; ++i) firstFrom[i + 1] += firstFrom[i];
    // A second set of cursors, since firstFrom must keep the group bounds for the search below.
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
        // The limit is tested before adding, so the text can end slightly past 400 characters. A
        // position that fails both ways counts in both totals but is labelled stuck.
        if ((!home[i] || solidFeet) && w.examples.size() < 400)
            w.examples += " (" + std::to_string(x) + "," + std::to_string(y) + (home[i] ? " feet in a solid block)" : " stuck)");
    }
    return w;
}


Doors FindDoors() {
    Doors doors;
    // Copies the layer as it is now, so this has to run before a door is opened.
    doors.shutLayer.assign(levelMap.layers[0], levelMap.layers[0] + levelMap.layerCells[0]);
    for (int d = 0; d < 3; ++d)
        for (int y = 1; y < levelMap.mapHeight && doors.cells[d].col < 0; ++y)
            for (int x = 0; x + 2 < levelMap.mapWidth; ++x)
                if (GetMapCell(x, y)->trigger == 11 + 12 * d && GetMapCell(x + 2, y)->trigger == 13 + 12 * d) {
                    // The codes sit two cells apart on the bottom row: 11 and 13 for door 0, 23
                    // and 25 for door 1. The top row is one above, which is why y starts at 1.
                    doors.cells[d] = {x, y - 1};
                    break;
                }
    return doors;
}

bool OpenDoorsForSearch(const Doors& doors, int which) {
    // A door opened for an earlier search is shut again: NewGame leaves the cells as they are.
    std::memcpy(levelMap.layers[0], doors.shutLayer.data(), doors.shutLayer.size() * sizeof(int16_t));
    if (NewGame() != 0) return false;
    for (int d = 0; d < 3; ++d) {
        if (which != d && which != 3) continue;
        if (doors.cells[d].col < 0) return false;
        OpenDoor(doors.cells[d].col, doors.cells[d].row, 8 + 12 * d, d);
        // A running timer would look to Search like a door opened by a step.
        gameState.doors[d].closeTimer = 0;
    }
    for (int t = 0; t < 100; ++t) AdvanceBlockAnims();   // to the openings' last frames
    for (int d = 0; d < 3; ++d)
        for (int k = 0; (which == d || which == 3) && k < 3; ++k)
            if (GetMapCell(doors.cells[d].col + k, doors.cells[d].row + 1)->flags & BLKF_SOLID) return false;
    return true;
}

std::vector<std::pair<int, int>> UnreachedOpenBlocks(const Walk& w) {
    std::vector<uint8_t> reached(size_t(levelMap.mapWidth) * levelMap.mapHeight, 0);
    // Uses the same foot point as Search, (x + 14, y + 32): position (100, 50) marks column 114 /
    // 32 = 3, row 82 / 32 = 2.
    for (int32_t p : w.positions) reached[size_t((p / SPAN + 32) / 32) * levelMap.mapWidth + (p % SPAN + 14) / 32] = 1;
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < levelMap.mapHeight; ++y)
        for (int x = 0; x < levelMap.mapWidth; ++x)
            if (!(GetMapCell(x, y)->flags & BLKF_SOLID) && !reached[size_t(y) * levelMap.mapWidth + x]) out.push_back({x, y});
    return out;
}
