// The "FORM"/"FMAP" map reader: chunk walk, decoders, the limits a map must keep, and linking.
#include "map/level_loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "map/block_graphics.h"
#include "map/level_map.h"

// One buffer serves every load: LoadLevelMap empties it at the start, and a failing step writes
// its reason here. The pointer LevelMapErrorText returns therefore shows the latest load's text,
// and reasons longer than 199 characters are cut.
static char errorText[200];

// The raw "BKDT" bytes, kept only while a load runs: the records are built after the surfaces.
static uint8_t* rawBlocks = nullptr;
static size_t rawBlocksSize = 0;
// Set by DecodeHeader and tested in CheckLimits. Like the other statics here it outlives a load,
// so LoadLevelMap must reset it or a map without a header could pass on the previous map's.
static bool haveHeader = false;
// Without a palette every colour would be black: the level would play unseen.
static bool havePalette = false;

const char* LevelMapErrorText() { return errorText; }

// Returns -1 in each case, so a check can record its code and reason and leave its function in one
// statement.
static int Refuse(int error, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText, sizeof errorText, format, args);
    va_end(args);
    levelMap.loadError = error;
    return -1;
}

// Only the "FORM" and chunk lengths are big-endian; the numbers inside the chunks go through LE16
// and LE32. The bytes 00 00 01 00 are 256 here and 65536 in LE32.
static uint32_t BE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
static uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The result is signed: FF FF gives -1. Header sizes can thus come out negative, which CheckLimits
// refuses, and negative layer cells name animations.
static int16_t LE16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// A chunk id as printable text for the reasons, whatever bytes the file holds.
struct IdText {
    char text[5];
    explicit IdText(const uint8_t* id) {
        for (int i = 0; i < 4; ++i) text[i] = id[i] >= 0x20 && id[i] < 0x7F ? char(id[i]) : '?';
        text[4] = 0;
    }
};

