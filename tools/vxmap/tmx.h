// Levels as Tiled maps (TMX): a level file exported for editing in Tiled, and a Tiled map imported
// back into a level file, refused with the cell or tile and the rule when it breaks one.
//
// The map: one tile layer per layer of the level ("BODY", "LYR1"...), each cell naming a tile of
// the "blocks" tileset; that tileset holds one tile per block record (tile id = block index, its
// picture the block's images drawn over each other; properties image0-image3 (graphic numbers, -1
// none), trigger, flags) and then one tile per animated block (tile id = block count + number - 1,
// a Tiled animation over its frames; properties mode, reload, countdown, first, end, current:
// positions in the frame list). The "graphics" tileset holds the block graphics themselves, its
// picture an indexed PNG in the level's palette. Map properties keep the rest: the start
// (startX, startY), the frame list, the palette, the header and the chunks' order.
#pragma once
#include <string>

#include "file_writers.h"

// Writes OUT.tmx with OUT-blocks.png and OUT-graphics.png beside it from the level file's bytes.
// False with *error (nothing is written) when the level is refused by the game's loader or holds
// what a Tiled map cannot (block graphics of another depth than 8 bits).
bool ExportTmx(const Bytes& level, const std::string& tmxPath, std::string* error);

// Reads the Tiled map (and the pictures it names, beside it) into the bytes of a level file. False
// with *error naming the cell, tile or property and the rule it breaks; a level the game's loader
// would refuse is refused too.
bool ImportTmx(const std::string& tmxPath, Bytes* level, std::string* error);
