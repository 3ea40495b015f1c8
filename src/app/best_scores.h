// The ten best scores of the games played here, with their dates, kept in the state folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int KEPT_BEST_SCORES = 10;
// A scores file is a few hundred bytes; anything past this is not one of ours.
constexpr size_t BEST_SCORES_FILE_BOUND = 4096;

struct BestScore {
    int32_t score;
    int64_t date;   // when the game ended, in seconds since 1970 (UTC)
};
// Best first; equal scores in the order they were reached.
using BestScores = std::vector<BestScore>;

// The file's text: a header line, then one "score date" line per entry, best first.
std::string FormatBestScores(const BestScores& table);
// True with the table the file's bytes hold (put in order, best first), or false with *why.
bool ParseBestScores(const std::vector<uint8_t>& bytes, BestScores* table, std::string* why);
// Puts a game's score in its place, below the equal scores reached before it, and keeps the ten
// best: the place (0 = best), or -1 when it is not among them.
int AddBestScore(BestScores* table, int32_t score, int64_t date);

// $XDG_STATE_HOME/vexmire/scores.txt, or ~/.local/state/vexmire/scores.txt ("" without a home).
std::string DefaultBestScoresFile();
// The file the best scores are read from and written to; "" keeps them only while the program runs.
// Reads it at once: a damaged one gives one warning and a fresh table.
void SetBestScoresFile(const std::string& path);
// The table as it stands.
const BestScores& CurrentBestScores();
// A game ended: its score goes into the file as it stands now (another run may have added to it),
// written anew atomically. The place it took, or -1. A file that cannot be written gives one
// warning per run; the table still holds the score while the program runs.
int RecordBestScore(int32_t score, int64_t date);
