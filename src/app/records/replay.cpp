// Recording and playing back games: control words, frames and check records, tick by tick.
#include "app/records/replay.h"

#include <vector>

#include "app/play/level_choice.h"
#include "device/input.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "game/random.h"
#include "game/weapons.h"
#include "res/data_fingerprint.h"

// Holds the state of one recording and one playback, and the hooks through which a game's loop
// feeds them. Control words and ticks per frame are kept as runs of equal values: TickControls and
// RecordFrame append to the runs while recording, TickControls and TakeDuePlaybackFrame walk
// through them while playing. TickDone counts each tick and, at fixed intervals, stores a check
// record or compares one. BeginPlayback has to come before ReplayGameStarted, which reads the
// playing flag to choose between testing the replay and starting a recording. A mismatch goes
// through Diverged, which ends the playback.
static bool recording = false;
static ReplayData recorded;

static bool playing = false;
static ReplayData replay;
static int pace = PLAY_REAL_SPEED;
static bool ended = false, refused = false;
static std::string playError;
static int speed = 1;
// The run indexes point at the run in use, the used counts say how many of its repeats are spent.
// In a run of 3, the third use moves the index on and sets the count back to 0.
static size_t wordRun = 0, frameRun = 0;
static uint32_t wordUsed = 0, frameUsed = 0;
static uint32_t ticksPlayed = 0, framesShown = 0;
// Replay time in milliseconds: real time multiplied by the speed. It is compared with the ticks
// played, at 10 ms a tick.
static uint64_t playMs = 0;
static bool haveLastNow = false;
static bool fireRepeatBefore = false;
static int difficultyBefore = 3;
static uint32_t lastNow = 0;

// A stall or a long frame is not made up at once; the replay just goes on later.
static constexpr uint32_t MAX_STEP_MS = 100;
// A frame of 0 ticks needs no further time to be due, so without this bound a long run of them
// would go out in a single call.
static constexpr int MAX_FRAMES_PER_CALL = 1000;

// Lowest byte first whatever the machine's byte order, so that hashes agree between machines:
// 0x01020304 is appended as 04 03 02 01.
static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> 8 * i));
}

// The hash depends on the order and width of everything appended here. Adding, dropping or moving
// a field makes the check records of replays already saved differ.
ReplayCheck TakeCheckRecord(uint32_t tick) {
    const GameState& g = gameState;
    ReplayCheck c{};
    c.tick = tick;
    c.score = g.score;
    c.lives = g.lives;
    c.playerX = g.playerX;
    c.playerY = g.playerY;
    c.randomState = vx::RandomState();
    // Every field of every live object but its borrowed surface, with its slot.
    std::vector<uint8_t> objects;
    // With no object in the first slot the loop does not run, and the hash is that of no bytes.
    for (int slot = 0; ObjectPool[0] && slot < MAX_OBJECTS; ++slot) {
        const GameObject* o = ObjectPool[slot];
        // Values left behind in a slot of kind 0 must not count as a difference.
        if (o->kind == 0) continue;
        // The slot number goes in too, so the same object in another slot gives other bytes to
        // hash.
        Put32(objects, uint32_t(slot));
        objects.push_back(uint8_t(o->kind));
        objects.push_back(o->direction);
        objects.push_back(o->flags);
        for (int32_t v : {o->x, o->y, o->width, o->height, o->fixX, o->fixY, o->frameX, o->frameY, o->animMode,
                          o->frame, o->frameCount, o->frameTimer, o->frameTicks, o->behaviour, o->dx, o->dy,
                          o->timer, o->glowOffset})
            Put32(objects, uint32_t(v));
    }
    c.objectsHash = HashBytes(objects.data(), objects.size());
    return c;
}

// The first reason is kept, since later differences usually follow from it; further calls leave
// the text as it is.
static void Diverged(const std::string& why) {
    if (playError.empty()) playError = why;
    ended = true;
}

// The fields of two check records that differ, in words.
static std::string Differences(const ReplayCheck& want, const ReplayCheck& got) {
    std::string out;
    // Takes the replay's value first but prints the game's first: want 500 and got 510 give "score
    // 510 (replay: 500)".
    auto field = [&](const char* name, long long w, long long g) {
        if (w == g) return;
        out += std::string(out.empty() ? "" : ", ") + name + " " + std::to_string(g) + " (replay: " +
               std::to_string(w) + ")";
    };
    field("score", want.score, got.score);
    field("lives", want.lives, got.lives);
    field("playerX", want.playerX, got.playerX);
    field("playerY", want.playerY, got.playerY);
    field("random state", want.randomState, got.randomState);
    if (want.objectsHash != got.objectsHash) out += std::string(out.empty() ? "" : ", ") + "objects differ";
    return out;
}

