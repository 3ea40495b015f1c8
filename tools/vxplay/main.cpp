// vxplay: runs the real Start sequence and frame driver headless, one tick per frame, with scripted
// controls and a set seed; prints the game as JSON lines and can save the last frame.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/display.h"
#include "app/frame_driver.h"
#include "app/shell.h"
#include "device/input.h"
#include "device/sound.h"
#include "game/game_state.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"
#include "png_io.h"
#include "render/warp.h"
#include "res/sprite_images.h"
#include "script.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string data;
    uint32_t seed = 1;
    long ticks = 1000;
    std::string input, trace, frame;
    long every = 1;
    bool bench = false;
};

const char* const kUsage =
    "usage: vxplay [--data DIR] [--seed N] [--ticks N] [--input FILE] [--trace FILE|-] [--every K]\n"
    "              [--frame OUT.png] [--bench]\n";

bool ParseLong(const char* text, long low, long* out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (!*text || *end || v < low) return false;
    *out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (a == "--bench") o->bench = true;
        else if (!hasValue) return false;
        else if (a == "--data") o->data = argv[++i];
        else if (a == "--input") o->input = argv[++i];
        else if (a == "--trace") o->trace = argv[++i];
        else if (a == "--frame") o->frame = argv[++i];
        else if (a == "--seed" && ParseLong(argv[++i], 0, &v) && v <= 0xFFFFFFFFL) o->seed = uint32_t(v);
        else if (a == "--ticks" && ParseLong(argv[++i], 0, &v)) o->ticks = v;
        else if (a == "--every" && ParseLong(argv[++i], 1, &v)) o->every = v;
        else return false;
    }
    return true;
}

// The data set built beside this program: build/<preset>/vxplay -> build/data.
std::string DefaultDataFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "build/data";
    return (self.parent_path().parent_path() / "data").string();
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
    return WriteIndexedPng(path, pixels, width, height, pitch, palette);
}

}  // namespace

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
    auto fromStart = [&](const std::string& p) { return fs::path(p).is_absolute() ? fs::path(p) : startFolder / p; };
    std::FILE* trace = nullptr;
    if (opt.trace == "-") trace = stdout;
    else if (!opt.trace.empty() && !(trace = std::fopen(fromStart(opt.trace).c_str(), "w"))) {
        std::fprintf(stderr, "vxplay: cannot write %s\n", opt.trace.c_str());
        return 2;
    }
    const fs::path frame = opt.frame.empty() ? fs::path() : fromStart(opt.frame);
    const std::string data = opt.data.empty() ? DefaultDataFolder() : fromStart(opt.data).string();
    std::error_code ec;
    fs::current_path(data, ec);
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
    long tick = 0;
    const auto started = std::chrono::steady_clock::now();
    while (tick < opt.ticks && !gameState.gameOver) {
        ++tick;
        HoldControlWord(ControlWordAt(script, tick, &cursor));
        // 11 ms past the last tick run: exactly one tick is due.
        SetNullTickCount(gameState.logicClock + 11);
        RunFrame(FrontSurface, BackSurface);
        if (trace) {
            std::vector<int> now = SlotsPlayedSince(&soundsSeen);
            sounds.insert(sounds.end(), now.begin(), now.end());
            if (tick % opt.every == 0) {
                WriteTraceLine(trace, tick, sounds);
                sounds.clear();
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (trace && tick % opt.every != 0) WriteTraceLine(trace, tick, sounds);
    if (trace && trace != stdout) std::fclose(trace);

    bool saved = true;
    if (!frame.empty()) saved = SaveFrame(frame.string());
    if (opt.bench)
        std::printf("ticks %ld frames %ld seconds %.3f ticks/s %.0f frames/s %.0f\n", tick, tick, seconds,
                    seconds > 0 ? tick / seconds : 0.0, seconds > 0 ? tick / seconds : 0.0);

    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    FreeSpriteImages();
    FreeWarpTexture();
    return saved ? 0 : 1;
}
