// Whole input files, opened through OpenInputFile and refused past a bound for their kind unread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The words after a file's name when it is past its kind's bound, e.g. "is 524288000 bytes, more
// than the 16777216 a level file may have" (kind "a level file").
std::string TooLargeText(int64_t size, size_t bound, const char* kind);

// Reads the whole file at `path` when it is a regular file of at most `bound` bytes. False with
// *why (words after the file's name, as OpenInputFile gives them) and *missing (may be null).
bool ReadInputFile(const std::string& path, size_t bound, const char* kind, std::vector<uint8_t>* bytes,
                   std::string* why, bool* missing = nullptr);
