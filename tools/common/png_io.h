// PNG files for the tools and tests: 8-bit pictures written through a palette, and read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/surface.h"

// Writes width x height palette indices (rows `pitch` bytes apart) as an RGB(A) PNG. With
// transparentZero, index 0 becomes fully transparent. False (with a message on stderr) on failure.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
                     const PaletteEntry palette[256], bool transparentZero = false);

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;   // width * height * 4
};
// Reads any PNG as 8-bit RGBA. False (with a message on stderr) on failure.
bool ReadPng(const std::string& path, RgbaImage* image);
