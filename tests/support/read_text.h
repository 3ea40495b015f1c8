// A whole file as the tests compare it, for the tests of several folders.
#pragma once
#include <filesystem>
#include <string>

// The bytes of the file at `path` as they are (no line endings translated); "" when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
