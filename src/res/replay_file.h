// Replay files: the seed, the control word of every tick, the frames the ticks ran in, and check records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t REPLAY_VERSION = 1;
constexpr int REPLAY_HEADER_SIZE = 32;
constexpr int REPLAY_CHECK_EVERY = 100;   // ticks between two check records
constexpr long REPLAY_MAX_FILE = 64L << 20;   // bigger files are refused unread

// Settings that change the game's rules, as the game was played.
constexpr uint16_t REPLAY_FIRE_REPEAT = 0x0001;
// Bits 1-3: the difficulty, 1 to 5; 0 for the default 3, so that a game at 3 is written as ever.
constexpr uint16_t REPLAY_DIFFICULTY_MASK = 0x000E;
constexpr int REPLAY_DIFFICULTY_SHIFT = 1;
constexpr uint16_t REPLAY_KNOWN_OPTIONS = REPLAY_FIRE_REPEAT | REPLAY_DIFFICULTY_MASK;
// The options field's difficulty bits for a difficulty, and the difficulty they say (0 when they
// say none there is).
uint16_t ReplayDifficultyBits(int difficulty);
int ReplayDifficulty(uint16_t options);

constexpr int REPLAY_END_ESCAPE = 1;
constexpr int REPLAY_END_GAMEOVER = 2;
constexpr int REPLAY_END_STOPPED = 3;
constexpr int REPLAY_END_CUT = 4;   // never ended: kept from what a killed or crashed game had written

// `count` ticks in a row with the same control word.
struct ReplayWordRun {
    uint8_t word;
    uint32_t count;
};

// `count` frames in a row that each ran `ticks` ticks before the camera step.
struct ReplayFrameRun {
    uint32_t ticks;
    uint32_t count;
};

// The game as it stood after tick `tick`.
struct ReplayCheck {
    uint32_t tick;
    int32_t score, lives, playerX, playerY;
    uint32_t randomState;
    uint64_t objectsHash;
};

struct ReplayData {
    uint64_t fingerprint = 0;   // of the data set the game was played on
    uint32_t seed = 0;          // the seed NewGame took
    uint16_t options = 0;       // REPLAY_FIRE_REPEAT...
    uint32_t ticks = 0;
    uint32_t frames = 0;
    std::vector<ReplayWordRun> words;
    std::vector<ReplayFrameRun> frameRuns;
    std::vector<ReplayCheck> checks;   // after ticks 100, 200, ... up to `ticks`
    int endReason = REPLAY_END_STOPPED;
    int32_t finalScore = 0;
    // The level played, when it is not the first one: its name and the XXH3-64 of its file.
    // No name (no "L" record) is LEVEL01.FMP.
    std::string levelName;
    uint64_t levelHash = 0;
};

constexpr size_t REPLAY_LEVEL_NAME_MAX = 255;
// A record's size from its first bytes (`left` of them there), 0 for a type this program does not
// know, or when an "L" record's own length cannot be read yet.
size_t ReplayRecordSize(const uint8_t* record, size_t left);

// The file's bytes. Runs longer than one record holds are split.
std::vector<uint8_t> EncodeReplay(const ReplayData& replay);
// 0, or -1 with *error saying what is wrong (nothing past `size` is read; *out is then unspecified).
int DecodeReplay(const uint8_t* data, size_t size, ReplayData* out, std::string* error);

// The pieces EncodeReplay writes, for writers of their own (the replay written while a game goes):
// one record each (a run longer than one record holds is split), and the 32-byte header.
void AppendWordRun(std::vector<uint8_t>& out, uint8_t word, uint32_t count);
void AppendFrameRun(std::vector<uint8_t>& out, uint32_t ticks, uint32_t count);
void AppendCheck(std::vector<uint8_t>& out, const ReplayCheck& check);
void AppendEnd(std::vector<uint8_t>& out, int endReason, int32_t finalScore);
// Nothing for a replay without a level name; a longer name than a record holds is cut.
void AppendLevel(std::vector<uint8_t>& out, const std::string& name, uint64_t hash);
void AppendReplayHeader(std::vector<uint8_t>& out, const ReplayData& replay, uint32_t recordsLength);

// Whole-file helpers: 0, or -1 with the reason in *error.
int ReadReplayFile(const std::string& path, ReplayData* out, std::string* error);
int WriteReplayFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
