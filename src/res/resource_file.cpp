// Whole data files, loose or from the pack, looked up anew on every call.
#include "res/resource_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/read_file.h"
#include "platform/system.h"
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

// The words for what is wrong with a pack, shared by the lookup and the listing so that a failed
// load and `vxpack list` say the same thing.
static const char WHY_SHORT_HEADER[] = "header shorter than 32 bytes";
static const char WHY_MAGIC[] = "magic is not \"GWPF\"";
static std::string WhyNoEnd(size_t entries) {
    return "directory ends after " + std::to_string(entries) + " entries without \"END\"";
}
static std::string WhyEntry(const void* name, const char* what) {
    return std::string("entry \"") + static_cast<const char*>(name) + "\": " + what;
}
static const char WHY_OUTSIDE[] = "offset outside the pack";
static const char WHY_BACKWARDS[] = "offset past the next entry's";
static const char WHY_PAST_END[] = "runs past the end of the pack";
static const char WHY_NO_FOLLOWER[] = "no entry follows it to end its bytes (the directory has no \"END\")";

size_t DataFileBound(const char* name, const char** kind) {
    struct Kind {
        const char* suffix;
        size_t bound;
        const char* words;
    };
    static const Kind KINDS[] = {
        {".FMP", LEVEL_FILE_MAX, "a level file"},
        {".GFX", SHEET_FILE_MAX, "a sprite sheet"},
        {".FNT", FONT_FILE_MAX, "a font"},
        {".WAV", SOUND_FILE_MAX, "a sound"},
    };
    const size_t n = name ? std::strlen(name) : 0;
    for (const Kind& k : KINDS) {
        const size_t m = std::strlen(k.suffix);
        if (n >= m && std::memcmp(name + n - m, k.suffix, m) == 0) {
            if (kind) *kind = k.words;
            return k.bound;
        }
    }
    if (kind) *kind = "a data file";
    return OTHER_DATA_FILE_MAX;
}

// Why the last LoadResourceFile or LoadFromPack failed.
static std::string lastError;

const char* ResourceErrorText() { return lastError.c_str(); }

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

// Reads `length` bytes from the current position into the caller's buffer or a new one; on failure
// *why says what went wrong.
static uint8_t* ReadBytes(std::FILE* f, size_t length, uint8_t* buffer, size_t bufferSize, size_t* lengthOut,
                          std::string* why) {
    if (buffer && length > bufferSize) {
        *why = std::to_string(length) + " bytes do not fit the " + std::to_string(bufferSize) + "-byte buffer";
        return nullptr;
    }
    uint8_t* out = buffer;
    if (!out) {
        out = static_cast<uint8_t*>(std::malloc(length ? length : 1));
        if (!out) {
            *why = "out of memory for " + std::to_string(length) + " bytes";
            return nullptr;
        }
    }
    if (length && std::fread(out, 1, length, f) != length) {
        if (!buffer) std::free(out);
        *why = "fewer than its " + std::to_string(length) + " bytes could be read";
        return nullptr;
    }
    if (lengthOut) *lengthOut = length;
    return out;
}

enum Lookup { LOOKUP_FOUND, LOOKUP_ABSENT, LOOKUP_DAMAGED, LOOKUP_UNREADABLE, LOOKUP_TOO_LARGE };

static Lookup Damaged(std::string* why, const std::string& reason) {
    *why = reason;
    return LOOKUP_DAMAGED;
}

// The opening of every walk over the directory: the pack's size, then its 32-byte header read, so
// that the next read is the first entry. WALK_NO_SIZE, or WALK_BAD_HEADER with *bad saying why.
enum WalkStart { WALK_READY, WALK_NO_SIZE, WALK_BAD_HEADER };
static WalkStart StartWalk(std::FILE* pack, long* packSize, const char** bad) {
    *packSize = FileSize(pack);
    if (*packSize < 0) return WALK_NO_SIZE;
    uint8_t header[32];
    *bad = std::fread(header, 1, sizeof header, pack) != sizeof header ? WHY_SHORT_HEADER
           : std::memcmp(header, "GWPF", 4) != 0                       ? WHY_MAGIC
                                                                        : nullptr;
    return *bad ? WALK_BAD_HEADER : WALK_READY;
}

// What is wrong with an entry's bytes (from its offset, as long as the next entry's offset says),
// in the order a lookup finds it, or null.
static const char* EntryProblem(int32_t offset, int64_t length, long packSize) {
    if (offset < 0 || offset > packSize) return WHY_OUTSIDE;
    if (length < 0) return WHY_BACKWARDS;
    // Bytes past the end of the pack would read short anyway; refusing first avoids a large
    // allocation for a damaged directory.
    if (offset + length > packSize) return WHY_PAST_END;
    return nullptr;
}

