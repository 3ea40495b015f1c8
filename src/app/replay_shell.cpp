// The game program's replays: saving every game, playing one back in the window, the timedemo.
#include "app/replay_shell.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <system_error>
#include <vector>

#include "app/replay.h"
#include "app/settings.h"
#include "device/input.h"
#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/video.h"
#include "render/font.h"

namespace fs = std::filesystem;

// Links replay files with the game program: finished games are written to a folder, and a chosen
// replay is played in place of a new game. SetReplayToPlay loads the replay, ReplayBeforeNewGame
// begins it, ReplayGameEnding saves a recording or checks a playback's end, and ReplayAfterGame
// reports the result and puts normal pacing back. The loaded replay stays chosen from game to game
// until ForgetReplayToPlay.
static std::string replayFolder, recordFile;
static bool warnedFolder = false;
static bool havePlay = false, timedemo = false;
static ReplayData toPlay;
static std::string playedPath;
// Belongs to a single game, unlike havePlay: it is set when that game begins as a playback and
// cleared once ReplayAfterGame has reported on it.
static bool playbackWasOn = false;
static std::chrono::steady_clock::time_point demoStart;

// An empty result passes through SetReplayFolder as the sign to save nothing, which SaveToFolder
// tests first.
std::string DefaultReplayFolder() {
    std::string state = StateFolder();
    return state.empty() ? "" : state + "/replays";
}

void SetReplayFolder(const std::string& folder) {
    replayFolder = folder;
    // A new folder may fail for its own reasons, so it gets its own warning.
    warnedFolder = false;
}

static void Warn(const std::string& why) { std::fprintf(stderr, "vexmire: warning: %s\n", why.c_str()); }

void UseDefaultReplayFolder() {
    const std::string folder = DefaultReplayFolder();
    SetReplayFolder(folder);
    // Said once, at the start, as for the settings file: without it the player would look for them in vain.
    if (folder.empty()) Warn("games are not saved as replays: neither XDG_STATE_HOME nor HOME is set");
}

void SetRecordFile(const std::string& path) { recordFile = path; }

// The file is read into a local first, so a failed read leaves the earlier choice as it was.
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

void ForgetReplayToPlay() {
    havePlay = timedemo = false;
    toPlay = ReplayData{};
}

// A negative score gives two hyphens, as in "score--5", which the pattern in PruneReplayFolder
// allows for. With a four-digit year the longest name has 41 characters, well within the buffer.
std::string ReplayFileName(int64_t calendarTime, int32_t score) {
    const LocalTime local = ToLocalTime(calendarTime);
    char name[64];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d_score-%d.vxr", local.year, local.month,
                  local.day, local.hour, local.minute, local.second, score);
    return name;
}

// Works only on names matching the pattern, so other files in the folder are neither counted nor
// removed. If the folder cannot be listed, nothing is removed.
void PruneReplayFolder(const std::string& folder, int keep, const std::string& justWritten) {
    // Only names this program gives are ever removed. Their local times say nothing certain about
    // order (a time zone, summer time's repeated hour, a clock set back): the newest are the ones
    // last written, and the one just written always stays.
    static const std::regex ours(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_score--?\d+(_cut)?(_\d+)?\.vxr)");
    std::vector<FolderEntry> entries, saved;
    if (!ListFolder(folder, &entries, nullptr)) return;
    for (FolderEntry& e : entries)
        if (e.isFile && e.name != justWritten && std::regex_match(e.name, ours)) saved.push_back(std::move(e));
    // The file just written is left out of the list but takes one of the places: keep 20 leaves
    // room for 19 others. With keep at 0 or below, all the others go.
    const size_t others = keep > 0 ? size_t(keep) - (justWritten.empty() ? 0 : 1) : 0;
    if (saved.size() <= others) return;
    // Newest first. Equal times fall back to the name, so that the order does not depend on how
    // the folder was listed.
    std::sort(saved.begin(), saved.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return a.modified != b.modified ? a.modified > b.modified : a.name > b.name;
    });
    std::error_code ec;
    // With 22 files listed and 19 to stay, indexes 19 to 21 are removed. The error code form does
    // not throw when a file cannot be removed, so the loop goes on to the next.
    for (size_t i = others; i < saved.size(); ++i) fs::remove(fs::path(folder) / saved[i].name, ec);
}

static void SaveToFolder(const std::vector<uint8_t>& bytes, int32_t score) {
    if (replayFolder.empty()) return;
    std::error_code ec;
    // The error code is tested rather than the result, which is also false when the folder already
    // exists.
    fs::create_directories(replayFolder, ec);
    std::string error;
    if (!ec) {
        std::string base = ReplayFileName(CalendarTime(), score);
        // Takes off the four characters of ".vxr", so that a number can go before the extension: a
        // second game in the same second ends in "_2.vxr".
        base.resize(base.size() - 4);
        fs::path path = fs::path(replayFolder) / (base + ".vxr");
        // Two games ended within one second keep both.
        for (int n = 2; fs::exists(path, ec) && n < 100; ++n)
            path = fs::path(replayFolder) / (base + "_" + std::to_string(n) + ".vxr");
        if (WriteReplayFile(path.string(), bytes, &error) == 0) {
            // Pruning waits until the write has succeeded, so a failed save costs no older replay.
            PruneReplayFolder(replayFolder, KEPT_REPLAYS, path.filename().string());
            SavedFoldersChanged();
            OfferToPlayer(path.string(), false);
            return;
        }
    } else {
        error = "cannot create " + replayFolder + ": " + ec.message();
    }
    // One warning per run: a full disk or a read-only folder is not worth one per game.
    if (!warnedFolder) Warn("games are not saved as replays: " + error);
    warnedFolder = true;
}

