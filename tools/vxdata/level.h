// A level: a text map of data/ (level.txt, level2.txt, ...) compiled into block records, animations and its ".FMP".
#pragma once
#include <string>
#include <vector>

#include "art.h"

struct BlockDef {
    int images[4] = {0, -1, -1, -1};   // graphic indices; -1 = no image (image 0 is always set)
    uint8_t trigger = 0;
    uint8_t flags = 0;
};

struct AnimDef {
    int8_t mode = 0;
    uint8_t reload = 0;
    std::vector<int> frames;   // block indices
};

struct LevelBuild {
    int width = 0, height = 0;
    std::vector<Img> graphics;       // 32 x 32 each
    std::vector<BlockDef> blocks;    // block 0 is the empty block
    std::vector<AnimDef> anims;      // anims[n - 1] is animation n
    std::vector<int16_t> cells;      // layer 0 as stored in the file
    // The robot's start the source names ("start X,Y"), written as the "STRT" chunk; without it the
    // game's fixed start.
    bool hasStart = false;
    int startX = 0, startY = 0;
};

// Reads the map and legend and builds every block, graphic and animation. False with a message.
bool BuildLevel(const std::string& mapPath, LevelBuild* out);
// The chunked "FORM"/"FMAP" file of the level with the given palette.
Bytes WriteLevelFile(const LevelBuild& level, const Palette256& palette);
// The block a cell shows at rest (animations on their first frame).
int CellBlock(const LevelBuild& level, int x, int y);