// The lookup proper: LOOKUP_ABSENT when an intact directory does not hold the name, LOOKUP_DAMAGED
// when the pack is broken where the lookup went (*why says how), LOOKUP_UNREADABLE when the entry is
// sound but its bytes cannot be had, LOOKUP_TOO_LARGE when they are more than `bound`.
static Lookup LookUp(std::FILE* pack, const char* name, uint8_t* buffer, size_t bufferSize, size_t* length,
                     size_t bound, uint8_t** out, std::string* why) {
    *out = nullptr;
    long packSize = 0;
    const char* bad = nullptr;
    switch (StartWalk(pack, &packSize, &bad)) {
    case WALK_NO_SIZE: *why = "its size cannot be found"; return LOOKUP_UNREADABLE;
    case WALK_BAD_HEADER: return Damaged(why, bad);
    case WALK_READY: break;
    }
    RawEntry e;
    size_t entries = 0;
    for (;; ++entries) {
        if (!ReadEntry(pack, &e)) return Damaged(why, WhyNoEnd(entries));
        if (NameIs(e, name)) break;
        if (NameIs(e, "END")) return LOOKUP_ABSENT;
    }
    int32_t start = e.offset;
    RawEntry next;
    if (!ReadEntry(pack, &next)) return Damaged(why, WhyNoEnd(entries + 1));
    int64_t stored = int64_t(next.offset) - int64_t(start);
    if (const char* problem = EntryProblem(start, stored, packSize)) return Damaged(why, WhyEntry(e.name, problem));
    if (uint64_t(stored) > bound) {
        const char* kind = nullptr;
        DataFileBound(name, &kind);
        *why = TooLargeText(stored, bound, kind);
        return LOOKUP_TOO_LARGE;
    }
    if (std::fseek(pack, long(start), SEEK_SET) != 0) {
        *why = "cannot seek to its bytes";
        return LOOKUP_UNREADABLE;
    }
    *out = ReadBytes(pack, size_t(stored), buffer, bufferSize, length, why);
    return *out ? LOOKUP_FOUND : LOOKUP_UNREADABLE;
}

uint8_t* LoadFromPack(std::FILE* pack, const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    lastError.clear();
    if (!pack || !name) {
        lastError = "no pack or no name";
        return nullptr;
    }
    uint8_t* out = nullptr;
    std::string why;
    switch (LookUp(pack, name, buffer, bufferSize, length, SIZE_MAX, &out, &why)) {
    case LOOKUP_FOUND: break;
    case LOOKUP_ABSENT: lastError = std::string(name) + " is not in the pack"; break;
    case LOOKUP_DAMAGED: lastError = "the pack is damaged: " + why; break;
    case LOOKUP_UNREADABLE: lastError = std::string(name) + " in the pack cannot be read: " + why; break;
    case LOOKUP_TOO_LARGE: lastError = std::string(name) + " in the pack " + why; break;
    }
    return out;
}

// The opening of the two listings: false, with *error (when given) saying why, when the pack cannot
// be walked.
static bool StartListing(std::FILE* pack, long* packSize, std::string* error) {
    const char* bad = "no pack";
    const WalkStart start = pack ? StartWalk(pack, packSize, &bad) : WALK_BAD_HEADER;
    if (start == WALK_READY) return true;
    if (error) *error = start == WALK_NO_SIZE ? "cannot find the pack's size" : bad;
    return false;
}

int ReadPackDirectory(std::FILE* pack, std::vector<PackListing>* files, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return -1;
    };
    long packSize = 0;
    if (!StartListing(pack, &packSize, error)) return -1;
    std::vector<RawEntry> entries;
    for (;;) {
        RawEntry e;
        if (!ReadEntry(pack, &e)) return fail(WhyNoEnd(entries.size()));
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
        if (const char* problem = EntryProblem(e.offset, len, packSize)) return fail(WhyEntry(nm, problem));
        out.push_back({nm, e.offset, int32_t(len)});
    }
    if (files) *files = std::move(out);
    return 0;
}

