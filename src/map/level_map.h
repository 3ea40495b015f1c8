// The loaded level in memory: header values, palette, block records, animated blocks and layers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

struct BlockRecord {
    Surface* images[4];   // 0 background (always set); 1-3 foreground layers 0-2, may be null
    uint8_t unused1[12];  // file bytes 16-27, carried along
    uint8_t trigger;      // door trigger code; 0 = none
    uint8_t unused2[2];   // file bytes 29-30
    uint8_t flags;        // BLKF_*
};

constexpr uint8_t BLKF_SOLID = 0x01;
constexpr uint8_t BLKF_STOPSHOTS = 0x02;
constexpr uint8_t BLKF_SEETHROUGH = 0x10;

// One animated block, in the 16-byte layout of the file. Frame-list positions are byte offsets
// measured back from animDataEnd (negative), the file's own measure; one entry is 4 bytes.
struct BlockAnim {
    int8_t mode;          // BANIM_*
    uint8_t reload;       // loaded into ticksLeft after each step
    int8_t ticksLeft;     // countdown, signed
    uint8_t unused;
    int32_t current;      // the entry whose block is shown now
    int32_t first;        // first entry of the sequence
    int32_t end;          // one past the last entry
};
static_assert(sizeof(BlockAnim) == 16);

constexpr int8_t BANIM_END = -1;
constexpr int8_t BANIM_NONE = 0;
constexpr int8_t BANIM_LOOP = 1;
constexpr int8_t BANIM_LOOPBACK = 2;
constexpr int8_t BANIM_ONCE = 3;
constexpr int8_t BANIM_ONCEHOLD = 4;
constexpr int8_t BANIM_PP_FWD = 5;
constexpr int8_t BANIM_PP_BACK = 6;
constexpr int8_t BANIM_PP_BACK_RET = 7;
constexpr int8_t BANIM_PP_FWD_RET = 8;
constexpr int8_t BANIM_ONCEDONE = 9;

constexpr int MAPERR_NONE = 0;
constexpr int MAPERR_NOMEMORY = 1;
constexpr int MAPERR_BADFORMAT = 2;

constexpr int MAX_BLOCK_GRAPHICS = 1023;
constexpr int MAP_LAYERS = 8;

struct LevelMap {
    int loadError;
    int16_t mapWidth, mapHeight;
    int16_t blockWidth, blockHeight, blockDepth;
    int16_t blockCount, graphicCount;
    PaletteEntry palette[256];
    BlockRecord* blocks;
    // Frame list (host-order int32 block-record byte offsets, block index * 32: a 32-bit entry
    // cannot hold a pointer here), terminator slot, then the BlockAnim records in host order.
    uint8_t* animData;
    uint8_t* animDataEnd;
    uint8_t* graphics;
    int16_t* layers[MAP_LAYERS];
    Surface* blockSurfaces[MAX_BLOCK_GRAPHICS + 1];
    // Sizes of the buffers above, kept so that every lookup stays inside them.
    size_t animDataSize;          // bytes of animData
    size_t graphicsSize;          // bytes of graphics
    int32_t layerCells[MAP_LAYERS];   // cells held by each layer buffer
    int32_t frameCount;           // entries of the frame list at the start of animData
    int32_t animCount;            // animation records between the terminator slot and animDataEnd
    // The robot's start named by the level's own "STRT" chunk (world pixels of its top-left
    // corner); without one the game keeps its fixed start.
    bool hasStart;
    int16_t startX, startY;
};

extern LevelMap levelMap;

// The block a cell of layer 0 shows. Cells outside the map, and cells naming an animation the
// level does not have, answer block 0.
BlockRecord* GetMapCell(int x, int y);
// value >= 0: block index (stored as value * 32); value < 0: minus an animation number (value * 16).
void PutMapCell(int x, int y, int value);
// Animation number n (1 = the last record of the area), or null when the level has none such.
BlockAnim* GetBlockAnim(int number);
// The block a stored cell value shows (the lookup GetMapCell does after reading the cell): block
// v / 32 for v >= 0, else the current frame's block of animation -v / 16; block 0 for a value
// naming nothing the level has. The drawing passes use this on the cells they read themselves.
BlockRecord* BlockForCellValue(int value);
void AdvanceBlockAnims();
void RewindBlockAnims();
void FreeLevelMap();

// Building a small map in memory without a file, for tests of the modules that read the map.
// Frame lists and animations are given by block index; animation i of `anims` becomes animation
// number i + 1. Positions count frame-list entries.
struct AnimSetup {
    int8_t mode;
    uint8_t reload;
    int8_t ticksLeft;
    int first;     // first entry of the sequence in `frames`
    int end;       // one past its last entry
    int current;   // entry shown now
};
// Releases any map, then installs a width x height layer 0 from `cells` (stored values, row by
// row: block index * 32, or -16 * animation number; null means all 0), a copy of `blocks`
// (images as given; those surfaces stay the caller's, blockSurfaces stays empty), and, when
// animCount > 0, an animation area holding `frames` (block indices) and `anims`. Header fields
// become 32 x 32 blocks of depth 8 with graphicCount 0. 0, or -1 when the arguments do not
// describe a consistent map (nothing is installed then). FreeLevelMap releases the copies.
int InstallLevelMap(int width, int height, const int16_t* cells, const BlockRecord* blocks,
                    int blockCount, const int* frames = nullptr, int frameCount = 0,
                    const AnimSetup* anims = nullptr, int animCount = 0);
