// The data set's fingerprint, kept up to date as files are loaded (xxHash's XXH3 for the hashing).
#include "res/data_fingerprint.h"

#include <strings.h>
#include <xxhash.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

struct LoadedFile {
    uint64_t length;
    uint64_t hash;
};

// Ordered by name so that the fingerprint does not depend on the order of loading.
static std::map<std::string, LoadedFile> loadedFiles;

static bool IsSound(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".WAV") == 0;
}

static bool IsLevel(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".FMP") == 0;
}

void NoteLoadedFile(const char* name, const uint8_t* bytes, size_t length) {
    if (!name || IsSound(name)) return;
    // A game plays one level. Whichever it is, it stands where the first level always stood, so
    // that the games on that level keep their fingerprint, and the level of an earlier game of
    // this run counts no more. (The replay names a level of its own in a record of its own.)
    loadedFiles[IsLevel(name) ? "LEVEL01.FMP" : name] = {length, HashBytes(bytes, length)};
}

uint64_t DataSetFingerprint() {
    std::vector<uint8_t> list;
    for (const auto& [name, file] : loadedFiles) {
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
        for (int i = 0; i < 8; ++i) list.push_back(uint8_t(file.length >> 8 * i));
        for (int i = 0; i < 8; ++i) list.push_back(uint8_t(file.hash >> 8 * i));
    }
    return HashBytes(list.data(), list.size());
}

uint64_t HashBytes(const void* bytes, size_t length) { return XXH3_64bits(length ? bytes : "", length); }

void ForgetLoadedFiles() { loadedFiles.clear(); }