// Why the replay cannot be played on the level of this game, "" when it can.
static std::string OtherLevel() {
    const std::string& name = replay.levelName.empty() ? std::string(DEFAULT_LEVEL) : replay.levelName;
    if (name != CurrentLevelName())
        return "the replay was played on the level " + name + ", this game is on " + CurrentLevelName();
    // The hash is compared only for a named level, because a recording on the default level stores
    // neither name nor hash.
    if (!replay.levelName.empty() && replay.levelHash != CurrentLevelHash())
        return "the replay was played on another level named " + name;
    return "";
}

// During playback the level is tested before the data set, so only one reason is given. A refusal
// also sets the ended flag, which makes TakeDuePlaybackFrame hand out no frame.
void ReplayGameStarted() {
    if (playing) {
        const std::string otherLevel = OtherLevel();
        if (!otherLevel.empty()) {
            refused = true;
            Diverged("tick 0: " + otherLevel);
        } else if (DataSetFingerprint() != replay.fingerprint) {
            refused = true;
            Diverged("tick 0: the replay was made on another data set");
        }
        return;
    }
    recording = true;
    recorded = ReplayData{};
    recorded.fingerprint = DataSetFingerprint();
    recorded.seed = gameSeed;
    recorded.options = uint16_t((FireRepeat() ? REPLAY_FIRE_REPEAT : 0) | ReplayDifficultyBits(NextGameDifficulty()));
    // The first level goes unnamed, so that its replays stay as they always were.
    if (CurrentLevelName() != DEFAULT_LEVEL) {
        recorded.levelName = CurrentLevelName();
        recorded.levelHash = CurrentLevelHash();
    }
}

bool IsRecording() { return recording; }
const ReplayData& RecordingSoFar() { return recorded; }

// Moves the recording out, so RecordingSoFar holds nothing dependable until ReplayGameStarted
// assigns a fresh one. The score is read here, so the call must come before the game state is
// reset.
ReplayData FinishRecording(int endReason) {
    recording = false;
    recorded.endReason = endReason;
    recorded.finalScore = gameState.score;
    return std::move(recorded);
}

void RecordFrame(int ticks) {
    if (!recording) return;
    std::vector<ReplayFrameRun>& runs = recorded.frameRuns;
    // Frames of 1, 1 and 2 ticks become the runs {1, 2} and {2, 1}. A full count starts a new run
    // instead of wrapping to 0.
    if (!runs.empty() && runs.back().ticks == uint32_t(ticks) && runs.back().count < UINT32_MAX)
        ++runs.back().count;
    else
        runs.push_back({uint32_t(ticks), 1});
    ++recorded.frames;
}

// Drops any recording under way and resets every playback counter. StopPlayback has to run between
// two playbacks: a second call here would overwrite the player's own fire repeat and difficulty
// with those in force during the first.
void BeginPlayback(const ReplayData& r, int howFast) {
    playing = true;
    replay = r;
    pace = howFast;
    ended = refused = false;
    playError.clear();
    speed = 1;
    wordRun = frameRun = 0;
    wordUsed = frameUsed = 0;
    ticksPlayed = framesShown = 0;
    playMs = 0;
    haveLastNow = false;
    recording = false;
    GiveNextGameSeed(r.seed);
    // The rules the game was played with, for as long as it plays.
    fireRepeatBefore = FireRepeat();
    SetFireRepeat((r.options & REPLAY_FIRE_REPEAT) != 0);
    difficultyBefore = NextGameDifficulty();
    SetNextGameDifficulty(ReplayDifficulty(r.options));
}

// The playing test keeps a call without a playback from writing stale values over the player's
// settings. The error, the flags and the counters stay readable until the next BeginPlayback.
void StopPlayback() {
    if (playing) {
        SetFireRepeat(fireRepeatBefore);
        SetNextGameDifficulty(difficultyBefore);
    }
    playing = false;
    replay = ReplayData{};
}

bool IsPlayingBack() { return playing; }
bool PlaybackEnded() { return ended; }
bool PlaybackRefused() { return refused; }
const std::string& PlaybackError() { return playError; }
uint32_t PlaybackTicks() { return ticksPlayed; }
uint32_t PlaybackFramesShown() { return framesShown; }
void ResumePlaybackClock() { haveLastNow = false; }
void SetPlaybackSpeed(int s) { speed = s < 1 ? 1 : s; }
int PlaybackSpeed() { return speed; }

