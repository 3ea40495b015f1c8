// Gamepad mappings for unusual pads: gamecontrollerdb.txt read and checked once, handed to SDL as pads appear.
#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/input_device.h"
#include "platform/read_file.h"
#include "platform/sdl/sdl_mappings.h"
#include "platform/system.h"

static std::string mappingsFile;
static bool mappingsRead = false;
// By the device GUID with its name checksum and version left out (SDL matches them loosely when a
// mapping leaves them 0), then by the GUID as written: the last line for it.
static std::map<std::string, std::map<std::string, std::string>> kept;
// SDL's own community file is well under 1 MB; a file past this is no list of pad mappings.
static constexpr size_t GAMEPAD_MAPPINGS_MAX = 4u << 20;

void SetGamepadMappingsFile(const char* path) {
    const std::string now = path ? path : "";
    if (now == mappingsFile) return;
    mappingsFile = now;
    mappingsRead = false;
    kept.clear();
}

// The GUID's 32 hex digits in lower case, with the checksum (digits 4-7) and version (24-27) as 0.
static std::string LooseGuid(std::string guid) {
    for (int i : {4, 5, 6, 7, 24, 25, 26, 27}) guid[size_t(i)] = '0';
    return guid;
}

static bool IsGuid(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// One line of the file: kept, skipped as another system's, or false when it is no mapping.
static bool KeepLine(std::string line) {
    const size_t firstComma = line.find(','), secondComma = firstComma == std::string::npos ? firstComma : line.find(',', firstComma + 1);
    if (secondComma == std::string::npos) return false;
    std::string guid = line.substr(0, firstComma);
    for (char& c : guid) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (!IsGuid(guid)) return false;
    const size_t platform = line.find("platform:");
    if (platform != std::string::npos) {
        const size_t end = line.find(',', platform);
        const std::string system = line.substr(platform + 9, end == std::string::npos ? std::string::npos : end - platform - 9);
        if (system != SDL_GetPlatform()) return true;
    }
    kept[LooseGuid(guid)][guid] = line;
    return true;
}

static void ReadMappingsOnce() {
    if (mappingsRead || mappingsFile.empty()) return;
    mappingsRead = true;
    std::vector<uint8_t> text;
    std::string why;
    if (!ReadInputFile(mappingsFile, GAMEPAD_MAPPINGS_MAX, "a gamepad mappings file", &text, &why)) {
        std::fprintf(stderr, "vexmire: warning: %s %s; no gamepad mappings read\n", ShownPath(mappingsFile).c_str(), why.c_str());
        return;
    }
    int lineNumber = 0, firstBad = 0, bad = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n') ++end;
        std::string line(text.begin() + long(at), text.begin() + long(end));
        at = end + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!KeepLine(line)) {
            if (!bad) firstBad = lineNumber;
            ++bad;
        }
    }
    if (bad)
        std::fprintf(stderr, "vexmire: warning: %s: %d line%s (the first: line %d) %s no gamepad mapping, left out\n",
                     ShownPath(mappingsFile).c_str(), bad, bad == 1 ? "" : "s", firstBad, bad == 1 ? "is" : "are");
}

void HandSdlGamepadMappings() {
    ReadMappingsOnce();
    if (kept.empty() || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    static bool warned = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        char guid[33] = "";
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
        auto found = kept.find(LooseGuid(guid));
        if (found == kept.end()) continue;
        // All of the loosely matching ones: SDL itself picks the one that fits the device.
        for (const auto& [exact, line] : found->second)
            if (SDL_GameControllerAddMapping(line.c_str()) < 0 && !warned) {
                std::fprintf(stderr, "vexmire: warning: %s: the mapping for %s cannot be used (%s)\n",
                             ShownPath(mappingsFile).c_str(), exact.c_str(), SDL_GetError());
                warned = true;
            }
    }
}
