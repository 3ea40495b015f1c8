// vxplay: runs the real Start sequence and frame driver headless, one tick per frame, with scripted
// controls and a set seed, or a recorded replay frame by frame; prints the game as JSON lines, can
// save the last frame, record the game, and check a replay's check records.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/frame_driver.h"
#include "app/screenshot.h"
#include "app/replay.h"
#include "app/shell.h"
#include "device/input.h"
#include "device/sound.h"
#include "game/game_state.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "platform/system.h"
#include "png_io.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"
#include "script.h"

namespace fs = std::filesystem;

namespace {

// Filled by ParseOptions on top of these defaults; an empty string means the option was not given.
struct Options {
    std::string data;
    uint32_t seed = 1;
    long ticks = 1000;
    std::string input, trace, frame, replay, record;
    long every = 1;
    // ticksGiven tells an explicit --ticks from the default 1000, which limits a scripted game but
    // not a replay.
    bool bench = false, verify = false, ticksGiven = false;
};

const char* const kUsage =
    "usage: vxplay [--data DIR] [--seed N] [--ticks N] [--input FILE] [--trace FILE|-] [--every K]\n"
    "              [--frame OUT.png] [--bench] [--record FILE.vxr]\n"
    "       vxplay --replay FILE.vxr [--verify] [--ticks N] [--data DIR] [--trace FILE|-] [--every K]\n"
    "              [--frame OUT.png] [--bench]\n";

// Base 0 also takes 0x hex and leading-zero octal. The text must be used up entirely, and the test
// for an empty string is needed because strtol would leave end on its terminator, as after a good
// number.
bool ParseLong(const char* text, long low, long* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (!*text || *end || v < low) return false;
    *out = v;
    return true;
}

// False means the usage text should be shown; o may then be partly filled.
bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (a == "--bench") o->bench = true;
        else if (a == "--verify") o->verify = true;
        else if (!hasValue) return false;
        else if (a == "--replay") o->replay = argv[++i];
        else if (a == "--record") o->record = argv[++i];
        else if (a == "--data") o->data = argv[++i];
        else if (a == "--input") o->input = argv[++i];
        else if (a == "--trace") o->trace = argv[++i];
        else if (a == "--frame") o->frame = argv[++i];
        else if (a == "--seed" && ParseLong(argv[++i], 0, &v) && v <= 0xFFFFFFFFL) o->seed = uint32_t(v);
        else if (a == "--ticks" && ParseLong(argv[++i], 0, &v)) {
            o->ticks = v;
            o->ticksGiven = true;
        }
        else if (a == "--every" && ParseLong(argv[++i], 1, &v)) o->every = v;
        else return false;
    }
    // A replay brings its own seed and controls.
    if (!o->replay.empty() && (!o->input.empty() || !o->record.empty())) return false;
    // --verify needs a replay to check, so it is refused without one.
    return o->replay.empty() ? !o->verify : true;
}

// The data set built beside this program (build/<preset>/vxplay -> build/data), or "" for an
// installed one: the game's own lookup then finds the installed pack from the executable's folder.
std::string DefaultDataFolder() {
    std::string self = ExecutableFolder();
    if (self.empty()) return "";
    const fs::path built = fs::path(self).parent_path() / "data";
    // The pack itself must be there, not just the folder. On "" main stays in the folder it was
    // started from.
    return NameExists((built / "VXDATA.GWP").string()) ? built.string() : "";
}

// The keys that make ReadControls report exactly the bits of `word`.
void HoldControlWord(int word) {
    static const int kKeys[8] = {0xC8, 0xD0, 0xCB, 0xCD, 0x1D, 0x2A, 0x38, 0x39};
    for (int bit = 0; bit < 8; ++bit) NullSetKey(kKeys[bit], (word >> bit & 1) != 0);
}

// The sound slots of the plays recorded since `*seen`.
std::vector<int> SlotsPlayedSince(size_t* seen) {
    std::vector<int> slots;
    const std::vector<NullPlayRecord>& plays = NullAudioPlays();
    for (; *seen < plays.size(); ++*seen)
        for (int slot = 0; slot < SOUND_SLOTS; ++slot)
            if (GetSoundSlotBuffer(slot) && NullSoundBufferId(GetSoundSlotBuffer(slot)) == plays[*seen].buffer)
                slots.push_back(slot);
    return slots;
}

