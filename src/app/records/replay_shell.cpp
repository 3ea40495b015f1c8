// The game program's replays: saving every game, playing one back in the window, the timedemo.
#include "app/records/replay_shell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <system_error>
#include <vector>

#include "app/play/level_choice.h"
#include "app/records/replay.h"
#include "app/settings/settings.h"
#include "device/input.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/read_file.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/video.h"
#include "render/font.h"
#include "res/replay_stream.h"


static std::string replayFolder, recordFile;
static bool warnedFolder = false;
static bool havePlay = false, timedemo = false;
static ReplayData toPlay;
static std::string playedPath;
static bool playbackWasOn = false;
static std::chrono::steady_clock::time_point demoStart;

// The game being played, written as it goes into a ".vxr.part" file of the replay folder.
static std::FILE* partFile = nullptr;
static std::string partPath;
static bool partFailed = false;
static ReplayStreamCursor partCursor;
static uint32_t partTicks = 0;
// Three seconds of play between two writes: a crash loses at most that much.
static constexpr uint32_t PART_EVERY_TICKS = 300;

std::string DefaultReplayFolder() {
    std::string state = StateFolder();
    return state.empty() ? "" : state + "/replays";
}

void SetReplayFolder(const std::string& folder) {
    replayFolder = folder;
    warnedFolder = false;
}

static void Warn(const std::string& why) { std::fprintf(stderr, "vexmire: warning: %s\n", why.c_str()); }

void UseDefaultReplayFolder() {
    const std::string folder = DefaultReplayFolder();
    SetReplayFolder(folder);
    KeepCutOffReplays();
    // Said once, at the start, as for the settings file: without it the player would look for them in vain.
    if (folder.empty()) Warn("games are not saved as replays: neither XDG_STATE_HOME nor HOME is set");
}

void SetRecordFile(const std::string& path) { recordFile = path; }

int SetReplayToPlay(const std::string& path, bool asTimedemo, std::string* error) {
    ReplayData r;
    if (ReadReplayFile(path, &r, error) != 0) return -1;
    toPlay = std::move(r);
    havePlay = true;
    timedemo = asTimedemo;
    playedPath = path;
    return 0;
}

bool TimedemoRequested() { return havePlay && timedemo; }

bool ChooseLevelOfReplayToPlay() {
    if (!havePlay) return false;
    const std::string level = toPlay.levelName.empty() ? std::string(DEFAULT_LEVEL) : toPlay.levelName;
    LevelFile file;
    std::string why;
    if (!ReadChosenLevel(level, &file, &why)) return false;
    settings.game.level = level;
    return true;
}

void ForgetReplayToPlay() {
    havePlay = timedemo = false;
    toPlay = ReplayData{};
}

std::string ReplayFileName(int64_t calendarTime, int32_t score) {
    const LocalTime local = ToLocalTime(calendarTime);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d_score-%d.vxr", local.year, local.month,
                  local.day, local.hour, local.minute, local.second, score);
    return name;
}

void PruneReplayFolder(const std::string& folder, int keep, const std::string& justWritten) {
    // Only names this program gives are ever removed. Their local times say nothing certain about
    // order (a time zone, summer time's repeated hour, a clock set back): the newest are the ones
    // last written, and the one just written always stays.
    static const std::regex ours(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_score--?\d+(_cut)?(_\d+)?\.vxr)");
    std::vector<FolderEntry> entries, saved;
    if (!ListFolder(folder, &entries, nullptr)) return;
    for (FolderEntry& e : entries)
        if (e.isFile && e.name != justWritten && std::regex_match(e.name, ours)) saved.push_back(std::move(e));
    const size_t others = keep > 0 ? size_t(keep) - (justWritten.empty() ? 0 : 1) : 0;
    if (saved.size() <= others) return;
    std::sort(saved.begin(), saved.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
    });
    for (size_t i = others; i < saved.size(); ++i) RemoveFile(folder + "/" + saved[i].name, nullptr);
}

// Renames `part` to `stem` + ".vxr", or `stem` + "_2.vxr" and on when that is taken, replacing
// nothing; *saved is the name it got.
static bool GiveFreeName(const std::string& part, const std::string& stem, std::string* saved, std::string* error) {
    for (int n = 1; n < 100; ++n) {
        bool taken = false;
        *saved = stem + (n > 1 ? "_" + std::to_string(n) : "") + ".vxr";
        if (RenameFile(part, *saved, error, &taken)) return true;
        if (!taken) return false;
    }
    *error = "no free name for " + ShownPath(stem) + ".vxr";
    return false;
}

