// Whole data files, loose or from the pack, looked up anew on every call.
#include "res/resource_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "res/data_fingerprint.h"

// The installed data folder, as a path from the executable's folder (the build sets it).
#ifndef VX_DATADIR_RELATIVE
#define VX_DATADIR_RELATIVE "../share/games/vexmire"
#endif

static const char PACK_NAME[] = "VXDATA.GWP";

static std::string besideExecutableOverride, installedOverride;
static bool haveBesideOverride = false, haveInstalledOverride = false;
static std::string dataFolder;   // "" = the working directory and the fallbacks

void SetDataFolder(const char* folder) { dataFolder = folder ? folder : ""; }

void SetPackFallbackFolders(const char* besideExecutable, const char* installed) {
    haveBesideOverride = besideExecutable != nullptr;
    besideExecutableOverride = besideExecutable ? besideExecutable : "";
    haveInstalledOverride = installed != nullptr;
    installedOverride = installed ? installed : "";
}

static uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct RawEntry {
    uint8_t name[28];
    int32_t offset;
};

static bool ReadEntry(std::FILE* f, RawEntry* e) {
    uint8_t raw[32];
    if (std::fread(raw, 1, sizeof raw, f) != sizeof raw) return false;
    std::memcpy(e->name, raw, 28);
    e->offset = int32_t(ReadLE32(raw + 28));
    return true;
}

// A name without a NUL in its 28 bytes never equals anything.
static bool NameIs(const RawEntry& e, const char* name) {
    const void* nul = std::memchr(e.name, 0, sizeof e.name);
    if (!nul) return false;
    size_t n = size_t(static_cast<const uint8_t*>(nul) - e.name);
    return std::strlen(name) == n && std::memcmp(e.name, name, n) == 0;
}

static long FileSize(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(f);
    if (std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return size;
}

// Reads `length` bytes from the current position into the caller's buffer or a new one.
static uint8_t* ReadBytes(std::FILE* f, size_t length, uint8_t* buffer, size_t bufferSize, size_t* lengthOut) {
    if (buffer && length > bufferSize) return nullptr;
    uint8_t* out = buffer;
    if (!out) {
        out = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        if (!out) return nullptr;
    }
    if (length && std::fread(out, 1, length, f) != length) {
        if (!buffer) std::free(out);
        return nullptr;
    }
    if (lengthOut) *lengthOut = length;
    return out;
}

uint8_t* LoadFromPack(std::FILE* pack, const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    if (!pack || !name) return nullptr;
    long packSize = FileSize(pack);
    if (packSize < 0) return nullptr;
    uint8_t header[32];
    if (std::fread(header, 1, sizeof header, pack) != sizeof header) return nullptr;
    if (std::memcmp(header, "GWPF", 4) != 0) return nullptr;
    RawEntry e;
    for (;;) {
        if (!ReadEntry(pack, &e)) return nullptr;
        if (NameIs(e, name)) break;
        if (NameIs(e, "END")) return nullptr;
    }
    int32_t start = e.offset;
    RawEntry next;
    if (!ReadEntry(pack, &next)) return nullptr;
    int64_t stored = int64_t(next.offset) - int64_t(start);
    if (stored < 0 || start < 0) return nullptr;
    // Bytes past the end of the pack would read short anyway; refusing first avoids a
    // large allocation for a damaged directory.
    if (int64_t(start) + stored > packSize) return nullptr;
    if (std::fseek(pack, long(start), SEEK_SET) != 0) return nullptr;
    return ReadBytes(pack, size_t(stored), buffer, bufferSize, length);
}

int ReadPackDirectory(std::FILE* pack, std::vector<PackListing>* files, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    if (!pack) return fail("no pack");
    long packSize = FileSize(pack);
    if (packSize < 0) return fail("cannot find the pack's size");
    uint8_t header[32];
    if (std::fread(header, 1, sizeof header, pack) != sizeof header)
        return fail("header shorter than 32 bytes");
    if (std::memcmp(header, "GWPF", 4) != 0) return fail("magic is not \"GWPF\"");
    std::vector<RawEntry> entries;
    for (;;) {
        RawEntry e;
        if (!ReadEntry(pack, &e))
            return fail("directory ends after " + std::to_string(entries.size()) + " entries without \"END\"");
        if (!std::memchr(e.name, 0, sizeof e.name))
            return fail("entry " + std::to_string(entries.size()) + " has no NUL in its 28-byte name");
        if (NameIs(e, "END")) {
            entries.push_back(e);
            break;
        }
        entries.push_back(e);
    }
    std::vector<PackListing> out;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        const char* nm = reinterpret_cast<const char*>(e.name);
        int64_t len = int64_t(entries[i + 1].offset) - e.offset;
        if (e.offset < 0) return fail(std::string("entry \"") + nm + "\" has a negative offset");
        if (len < 0) return fail(std::string("entry \"") + nm + "\" has an offset past the next entry's");
        if (e.offset + len > packSize)
            return fail(std::string("entry \"") + nm + "\" runs past the end of the pack");
        out.push_back({nm, e.offset, int32_t(len)});
    }
    if (files) *files = std::move(out);
    return 0;
}