bool SaveFrame(const std::string& path) {
    int width = 0, height = 0, pitch = 0;
    const uint8_t* pixels = NullPresentedPixels(&width, &height, &pitch);
    const PaletteEntry* palette = NullPresentedPalette();
    if (!pixels || !palette) {
        std::fprintf(stderr, "vxplay: no frame was drawn\n");
        return false;
    }
    // Indexed, with the palette: the same bytes a screenshot of that frame holds.
    std::string error;
    // Zero is success here, unlike the bool this function returns.
    if (WritePalettedPng(path, pixels, width, height, pitch, palette, true, &error) == 0) return true;
    std::fprintf(stderr, "vxplay: cannot write %s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

// Options, script and replay are checked first and end with status 2 when bad. Then the working
// folder, clock and controls are set, the game is started and the frame loop runs; the results are
// written before the window and textures are released.
int main(int argc, char** argv) {
    Options opt;
    if (!ParseOptions(argc, argv, &opt)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<ScriptLine> script;
    std::string error;
    if (!opt.input.empty() && !ReadInputScript(opt.input, &script, &error)) {
        std::fprintf(stderr, "vxplay: %s\n", error.c_str());
        return 2;
    }
    // Paths given on the command line are taken from where vxplay was started.
    const fs::path startFolder = fs::current_path();
    // The start folder is kept because the working folder changes further down. Replay, record,
    // trace, frame and data paths are all resolved before that, or relative ones would end up
    // inside the data folder.
    auto fromStart = [&](const std::string& p) { return fs::path(p).is_absolute() ? fs::path(p) : startFolder / p; };
    const bool replaying = !opt.replay.empty();
    bool cutOff = false;
    if (replaying) {
        ReplayData replay;
        if (ReadReplayFile(fromStart(opt.replay).string(), &replay, &error) != 0) {
            std::fprintf(stderr, "vxplay: %s\n", error.c_str());
            return 2;
        }
        // Kept outside this block because the final --verify message needs it after the replay
        // data has gone.
        cutOff = replay.endReason == REPLAY_END_CUT;
        BeginPlayback(replay, PLAY_FRAME_PER_CALL);
    }
    const fs::path record = opt.record.empty() ? fs::path() : fromStart(opt.record);
    std::FILE* trace = nullptr;
    if (opt.trace == "-") trace = stdout;
    else if (!opt.trace.empty() && !(trace = CreateOutputFile(fromStart(opt.trace).string(), true, nullptr, nullptr))) {
        std::fprintf(stderr, "vxplay: cannot write %s\n", opt.trace.c_str());
        return 2;
    }
    const fs::path frame = opt.frame.empty() ? fs::path() : fromStart(opt.frame);
    const std::string data = opt.data.empty() ? DefaultDataFolder() : fromStart(opt.data).string();
    std::error_code ec;
    // With no data folder, ec stays clear and the working folder is left alone.
    if (!data.empty()) fs::current_path(data, ec);
    if (ec) {
        std::fprintf(stderr, "vxplay: cannot enter the data folder %s\n", data.c_str());
        return 1;
    }

    // NewGame seeds the generator with the calendar time.
    SetNullCalendarTime(int64_t(opt.seed));
    SetNullTickCount(1000);
    static const Instance instance{nullptr, 0};
    if (CreateWarpTexture() != 0) {
        std::fprintf(stderr, "vxplay: %s\n", WarpErrorText());
        if (FoundPackPath().empty()) std::fprintf(stderr, "vxplay: %s\n", MissingDataAdvice().c_str());
        return 1;
    }
    RegisterWindowClasses(&instance);
    HoldControlWord(0);
    if (StartGame() != 0) {
        std::fprintf(stderr, "vxplay: %s\n", StartErrorText());
        FreeWarpTexture();
        return 1;
    }

    // Counting starts at the plays already recorded, so sounds made while starting up do not reach
    // the first trace line.
    size_t cursor = 0, soundsSeen = NullAudioPlays().size();
    std::vector<int> sounds;
    long tick = 0, frames = 0, traced = 0;
    const auto started = std::chrono::steady_clock::now();
    // Game over ends both kinds of run. A script then runs to opt.ticks; a replay runs to its own
    // end, or to --ticks if that was given and comes first.
    auto more = [&] {
        if (gameState.gameOver) return false;
        if (!replaying) return tick < opt.ticks;
        return !PlaybackEnded() && (!opt.ticksGiven || tick < opt.ticks);
    };
    while (more()) {
        ++frames;
        // Script ticks count from 1 and the frame about to run is tick + 1. The cursor carries
        // over, so the script is walked through once.
        if (!replaying) HoldControlWord(ControlWordAt(script, tick + 1, &cursor));
        // 11 ms past the last tick run: exactly one tick is due (a replay runs its own frames' ticks).
        SetNullTickCount(gameState.logicClock + 11);
        RunFrame(FrontSurface, BackSurface);
        tick = replaying ? long(PlaybackTicks()) : tick + 1;
        if (trace) {
            std::vector<int> now = SlotsPlayedSince(&soundsSeen);
            sounds.insert(sounds.end(), now.begin(), now.end());
            // Compares whole intervals instead of testing for a multiple, since a replay may move
            // several ticks in one frame and step over it. With --every 10, going from tick 9 to
            // 12 gives 1 > 0 and writes a line at 12; the next is due at 20 or just after.
            if (tick / opt.every > traced / opt.every) {
                WriteTraceLine(trace, tick, sounds);
                sounds.clear();
                traced = tick;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Writes the last state when it fell inside an interval: 25 ticks with --every 10 give lines
    // at 10, 20 and 25.
    if (trace && traced != tick) WriteTraceLine(trace, tick, sounds);
    // stdout stays open because the --bench line may still be printed to it.
    if (trace && trace != stdout) std::fclose(trace);

    int status = 0;
    if (replaying) {
        // A run limited by --ticks may stop before the replay's end, so the end check is left out
        // unless the game is over.
        if (gameState.gameOver || !opt.ticksGiven) CheckPlaybackEnd();
        if (!PlaybackError().empty()) {
            std::fprintf(stderr, "vxplay: replay mismatch at %s\n", PlaybackError().c_str());
            // A mismatch is reported either way, but without --verify it changes the exit status
            // only if playback was refused.
            if (opt.verify || PlaybackRefused()) status = 1;
        } else if (opt.verify) {
            // One line when it passes, where the trace does not go.
            std::fprintf(trace == stdout ? stderr : stdout, "vxplay: %s matches this game%s: %u ticks, %u frames, %s %d\n",
                         opt.replay.c_str(), cutOff ? " up to where it was cut off" : "", PlaybackTicks(),
                         PlaybackFramesShown(), cutOff ? "score there" : "final score", int(gameState.score));
        }
        StopPlayback();
    } else if (!record.empty()) {
        std::vector<uint8_t> bytes =
            EncodeReplay(FinishRecording(gameState.gameOver ? REPLAY_END_GAMEOVER : REPLAY_END_STOPPED));
        if (WriteReplayFile(record.string(), bytes, &error) != 0) {
            std::fprintf(stderr, "vxplay: %s\n", error.c_str());
            status = 1;
        }
    }

    bool saved = true;
    if (!frame.empty()) saved = SaveFrame(frame.string());
    // For a replay, the --bench figures use playback's own count of frames shown, not the loop's
    // count of calls.
    if (replaying) frames = long(PlaybackFramesShown());
    if (opt.bench)
        std::printf("ticks %ld frames %ld seconds %.3f ticks/s %.0f frames/s %.0f\n", tick, frames, seconds,
                    seconds > 0 ? tick / seconds : 0.0, seconds > 0 ? frames / seconds : 0.0);

    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    FreeSpriteImages();
    FreeWarpTexture();
    // A frame that could not be saved gives 1 even when the run itself succeeded.
    return saved ? status : 1;
}
