// vxplay: runs the real Start sequence and frame driver headless, one tick per frame, with scripted
// controls and a set seed, or a recorded replay frame by frame; prints the game as JSON lines, can
// save the last frame, record the game, and check a replay's check records.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/screenshot.h"
#include "app/records/replay.h"
#include "app/settings/settings.h"
#include "app/launcher/shell.h"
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
#include "tool_options.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string data;
    uint32_t seed = 1;
    long ticks = 1000;
    std::string input, trace, frame, replay, record, level;
    long every = 1;
    // ticksGiven tells an explicit --ticks from the default 1000, which limits a scripted game but
    // not a replay.
    bool bench = false, verify = false, ticksGiven = false;
};

// A whole number from `low` to `high` (decimal, or hexadecimal after 0x).
CLI::Validator WholeNumber(long long low, long long high) {
    return CLI::Validator(
        [low, high](std::string& value) {
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(value.c_str(), &end, 0);
            if (value.empty() || *end || errno || v < low || v > high)
                return "not a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ": " + value;
            value = std::to_string(v);
            return std::string();
        },
        "", "");
}

// The options into `o`: -1 to go on, else the exit code (the help printed, or a bad command line refused).
int ParseOptions(int argc, char** argv, Options* o) {
    CLI::App app{"vxplay: runs the game's real start sequence and frame driver without a screen, one 10 ms tick per "
                 "frame, with scripted controls or a recorded replay, and prints the game as JSON lines.",
                 "vxplay"};
    SetUpToolOptions(app);
    app.add_option("--data", o->data, "The folder it starts in, as the game starts in its working directory")
        ->type_name("DIR");
    app.add_option("--level", o->level, "The level to play, as the game's --level takes it (a path from where vxplay started)")
        ->type_name("FILE");
    CLI::Option* seed = app.add_option("--seed", o->seed, "The calendar time NewGame seeds the game with (default 1)")
                            ->type_name("N")
                            ->check(WholeNumber(0, 0xFFFFFFFFLL));
    CLI::Option* ticks = app.add_option("--ticks", o->ticks, "Ticks to run (default 1000; of a replay, all of it)")
                             ->type_name("N")
                             ->check(WholeNumber(0, 0x7FFFFFFFLL));
    CLI::Option* input = app.add_option("--input", o->input, "The input script: from which tick which keys are held")
                             ->type_name("FILE");
    app.add_option("--trace", o->trace, "Write the game as JSON lines to FILE, or - for standard output")
        ->type_name("FILE|-");
    app.add_option("--every", o->every, "A trace line every K ticks (default 1)")
        ->type_name("K")
        ->check(WholeNumber(1, 0x7FFFFFFFLL));
    app.add_option("--frame", o->frame, "Save the last frame as an indexed PNG")->type_name("OUT.png");
    app.add_flag("--bench", o->bench, "Print ticks and frames per second at the end");
    CLI::Option* record = app.add_option("--record", o->record, "Record the game as a replay")->type_name("FILE.vxr");
    CLI::Option* replay = app.add_option("--replay", o->replay, "Play a recorded replay frame by frame instead")
                              ->type_name("FILE.vxr");
    app.add_flag("--verify", o->verify, "Check the replay's check records and its end; exit 1 on a mismatch")
        ->needs(replay);
    // A replay brings its own seed and controls.
    replay->excludes(input)->excludes(record)->excludes(seed);
    const int code = ParseToolOptions(app, argc, argv);
    o->ticksGiven = ticks->count() > 0;
    return code;
}