int ListPackEntries(std::FILE* pack, const std::function<void(const PackEntryReport&)>& each, std::string* unended,
                    std::string* error) {
    long packSize = 0;
    if (!StartListing(pack, &packSize, error)) return -1;
    // The lookup stops only at "END" or a short read; the walk also stops where the directory runs
    // into the first stored bytes an entry points at, since a directory cannot hold more entries
    // than fit before its data. Entries are handed on one behind (an entry's length needs the
    // next one's offset), so only a hash of each name seen grows with the directory; a hash met
    // again is checked against the earlier entry's name, read back from the pack.
    std::unordered_map<uint64_t, uint32_t> firstWithName;
    auto earlierWithName = [&](const std::string& name, size_t index) -> int64_t {
        auto [first, fresh] = firstWithName.emplace(HashBytes(name.data(), name.size()), uint32_t(index));
        if (fresh) return -1;
        const long back = std::ftell(pack);
        RawEntry earlier;
        const bool same = std::fseek(pack, long(32 + 32 * int64_t(first->second)), SEEK_SET) == 0 &&
                          ReadEntry(pack, &earlier) && NameIs(earlier, name.c_str());
        std::fseek(pack, back, SEEK_SET);
        return same ? int64_t(first->second) : -1;
    };
    int64_t dataStart = INT64_MAX;
    std::string dataOwner;
    size_t count = 0;
    RawEntry e;
    std::string why;
    if (!ReadEntry(pack, &e)) why = WhyNoEnd(0);
    for (bool more = why.empty() && !NameIs(e, "END"); more;) {
        const int64_t at = 32 + 32 * int64_t(count + 1);   // where the next entry starts
        const void* nul = std::memchr(e.name, 0, sizeof e.name);
        size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - e.name) : sizeof e.name;
        PackEntryReport r{std::string(reinterpret_cast<const char*>(e.name), n), e.offset, 0, ""};
        if (e.offset >= 0 && e.offset <= packSize && e.offset < dataStart) {
            dataStart = e.offset;
            dataOwner = r.name;
        }
        RawEntry next;
        const bool hasNext = ReadEntry(pack, &next);
        int64_t len = hasNext ? int64_t(next.offset) - e.offset : 0;
        if (hasNext && len >= INT32_MIN && len <= INT32_MAX) r.length = int32_t(len);
        if (!nul) {
            r.problem = "no NUL in its 28-byte name";
        } else if (!hasNext) {
            r.problem = WHY_NO_FOLLOWER;
        } else if (const char* problem = EntryProblem(e.offset, len, packSize)) {
            r.problem = problem;
        }
        // Checked for every entry with a name, readable or not: the lookup stops at the first.
        if (nul) {
            const int64_t first = earlierWithName(r.name, count);
            if (first >= 0 && r.problem.empty())
                r.problem = "same name as entry " + std::to_string(first) + ", which a lookup finds first";
        }
        each(r);
        ++count;
        more = false;
        if (!hasNext)
            why = WhyNoEnd(count);
        else if (NameIs(next, "END"))
            why.clear();
        else if (at + 32 > dataStart)
            why = "the directory runs into the stored bytes of \"" + dataOwner + "\" at offset " +
                  std::to_string(dataStart) + " after " + std::to_string(count) + " entries without \"END\"";
        else
            more = true;
        e = next;
    }
    if (unended) *unended = why;
    return 0;
}

static std::string BesideExecutableFolder() {
    return haveBesideOverride ? besideExecutableOverride : ExecutableFolder();
}

static std::string InstalledFolder() {
    if (haveInstalledOverride) return installedOverride;
    std::string exe = ExecutableFolder();
    return exe.empty() ? "" : exe + "/" VX_DATADIR_RELATIVE;
}

std::vector<DataPlace> PackPlaces() {
    // A data folder given on the command line is the only place.
    if (!dataFolder.empty()) return {{"the data folder given", dataFolder}};
    std::vector<DataPlace> places = {{"the working directory", "."}};
    std::string beside = BesideExecutableFolder();
    if (!beside.empty()) places.push_back({"beside the program", beside});
    std::string installed = InstalledFolder();
    if (!installed.empty()) places.push_back({"the installed data folder", installed});
    return places;
}

static std::string PackPathIn(const std::string& folder) {
    return folder == "." ? std::string(PACK_NAME) : folder + "/" + PACK_NAME;
}

// The pack of the first place that has something by its name. Null with *why empty when no
// place has one; null with *why (words after the pack's path) when the one found cannot be read
// as a pack: the next place is never used in its place.
static std::FILE* OpenPack(std::string* path, std::string* why) {
    why->clear();
    for (const DataPlace& place : PackPlaces()) {
        if (place.folder.empty()) continue;
        std::string candidate = PackPathIn(place.folder);
        if (!NameExists(candidate)) continue;
        *path = candidate;
        InputFile in = OpenInputFile(candidate);
        if (!in.file) {
            *why = in.why;
            return nullptr;
        }
        if (uint64_t(in.size) > PACK_FILE_MAX) {
            std::fclose(in.file);
            *why = TooLargeText(in.size, PACK_FILE_MAX, "a pack");
            return nullptr;
        }
        return in.file;
    }
    path->clear();
    return nullptr;
}

std::string FoundPackPath() {
    std::string path, why;
    if (std::FILE* f = OpenPack(&path, &why)) std::fclose(f);
    return path;
}