// A timedemo plays one recorded frame per call with pacing off, so it runs as fast as frames can
// be made. The flag is cleared before the early return, or a normal game after a playback would be
// reported as one.
void ReplayBeforeNewGame() {
    playbackWasOn = false;
    if (!havePlay) return;
    BeginPlayback(toPlay, timedemo ? PLAY_FRAME_PER_CALL : PLAY_REAL_SPEED);
    SetFramePacing(!timedemo);
    playbackWasOn = true;
    demoStart = std::chrono::steady_clock::now();
}

// A played-back game returns before the saving part, so watching a replay does not add another
// file. Its end is compared only when the game was lost; closing the window early is no mismatch.
void ReplayGameEnding() {
    if (IsPlayingBack()) {
        if (gameState.gameOver) CheckPlaybackEnd();
        return;
    }
    if (!IsRecording()) return;
    const ReplayData done = FinishRecording(gameState.gameOver ? REPLAY_END_GAMEOVER : REPLAY_END_ESCAPE);
    // Encoded once, so the folder's copy and the separately requested file hold the same bytes.
    const std::vector<uint8_t> bytes = EncodeReplay(done);
    SaveToFolder(bytes, done.finalScore);
    if (!recordFile.empty()) {
        std::string error;
        if (WriteReplayFile(recordFile, bytes, &error) != 0) Warn("the game was not recorded: " + error);
        // Cleared even after a failed write: the request holds for one game.
        recordFile.clear();
    }
}

// Sets the speed at every poll, so letting go of the keys brings it back to 1. A timedemo is left
// out because it does not go by the clock.
void PollReplayKeys() {
    if (IsPlayingBack() && !timedemo) SetPlaybackSpeed(AnyKeyHeld(settings.keys.fastForward) ? 8 : 1);
}

// The text's width is taken from 624, so its right edge stays put when the speed is added: a text
// 100 wide starts at 524.
void DrawReplaySign(Surface* back) {
    // Only a replay watched in the window: the timedemo measures, and vxplay's pictures are the game's.
    if (!havePlay || timedemo || !IsPlayingBack()) return;
    char text[32];
    if (PlaybackSpeed() > 1) std::snprintf(text, sizeof text, "REPLAY x%d", PlaybackSpeed());
    else std::snprintf(text, sizeof text, "REPLAY");
    SurfaceDesc desc{};
    // By DirectDraw's convention the caller fills in the structure's size before locking.
    desc.dwSize = sizeof desc;
    // If the lock fails, the sign is missing from this frame only, and Unlock is not reached
    // without a lock held.
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    // The top right corner below "High:", where the HUD draws nothing.
    DrawFontString(&desc, text, 624 - FontStringWidth(text), 40);
    Unlock(back);
}

// The ended flag alone is not enough, as it may still stand from a playback that has been stopped.
bool ReplayPlaybackOver() {
    return IsPlayingBack() && PlaybackEnded();
}

// Reads the error and the figures before StopPlayback. Without a playback it returns an empty text
// and leaves pacing alone; a second call after the same game does likewise.
std::string ReplayAfterGame() {
    if (!playbackWasOn) return "";
    playbackWasOn = false;
    std::string message;
    // Refusal is tested first, because a refused replay may carry an error text too and would then
    // be described as having stopped midway.
    if (PlaybackRefused())
        message = "The replay " + playedPath + " was made on another data set: it is not played (tick 0).";
    else if (!PlaybackError().empty())
        message = "The replay " + playedPath + " stopped: it differs from this game at " + PlaybackError() + ".";
    if (timedemo) {
        // The time runs from ReplayBeforeNewGame, so setting up the game and closing it count
        // towards the figure.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - demoStart).count();
        const uint32_t frames = PlaybackFramesShown();
        std::printf("timedemo: %u frames, %u ticks, %.3f seconds, %.1f frames per second\n", frames,
                    PlaybackTicks(), seconds, seconds > 0 ? frames / seconds : 0.0);
        // Pushes the line out at once, since output to a pipe or a file is usually buffered.
        std::fflush(stdout);
    }
    StopPlayback();
    // Pacing goes back on whatever kind of playback it was, so the next game does not run unpaced
    // after a timedemo.
    SetFramePacing(true);
    if (!message.empty()) std::fprintf(stderr, "vexmire: %s\n", message.c_str());
    return message;
}