// Setting the ended flag first makes this run once per playback. The tests go from the most
// telling mismatch to the least, and only the first that fits is reported. frameRun moves on when
// a frame is handed out, so a game lost during the very last frame does not count as ending early.
void CheckPlaybackEnd() {
    if (!playing || ended) return;
    ended = true;
    if (frameRun < replay.frameRuns.size())
        Diverged("tick " + std::to_string(ticksPlayed) + ": the game is lost, the replay goes on to tick " +
                 std::to_string(replay.ticks));
    else if (replay.endReason == REPLAY_END_GAMEOVER && !gameState.gameOver)
        Diverged("tick " + std::to_string(ticksPlayed) + ": the replay ends with the game lost, the game goes on");
    else if (gameState.score != replay.finalScore)
        Diverged("tick " + std::to_string(ticksPlayed) + ": final score " + std::to_string(gameState.score) +
                 " (replay: " + std::to_string(replay.finalScore) + ")");
}

int TakeDuePlaybackFrame(uint32_t now, int framesThisCall) {
    if (!playing) return -1;
    // The clock is read only for the first frame of a call; the frames after it draw on the same
    // replay time until none is due.
    if (framesThisCall == 0 && pace == PLAY_REAL_SPEED) {
        // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFFB to 5 is a step of 10.
        uint32_t step = haveLastNow ? now - lastNow : 0;
        haveLastNow = true;
        lastNow = now;
        // Capped before the speed is applied: at speed 8 a long stall still adds up to 800 ms of
        // replay time, or 80 ticks.
        if (step > MAX_STEP_MS) step = MAX_STEP_MS;
        if (!ended) playMs += uint64_t(step) * uint64_t(speed);
    }
    if (ended) return -1;
    // The end is noticed on the request after the last frame, when that frame's ticks have run and
    // the final score can be compared.
    if (frameRun >= replay.frameRuns.size()) {
        CheckPlaybackEnd();
        return -1;
    }
    const uint32_t ticks = replay.frameRuns[frameRun].ticks;
    if (pace == PLAY_FRAME_PER_CALL && framesThisCall > 0) return -1;
    // A frame is due once the time for all its ticks has passed: with 50 ticks played and 2 in the
    // frame, playMs must reach 520.
    if (pace == PLAY_REAL_SPEED &&
        (framesThisCall >= MAX_FRAMES_PER_CALL || uint64_t(ticksPlayed + uint64_t(ticks)) * 10 > playMs))
        return -1;
    // Counts calls that hand out at least one frame, not recorded frames.
    if (framesThisCall == 0) ++framesShown;
    if (++frameUsed >= replay.frameRuns[frameRun].count) {
        ++frameRun;
        frameUsed = 0;
    }
    return int(ticks);
}

// Each call uses up or records one word, so it must be made exactly once per tick; an extra call
// would shift the controls of every later tick.
int TickControls() {
    if (playing) {
        // Past the last word the game runs with no control held.
        if (wordRun >= replay.words.size()) return 0;
        const int word = replay.words[wordRun].word;
        if (++wordUsed >= replay.words[wordRun].count) {
            ++wordRun;
            wordUsed = 0;
        }
        return word;
    }
    int word = ReadControls();
    // A device that cannot be read holds no control, rather than every one.
    if (word == -1) word = 0;
    if (recording) {
        std::vector<ReplayWordRun>& runs = recorded.words;
        if (!runs.empty() && runs.back().word == uint8_t(word) && runs.back().count < UINT32_MAX)
            ++runs.back().count;
        else
            runs.push_back({uint8_t(word), 1});
    }
    return word;
}

void TickDone() {
    if (playing) {
        ++ticksPlayed;
        if (ticksPlayed % REPLAY_CHECK_EVERY == 0 && ticksPlayed / REPLAY_CHECK_EVERY <= replay.checks.size()) {
            // Check records lie in tick order without gaps, so with one every 100 ticks, tick 200
            // finds its record at index 1.
            const ReplayCheck& want = replay.checks[ticksPlayed / REPLAY_CHECK_EVERY - 1];
            const std::string diff = Differences(want, TakeCheckRecord(ticksPlayed));
            if (!diff.empty()) Diverged("tick " + std::to_string(ticksPlayed) + ": " + diff);
        }
        return;
    }
    if (!recording) return;
    ++recorded.ticks;
    // The tick is counted before the record is taken, so its position in the list matches its tick
    // number.
    if (recorded.ticks % REPLAY_CHECK_EVERY == 0) recorded.checks.push_back(TakeCheckRecord(recorded.ticks));
}