static void PutNative32(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

// An empty chunk still gets a one-byte allocation, because malloc(0) may return null and would
// pass for lack of memory. The caller owns the copy.
static uint8_t* CopyChunk(const uint8_t* data, size_t n) {
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (copy && n) std::memcpy(copy, data, n);
    return copy;
}

// Adding 1 makes depth 15 take two bytes like 16: 16 / 8 and 17 / 8 both give 2, while 8, 24 and
// 32 still give 1, 3 and 4.
static int BytesPerPixel(int depth) { return (depth + 1) / 8; }

// Only the length is checked here. The values are judged in CheckLimits once the walk is over,
// since chunks may come in any order and the limits compare them with one another.
static int DecodeHeader(const uint8_t* d, size_t n) {
    if (n < 24) return Refuse(MAPERR_BADFORMAT, "\"MPHD\" is %zu bytes, shorter than 24", n);
    levelMap.mapWidth = LE16(d + 4);
    levelMap.mapHeight = LE16(d + 6);
    levelMap.blockWidth = LE16(d + 12);
    levelMap.blockHeight = LE16(d + 14);
    levelMap.blockDepth = LE16(d + 16);
    levelMap.blockCount = LE16(d + 20);
    levelMap.graphicCount = LE16(d + 22);
    haveHeader = true;
    return 0;
}

static int DecodePalette(const uint8_t* d, size_t n) {
    if (n < 768) return Refuse(MAPERR_BADFORMAT, "\"CMAP\" is %zu bytes, shorter than 768", n);
    havePalette = true;
    for (int i = 0; i < 256; ++i) levelMap.palette[i] = {d[3 * i], d[3 * i + 1], d[3 * i + 2], 0};
    return 0;
}

// A later chunk of the same kind replaces the earlier one.
static int DecodeLayer(int layer, const uint8_t* d, size_t n) {
    // The old layer is released and its fields cleared before the new allocation, so a failure
    // leaves null and 0 cells rather than a dangling pointer for the later FreeLevelMap.
    std::free(levelMap.layers[layer]);
    levelMap.layers[layer] = nullptr;
    levelMap.layerCells[layer] = 0;
    // An odd last byte is dropped: 5 bytes make 2 cells. Whether there are enough cells for the
    // map is checked in CheckLimits.
    size_t cells = n / 2;
    int16_t* buffer = static_cast<int16_t*>(std::malloc(cells ? cells * 2 : 1));
    if (!buffer) return Refuse(MAPERR_NOMEMORY, "out of memory for layer %d", layer);
    for (size_t i = 0; i < cells; ++i) buffer[i] = LE16(d + 2 * i);
    levelMap.layers[layer] = buffer;
    levelMap.layerCells[layer] = int32_t(cells);
    return 0;
}

// The world the game plays in is 1600 x 1600 pixels whatever the map's size; the robot is 30 x 42.
constexpr int START_MAX_X = 1600 - 30, START_MAX_Y = 1600 - 42;

static int DecodeStart(const uint8_t* d, size_t n) {
    if (n < 4) return Refuse(MAPERR_BADFORMAT, "\"STRT\" is %zu bytes, shorter than 4", n);
    int x = LE16(d), y = LE16(d + 2);
    // These limits don't depend on the header, so they can be tested during the walk. Both ends
    // are allowed: 1570, 1558 is the furthest start accepted.
    if (x < 0 || y < 0 || x > START_MAX_X || y > START_MAX_Y)
        return Refuse(MAPERR_BADFORMAT, "\"STRT\" puts the robot at %d, %d, outside 0, 0 to %d, %d", x, y,
                      START_MAX_X, START_MAX_Y);
    levelMap.hasStart = true;
    levelMap.startX = int16_t(x);
    levelMap.startY = int16_t(y);
    return 0;
}

static int DecodeChunk(const uint8_t* id, const uint8_t* d, size_t n) {
    if (std::memcmp(id, "MPHD", 4) == 0) return DecodeHeader(d, n);
    if (std::memcmp(id, "STRT", 4) == 0) return DecodeStart(d, n);
    if (std::memcmp(id, "CMAP", 4) == 0) return DecodePalette(d, n);
    if (std::memcmp(id, "BODY", 4) == 0) return DecodeLayer(0, d, n);
    // The digit is the layer's index, so "LYR3" fills layer 3. "LYR0" and "LYR8" match nothing
    // here or below and are skipped as unknown chunks.
    if (std::memcmp(id, "LYR", 3) == 0 && id[3] >= '1' && id[3] <= '7') return DecodeLayer(id[3] - '0', d, n);
    // The three chunks kept as raw bytes differ only in where they are stored, so these two
    // pointers let them share the replace-and-copy code below.
    uint8_t** target = nullptr;
    size_t* size = nullptr;
    if (std::memcmp(id, "BKDT", 4) == 0) {
        target = &rawBlocks;
        size = &rawBlocksSize;
    } else if (std::memcmp(id, "ANDT", 4) == 0) {
        target = &levelMap.animData;
        size = &levelMap.animDataSize;
    } else if (std::memcmp(id, "BGFX", 4) == 0) {
        target = &levelMap.graphics;
        size = &levelMap.graphicsSize;
    } else {
        return 0;   // not ours: skipped by its length
    }
    std::free(*target);
    *target = nullptr;
    *size = 0;
    uint8_t* copy = CopyChunk(d, n);
    if (!copy) return Refuse(MAPERR_NOMEMORY, "out of memory for chunk \"%s\"", IdText(id).text);
    *target = copy;
    *size = n;
    // One past the last byte. Animation positions are byte offsets back from this point, so it has
    // to follow each new copy.
    if (target == &levelMap.animData) levelMap.animDataEnd = copy + n;
    return 0;
}

static const char* const DOOR_TRIGGERS[] = {"\x0b\x0c\x0d", "\x17\x18\x19", "\x23\x24\x25"};

// Finds the terminator slot, checks the frame list and every record, and turns the records into
// host order in place. Leaves frameCount and animCount set.
static int CheckAnimations() {
    // The frame list of 4-byte entries fills the front of the chunk, and 16-byte records are
    // stacked from its end towards the front until a slot that begins with 0xFF. With 64 bytes and
    // two records, the terminator is at byte 16 and the list has 16 bytes, or 4 frames.
    size_t n = levelMap.animDataSize;
    uint8_t* data = levelMap.animData;
    if (n % 4 != 0) return Refuse(MAPERR_BADFORMAT, "\"ANDT\" is %zu bytes, not a multiple of 4", n);
    size_t records = 0;
    for (;;) {
        // Must come before the read below: it keeps the unsigned subtraction from wrapping when
        // the chunk is empty or has no terminator.
        if (16 * (records + 1) > n) return Refuse(MAPERR_BADFORMAT, "\"ANDT\" has no terminator slot");
        if (data[n - 16 * (records + 1)] == 0xFF) break;
        ++records;
    }
    size_t listBytes = n - 16 * (records + 1);
    size_t frames = listBytes / 4;
    // A layer cell is 16 bits wide and names animation k as -16 * k, so -32768, its lowest value,
    // reaches animation 2048 and no further.
    if (records > 2048) return Refuse(MAPERR_BADFORMAT, "\"ANDT\" holds %zu animations, more than 2048", records);
    for (size_t i = 0; i < frames; ++i) {
        int32_t offset = int32_t(LE32(data + 4 * i));
        // An entry is a byte offset into the 32-byte block records: 96 names record 3, and 100 is
        // refused.
        if (offset < 0 || offset % 32 != 0 || offset / 32 >= levelMap.blockCount)
            return Refuse(MAPERR_BADFORMAT, "frame-list entry %zu (%d) does not name one of the %d block records",
                          i, offset, levelMap.blockCount);
        PutNative32(data + 4 * i, offset);
    }
    for (size_t k = 1; k <= records; ++k) {
        uint8_t* r = data + n - 16 * k;
        int32_t pos[3] = {int32_t(LE32(r + 4)), int32_t(LE32(r + 8)), int32_t(LE32(r + 12))};
        int64_t at[3];
        for (int j = 0; j < 3; ++j) {
            // Positions count from the chunk's end. In a 64-byte chunk with a 16-byte list, -64 is
            // the first entry and -48 is just past the last, which is allowed as an end. The sum
            // is 64-bit so that no file value can overflow it.
            at[j] = int64_t(n) + pos[j];
            if (at[j] < 0 || at[j] > int64_t(listBytes) || at[j] % 4 != 0)
                return Refuse(MAPERR_BADFORMAT, "animation %zu: position %d lies outside the frame list", k, pos[j]);
        }
        int64_t current = at[0], first = at[1], end = at[2];
        // The end is exclusive. When first equals end the range is empty, and current then only
        // has to lie somewhere in the list.
        bool inSequence = first < end ? current >= first && current < end : current < int64_t(listBytes);
        if (first > end || !inSequence)
            return Refuse(MAPERR_BADFORMAT, "animation %zu: current %d, first %d, end %d are not a sequence of the frame list",
                          k, pos[0], pos[1], pos[2]);
        for (int j = 0; j < 3; ++j) PutNative32(r + 4 + 4 * j, pos[j]);
    }
    levelMap.frameCount = int32_t(frames);
    levelMap.animCount = int32_t(records);
    return 0;
}

// The order matters: the tests for missing chunks come before their data is read, and the size
// tests before the loops that index by those sizes.
static int CheckLimits() {
    LevelMap& m = levelMap;
    if (!haveHeader) return Refuse(MAPERR_BADFORMAT, "no \"MPHD\" chunk");
    if (!havePalette) return Refuse(MAPERR_BADFORMAT, "no \"CMAP\" chunk");
    if (!rawBlocks) return Refuse(MAPERR_BADFORMAT, "no \"BKDT\" chunk");
    if (!m.graphics) return Refuse(MAPERR_BADFORMAT, "no \"BGFX\" chunk");
    if (!m.layers[0]) return Refuse(MAPERR_BADFORMAT, "no \"BODY\" chunk");
    if (m.mapWidth <= 0 || m.mapHeight <= 0 || m.blockWidth <= 0 || m.blockHeight <= 0 || m.blockCount <= 0)
        return Refuse(MAPERR_BADFORMAT, "negative or zero size in \"MPHD\" (map %d x %d, block %d x %d, %d block records)",
                      m.mapWidth, m.mapHeight, m.blockWidth, m.blockHeight, m.blockCount);
    // 50 blocks of 32 pixels are 1600, so the map covers at least the whole world the game plays
    // in.
    if (m.mapWidth < 50 || m.mapHeight < 50)
        return Refuse(MAPERR_BADFORMAT, "map of %d x %d blocks is smaller than 50 x 50", m.mapWidth, m.mapHeight);
    if (m.blockWidth != 32 || m.blockHeight != 32)
        return Refuse(MAPERR_BADFORMAT, "block size %d x %d is not 32 x 32", m.blockWidth, m.blockHeight);
    int d = m.blockDepth;
    if (d != 8 && d != 15 && d != 16 && d != 24 && d != 32)
        return Refuse(MAPERR_BADFORMAT, "unsupported depth %d (8, 15, 16, 24 or 32)", d);
    if (m.graphicCount <= 0 || m.graphicCount > MAX_BLOCK_GRAPHICS)
        return Refuse(MAPERR_BADFORMAT, "graphicCount %d is not within 1 to %d", m.graphicCount, MAX_BLOCK_GRAPHICS);
    if (rawBlocksSize < size_t(m.blockCount) * 32)
        return Refuse(MAPERR_BADFORMAT, "\"BKDT\" is %zu bytes, shorter than %d records of 32", rawBlocksSize, m.blockCount);
    size_t graphicSize = size_t(m.blockWidth) * m.blockHeight * BytesPerPixel(d);
    if (m.graphicsSize < graphicSize * m.graphicCount)
        return Refuse(MAPERR_BADFORMAT, "\"BGFX\" is %zu bytes, shorter than %d graphics of %zu",
                      m.graphicsSize, m.graphicCount, graphicSize);
    // Both sizes come from 16-bit fields, so the product is at most 32767 * 32767 and fits in 32
    // bits.
    int32_t cells = int32_t(m.mapWidth) * m.mapHeight;
    for (int i = 0; i < MAP_LAYERS; ++i)
        if (m.layers[i] && m.layerCells[i] < cells)
            return Refuse(MAPERR_BADFORMAT, "layer %d holds %d cells, fewer than %d x %d", i, m.layerCells[i],
                          m.mapWidth, m.mapHeight);
    for (int b = 0; b < m.blockCount; ++b) {
        for (int image = 0; image < 4; ++image) {
            int64_t offset = int32_t(LE32(rawBlocks + 32 * b + 4 * image));
            // Offset 0 means "no image" for images 1 to 3, but for image 0 it is the first
            // graphic. LinkBlocks makes the same distinction.
            if (image > 0 && offset == 0) continue;
            // The offset is in bytes and is rounded down to a graphic. At depth 16 a graphic has
            // 2048 bytes, so 4096 and 5000 both select graphic 2. LinkBlocks divides in the same
            // way and relies on this test for its index.
            if (offset < 0 || offset / int64_t(graphicSize) >= m.graphicCount)
                return Refuse(MAPERR_BADFORMAT, "block %d: image %d offset %lld lies outside \"BGFX\"", b, image,
                              static_cast<long long>(offset));
        }
    }
    // Has to run before the cell and door checks, which compare against the animCount it sets.
    if (m.animData && CheckAnimations() != 0) return -1;
    for (int32_t i = 0; i < cells; ++i) {
        int v = m.layers[0][i];
        // Zero and above is a byte offset into the 32-byte block records, so 64 names block 2.
        // Below zero, animations are numbered from 1 in steps of 16: -48 names animation 3, and
        // -40 names nothing.
        bool named = v >= 0 ? v / 32 < m.blockCount : (-v) % 16 == 0 && (-v) / 16 <= m.animCount;
        if (!named)
            return Refuse(MAPERR_BADFORMAT, "cell (%d, %d) of layer 0 holds %d, which names no %s of the level",
                          i % m.mapWidth, i / m.mapWidth, v, v >= 0 ? "block" : "animation");
    }
    for (int b = 0; b < m.blockCount; ++b) {
        uint8_t trigger = rawBlocks[32 * b + 28];
        for (int door = 0; door < 3; ++door) {
            // The search covers exactly 3 bytes, which leaves out the string's terminating zero.
            // Door 1, for instance, needs animations 20 to 31, so at least 31 must exist.
            if (trigger && std::memchr(DOOR_TRIGGERS[door], trigger, 3) && m.animCount < 19 + 12 * door)
                return Refuse(MAPERR_BADFORMAT, "block %d opens door %d (trigger %d) but animations %d to %d are missing",
                              b, door, trigger, 8 + 12 * door, 19 + 12 * door);
        }
    }
    return 0;
}

// Builds the in-memory block records from the raw "BKDT" bytes, images linked to surfaces.
static int LinkBlocks() {
    // Runs only after CheckLimits and CreateBlockSurfaces have succeeded, so each offset here
    // divides to an index below graphicCount.
    LevelMap& m = levelMap;
    size_t graphicSize = size_t(m.blockWidth) * m.blockHeight * BytesPerPixel(m.blockDepth);
    m.blocks = static_cast<BlockRecord*>(std::calloc(size_t(m.blockCount), sizeof(BlockRecord)));
    if (!m.blocks) return Refuse(MAPERR_NOMEMORY, "out of memory for the block records");
    for (int b = 0; b < m.blockCount; ++b) {
        const uint8_t* raw = rawBlocks + 32 * b;
        BlockRecord& r = m.blocks[b];
        for (int image = 0; image < 4; ++image) {
            uint32_t offset = LE32(raw + 4 * image);
            r.images[image] = image == 0 || offset ? m.blockSurfaces[offset / graphicSize] : nullptr;
        }
        // Fields are copied one by one because the file's record holds 4-byte offsets where
        // BlockRecord holds pointers, so the two layouts can't be overlaid.
        std::memcpy(r.unused1, raw + 16, 12);
        r.trigger = raw[28];
        std::memcpy(r.unused2, raw + 29, 2);
        r.flags = raw[31];
    }
    return 0;
}

static int ReadMap(const uint8_t* image, size_t size, VideoDevice* directDraw) {
    if (!image || size < 12) return Refuse(MAPERR_BADFORMAT, "file of %zu bytes is too short for a map", image ? size : 0);
    if (std::memcmp(image, "FORM", 4) != 0) return Refuse(MAPERR_BADFORMAT, "does not begin with \"FORM\"");
    // The stored length leaves out the 8 bytes of id and length. The sum is 64-bit, so even the
    // largest length can't wrap. Bytes after this end are ignored.
    uint64_t total = uint64_t(BE32(image + 4)) + 8;
    if (total > size)
        return Refuse(MAPERR_BADFORMAT, "\"FORM\" length %llu runs beyond the %zu-byte image",
                      static_cast<unsigned long long>(total - 8), size);
    if (std::memcmp(image + 8, "FMAP", 4) != 0) return Refuse(MAPERR_BADFORMAT, "\"FORM\" is not of type \"FMAP\"");
    // The walk starts at 12 and stops on equality, so a smaller total would make its unsigned
    // subtraction wrap.
    if (total < 12)
        return Refuse(MAPERR_BADFORMAT, "\"FORM\" length %llu is shorter than its type",
                      static_cast<unsigned long long>(total - 8));
    uint64_t position = 12;
    while (position != total) {
        if (total - position < 8)
            return Refuse(MAPERR_BADFORMAT, "the chunk walk does not end at the end of \"FORM\": %llu bytes left over",
                          static_cast<unsigned long long>(total - position));
        const uint8_t* id = image + position;
        uint64_t n = BE32(id + 4);
        if (n > total - position - 8)
            return Refuse(MAPERR_BADFORMAT, "chunk \"%s\" at byte %llu (%llu bytes) runs past the end of \"FORM\"",
                          IdText(id).text, static_cast<unsigned long long>(position),
                          static_cast<unsigned long long>(n));
        if (DecodeChunk(id, id + 8, size_t(n)) != 0) return -1;
        // Odd lengths get no padding byte: a 5-byte chunk moves the walk on by exactly 13.
        position += 8 + n;
    }
    if (CheckLimits() != 0) return -1;
    if (CreateBlockSurfaces(directDraw) != 0) {
        std::snprintf(errorText, sizeof errorText, "the block surfaces could not be created and filled");
        return -1;
    }
    return LinkBlocks();
}

// The image is only read and its chunks are copied, so the level keeps no pointer into it. The
// previous level is released first, even if the new one is then refused.
int LoadLevelMap(const uint8_t* image, size_t size, VideoDevice* directDraw) {
    FreeLevelMap();
    levelMap.loadError = MAPERR_NONE;
    errorText[0] = 0;
    haveHeader = false;
    havePalette = false;
    int result = ReadMap(image, size, directDraw);
    std::free(rawBlocks);
    rawBlocks = nullptr;
    rawBlocksSize = 0;
    // A refused map is released whole, so that nothing half-checked stays reachable.
    if (result != 0) FreeLevelMap();
    // The reason stays readable after a refusal, as errorText isn't part of levelMap.
    return result;
}
