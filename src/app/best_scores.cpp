// The best scores table and its file in the state folder: read once at the start, written after each game.
#include "app/best_scores.h"

#include <algorithm>
#include <cstdio>

#include "platform/read_file.h"
#include "platform/system.h"

static const char* const HEADER = "vexmire-scores 1";
// 9999-12-31 23:59:59 UTC: any later date is not one a game ended on.
static constexpr int64_t LAST_DATE = 253402300799;
static constexpr int32_t MOST_SCORE = 2147483647;

static std::string scoresFile;
static BestScores table;
static bool warnedDamaged = false, warnedWrite = false;
// The file held the table when last read or written: if it is gone now, the player removed it.
static bool fileHeld = false;

static void Warn(const std::string& why) { std::fprintf(stderr, "vexmire: warning: %s\n", why.c_str()); }

std::string FormatBestScores(const BestScores& scores) {
    std::string text = std::string(HEADER) + "\n";
    char line[48];
    for (const BestScore& s : scores) {
        std::snprintf(line, sizeof line, "%ld %lld\n", long(s.score), static_cast<long long>(s.date));
        text += line;
    }
    return text;
}

// A decimal number of at most `most`, nothing but digits.
static bool ParseNumber(const std::string& text, int64_t most, int64_t* value) {
    if (text.empty() || text.size() > 19) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > most) return false;
    }
    *value = v;
    return true;
}

static void PutInOrder(BestScores* scores) {
    std::stable_sort(scores->begin(), scores->end(), [](const BestScore& a, const BestScore& b) {
        return a.score != b.score ? a.score > b.score : a.date < b.date;
    });
}

bool ParseBestScores(const std::vector<uint8_t>& bytes, BestScores* out, std::string* why) {
    if (bytes.size() > BEST_SCORES_FILE_BOUND) {
        *why = "it is " + std::to_string(bytes.size()) + " bytes, more than a scores file has";
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    BestScores scores;
    size_t start = 0;
    int number = 0;
    bool header = false;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string at = "line " + std::to_string(number);
        if (!header) {
            if (line != HEADER) {
                *why = "its first line is not \"" + std::string(HEADER) + "\"";
                return false;
            }
            header = true;
            continue;
        }
        if (line.empty()) continue;
        const size_t space = line.find(' ');
        int64_t score = 0, date = 0;
        if (space == std::string::npos || !ParseNumber(line.substr(0, space), MOST_SCORE, &score) ||
            !ParseNumber(line.substr(space + 1), LAST_DATE, &date)) {
            *why = at + " is not a score and a date";
            return false;
        }
        if (scores.size() == size_t(KEPT_BEST_SCORES)) {
            *why = at + " is one score more than the " + std::to_string(KEPT_BEST_SCORES) + " kept";
            return false;
        }
        scores.push_back({int32_t(score), date});
    }
    if (!header) {
        *why = "it is empty";
        return false;
    }
    PutInOrder(&scores);
    *out = std::move(scores);
    return true;
}

int AddBestScore(BestScores* scores, int32_t score, int64_t date) {
    // Below every equal score: whoever reached a score first keeps the place.
    auto place = std::find_if(scores->begin(), scores->end(), [score](const BestScore& s) { return s.score < score; });
    const int index = int(place - scores->begin());
    if (index >= KEPT_BEST_SCORES) return -1;
    scores->insert(place, BestScore{score, date});
    if (scores->size() > size_t(KEPT_BEST_SCORES)) scores->resize(size_t(KEPT_BEST_SCORES));
    return index;
}

std::string DefaultBestScoresFile() {
    const std::string state = StateFolder();
    return state.empty() ? "" : state + "/scores.txt";
}

// The file as it stands: true with its table, false when it is there but cannot be used, with *why.
// A file that is not there leaves the table as it is, unless it was there before: then the player
// removed it to start afresh.
static bool ReadScoresFile(BestScores* scores, std::string* why) {
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (!ReadInputFile(scoresFile, BEST_SCORES_FILE_BOUND, "a scores file", &bytes, why, &missing)) {
        if (!missing) return false;
        if (fileHeld) scores->clear();
        fileHeld = false;
        return true;
    }
    fileHeld = ParseBestScores(bytes, scores, why);
    return fileHeld;
}

// Said once a run: the table starts afresh and the next game's score replaces the file.
static void WarnDamaged(const std::string& why) {
    if (!warnedDamaged)
        Warn("the best scores in " + scoresFile + " cannot be used (" + why +
             "): a fresh table is kept, and written there after the next game");
    warnedDamaged = true;
}

void SetBestScoresFile(const std::string& path) {
    scoresFile = path;
    warnedDamaged = warnedWrite = fileHeld = false;
    table.clear();
    if (scoresFile.empty()) return;
    RemoveUnfinishedReplacements(scoresFile);
    std::string why;
    if (!ReadScoresFile(&table, &why)) {
        table.clear();
        WarnDamaged(why);
    }
}

const BestScores& CurrentBestScores() { return table; }

int RecordBestScore(int32_t score, int64_t date) {
    bool damaged = false;
    if (!scoresFile.empty()) {
        // The file wins over what this run read at its start: another run may have ended games since.
        BestScores now = table;
        std::string why;
        const bool usable = ReadScoresFile(&now, &why);
        if (usable) table = std::move(now);
        else WarnDamaged(why);
        damaged = !usable;
    }
    const int place = AddBestScore(&table, score, date);
    // A damaged file is replaced by the fresh table even when this score is not among the best.
    if (scoresFile.empty() || (place < 0 && !damaged)) return place;
    std::string error;
    const size_t slash = scoresFile.rfind('/');
    if ((slash == std::string::npos || slash == 0 || MakeFolders(scoresFile.substr(0, slash), true, &error)) &&
        ReplaceFileAtomically(scoresFile, FormatBestScores(table), &error)) {
        fileHeld = true;
        SavedFoldersChanged();
        return place;
    }
    // A full disk or a read-only folder is not worth one warning per game.
    if (!warnedWrite) Warn("the best scores are not saved in " + scoresFile + ": " + error);
    warnedWrite = true;
    return place;
}
