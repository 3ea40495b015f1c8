// Reading a whole data file: loose from the working directory, or out of the pack "VXDATA.GWP".
#pragma once
#include <cstddef>
#include <cstdint>

struct PackEntry {
    char name[28];     // NUL-terminated, compared exactly
    int32_t offset;    // position of the file's first byte in the pack (little-endian on disk)
};
static_assert(sizeof(PackEntry) == 32);

// With a null buffer: a new malloc'd buffer of exactly the file's length (the caller frees it).
// With a buffer: the file is read into it when it fits in bufferSize bytes, else null.
// The file's length goes to *length when length is not null. Null on every failure.
uint8_t* LoadResourceFile(const char* name, uint8_t* buffer = nullptr, size_t bufferSize = 0,
                          size_t* length = nullptr);
