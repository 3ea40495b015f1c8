/*
 * Copies a file's whole stream buffer into a string, opened in binary mode.
 */
#include "support/read_text.h"

#include <fstream>
#include <sstream>

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
