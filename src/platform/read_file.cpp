// Reading a whole input file within its kind's bound.
#include "platform/read_file.h"

#include <cerrno>
#include <cstring>

#include "platform/system.h"

std::string TooLargeText(int64_t size, size_t bound, const char* kind) {
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(bound) + " " + kind + " may have";
}

bool ReadInputFile(const std::string& path, size_t bound, const char* kind, std::vector<uint8_t>* bytes,
                   std::string* why, bool* missing) {
    if (missing) *missing = false;
    InputFile in = OpenInputFile(path);
    if (!in.file) {
        if (missing) *missing = in.missing;
        *why = in.why;
        return false;
    }
    if (uint64_t(in.size) > bound) {
        std::fclose(in.file);
        *why = TooLargeText(in.size, bound, kind);
        return false;
    }
    // Read to the end whatever the size said, one byte past the bound at most: a file that grew
    // while open is refused the same way.
    bytes->clear();
    bytes->reserve(size_t(in.size));
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in.file)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + n);
        if (bytes->size() > bound) break;
    }
    const bool failed = std::ferror(in.file) != 0;
    const int error = errno;
    std::fclose(in.file);
    if (failed) {
        *why = std::string("cannot be read: ") + std::strerror(error ? error : EIO);
        return false;
    }
    if (bytes->size() > bound) {
        *why = TooLargeText(int64_t(bytes->size()), bound, kind);
        return false;
    }
    return true;
}
