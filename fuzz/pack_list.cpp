// Fuzz target: ListPackEntries, what `vxpack list` prints, on any bytes: every entry up to "END"
// (or to where the directory must end) judged as the lookup would, and in agreement with the strict
// directory reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "res/resource_file.h"

static constexpr size_t HEADER = 32, ENTRY = 32;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so a read one byte past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::FILE* f = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    std::vector<PackEntryReport> reports;
    std::string unended, error;
    const int listed = ListPackEntries(
        f, [&](const PackEntryReport& r) { reports.push_back(r); }, &unended, &error);
    std::fclose(f);
    if (listed != 0) {
        if (error.empty()) std::abort();   // every refusal says why
        return 0;
    }
    // No more entries than the file holds records, the "END" record aside.
    const size_t records = size > HEADER ? (size - HEADER) / ENTRY : 0;
    if (reports.size() > records) std::abort();
    for (const PackEntryReport& r : reports) {
        if (r.name.size() > 28) std::abort();
        // An entry said to be readable lies inside the file.
        if (r.problem.empty() &&
            (r.offset < 0 || r.length < 0 || uint64_t(r.offset) + uint64_t(r.length) > uint64_t(size)))
            std::abort();
    }
    // Where the strict reader takes the whole directory, the listing names the same files with the
    // same places; it may stop sooner (saying so), where an entry points into the directory itself.
    f = fmemopen(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "rb");
    if (!f) return 0;
    std::vector<PackListing> files;
    const int strict = ReadPackDirectory(f, &files, &error);
    std::fclose(f);
    if (strict == 0) {
        if (unended.empty() ? files.size() != reports.size() : reports.size() > files.size()) std::abort();
        for (size_t i = 0; i < reports.size(); ++i)
            if (files[i].name != reports[i].name || files[i].offset != reports[i].offset ||
                files[i].length != reports[i].length)
                std::abort();
    }
    return 0;
}