int ListPackEntries(std::FILE* pack, std::vector<PackEntryReport>* entries, bool* terminated,
                    std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    if (!pack) return fail("no pack");
    long packSize = FileSize(pack);
    if (packSize < 0) return fail("cannot find the pack's size");
    uint8_t header[32];
    if (std::fread(header, 1, sizeof header, pack) != sizeof header)
        return fail("header shorter than 32 bytes");
    if (std::memcmp(header, "GWPF", 4) != 0) return fail("magic is not \"GWPF\"");
    // The lookup stops only at "END" or a short read, so the walk does the same; a directory
    // without "END" runs on into the stored bytes, exactly as the lookup reads them.
    std::vector<RawEntry> raw;
    bool ended = false;
    for (RawEntry e; ReadEntry(pack, &e);) {
        if (NameIs(e, "END")) {
            raw.push_back(e);
            ended = true;
            break;
        }
        raw.push_back(e);
    }
    std::vector<PackEntryReport> out;
    const size_t files = ended ? raw.size() - 1 : raw.size();
    std::map<std::string, size_t> firstWithName;
    for (size_t i = 0; i < files; ++i) {
        const RawEntry& e = raw[i];
        const void* nul = std::memchr(e.name, 0, sizeof e.name);
        size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - e.name) : sizeof e.name;
        PackEntryReport r{std::string(reinterpret_cast<const char*>(e.name), n), e.offset, 0, ""};
        const bool hasNext = i + 1 < raw.size();
        int64_t len = hasNext ? int64_t(raw[i + 1].offset) - e.offset : 0;
        if (hasNext && len >= INT32_MIN && len <= INT32_MAX) r.length = int32_t(len);
        if (!nul) {
            r.problem = "no NUL in its 28-byte name";
        } else if (!hasNext) {
            r.problem = "no entry follows it to end its bytes (the directory has no \"END\")";
        } else if (e.offset < 0 || e.offset > packSize) {
            r.problem = "offset outside the pack";
        } else if (len < 0) {
            r.problem = "offset past the next entry's";
        } else if (e.offset + len > packSize) {
            r.problem = "runs past the end of the pack";
        }
        // Checked for every entry with a name, readable or not: the lookup stops at the first.
        if (nul) {
            auto [first, fresh] = firstWithName.emplace(r.name, i);
            if (!fresh && r.problem.empty())
                r.problem = "same name as entry " + std::to_string(first->second) + ", which a lookup finds first";
        }
        out.push_back(std::move(r));
    }
    if (entries) *entries = std::move(out);
    if (terminated) *terminated = ended;
    return 0;
}

static std::string RealExecutableFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = 0;
    char* slash = std::strrchr(path, '/');
    if (!slash) return "";
    *slash = 0;
    return path;
}

static std::string ExecutableFolder() {
    return haveBesideOverride ? besideExecutableOverride : RealExecutableFolder();
}

static std::string InstalledFolder() {
    if (haveInstalledOverride) return installedOverride;
    std::string exe = RealExecutableFolder();
    return exe.empty() ? "" : exe + "/" VX_DATADIR_RELATIVE;
}

static std::FILE* OpenFallbackPack() {
    std::string folders[2] = {ExecutableFolder(), InstalledFolder()};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::FILE* f = std::fopen((folder + "/" + PACK_NAME).c_str(), "rb");
        if (f) return f;
    }
    return nullptr;
}

static uint8_t* FindResourceFile(const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    if (!name) return nullptr;
    std::string prefix = dataFolder.empty() ? "" : dataFolder + "/";
    if (std::FILE* f = std::fopen((prefix + name).c_str(), "rb")) {
        // A folder of that name opens too but has no bytes to give.
        struct stat st;
        bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
        long size = regular ? FileSize(f) : -1;
        uint8_t* out = size >= 0 ? ReadBytes(f, size_t(size), buffer, bufferSize, length) : nullptr;
        std::fclose(f);
        return out;
    }
    std::FILE* pack = std::fopen((prefix + PACK_NAME).c_str(), "rb");
    if (!pack && dataFolder.empty()) pack = OpenFallbackPack();
    if (!pack) return nullptr;
    uint8_t* out = LoadFromPack(pack, name, buffer, bufferSize, length);
    std::fclose(pack);
    return out;
}

uint8_t* LoadResourceFile(const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    size_t got = 0;
    uint8_t* out = FindResourceFile(name, buffer, bufferSize, &got);
    if (!out) return nullptr;
    // What was loaded makes up the data set a replay is tied to.
    NoteLoadedFile(name, out, got);
    if (length) *length = got;
    return out;
}
