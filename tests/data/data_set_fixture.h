// Generates the default data set once for all the data tests and reads its files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using FileBytes = std::vector<uint8_t>;

// The folder holding a freshly generated data set (built by the vxdata tool on first use).
const std::string& DataSetDir();
// Runs vxdata into dir; true when it succeeded.
bool RunVxdata(const std::string& dir);
FileBytes ReadDataFile(const std::string& name);
FileBytes ReadFileAt(const std::string& path);

inline uint32_t Le32(const FileBytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t Le16(const FileBytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t Be32(const FileBytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// The files of the game (its three levels first), in the order the pack stores them.
extern const std::vector<std::string> kGameFiles;
