// The loaded level: cell lookups and writes, block animation steps, rewinding and release.
#include "map/level_map.h"

#include <cstdlib>
#include <cstring>

// Holds the one loaded level and answers which block a cell shows. A layer 0 cell of zero or above
// leads straight to a block record; a negative one leads to an animation record, whose current
// position picks a frame-list entry that names the block. AdvanceBlockAnims moves those positions,
// so cells naming the same animation change together without being rewritten. InstallLevelMap and
// FreeLevelMap replace or drop the buffers, which ends the pointers the lookups gave into them.
LevelMap levelMap;

// Answered when no map is loaded, so that GetMapCell never returns null.
static BlockRecord emptyBlock;

static constexpr int FRAME_ENTRY = 4;    // bytes per frame-list entry
static constexpr int ANIM_RECORD = 16;   // bytes per animation record

static BlockRecord* BlockAt(int index) {
    if (!levelMap.blocks || index < 0 || index >= levelMap.blockCount) {
        return levelMap.blocks && levelMap.blockCount > 0 ? &levelMap.blocks[0] : &emptyBlock;
    }
    return &levelMap.blocks[index];
}

BlockAnim* GetBlockAnim(int number) {
    if (!levelMap.animData || number < 1 || number > levelMap.animCount) return nullptr;
    return reinterpret_cast<BlockAnim*>(levelMap.animDataEnd - ANIM_RECORD * number);
}

// The block the frame-list entry at `position` (bytes back from animDataEnd) refers to; null
// when the position is not an entry of the list.
static BlockRecord* FrameBlock(int32_t position) {
    int64_t fromStart = int64_t(levelMap.animDataSize) + position;
    if (fromStart < 0 || fromStart % FRAME_ENTRY != 0) return nullptr;
    int64_t entry = fromStart / FRAME_ENTRY;
    // With 3 entries in the list, byte 12 gives entry 3 and is refused; without this bound the
    // terminator slot and the records would be read as block offsets.
    if (entry >= levelMap.frameCount) return nullptr;
    int32_t blockOffset;
    std::memcpy(&blockOffset, levelMap.animData + fromStart, sizeof blockOffset);
    if (blockOffset < 0 || blockOffset / 32 >= levelMap.blockCount) return nullptr;
    return &levelMap.blocks[blockOffset / 32];
}

// A stored 96 gives block 3 and -32 gives animation 2; -20 is no multiple of 16 and gives block 0.
BlockRecord* BlockForCellValue(int value) {
    if (value >= 0) return BlockAt(value / 32);
    int distance = -value;
    if (distance % ANIM_RECORD != 0) return BlockAt(0);
    const BlockAnim* anim = GetBlockAnim(distance / ANIM_RECORD);
    if (!anim) return BlockAt(0);
    BlockRecord* block = FrameBlock(anim->current);
    return block ? block : BlockAt(0);
}

BlockRecord* GetMapCell(int x, int y) {
    const int16_t* layer = levelMap.layers[0];
    if (!layer || x < 0 || y < 0 || x >= levelMap.mapWidth || y >= levelMap.mapHeight) return BlockAt(0);
    int64_t index = int64_t(x) + int64_t(y) * levelMap.mapWidth;
    if (index >= levelMap.layerCells[0]) return BlockAt(0);
    return BlockForCellValue(layer[index]);
}

// Takes a block index or minus an animation number, not the stored form: 3 is stored as 96, -2 as
// -32. Values from -2048 to 1023 fit the 16-bit cell; 1024 would be stored as -32768 and read back
// as animation 2048.
void PutMapCell(int x, int y, int value) {
    int16_t* layer = levelMap.layers[0];
    if (!layer || x < 0 || y < 0 || x >= levelMap.mapWidth || y >= levelMap.mapHeight) return;
    int64_t index = int64_t(x) + int64_t(y) * levelMap.mapWidth;
    if (index >= levelMap.layerCells[0]) return;
    // Unsigned arithmetic gives the 16-bit truncation without signed overflow.
    uint32_t stored = value >= 0 ? uint32_t(value) * 32u : uint32_t(value) * 16u;
    layer[index] = int16_t(uint16_t(stored));
}