// `bytes` saved in the replay folder as `base` + ".vxr", or `base` + "_2.vxr" and on when that is
// taken: another copy of the game ending a game in the same second keeps its replay, and so does
// this one. Written whole into a part file first (marked as being written, so that no other copy
// takes it for a crashed game's), then given its name in one step that replaces nothing.
static bool SaveNewReplay(const std::string& base, const std::vector<uint8_t>& bytes, std::string* saved,
                          std::string* error) {
    const std::string stem = replayFolder + "/" + base;
    auto numbered = [&](int n) { return stem + (n > 1 ? "_" + std::to_string(n) : ""); };
    std::string part;
    std::FILE* f = nullptr;
    for (int n = 1; n < 100 && !f; ++n) {
        part = numbered(n) + ".vxr.part";
        bool exists = false;
        f = CreateOutputFile(part, false, &exists, error);
        if (!f && !exists) return false;
    }
    if (!f) {
        *error = "no free name for " + ShownPath(stem) + ".vxr";
        return false;
    }
    MarkBeingWritten(f);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && FlushToDisk(f);
    if (!ok) *error = "cannot write " + part;
    // Renamed while still open and marked, so that it is never an unmarked part file.
    ok = ok && GiveFreeName(part, stem, saved, error);
    std::fclose(f);
    if (!ok) RemoveFile(part, nullptr);
    return ok;
}

static void SaveToFolder(const std::vector<uint8_t>& bytes, int32_t score) {
    if (replayFolder.empty()) return;
    std::string error, why;
    if (MakeFolders(replayFolder, false, &why)) {
        std::string base = ReplayFileName(CalendarTime(), score), path;
        base.resize(base.size() - 4);
        if (SaveNewReplay(base, bytes, &path, &error)) {
            PruneReplayFolder(replayFolder, KEPT_REPLAYS, path.substr(replayFolder.size() + 1));
            SavedFoldersChanged();
            OfferToPlayer(path, false);
            return;
        }
    } else {
        error = "cannot create " + ShownPath(replayFolder) + ": " + why;
    }
    // One warning per run: a full disk or a read-only folder is not worth one per game.
    if (!warnedFolder) Warn("games are not saved as replays: " + error);
    warnedFolder = true;
}

void ReplayBeforeNewGame() {
    playbackWasOn = false;
    if (!havePlay) return;
    BeginPlayback(toPlay, timedemo ? PLAY_FRAME_PER_CALL : PLAY_REAL_SPEED);
    SetFramePacing(!timedemo);
    playbackWasOn = true;
    demoStart = std::chrono::steady_clock::now();
}

// The part file of the game being played, opened at its first write.
static bool OpenPart() {
    if (partFile) return true;
    if (partFailed || replayFolder.empty() || !MakeFolders(replayFolder, true, nullptr)) return partFailed = true, false;
    std::string base = ReplayFileName(CalendarTime(), 0);
    base.resize(base.find("_score-"));
    for (int n = 1; n < 100 && !partFile; ++n) {
        partPath = replayFolder + "/" + base + "_playing" + (n > 1 ? "_" + std::to_string(n) : "") + ".vxr.part";
        bool exists = false;
        partFile = CreateOutputFile(partPath, false, &exists, nullptr);
        if (!partFile && !exists) break;
    }
    // Not written as it goes, the game is still saved at its end (which warns if that fails too).
    if (!partFile) return partFailed = true, false;
    // While this program runs, no other copy of the game takes the file for a crashed game's.
    MarkBeingWritten(partFile);
    const std::vector<uint8_t> head = EncodeReplayStreamHeader(RecordingSoFar());
    partCursor = ReplayStreamCursor{};
    return std::fwrite(head.data(), 1, head.size(), partFile) == head.size();
}

static void ClosePart(bool remove) {
    if (partFile) std::fclose(partFile);
    partFile = nullptr;
    if (remove && !partPath.empty()) RemoveFile(partPath, nullptr);
    partPath.clear();
    partFailed = false;
    partTicks = 0;
}

void StreamRecording() {
    if (!IsRecording() || replayFolder.empty()) return;
    const ReplayData& r = RecordingSoFar();
    if (r.ticks < partTicks + PART_EVERY_TICKS || !OpenPart()) return;
    partTicks = r.ticks;
    const std::vector<uint8_t> batch = EncodeReplayStreamBatch(r, gameState.score, &partCursor);
    // Handed to the system, not forced to the disk: a killed or crashed program loses nothing of it,
    // and no frame waits for a disk.
    if (std::fwrite(batch.data(), 1, batch.size(), partFile) != batch.size() || std::fflush(partFile) != 0) {
        ClosePart(true);
        partFailed = true;
        return;
    }
    // Where the system keeps the folders itself (a page's storage), it is told at each flush, so
    // that a reload loses no more of the game than a crash would.
    SavedFoldersChanged();
}

