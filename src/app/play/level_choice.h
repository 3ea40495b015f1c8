// Which level a game plays: the settings' choice, found as a file, in the data set or in the
// player's levels folder, and the name it goes by in replays, best scores and the summary.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The level a player who changes nothing plays; replays without a level record were played on it.
constexpr char DEFAULT_LEVEL[] = "LEVEL01.FMP";

struct LevelFile {
    std::string name;            // the name in the data set or the levels folder, or the file's own name
    std::vector<uint8_t> bytes;
};

// Reads the level `choice` names. A choice with a folder in it ("/" or "\") is a file's path, read
// as it is. A bare name is looked for like every data file (loose, then in the pack), then in
// LevelsFolder(); "" is DEFAULT_LEVEL. False with *error naming the level and why it could not be read.
bool ReadChosenLevel(const std::string& choice, LevelFile* out, std::string* error);

// The level of the game started last (StartGame sets it): its name and the hash of its file.
void SetCurrentLevel(const std::string& name, uint64_t hash);
const std::string& CurrentLevelName();
uint64_t CurrentLevelHash();

// The player's own levels: the system's LevelsFolder(), or the folder SetLevelsFolder chose until
// it is given "" (a test's own: on Windows the system's is a known folder no variable moves).
void SetLevelsFolder(const std::string& folder);
std::string PlayersLevelsFolder();

// The levels there are to choose from, by the names ReadChosenLevel takes: the level files in the
// pack, then those of the levels folder that the pack does not have, each list sorted.
std::vector<std::string> AvailableLevels();