// The ends are found by equality, so current has to lie on an entry of the sequence;
// AdvanceBlockAnims keeps empty sequences out.
static void StepAnim(BlockAnim* a) {
    const int32_t e = FRAME_ENTRY;
    switch (a->mode) {
    case BANIM_LOOP:
        a->current += e;
        if (a->current == a->end) a->current = a->first;
        break;
    case BANIM_LOOPBACK:
        a->current -= e;
        if (a->current == a->first - e) a->current = a->end - e;
        break;
    case BANIM_ONCE:
        a->current += e;
        if (a->current == a->end) {
            // Ends on the first entry, not the last, and stays there until RewindBlockAnims sets
            // the mode back.
            a->current = a->first;
            a->mode = BANIM_ONCEDONE;
        }
        break;
    case BANIM_ONCEHOLD:
        if (a->current != a->end - e) a->current += e;
        break;
    // Three entries play 0, 1, 2, 1, 0, 1: passing the end steps back two, so the last entry is
    // not shown twice. The _RET modes remember which direction the animation began with, which
    // RewindBlockAnims needs.
    case BANIM_PP_FWD:
    case BANIM_PP_BACK_RET:
        a->current += e;
        if (a->current == a->end) {
            a->current -= 2 * e;
            a->mode = a->mode == BANIM_PP_FWD ? BANIM_PP_FWD_RET : BANIM_PP_BACK;
            // A one-entry sequence would land before first; this puts it back on its only entry.
            if (a->current < a->first) a->current += e;
        }
        break;
    case BANIM_PP_BACK:
    case BANIM_PP_FWD_RET:
        a->current -= e;
        if (a->current == a->first - e) {
            a->current += 2 * e;
            a->mode = a->mode == BANIM_PP_BACK ? BANIM_PP_BACK_RET : BANIM_PP_FWD;
            if (a->current >= a->end) a->current -= e;
        }
        break;
    default:
        break;   // BANIM_ONCEDONE and unknown modes count down without moving
    }
}

void AdvanceBlockAnims() {
    if (!levelMap.animData) return;
    for (int n = 1; n <= levelMap.animCount; ++n) {
        BlockAnim* a = GetBlockAnim(n);
        if (a->mode == BANIM_NONE) continue;
        // The step comes when the count drops below zero, so a reload of 2 means one step every 3
        // calls and 0 a step on each call.
        a->ticksLeft = int8_t(uint8_t(a->ticksLeft) - 1u);
        if (a->ticksLeft >= 0) continue;
        a->ticksLeft = int8_t(a->reload);
        if (a->first == a->end) continue;
        StepAnim(a);
    }
}

void RewindBlockAnims() {
    if (!levelMap.animData) return;
    for (int n = 1; n <= levelMap.animCount; ++n) {
        BlockAnim* a = GetBlockAnim(n);
        if (a->mode == BANIM_PP_FWD_RET) a->mode = BANIM_PP_FWD;
        else if (a->mode == BANIM_PP_BACK_RET) a->mode = BANIM_PP_BACK;
        else if (a->mode == BANIM_ONCEDONE) a->mode = BANIM_ONCE;
        // Backward modes begin on the last entry. For an empty sequence, end minus one entry would
        // lie before first, so first is used.
        if (a->mode == BANIM_LOOPBACK || a->mode == BANIM_PP_BACK)
            a->current = a->first == a->end ? a->first : a->end - FRAME_ENTRY;
        else
            a->current = a->first;
        a->ticksLeft = int8_t(a->reload);
    }
}

// A repeated call finds null pointers and releases nothing. Map size and blockCount keep their old
// values, so the lookups depend on testing the pointers.
void FreeLevelMap() {
    for (int i = 0; i < MAP_LAYERS; ++i) {
        std::free(levelMap.layers[i]);
        levelMap.layers[i] = nullptr;
        levelMap.layerCells[i] = 0;
    }
    std::free(levelMap.graphics);
    levelMap.graphics = nullptr;
    levelMap.graphicsSize = 0;
    std::free(levelMap.blocks);
    levelMap.blocks = nullptr;
    std::free(levelMap.animData);
    levelMap.animData = nullptr;
    // Cleared rather than left dangling: nothing may measure from a released area.
    levelMap.animDataEnd = nullptr;
    levelMap.animDataSize = 0;
    levelMap.frameCount = 0;
    levelMap.animCount = 0;
    levelMap.hasStart = false;
    // Stops at the first null, so the surfaces have to be packed from slot 0; one after a gap
    // would not be released.
    for (int i = 0; i <= MAX_BLOCK_GRAPHICS && levelMap.blockSurfaces[i]; ++i) {
        Release(levelMap.blockSurfaces[i]);
        levelMap.blockSurfaces[i] = nullptr;
    }
}