// `path` without its "." and "folder/.." steps, by its letters alone (no link is followed), so that
// a UTF-8 name stays UTF-8 on every system.
static std::string LexicallyNormal(const std::string& path) {
    size_t rootEnd = path.size() >= 2 && path[1] == ':' ? 2 : 0;   // a drive letter stays
    if (rootEnd < path.size() && path[rootEnd] == '/') ++rootEnd;
    const std::string root = path.substr(0, rootEnd);
    std::vector<std::string> steps;
    for (size_t start = rootEnd; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string step = path.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..") steps.pop_back();
            else if (root.empty()) steps.push_back(step);   // above a relative start; a root has nothing above
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string out = root;
    for (size_t i = 0; i < steps.size(); ++i) out += (i ? "/" : "") + steps[i];
    return out.empty() ? "." : out;
}

std::string MissingDataAdvice() {
    // One place a line: a message box does not wrap long lines.
    std::string text = std::string("no data set: ") + PACK_NAME + " was looked for in\n";
    std::vector<std::string> named;
    for (const DataPlace& place : PackPlaces()) {
        std::string folder = LexicallyNormal(place.folder == "." ? WorkingFolder() : place.folder);
        // Where the installed data folder is the program's own (Windows), it is named once.
        if (std::find(named.begin(), named.end(), folder) != named.end()) continue;
        named.push_back(folder);
        text += "  " + place.what + " (" + ShownPath(folder) + ")\n";
    }
    return text + MissingDataRemedy();
}

static std::string WorkingFolderPath(const char* name) {
    std::string cwd = WorkingFolder();
    return cwd == "." ? std::string(name) : cwd + "/" + name;
}

// A loose name that exists is the player's choice, whatever it is: if it cannot be read the load
// fails with the cause, and the pack is never used in its place. Anything but a plain file is
// refused unread (a pipe would wait for ever).
static uint8_t* LoadLoose(const std::string& file, const char* name, uint8_t* buffer, size_t bufferSize,
                          size_t* length) {
    const std::string where =
        std::string(name) + (dataFolder.empty() ? " in the working directory" : " in the data folder " + ShownPath(dataFolder));
    InputFile in = OpenInputFile(file);
    if (!in.file) {
        lastError = where + " " + in.why;
        return nullptr;
    }
    std::FILE* f = in.file;
    const char* kind = nullptr;
    const size_t bound = DataFileBound(name, &kind);
    if (uint64_t(in.size) > bound) {
        std::fclose(f);
        lastError = where + " " + TooLargeText(in.size, bound, kind);
        return nullptr;
    }
    std::string why = "its size cannot be found";
    long size = FileSize(f);
    uint8_t* out = size >= 0 && uint64_t(size) <= bound ? ReadBytes(f, size_t(size), buffer, bufferSize, length, &why)
                                                        : nullptr;
    std::fclose(f);
    if (!out) lastError = where + " cannot be read: " + why;
    return out;
}

static uint8_t* FindResourceFile(const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    if (!name) {
        lastError = "no file name";
        return nullptr;
    }
    const std::string prefix = dataFolder.empty() ? "" : dataFolder + "/";
    const std::string loose = prefix + name;
    if (NameExists(loose))
        return LoadLoose(loose, name, buffer, bufferSize, length);
    std::string path, why;
    std::FILE* pack = OpenPack(&path, &why);
    if (path == PACK_NAME) path = WorkingFolderPath(PACK_NAME);
    path = ShownPath(path);
    const std::string folder = dataFolder.empty() ? "working directory" : "data folder " + ShownPath(dataFolder);
    if (!pack && !why.empty()) {
        lastError = std::string(name) + ": the pack " + path + " " + why;
        return nullptr;
    }
    if (!pack) {
        lastError = std::string(name) + " was found neither in the " + folder + " nor in a pack " + PACK_NAME;
        return nullptr;
    }
    uint8_t* out = nullptr;
    const size_t bound = DataFileBound(name, nullptr);
    switch (LookUp(pack, name, buffer, bufferSize, length, bound, &out, &why)) {
    case LOOKUP_FOUND: break;
    case LOOKUP_ABSENT:
        lastError = std::string(name) + " was found neither in the " + folder + " nor in the pack " + path;
        break;
    case LOOKUP_DAMAGED: lastError = std::string(name) + ": the pack " + path + " is damaged (" + why + ")"; break;
    case LOOKUP_UNREADABLE: lastError = std::string(name) + " in the pack " + path + " cannot be read: " + why; break;
    case LOOKUP_TOO_LARGE: lastError = std::string(name) + " in the pack " + path + " " + why; break;
    }
    std::fclose(pack);
    return out;
}

uint8_t* LoadResourceFile(const char* name, uint8_t* buffer, size_t bufferSize, size_t* length) {
    lastError.clear();
    size_t got = 0;
    uint8_t* out = FindResourceFile(name, buffer, bufferSize, &got);
    if (!out) return nullptr;
    // What was loaded makes up the data set a replay is tied to.
    NoteLoadedFile(name, out, got);
    if (length) *length = got;
    return out;
}
