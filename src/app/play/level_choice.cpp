// Finding the chosen level: a path, a name in the data set, or a name in the player's levels folder.
#include "app/play/level_choice.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/read_file.h"
#include "platform/system.h"
#include "res/data_fingerprint.h"
#include "res/resource_file.h"

// Turns the chosen level into bytes and a name, and remembers which level the current game uses.
// ReadChosenLevel only loads: StartGame hands the name and hash to SetCurrentLevel once the map
// has loaded, so a level that fails to load leaves the earlier name and hash in place.
// AvailableLevels and ReadChosenLevel both ask PlayersLevelsFolder for the folder, so a folder set
// for one holds for the other.
static std::string currentName = DEFAULT_LEVEL;
static uint64_t currentHash = 0;

void SetCurrentLevel(const std::string& name, uint64_t hash) {
    currentName = name;
    currentHash = hash;
}
const std::string& CurrentLevelName() { return currentName; }
uint64_t CurrentLevelHash() { return currentHash; }

static bool IsLevelName(const std::string& name) {
    // The size test keeps the subtraction from wrapping and refuses a bare ".FMP"; case is
    // ignored, so "a.fmp" passes.
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".FMP") == 0;
}

static bool ReadLevelAt(const std::string& path, const std::string& name, LevelFile* out, std::string* error) {
    std::string why;
    if (!ReadInputFile(path, LEVEL_FILE_MAX, "a level file", &out->bytes, &why)) {
        *error = path + " " + why;
        return false;
    }
    out->name = name;
    NoteLoadedFile(name.c_str(), out->bytes.data(), out->bytes.size());
    return true;
}

static std::string levelsFolder;

void SetLevelsFolder(const std::string& folder) { levelsFolder = folder; }

std::string PlayersLevelsFolder() { return levelsFolder.empty() ? LevelsFolder() : levelsFolder; }

bool ReadChosenLevel(const std::string& chosen, LevelFile* out, std::string* error) {
    *out = LevelFile{};
    // Settings never read (the tools, the tests) choose nothing: the first level.
    const std::string choice = chosen.empty() ? std::string(DEFAULT_LEVEL) : chosen;
    const size_t slash = choice.find_last_of("/\\");
    // A path has no fallback: "maps/A.FMP" is read from there or fails, and goes by the name
    // "A.FMP".
    if (slash != std::string::npos) return ReadLevelAt(choice, choice.substr(slash + 1), out, error);
    size_t length = 0;
    if (uint8_t* image = LoadResourceFile(choice.c_str(), nullptr, 0, &length)) {
        out->name = choice;
        out->bytes.assign(image, image + length);
        std::free(image);
        return true;
    }
    // Kept as the first half of the message in case the levels folder has no such file either.
    const std::string inData = ResourceErrorText();
    const std::string folder = PlayersLevelsFolder();
    if (!folder.empty() && NameExists(folder + "/" + choice)) return ReadLevelAt(folder + "/" + choice, choice, out, error);
    *error = inData + (folder.empty() ? "" : ", nor in the levels folder " + ShownPath(folder));
    return false;
}

std::vector<std::string> AvailableLevels() {
    std::vector<std::string> inPack, inFolder;
    const std::string pack = FoundPackPath();
    InputFile in = pack.empty() ? InputFile{} : OpenInputFile(pack);
    if (in.file) {
        std::vector<PackListing> files;
        std::string why;
        // A pack directory that cannot be read adds no names, and the folder's levels are still
        // listed.
        if (ReadPackDirectory(in.file, &files, &why) == 0)
            for (const PackListing& f : files)
                if (IsLevelName(f.name)) inPack.push_back(f.name);
        std::fclose(in.file);
    }
    std::vector<FolderEntry> entries;
    std::string why;
    const std::string folder = PlayersLevelsFolder();
    // Names the pack has are left out, as ReadChosenLevel tries the data set before the folder.
    if (!folder.empty() && ListFolder(folder, &entries, &why))
        for (const FolderEntry& e : entries)
            if (e.isFile && IsLevelName(e.name) && std::find(inPack.begin(), inPack.end(), e.name) == inPack.end())
                inFolder.push_back(e.name);
    std::sort(inPack.begin(), inPack.end());
    std::sort(inFolder.begin(), inFolder.end());
    // Appended after sorting, so pack levels B and C with a folder level A give B, C, A.
    inPack.insert(inPack.end(), inFolder.begin(), inFolder.end());
    return inPack;
}
