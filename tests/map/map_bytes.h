// Byte-level pieces of map files for the tests: chunks with big-endian lengths, little-endian fields.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file_writers.h"
#include "map/level_map.h"

namespace mapbytes {

inline void PutBE32At(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

// A chunk: id, big-endian length, data, no pad byte after an odd length.
inline Bytes Chunk(const char* id, const Bytes& data) {
    Bytes out(id, id + 4);
    PutBE32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes Form(const std::vector<Bytes>& chunks) {
    Bytes out = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'F', 'M', 'A', 'P'};
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    PutBE32At(out, 4, uint32_t(out.size() - 8));
    return out;
}

struct Header {
    int16_t mapWidth = 50, mapHeight = 50, blockWidth = 32, blockHeight = 32, depth = 8;
    int16_t recordSize = 32, blockCount = 4, graphicCount = 3;
};

inline Bytes Mphd(const Header& h) {
    Bytes d;
    PutLE32(d, 0x01020304);   // ignored
    PutLE16(d, uint16_t(h.mapWidth));
    PutLE16(d, uint16_t(h.mapHeight));
    PutLE32(d, 0xFFFFFFFF);   // ignored
    PutLE16(d, uint16_t(h.blockWidth));
    PutLE16(d, uint16_t(h.blockHeight));
    PutLE16(d, uint16_t(h.depth));
    PutLE16(d, uint16_t(h.recordSize));
    PutLE16(d, uint16_t(h.blockCount));
    PutLE16(d, uint16_t(h.graphicCount));
    return Chunk("MPHD", d);
}

// One 32-byte block record with image offsets, trigger and flags.
inline void Record(Bytes& out, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint8_t trigger, uint8_t flags) {
    PutLE32(out, i0);
    PutLE32(out, i1);
    PutLE32(out, i2);
    PutLE32(out, i3);
    for (int i = 0; i < 12; ++i) out.push_back(0x5A);
    out.push_back(trigger);
    out.push_back(0x33);
    out.push_back(0x44);
    out.push_back(flags);
}

inline Bytes Cells(const std::vector<int16_t>& cells) {
    Bytes d;
    for (int16_t c : cells) PutLE16(d, uint16_t(c));
    return d;
}

// An animation area: frame list of block indices, terminator slot, records stored backwards
// (records[0] is animation 1, at the very end). Record positions are entry indices of the list.
struct AnimRecord {
    int8_t mode;
    uint8_t reload;
    int8_t ticksLeft;
    int current, first, end;
};
inline Bytes Andt(const std::vector<int>& frames, const std::vector<AnimRecord>& records) {
    Bytes d;
    for (int f : frames) PutLE32(d, uint32_t(f * 32));
    d.push_back(0xFF);
    for (int i = 0; i < 15; ++i) d.push_back(0);
    int32_t size = int32_t(d.size() + 16 * records.size());
    for (size_t i = records.size(); i-- > 0;) {
        const AnimRecord& r = records[i];
        d.push_back(uint8_t(r.mode));
        d.push_back(r.reload);
        d.push_back(uint8_t(r.ticksLeft));
        d.push_back(0);
        PutLE32(d, uint32_t(-size + 4 * r.current));
        PutLE32(d, uint32_t(-size + 4 * r.first));
        PutLE32(d, uint32_t(-size + 4 * r.end));
    }
    return Chunk("ANDT", d);
}

// A small valid map, piece by piece, so that a test can break one piece: 50 x 50 cells, four
// block records over three 8-bit graphics, one animation over blocks 1 and 2.
inline constexpr int G = 32 * 32;

struct MapParts {
    Header h;
    Bytes cmap, bkdt, andt, bgfx;
    std::vector<int16_t> body = std::vector<int16_t>(50 * 50, 0);
    std::vector<Bytes> before, after;   // extra chunks around the usual ones
    bool noHeader = false, noPalette = false, noBlocks = false, noGraphics = false, noBody = false;

    MapParts() {
        for (int i = 0; i < 256; ++i) {
            cmap.push_back(uint8_t(i));
            cmap.push_back(uint8_t(255 - i));
            cmap.push_back(uint8_t(i / 2));
        }
        Record(bkdt, 0, 0, 0, 0, 0, 0);
        Record(bkdt, G, 2 * G, 0, 0, 0, 0x01);
        Record(bkdt, 2 * G, 0, 0, 0, 0, 0x10);
        Record(bkdt, G, 0, G + 5, 0, 0, 0);   // an offset inside graphic 1 names graphic 1
        andt = Andt({1, 2}, {{BANIM_LOOP, 0, 0, 0, 0, 2}});
        for (int k = 0; k < 3; ++k)
            for (int p = 0; p < G; ++p) bgfx.push_back(uint8_t((k * 50 + p % 32 + p / 32) % 256));
        body[1] = 32;
        body[2] = -16;
        body[3] = 64;
    }
    Bytes Build() const {
        std::vector<Bytes> chunks = before;
        if (!noHeader) chunks.push_back(Mphd(h));
        if (!noPalette) chunks.push_back(Chunk("CMAP", cmap));
        if (!noBlocks) chunks.push_back(Chunk("BKDT", bkdt));
        if (!andt.empty()) chunks.push_back(andt);
        if (!noGraphics) chunks.push_back(Chunk("BGFX", bgfx));
        if (!noBody) chunks.push_back(Chunk("BODY", Cells(body)));
        chunks.insert(chunks.end(), after.begin(), after.end());
        return Form(chunks);
    }
};

}  // namespace mapbytes
