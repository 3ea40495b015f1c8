// Fuzz target: the pack reader (directory listing and lookups with and without a buffer) on any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "res/resource_file.h"

static void Lookup(const uint8_t* data, size_t size, const char* name) {
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return;
    size_t length = 0;
    if (uint8_t* p = LoadFromPack(f, name, nullptr, 0, &length)) {
        if (length) p[length - 1] ^= 1;   // ASan checks the whole length was allocated
        std::free(p);
    }
    std::fclose(f);
    f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return;
    std::vector<uint8_t> buffer(16);
    LoadFromPack(f, name, buffer.data(), buffer.size(), &length);
    std::fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    std::vector<PackListing> files;
    std::string error;
    int listed = ReadPackDirectory(f, &files, &error);
    std::fclose(f);
    // Every listed name must be found again, with the listed length.
    for (size_t i = 0; listed == 0 && i < files.size() && i < 8; ++i) {
        std::FILE* g = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!g) break;
        size_t length = 0;
        uint8_t* p = LoadFromPack(g, files[i].name.c_str(), nullptr, 0, &length);
        std::fclose(g);
        // A name given twice is found at its first entry, which may have another length.
        bool first = true;
        for (size_t j = 0; j < i; ++j) first = first && files[j].name != files[i].name;
        if (first && (!p || length != size_t(files[i].length))) std::abort();
        std::free(p);
    }
    // The marked listing agrees with the lookup: a readable entry is found with its length, an
    // unreadable one that is the first of its name is not found at all.
    std::vector<PackEntryReport> reports;
    f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    bool terminated = false;
    int reported = ListPackEntries(f, &reports, &terminated, &error);
    std::fclose(f);
    if (listed == 0 && reported != 0) std::abort();
    for (size_t i = 0; reported == 0 && i < reports.size() && i < 8; ++i) {
        const PackEntryReport& r = reports[i];
        if (r.name.size() == 28) continue;   // no NUL: nothing to ask for
        bool first = true;
        for (size_t j = 0; j < i; ++j) first = first && reports[j].name != r.name;
        if (!first) continue;
        std::FILE* g = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!g) break;
        size_t length = 0;
        uint8_t* p = LoadFromPack(g, r.name.c_str(), nullptr, 0, &length);
        std::fclose(g);
        if (r.problem.empty() != (p != nullptr)) std::abort();
        if (p && length != size_t(r.length)) std::abort();
        std::free(p);
    }
    Lookup(data, size, "LEVEL01.FMP");
    Lookup(data, size, "END");
    Lookup(data, size, "");
    return 0;
}