// The data set built beside this program (build/<preset>/vxplay -> build/data), or "" for an
// installed one: the game's own lookup then finds the installed pack from the executable's folder.
std::string DefaultDataFolder() {
    std::string self = ExecutableFolder();
    if (self.empty()) return "";
    const fs::path built = PathOf(self).parent_path() / "data";
    return NameExists(Utf8Of(built / "VXDATA.GWP")) ? Utf8Of(built) : "";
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

int main(int argc, char** argv) {
    Options opt;
    if (int code = ParseOptions(argc, argv, &opt); code >= 0) return code;
    std::vector<ScriptLine> script;
    std::string error;
    if (!opt.input.empty() && !ReadInputScript(opt.input, &script, &error)) {
        std::fprintf(stderr, "vxplay: %s\n", error.c_str());
        return 2;
    }
    // Paths given on the command line are taken from where vxplay was started.
    const fs::path startFolder = fs::current_path();
    auto fromStart = [&](const std::string& p) { return PathOf(p).is_absolute() ? PathOf(p) : startFolder / PathOf(p); };
    const bool replaying = !opt.replay.empty();
    bool cutOff = false;
    if (replaying) {
        ReplayData replay;
        if (ReadReplayFile(Utf8Of(fromStart(opt.replay)), &replay, &error) != 0) {
            std::fprintf(stderr, "vxplay: %s\n", error.c_str());
            return 2;
        }
        cutOff = replay.endReason == REPLAY_END_CUT;
        BeginPlayback(replay, PLAY_FRAME_PER_CALL);
    }
    const fs::path record = opt.record.empty() ? fs::path() : fromStart(opt.record);
    std::FILE* trace = nullptr;
    if (opt.trace == "-") trace = stdout;
    else if (!opt.trace.empty() && !(trace = CreateOutputFile(Utf8Of(fromStart(opt.trace)), true, nullptr, nullptr))) {
        std::fprintf(stderr, "vxplay: cannot write %s\n", opt.trace.c_str());
        return 2;
    }
    const fs::path frame = opt.frame.empty() ? fs::path() : fromStart(opt.frame);
    const std::string data = opt.data.empty() ? DefaultDataFolder() : Utf8Of(fromStart(opt.data));
    // A level's path is taken from where vxplay was started; a bare name is looked up in the data.
    if (!opt.level.empty())
        settings.game.level = opt.level.find_first_of("/\\") != std::string::npos ? Utf8Of(fromStart(opt.level)) : opt.level;
    std::error_code ec;
    if (!data.empty()) fs::current_path(PathOf(data), ec);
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

    size_t cursor = 0, soundsSeen = NullAudioPlays().size();
    std::vector<int> sounds;
    long tick = 0, frames = 0, traced = 0;
    const auto started = std::chrono::steady_clock::now();
    auto more = [&] {
        if (gameState.gameOver) return false;
        if (!replaying) return tick < opt.ticks;
        return !PlaybackEnded() && (!opt.ticksGiven || tick < opt.ticks);
    };
    while (more()) {
        ++frames;
        if (!replaying) HoldControlWord(ControlWordAt(script, tick + 1, &cursor));
        // 11 ms past the last tick run: exactly one tick is due (a replay runs its own frames' ticks).
        SetNullTickCount(gameState.logicClock + 11);
        RunFrame(FrontSurface, BackSurface);
        tick = replaying ? long(PlaybackTicks()) : tick + 1;
        if (trace) {
            std::vector<int> now = SlotsPlayedSince(&soundsSeen);
            sounds.insert(sounds.end(), now.begin(), now.end());
            if (tick / opt.every > traced / opt.every) {
                WriteTraceLine(trace, tick, sounds);
                sounds.clear();
                traced = tick;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (trace && traced != tick) WriteTraceLine(trace, tick, sounds);
    if (trace && trace != stdout) std::fclose(trace);

    int status = 0;
    if (replaying) {
        if (gameState.gameOver || !opt.ticksGiven) CheckPlaybackEnd();
        if (!PlaybackError().empty()) {
            std::fprintf(stderr, "vxplay: replay mismatch at %s\n", PlaybackError().c_str());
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
        if (WriteReplayFile(Utf8Of(record), bytes, &error) != 0) {
            std::fprintf(stderr, "vxplay: %s\n", error.c_str());
            status = 1;
        }
    }

    bool saved = true;
    if (!frame.empty()) saved = SaveFrame(Utf8Of(frame));
    if (replaying) frames = long(PlaybackFramesShown());
    if (opt.bench)
        std::printf("ticks %ld frames %ld seconds %.3f ticks/s %.0f frames/s %.0f\n", tick, frames, seconds,
                    seconds > 0 ? tick / seconds : 0.0, seconds > 0 ? frames / seconds : 0.0);

    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    FreeSpriteImages();
    FreeWarpTexture();
    return saved ? status : 1;
}
