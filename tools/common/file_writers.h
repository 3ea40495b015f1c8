// Writers for the game's simple file formats, shared by the tools and the tests' fixtures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void PutLE16(Bytes& out, uint16_t v);
void PutLE32(Bytes& out, uint32_t v);
void PutBE32(Bytes& out, uint32_t v);

// The whole file, when it is a regular file of at most `bound` bytes; else false with *why (words
// after the file's name: "is a folder, not a file", "is 9 bytes, more than the 8 a level file may have").
bool ReadWholeFile(const std::string& path, Bytes* out, std::string* why = nullptr, size_t bound = SIZE_MAX,
                   const char* kind = "a file");
bool WriteWholeFile(const std::string& path, const Bytes& data);

struct PackFile {
    std::string name;   // stored name, at most 27 bytes
    Bytes data;
};
// A "VXDATA.GWP" pack image: header, directory in the given order closed by "END", then the data.
// Empty (and a message in *error) when a name is empty, too long or given twice.
Bytes BuildPack(const std::vector<PackFile>& files, std::string* error);

// A sprite sheet (".GFX"): width, frame height, frame count, a zero word, then the pixels.
Bytes BuildSpriteSheet(int width, int frameHeight, int frameCount, const Bytes& pixels);
