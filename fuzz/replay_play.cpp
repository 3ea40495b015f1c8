// Fuzz target: a replay played, whatever its words and frames: the input decoded as a replay file,
// or else read as runs of words and frames; played once through the playback hooks the frame driver
// uses, then, written as the replay of the game that came out, read back and played again at real
// speed on a clock and speeds from the input, where it must match itself to its last tick.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/records/replay.h"
#include "game/objects.h"
#include "game_world.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "res/data_fingerprint.h"
#include "res/replay_file.h"

namespace {

constexpr uint32_t MAX_TICKS = 1000;   // ten seconds of play: a played replay is cut here, to keep runs short
constexpr int HURT_MASK = CTRL_UP | CTRL_DOWN | CTRL_LEFT | CTRL_RIGHT | CTRL_FIRE;

// A 50 x 50 floor with a solid, shot-stopping wall near the start.
void InstallMap() {
    BlockRecord blocks[3] = {};
    blocks[2].flags = BLKF_SOLID | BLKF_STOPSHOTS;
    std::vector<int16_t> cells(50 * 50, int16_t(32));
    for (int col = 20; col < 30; ++col) cells[size_t(col + 44 * 50)] = int16_t(2 * 32);
    InstallLevelMap(50, 50, cells.data(), blocks, 3);
}

// Runs of words and frames from bytes, three at a time: a word run (word, count), or a frame run
// (ticks 0-3, or any up to 255 now and then, and count).
ReplayData FromBytes(const uint8_t* data, size_t size) {
    ReplayData r;
    r.seed = size >= 4 ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24 : 0;
    for (size_t at = 4; at + 3 <= size; at += 3) {
        const uint8_t kind = data[at], a = data[at + 1], b = data[at + 2];
        const uint32_t count = uint32_t(b) + 1;
        if (kind % 2 == 0) {
            r.words.push_back({a, count * (kind & 0x80 ? 16 : 1)});
            r.ticks += r.words.back().count;
        } else {
            const uint32_t ticks = kind & 0x80 ? a : a % 4;
            r.frameRuns.push_back({ticks, count});
            r.frames += count;
        }
    }
    r.options = size > 0 && (data[size - 1] & 1) ? REPLAY_FIRE_REPEAT : 0;
    return r;
}

struct Played {
    std::vector<ReplayWordRun> words;
    std::vector<ReplayFrameRun> frames;
    std::vector<ReplayCheck> checks;
    uint32_t ticks = 0, frameCount = 0;
};

// One tick as the frame driver runs it, the camera kept on the robot.
void Tick(Played* played) {
    int controls = TickControls();
    if (played) {
        if (!played->words.empty() && played->words.back().word == uint8_t(controls)) ++played->words.back().count;
        else played->words.push_back({uint8_t(controls), 1});
    }
    if (gameState.hurtTimer > 300) controls &= ~HURT_MASK;
    FuzzTick(controls);
    TickDone();
    if (played && ++played->ticks % REPLAY_CHECK_EVERY == 0) played->checks.push_back(TakeCheckRecord(played->ticks));
}

void EndGame() {
    StopPlayback();
    FreeObjectPool();
    playerObject = nullptr;
    depthCount = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VideoDevice* device = [] {
        VideoDevice* d = nullptr;
        if (DirectDrawCreate(&d) != DD_OK) std::abort();
        LoadGoodSheets(d, -1);
        InstallMap();
        return d;
    }();
    (void)device;
    ReplayData r;
    std::string error;
    if (DecodeReplay(data, size, &r, &error) != 0) r = FromBytes(data, size);
    // Played on this data set: the checks of the first play are the game's own.
    r.fingerprint = DataSetFingerprint();
    r.checks.clear();

    // The first play: frame by frame, as vxplay and the timedemo play, noting the game that comes out.
    Played played;
    BeginPlayback(r, PLAY_FRAME_PER_CALL);
    if (NewGame() != 0) std::abort();
    ReplayGameStarted();
    for (int ticks; !gameState.gameOver && played.ticks < MAX_TICKS && (ticks = TakeDuePlaybackFrame(0, 0)) >= 0;) {
        uint32_t ran = 0;
        for (; ran < uint32_t(ticks) && !gameState.gameOver && played.ticks < MAX_TICKS; ++ran) Tick(&played);
        if (!played.frames.empty() && played.frames.back().ticks == ran) ++played.frames.back().count;
        else played.frames.push_back({ran, 1});
        ++played.frameCount;
    }
    if (gameState.gameOver) CheckPlaybackEnd();
    ReplayData game;
    game.fingerprint = r.fingerprint;
    game.seed = r.seed;
    game.options = r.options;
    game.ticks = played.ticks;
    game.frames = played.frameCount;
    game.words = played.words;
    game.frameRuns = played.frames;
    game.checks = played.checks;
    game.endReason = gameState.gameOver ? REPLAY_END_GAMEOVER : REPLAY_END_STOPPED;
    game.finalScore = gameState.score;
    EndGame();

    // The replay of that game, through the file format, and played again at real speed on the
    // input's clock: the same seed, words and frames give the same game to the end.
    const std::vector<uint8_t> bytes = EncodeReplay(game);
    ReplayData again;
    if (DecodeReplay(bytes.data(), bytes.size(), &again, &error) != 0) std::abort();
    BeginPlayback(again, PLAY_REAL_SPEED);
    if (NewGame() != 0) std::abort();
    ReplayGameStarted();
    uint32_t now = 0;
    for (size_t call = 0; !PlaybackEnded() && !gameState.gameOver && call < 20000; ++call) {
        const uint8_t b = size ? data[call % size] : 0;
        if (call % 64 == 0) SetPlaybackSpeed(b % 3 == 0 ? 8 : 1);
        now += b % 40;
        for (int frames = 0, ticks; !gameState.gameOver && (ticks = TakeDuePlaybackFrame(now, frames)) >= 0; ++frames)
            for (int i = 0; i < ticks; ++i) Tick(nullptr);
    }
    if (gameState.gameOver || PlaybackTicks() >= game.ticks) CheckPlaybackEnd();
    if (!PlaybackError().empty()) std::abort();   // the game differed from its own replay
    EndGame();
    return 0;
}
