// Fuzz target: the pack reader (directory listing and lookups with and without a buffer) on any bytes,
// and LoadResourceFile's real lookup order over a scratch folder: the pack in the working directory,
// beside the executable or in the installed folder, with or without a loose file in front of it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

static void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

static std::string scratch;

static bool LooseNameExists(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

static void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// Folders for the working directory and the two fallbacks, made once.
static void MakeScratch() {
    scratch = "/tmp/vx_fuzz_pack_" + std::string(6, 'X');   // mkdtemp's pattern
    if (!mkdtemp(scratch.data())) std::abort();
    std::atexit(RemoveScratch);
    for (const char* sub : {"/work", "/exe", "/share"})
        if (mkdir((scratch + sub).c_str(), 0700) != 0) std::abort();
    SetPackFallbackFolders((scratch + "/exe").c_str(), (scratch + "/share").c_str());
}

// The input but its last byte as the pack in one of the three places (the last byte), with the loose
// "A.BIN" in the working directory absent, a plain file, a folder or a link to nothing (that byte too); then the files the
// listing names, "A.BIN" and a missing name are loaded from the working directory, which is left
// as it was found so that relative corpus paths keep working.
static void LoadThroughTheFolders(const uint8_t* data, size_t size) {
    std::vector<PackListing> listed;
    bool listedOk = false;
    if (std::FILE* f = size > 1 ? fmemopen(const_cast<uint8_t*>(data), size - 1, "rb") : nullptr) {
        listedOk = ReadPackDirectory(f, &listed, nullptr) == 0;
        std::fclose(f);
    }
    static bool made = (MakeScratch(), true);
    (void)made;
    const int place = data[size - 1] % 3, loose = (data[size - 1] / 3) % 4;
    const std::string work = scratch + "/work", packs[3] = {work, scratch + "/exe", scratch + "/share"};
    for (const std::string& folder : packs) std::remove((folder + "/VXDATA.GWP").c_str());
    std::error_code ignored;
    std::filesystem::remove_all(work + "/A.BIN", ignored);
    WriteFile(packs[place] + "/VXDATA.GWP", data, size - 1);
    static const uint8_t looseBytes[3] = {'l', 'o', 'o'};
    if (loose == 1) WriteFile(work + "/A.BIN", looseBytes, sizeof looseBytes);
    if (loose == 2 && mkdir((work + "/A.BIN").c_str(), 0700) != 0) std::abort();
    if (loose == 3 && symlink("nothing", (work + "/A.BIN").c_str()) != 0) std::abort();

    const int back = open(".", O_RDONLY | O_DIRECTORY);
    if (back < 0 || chdir(work.c_str()) != 0) std::abort();
    std::vector<std::string> names = {"A.BIN", "NOT.THERE"};
    std::vector<int32_t> lengths = {-1, -1};
    for (size_t i = 0; listedOk && i < listed.size() && i < 4; ++i) {
        bool first = true;
        for (size_t j = 0; j < i; ++j) first = first && listed[j].name != listed[i].name;
        names.push_back(listed[i].name);
        lengths.push_back(first && listed[i].name != "A.BIN" ? listed[i].length : -1);
    }
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        size_t length = 0;
        uint8_t* p = LoadResourceFile(name.c_str(), nullptr, 0, &length);
        if (!p && ResourceErrorText()[0] == 0) std::abort();   // every failure says why
        if (name == "A.BIN" && loose != 0 && (loose == 1) != (p != nullptr)) std::abort();   // loose is final
        if (name == "A.BIN" && loose == 1 && (length != 3 || std::memcmp(p, looseBytes, 3) != 0)) std::abort();
        // Wherever the one pack lies, a listed file comes out of it whole, unless its name also means
        // something loose in the working directory ("/", "..", "A.BIN/..."), which comes first.
        if (lengths[n] >= 0 && !LooseNameExists(name) && (!p || length != size_t(lengths[n]))) std::abort();
        if (p && length) p[length - 1] ^= 1;
        std::free(p);
        uint8_t buffer[8];
        LoadResourceFile(name.c_str(), buffer, sizeof buffer, &length);
    }
    if (fchdir(back) != 0) std::abort();
    close(back);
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
    std::string unended;
    int reported = ListPackEntries(
        f, [&](const PackEntryReport& r) { reports.push_back(r); }, &unended, &error);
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
    LoadThroughTheFolders(data, size);
    Lookup(data, size, "LEVEL01.FMP");
    Lookup(data, size, "END");
    Lookup(data, size, "");
    return 0;
}
