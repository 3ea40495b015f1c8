// A level file as its raw chunks, and the pieces of a Tiled map the export and the import share.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file_writers.h"

struct FmpChunk {
    std::string id;   // four bytes
    Bytes data;
};

// The chunks of a "FORM"/"FMAP" file in their order; false with *error when it is not one.
bool SplitFmp(const Bytes& file, std::vector<FmpChunk>* chunks, std::string* error);
// The file of these chunks (no pad byte after an odd length, as the format has it).
Bytes JoinFmp(const std::vector<FmpChunk>& chunks);

// Bytes as lower-case hexadecimal, and back (false for anything else, or an odd length).
std::string HexOf(const Bytes& bytes);
bool BytesOfHex(const std::string& text, Bytes* bytes);

// The tile layers' names, layer 0 first: the chunk ids of the layers.
extern const char* const LAYER_CHUNKS[8];
// Door trigger codes the game knows (0 is none): 11 + 12 * door + column.
bool KnownTrigger(int code);

constexpr int BLOCK_PIXELS = 32;
constexpr int TILESET_COLUMNS = 16;
// Cells hold block index * 32 and minus 16 * the animation number in 16 bits.
constexpr int MAX_CELL_BLOCKS = 1024, MAX_CELL_ANIMATIONS = 2048;

uint32_t ReadLe32(const uint8_t* p);
int16_t ReadLe16(const uint8_t* p);