static void PutNative32(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

int InstallLevelMap(int width, int height, const int16_t* cells, const BlockRecord* blocks,
                    int blockCount, const int* frames, int frameCount, const AnimSetup* anims,
                    int animCount) {
    // Runs before the checks, so a refused call leaves no map loaded, and the arguments must not
    // point into the current map's buffers.
    FreeLevelMap();
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || blockCount < 0 ||
        blockCount > 32767 || frameCount < 0 || animCount < 0 || (frameCount > 0 && !frames) ||
        (animCount > 0 && !anims) || (blockCount > 0 && !blocks))
        return -1;
    for (int i = 0; i < frameCount; ++i)
        if (frames[i] < 0 || frames[i] >= blockCount) return -1;
    for (int i = 0; i < animCount; ++i) {
        const AnimSetup& s = anims[i];
        if (s.first < 0 || s.first > s.end || s.end > frameCount || s.current < 0 || s.current >= frameCount)
            return -1;
    }
    size_t cellCount = size_t(width) * size_t(height);
    int16_t* layer = static_cast<int16_t*>(std::calloc(cellCount, sizeof(int16_t)));
    // At least one record is allocated, as calloc of zero elements may return null and would look
    // like a failure.
    BlockRecord* records = static_cast<BlockRecord*>(std::calloc(blockCount > 0 ? blockCount : 1, sizeof(BlockRecord)));
    // The extra record is the terminator slot: 3 frames and 2 animations take 12 + 48 = 60 bytes.
    size_t animSize = animCount > 0 ? size_t(frameCount) * FRAME_ENTRY + ANIM_RECORD * size_t(animCount + 1) : 0;
    uint8_t* area = animSize ? static_cast<uint8_t*>(std::calloc(animSize, 1)) : nullptr;
    if (!layer || !records || (animSize && !area)) {
        std::free(layer);
        std::free(records);
        std::free(area);
        return -1;
    }
    if (cells) std::memcpy(layer, cells, cellCount * sizeof(int16_t));
    if (blockCount > 0) std::memcpy(records, blocks, size_t(blockCount) * sizeof(BlockRecord));
    if (area) {
        for (int i = 0; i < frameCount; ++i) PutNative32(area + FRAME_ENTRY * i, frames[i] * 32);
        // Read as a record, the slot has mode -1, BANIM_END.
        area[size_t(frameCount) * FRAME_ENTRY] = 0xFF;
        // Positions count back from the end of the area: in 60 bytes, entry 0 is -60 and entry 1
        // is -56.
        int32_t listStart = -int32_t(animSize);
        for (int i = 0; i < animCount; ++i) {
            BlockAnim* a = reinterpret_cast<BlockAnim*>(area + animSize - ANIM_RECORD * size_t(i + 1));
            a->mode = anims[i].mode;
            a->reload = anims[i].reload;
            a->ticksLeft = anims[i].ticksLeft;
            a->current = listStart + FRAME_ENTRY * anims[i].current;
            a->first = listStart + FRAME_ENTRY * anims[i].first;
            a->end = listStart + FRAME_ENTRY * anims[i].end;
        }
    }
    levelMap.loadError = MAPERR_NONE;
    levelMap.mapWidth = int16_t(width);
    levelMap.mapHeight = int16_t(height);
    levelMap.blockWidth = levelMap.blockHeight = 32;
    levelMap.blockDepth = 8;
    levelMap.blockCount = int16_t(blockCount);
    levelMap.graphicCount = 0;
    levelMap.layers[0] = layer;
    levelMap.layerCells[0] = int32_t(cellCount);
    levelMap.blocks = records;
    levelMap.animData = area;
    levelMap.animDataEnd = area ? area + animSize : nullptr;
    levelMap.animDataSize = animSize;
    levelMap.frameCount = area ? frameCount : 0;
    levelMap.animCount = area ? animCount : 0;
    return 0;
}
