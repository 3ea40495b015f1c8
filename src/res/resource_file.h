// Reading a whole data file: loose from the working directory, or out of the pack "VXDATA.GWP".
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct PackEntry {
    char name[28];     // NUL-terminated, compared exactly
    int32_t offset;    // position of the file's first byte in the pack (little-endian on disk)
};
static_assert(sizeof(PackEntry) == 32);

// With a null buffer: a new malloc'd buffer of exactly the file's length (the caller frees it;
// a file of length 0 gives a valid empty allocation). With a buffer: the file is read into it
// when it fits in bufferSize bytes, else null. The file's length goes to *length when length is
// not null. Null on every failure.
//
// A file past the bound of its kind (DataFileBound) is refused unread.
//
// Where it looks: the loose file `name` in the working directory (a name that exists there but
// cannot be read fails the load; the pack never stands in for it), else the pack "VXDATA.GWP" in
// the working directory. Only when neither exists there is "VXDATA.GWP" looked for beside the
// executable, then in the installed data folder, found from the executable's folder
// (../share/games/vexmire for an install to /usr/games): the places of PackPlaces below. The
// first place with something named "VXDATA.GWP" is the one: if that cannot be read as a pack
// (a folder, a dangling link, no permission, past PACK_FILE_MAX) the load fails with the cause.
uint8_t* LoadResourceFile(const char* name, uint8_t* buffer = nullptr, size_t bufferSize = 0,
                          size_t* length = nullptr);

// Why the last LoadResourceFile or LoadFromPack failed, in words naming the file and, for the pack,
// its path and what is damaged in it ("" after a success).
const char* ResourceErrorText();

// The pack lookup on its own, on an open pack positioned anywhere (it seeks to the start); the
// pack stays open. Same rules and results as LoadResourceFile's pack step.
uint8_t* LoadFromPack(std::FILE* pack, const char* name, uint8_t* buffer, size_t bufferSize,
                      size_t* length);

// The stored files of a pack in directory order, without the terminator, each with its length.
// 0, or -1 with *error saying in words what is wrong with the pack.
struct PackListing {
    std::string name;
    int32_t offset;
    int32_t length;
};
int ReadPackDirectory(std::FILE* pack, std::vector<PackListing>* files, std::string* error);

// Every directory entry up to "END", each handed to `each` as it is read and judged the way the
// lookup above would treat it: `problem` is empty when a request for the entry's name gets
// exactly its bytes, else it says why not. Without "END" the walk ends at the end of the file or
// where the directory runs into the first stored bytes an entry points at (no directory holds
// more entries than fit before its data). -1 with *error only when the pack as a whole cannot be
// read (header, magic); else 0 with *unended "" when "END" was met, or saying how it ended.
struct PackEntryReport {
    std::string name;      // the name's bytes up to the NUL, or all 28 when there is none
    int32_t offset;
    int32_t length;        // next entry's offset minus this one's; 0 when there is no next entry
    std::string problem;
};
int ListPackEntries(std::FILE* pack, const std::function<void(const PackEntryReport&)>& each, std::string* unended,
                    std::string* error);

// The most bytes a data file of each kind may have, loose or in the pack; a bigger one is refused
// before it is read. Each is far above the largest file of its kind in the data set (in brackets)
// and what the format needs for any level, sheet or sound the game can use.
constexpr size_t LEVEL_FILE_MAX = 16u << 20;        // .FMP (267 KB)
constexpr size_t SHEET_FILE_MAX = 16u << 20;        // .GFX (64 KB; a whole 640 x 480 picture is 300 KB)
constexpr size_t FONT_FILE_MAX = 1u << 20;          // .FNT (17 KB)
constexpr size_t SOUND_FILE_MAX = 32u << 20;        // .WAV (326 KB; 3 minutes of 44.1 kHz 16-bit stereo)
constexpr size_t OTHER_DATA_FILE_MAX = 16u << 20;   // any other name
constexpr size_t PACK_FILE_MAX = 256u << 20;        // VXDATA.GWP (1.2 MB)
// The bound for a file of that name (by its ending), and its kind in words ("a level file").
size_t DataFileBound(const char* name, const char** kind);

// Reads every data file from `folder` instead: the loose file there, else its pack, and no
// fallbacks. Null or "" goes back to the working directory and the fallbacks.
void SetDataFolder(const char* folder);

// Overrides the two fallback folders (for tests); null restores the built-in one.
void SetPackFallbackFolders(const char* besideExecutable, const char* installed);

// The folders the pack is looked for in, in order, each with what it is in words: the working
// directory ("."), the executable's folder, the installed data folder. Folders that cannot be
// known (no executable path) are left out.
struct DataPlace {
    std::string what;     // "the working directory", ...
    std::string folder;
};
std::vector<DataPlace> PackPlaces();
// The pack a lookup would read now (one that exists but cannot be read included, since the
// lookup fails on it), "" when there is none in any of the places.
std::string FoundPackPath();
// For the message when the data is missing: where the pack was looked for (absolute folders, one
// a line) and what to do about it, without a trailing full stop or newline.
std::string MissingDataAdvice();
