// The ten best scores of each level played here, with their dates, kept in the state folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int KEPT_BEST_SCORES = 10;   // of each level
// Ten scores take a few hundred bytes; a file of a thousand levels' tens is not one of ours.
constexpr size_t BEST_SCORES_FILE_BOUND = 512u << 10;

constexpr int DEFAULT_SCORE_DIFFICULTY = 3;
constexpr const char* DEFAULT_SCORE_LEVEL = "LEVEL01.FMP";

struct BestScore {
    int32_t score;
    int64_t date;   // when the game ended, in seconds since 1970 (UTC)
    int difficulty = DEFAULT_SCORE_DIFFICULTY;   // 1 to 5
    std::string level = DEFAULT_SCORE_LEVEL;     // the level's name
};
// Best first; equal scores in the order they were reached. Every level's scores in one table.
using BestScores = std::vector<BestScore>;
// The scores of one level, in the table's order.
BestScores BestScoresOn(const BestScores& table, const std::string& level);

// The file's text: a header line, then one "score date difficulty level" line per entry, best
// first (the level's name is the rest of the line).
std::string FormatBestScores(const BestScores& table);
// The table the file's bytes hold, put in order (best first): every line that reads as a score
// ("score date" as the first version wrote them, a game at difficulty 3 on the first level, or
// "score date difficulty level")
// (spaces, tabs and carriage returns around its fields, a UTF-8 byte-order mark, even a missing
// header line are no loss), the ten best of each level. *dropped lists the numbers of the lines left
// out (not a score, or past its level's ten best); lines of score 0 are left out without a word. False, with
// *why, only for bytes past BEST_SCORES_FILE_BOUND.
bool ParseBestScores(const std::vector<uint8_t>& bytes, BestScores* table, std::vector<int>* dropped, std::string* why);
// Puts a game's score in its place, below the equal scores reached before it, and keeps its
// level's ten best: the place among its level's (0 = best), or -1 when it is not among them (a
// score of 0 never is).
int AddBestScore(BestScores* table, int32_t score, int64_t date, int difficulty = DEFAULT_SCORE_DIFFICULTY,
                 const std::string& level = DEFAULT_SCORE_LEVEL);

// $XDG_STATE_HOME/vexmire/scores.txt, or ~/.local/state/vexmire/scores.txt ("" without a home).
std::string DefaultBestScoresFile();
// The file the best scores are read from and written to; "" keeps them only while the program runs.
// Reads it at once: one warning names what of a damaged one is left out.
void SetBestScoresFile(const std::string& path);
// The table as it stands.
const BestScores& CurrentBestScores();
// A game ended: its score goes into the file as it stands now (another run may have added to it),
// written anew atomically, all under the file's lock (two copies of the game ending games at once
// take turns). A damaged file is first set aside as scores.txt.bad (a free name beside it, never
// replacing one), then written anew with what could be read of it. The place it took, or -1. A
// file that cannot be written gives one warning per run; the table still holds the score while
// the program runs.
int RecordBestScore(int32_t score, int64_t date, int difficulty = DEFAULT_SCORE_DIFFICULTY,
                    const std::string& level = DEFAULT_SCORE_LEVEL);
