// The whole default data set in memory: every file of the game plus the logo and icons.
#pragma once
#include <string>
#include <vector>

#include "art.h"
#include "font.h"
#include "level.h"
#include "sprites.h"

// One level of the data set: its file's name, the sources it is built from, and what they built.
struct LevelEntry {
    std::string file;      // "LEVEL01.FMP"
    std::string map;       // its text map in data/
    std::string palette;   // its palette in data/
    LevelBuild build;
    Palette256 colours;
};

struct DataSet {
    Palette256 palette;    // the first level's, which the sheets, the font, the logo and the icons are drawn in
    LevelBuild level;      // the first level (levels[0].build)
    std::vector<LevelEntry> levels;
    std::vector<std::pair<std::string, Sheet>> sheets;   // file name, sheet (PARALAYR.GFX included)
    std::vector<Glyph> glyphs;
    std::vector<PackFile> files;                         // the game's files, in pack order
    Img logo;
    std::vector<Img> icons;                              // square, in ICON_SIZES order
};

constexpr int ICON_SIZES[] = {16, 24, 32, 48, 64, 128, 256};
// The sizes a web app's manifest offers to home screens and stores, beside the desktop's.
constexpr int PAGE_ICON_SIZES[] = {192, 512};

// Builds everything from the sources in dataDir; false with a message on stderr.
bool BuildDataSet(const std::string& dataDir, DataSet* set);
// Contact sheets, remap swatch, font sheet, level picture and logo as PNG files in dir.
bool WritePreviews(const DataSet& set, const std::string& dir);