void KeepCutOffReplays() {
    // Only names this program gives: a game being written, or a finished one cut before its rename.
    static const std::regex ours(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_(playing|score--?\d+(_cut)?)(_\d+)?\.vxr\.part)");
    std::vector<FolderEntry> entries;
    if (replayFolder.empty() || !ListFolder(replayFolder, &entries, nullptr)) return;
    bool kept = false;
    for (const FolderEntry& e : entries) {
        if (!e.isFile || !std::regex_match(e.name, ours)) continue;
        const std::string part = replayFolder + "/" + e.name;
        // Another running copy of the game is writing it; a dead writer's mark went with it.
        if (BeingWritten(part)) continue;
        ReplayData r;
        std::string error;
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadInputFile(part, size_t(REPLAY_MAX_FILE), "a replay", &bytes, &why)) continue;
        if (DecodeReplay(bytes.data(), bytes.size(), &r, &error) == 0) {
            // Complete, only not renamed yet (another game may have taken its name since).
            std::string whole;
            if (GiveFreeName(part, part.substr(0, part.size() - 9), &whole, &error)) kept = true;
            continue;
        }
        if (RecoverReplayStream(bytes.data(), bytes.size(), &r, &error) != 0) {
            Warn("removed " + ShownPath(part) + ": " + error);
            RemoveFile(part, nullptr);
            continue;
        }
        std::string base = ReplayFileName(e.modified / 1000000000, r.finalScore), path;
        base.resize(base.size() - 4);
        if (!SaveNewReplay(base + "_cut", EncodeReplay(r), &path, &error)) continue;
        RemoveFile(part, nullptr);
        std::fprintf(stderr, "vexmire: a game cut short (%u ticks) is kept as the replay %s\n", r.ticks, ShownPath(path).c_str());
        kept = true;
    }
    if (!kept) return;
    PruneReplayFolder(replayFolder, KEPT_REPLAYS);
    SavedFoldersChanged();
}

void ReplayGameEnding() {
    if (IsPlayingBack()) {
        if (gameState.gameOver) CheckPlaybackEnd();
        return;
    }
    if (!IsRecording()) return;
    const ReplayData done = FinishRecording(gameState.gameOver ? REPLAY_END_GAMEOVER : REPLAY_END_ESCAPE);
    const std::vector<uint8_t> bytes = EncodeReplay(done);
    SaveToFolder(bytes, done.finalScore);
    // The whole replay is saved (or could not be): what was written as the game went is no longer needed.
    ClosePart(true);
    if (!recordFile.empty()) {
        std::string error;
        if (WriteReplayFile(recordFile, bytes, &error) != 0) Warn("the game was not recorded: " + error);
        recordFile.clear();
    }
}

void PollReplayKeys() {
    if (IsPlayingBack() && !timedemo) SetPlaybackSpeed(AnyKeyHeld(settings.keys.fastForward) ? 8 : 1);
}

void DrawReplaySign(Surface* back) {
    // Only a replay watched in the window: the timedemo measures, and vxplay's pictures are the game's.
    if (!havePlay || timedemo || !IsPlayingBack()) return;
    char text[32];
    if (PlaybackSpeed() > 1) std::snprintf(text, sizeof text, "REPLAY x%d", PlaybackSpeed());
    else std::snprintf(text, sizeof text, "REPLAY");
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    // The top right corner below "High:", where the HUD draws nothing.
    DrawFontString(&desc, text, 624 - FontStringWidth(text), 40);
    Unlock(back);
}

bool ReplayPlaybackOver() {
    return IsPlayingBack() && PlaybackEnded();
}

std::string ReplayAfterGame() {
    if (!playbackWasOn) return "";
    playbackWasOn = false;
    std::string message;
    if (PlaybackRefused()) {
        // "tick 0: the replay was made on another data set", or played on another level.
        const std::string why = PlaybackError(), lead = "tick 0: the replay ";
        message = "The replay " + ShownPath(playedPath) + " " + (why.rfind(lead, 0) == 0 ? why.substr(lead.size()) : why) +
                  ": it is not played (tick 0).";
    }
    else if (!PlaybackError().empty())
        message = "The replay " + ShownPath(playedPath) + " stopped: it differs from this game at " + PlaybackError() + ".";
    if (timedemo) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - demoStart).count();
        const uint32_t frames = PlaybackFramesShown();
        // Handed over to the window system, which may not have shown them all: unpaced, a compositor
        // shows at most one a refresh.
        std::printf("timedemo: %u frames handed over, %u ticks, %.3f seconds, %.1f frames per second\n", frames,
                    PlaybackTicks(), seconds, seconds > 0 ? frames / seconds : 0.0);
        std::fflush(stdout);
    }
    StopPlayback();
    SetFramePacing(true);
    if (!message.empty()) std::fprintf(stderr, "vexmire: %s\n", message.c_str());
    return message;
}
