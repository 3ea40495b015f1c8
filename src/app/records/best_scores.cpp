// The best scores table of every level and its file in the state folder: read once at the start, written after each game.
#include "app/records/best_scores.h"

#include <algorithm>
#include <cstdio>

#include "platform/read_file.h"
#include "platform/system.h"

// The first line: this word and the format's version.
static const char* const HEADER_WORD = "vexmire-scores";
static constexpr int SCORES_VERSION = 2;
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
    std::string text = std::string(HEADER_WORD) + " " + std::to_string(SCORES_VERSION) + "\n";
    char line[64];
    for (const BestScore& s : scores) {
        std::snprintf(line, sizeof line, "%ld %lld %d ", long(s.score), static_cast<long long>(s.date), s.difficulty);
        text += line + s.level + "\n";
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

// A line's fields: what stands between runs of spaces, tabs and carriage returns; the fourth
// and last is the rest of the line (a level's name may hold spaces), its ends trimmed.
static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
        if (fields.size() == 3) {
            fields.push_back(line.substr(at, line.find_last_not_of(" \t\r") + 1 - at));
            break;
        }
        const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

// One score line: false when it is not one. Either version's lines are read in a file of
// either (the first version's two fields are a game at difficulty 3 on the first level).
static bool ReadScoreLine(const std::vector<std::string>& fields, BestScore* entry) {
    int64_t score = 0, date = 0, difficulty = DEFAULT_SCORE_DIFFICULTY;
    if ((fields.size() != 2 && fields.size() != 4) || !ParseNumber(fields[0], MOST_SCORE, &score) ||
        !ParseNumber(fields[1], LAST_DATE, &date))
        return false;
    if (fields.size() == 4 && (!ParseNumber(fields[2], 5, &difficulty) || difficulty < 1)) return false;
    *entry = BestScore{int32_t(score), date, int(difficulty), fields.size() == 4 ? fields[3] : DEFAULT_SCORE_LEVEL};
    return true;
}

// The version a header line names, or 0 when it is no header of ours.
static int HeaderVersion(const std::vector<std::string>& fields) {
    int64_t version = 0;
    if (fields.size() != 2 || fields[0] != HEADER_WORD || !ParseNumber(fields[1], 1000, &version)) return 0;
    return version >= 1 && version <= SCORES_VERSION ? int(version) : 0;
}

bool ParseBestScores(const std::vector<uint8_t>& bytes, BestScores* out, std::vector<int>* dropped, std::string* why) {
    dropped->clear();
    if (bytes.size() > BEST_SCORES_FILE_BOUND) {
        *why = "it is " + std::to_string(bytes.size()) + " bytes, more than a scores file has";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    // Some editors put a byte-order mark before UTF-8 text.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    struct Numbered {
        BestScore entry;
        int line;
    };
    std::vector<Numbered> read;
    int version = 0, number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> fields = Fields(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (number == 1 && (version = HeaderVersion(fields)) != 0) continue;
        if (fields.empty()) continue;
        BestScore entry{};
        // Without its header a file still gives the lines that read as scores.
        if (!ReadScoreLine(fields, &entry)) dropped->push_back(number);
        // A game with no points was never a best score.
        else if (entry.score > 0) read.push_back({entry, number});
    }
    std::stable_sort(read.begin(), read.end(), [](const Numbered& a, const Numbered& b) {
        return a.entry.score != b.entry.score ? a.entry.score > b.entry.score : a.entry.date < b.entry.date;
    });
    BestScores scores;
    for (const Numbered& n : read) {
        const auto same = [&](const BestScore& s) { return s.level == n.entry.level; };
        if (std::count_if(scores.begin(), scores.end(), same) < KEPT_BEST_SCORES) scores.push_back(n.entry);
        else dropped->push_back(n.line);
    }
    std::sort(dropped->begin(), dropped->end());
    dropped->erase(std::unique(dropped->begin(), dropped->end()), dropped->end());
    *out = std::move(scores);
    return true;
}

BestScores BestScoresOn(const BestScores& table, const std::string& level) {
    BestScores out;
    for (const BestScore& s : table)
        if (s.level == level) out.push_back(s);
    return out;
}

int AddBestScore(BestScores* scores, int32_t score, int64_t date, int difficulty, const std::string& level) {
    // Start, then Escape: a game with no points is no best score.
    if (score <= 0) return -1;
    // Below every equal score: whoever reached a score first keeps the place.
    auto place = std::find_if(scores->begin(), scores->end(), [score](const BestScore& s) { return s.score < score; });
    const auto same = [&](const BestScore& s) { return s.level == level; };
    const int index = int(std::count_if(scores->begin(), place, same));
    if (index >= KEPT_BEST_SCORES) return -1;
    place = scores->insert(place, BestScore{score, date, difficulty, level});
    // The level's eleventh goes: the first of its scores past its ten best.
    int seen = 0;
    for (auto it = scores->begin(); it != scores->end(); ++it)
        if (same(*it) && ++seen > KEPT_BEST_SCORES) {
            scores->erase(it);
            break;
        }
    return index;
}

std::string DefaultBestScoresFile() {
    const std::string state = StateFolder();
    return state.empty() ? "" : state + "/scores.txt";
}

static bool IsPlainFile(const std::string& path) {
    InputFile in = OpenInputFile(path);
    if (in.file) std::fclose(in.file);
    return in.file != nullptr;
}

// The file as it stands, into *scores (true), or false when it is there but cannot be used at all
// (*why). *damaged: some of it is left out (*dropped names the lines), or all of it, so that it is
// kept aside before it is written anew. A file that is not there leaves the table as it is, unless
// it was there before: then the player removed it to start afresh.
static bool ReadScoresFile(BestScores* scores, std::vector<int>* dropped, bool* damaged, std::string* why) {
    dropped->clear();
    *damaged = false;
    std::vector<uint8_t> bytes;
    bool missing = false;
    if (!ReadInputFile(scoresFile, BEST_SCORES_FILE_BOUND, "a scores file", &bytes, why, &missing)) {
        if (!missing) {
            // Too large is a file of the player's all the same; a folder or a device is not ours to move.
            *damaged = IsPlainFile(scoresFile);
            return false;
        }
        if (fileHeld) scores->clear();
        fileHeld = false;
        why->clear();
        return true;
    }
    fileHeld = ParseBestScores(bytes, scores, dropped, why);
    *damaged = !fileHeld || !dropped->empty();
    return fileHeld;
}

// "line 3", "lines 1, 4 and 12".
static std::string LinesText(const std::vector<int>& lines) {
    std::string text = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

static std::string SetAsideName() { return scoresFile + ".bad"; }

// Said once a run: what of the file is left out, and where the file as it was will be kept.
static void WarnDamaged(const std::vector<int>& dropped, const std::string& why) {
    if (warnedDamaged) return;
    warnedDamaged = true;
    const std::string kept = "the file as it was is kept as " + ShownPath(SetAsideName()) + " when the next score is written";
    if (!dropped.empty())
        Warn(LinesText(dropped) + " of " + ShownPath(scoresFile) + (dropped.size() == 1 ? " is" : " are") +
             " no best score and left out (" + kept + ")");
    else
        Warn("the best scores in " + ShownPath(scoresFile) + " cannot be used (" + why + "): a fresh table is kept, and " + kept);
}

void SetBestScoresFile(const std::string& path) {
    scoresFile = path;
    warnedDamaged = warnedWrite = fileHeld = false;
    table.clear();
    if (scoresFile.empty()) return;
    RemoveUnfinishedReplacements(scoresFile);
    std::string why;
    std::vector<int> dropped;
    bool damaged = false;
    if (!ReadScoresFile(&table, &dropped, &damaged, &why)) table.clear();
    if (damaged || !why.empty()) WarnDamaged(dropped, why);
}

const BestScores& CurrentBestScores() { return table; }

// The damaged file goes aside under a name that replaces nothing: scores.txt.bad, else
// scores.txt.bad-2 and on.
static bool SetDamagedFileAside(std::string* error) {
    for (int n = 1; n < 100; ++n) {
        const std::string name = SetAsideName() + (n > 1 ? "-" + std::to_string(n) : "");
        bool taken = false;
        if (RenameFile(scoresFile, name, error, &taken)) return true;
        if (!taken) return false;
    }
    *error = "no free name for " + ShownPath(SetAsideName());
    return false;
}

int RecordBestScore(int32_t score, int64_t date, int difficulty, const std::string& level) {
    if (scoresFile.empty()) return AddBestScore(&table, score, date, difficulty, level);
    // Another copy of the game ending a game at the same time waits for this one's write, and then
    // reads it.
    LockBeside lock(scoresFile);
    BestScores now = table;
    std::string why;
    std::vector<int> dropped;
    bool damaged = false;
    // One that cannot be used leaves the table as this run has it.
    if (ReadScoresFile(&now, &dropped, &damaged, &why)) table = std::move(now);
    if (damaged || !why.empty()) WarnDamaged(dropped, why);
    const int place = AddBestScore(&table, score, date, difficulty, level);
    // A damaged file is written anew even when this score is not among the best: what could be
    // read of it is kept there, the rest beside it.
    if (place < 0 && !damaged) return place;
    std::string error;
    const size_t slash = scoresFile.rfind('/');
    if ((slash == std::string::npos || slash == 0 || MakeFolders(scoresFile.substr(0, slash), true, &error)) &&
        (!damaged || SetDamagedFileAside(&error)) && ReplaceFileAtomically(scoresFile, FormatBestScores(table), &error)) {
        fileHeld = true;
        SavedFoldersChanged();
        return place;
    }
    // A full disk or a read-only folder is not worth one warning per game.
    if (!warnedWrite) Warn("the best scores are not saved in " + ShownPath(scoresFile) + ": " + error);
    warnedWrite = true;
    return place;
}
