// Benchmark of one busy frame: the five drawing passes and the HUD, the present step's palette
// conversion and scale, each next to the memory copies and SDL calls that bound it; warm and with
// the caches emptied first; and one whole tick of the game on the same level.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "device/input.h"
#include "file_writers.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/doors.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/hits.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/weapons.h"
#include "map/layer_draw.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/frame_changes.h"
#include "platform/palette_convert.h"
#include "platform/sharp_scale.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/font.h"
#include "render/hud.h"
#include "render/light.h"
#include "render/parallax.h"
#include "render/sprites.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 640, H = 480;

struct Scene {
    bool ready = false;
    std::string what;
    VideoDevice* device = nullptr;
    Surface* back = nullptr;
    std::vector<uint32_t> argb = std::vector<uint32_t>(W * H);
    std::vector<uint8_t> frame8 = std::vector<uint8_t>(W * H);
    std::vector<uint32_t> copy32 = std::vector<uint32_t>(W * H);
    PaletteEntry palette[256];
    // The palette as the display keeps it: a colour table and its pairs, rebuilt when it changes.
    PaletteEntry tablePalette[256] = {};
    bool tableBuilt = false;
    uint32_t table[256];
    ColourPairs pairs;
};
Scene scene;

// Object placement of a busy moment: the robot, blobs around it, shots of every weapon in flight,
// enemy shots and an explosion.
struct Placement { int kind, dx, dy; };
std::vector<Placement> BusyPlacements() {
    std::vector<Placement> p = {{OBJ_ROBOT, 0, 0}};
    for (int i = 0; i < 10; ++i) p.push_back({i % 2 ? OBJ_REDBLOB : OBJ_BLUEBLOB, -280 + 60 * i, -150 + (i * 73) % 300});
    for (int i = 0; i < 3; ++i) p.push_back({OBJ_FIREBLOB, 150 + 20 * i, 120 - 30 * i});
    for (int i = 0; i < 6; ++i) {
        p.push_back({OBJ_SHOT1, 40 + 30 * i, -10});
        p.push_back({OBJ_SHOT2, -30, -40 - 30 * i});
        p.push_back({OBJ_SHOT3, -60 - 35 * i, 30 + 10 * i});
    }
    for (int i = 0; i < 5; ++i) p.push_back({OBJ_ALIENSHOT, -200 + 80 * i, 100});
    for (int i = 0; i < 20; ++i) p.push_back({OBJ_PARTICLE, 200 + (i % 5) * 14, -100 + (i / 5) * 14});
    return p;
}

// The busy moment's objects, allocated from the game's own pool and sorted as a tick sorts them.
void PlaceObjects(int centreX, int centreY) {
    std::vector<Placement> placements = BusyPlacements();
    CreateObjectPool();
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placement& p = placements[i];
        GameObject* o = AllocObject(p.kind);
        if (!o) break;
        o->x = centreX + p.dx;
        o->y = centreY + p.dy;
        o->frameY = o->height * int(i % 2);
        if (p.kind == OBJ_ROBOT) {
            playerObject = o;   // as NewGame has it, so that a tick can move it
            gameState.playerX = o->x;
            gameState.playerY = o->y;
        }
    }
    SortObjects();
}

bool LoadDefaultLevel() {
    fs::path data = fs::path(VX_BINARY_DIR) / ".." / "data";
    if (!fs::exists(data / "LEVEL01.FMP") && !fs::exists(data / "VXDATA.GWP")) return false;
    fs::current_path(data);
    if (CreateWarpTexture() != 0) {
        std::fprintf(stderr, "bench: %s\n", WarpErrorText());
        return false;
    }
    size_t length = 0;
    uint8_t* level = LoadResourceFile("LEVEL01.FMP", nullptr, 0, &length);
    if (!level) return false;
    int loaded = LoadLevelMap(level, length, scene.device);
    std::free(level);
    if (loaded != 0) {
        std::fprintf(stderr, "bench: %s\n", LevelMapErrorText());
        return false;
    }
    if (LoadSpriteImages(scene.device) != 0) {
        std::fprintf(stderr, "bench: %s\n", SpriteImagesErrorText());
        return false;
    }
    if (CreateParallaxSurface(scene.device) != 0) return false;
    std::memcpy(scene.palette, levelMap.palette, sizeof scene.palette);
    BuildRemapTables(scene.palette);
    return true;
}

// The back buffer and a palette, enough for the copies and conversions: a noisy picture until a
// composed frame replaces it.
bool SetUpBuffers() {
    if (scene.back) return true;
    if (DirectDrawCreate(&scene.device) != DD_OK) return false;
    scene.back = CreateMemorySurface(W, H);
    if (!scene.back) return false;
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    uint32_t seed = 12345;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) d.lpSurface[y * d.lPitch + x] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
    Unlock(scene.back);
    for (int i = 0; i < 256; ++i) scene.palette[i] = {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
    return true;
}

bool SetUpScene() {
    static bool tried = false;
    if (scene.ready || tried) return scene.ready;
    tried = true;
    if (!SetUpBuffers()) return false;
    if (!LoadDefaultLevel()) {
        std::fprintf(stderr, "bench: the default data set (build/data) with its level and sprites is needed\n");
        return false;
    }
    // The glass ring of the middle deck: floor, walls, the pillar and a third of the view see-through.
    gameState.cameraX = 140;
    gameState.cameraY = 486;
    gameState.score = 123450;
    gameState.lives = 3;
    gameState.weapon = 2;
    gameState.ammo[2] = 17;
    PlaceObjects(gameState.cameraX + 320, gameState.cameraY + 240);
    for (int i = 0; i < 500; ++i) StepWarpTexture(100.0);
    scene.what = "default level";
    scene.ready = true;
    return true;
}

// The five passes and the HUD, as the frame driver runs them.
void Compose() {
    const int cx = gameState.cameraX, cy = gameState.cameraY;
    DrawParallax(scene.back, cx, cy);
    DrawBackgroundBlocks(scene.back, cx, cy);
    DrawShadows(scene.back, cx, cy);
    DrawSprites(scene.back, cx, cy);
    DrawForegroundBlocks(scene.back, cx, cy, 0);
    DrawHud(scene.back);
}

void ConvertBackBuffer() {
    if (!scene.tableBuilt || std::memcmp(scene.tablePalette, scene.palette, sizeof scene.palette) != 0) {
        BuildColourTable(scene.palette, LAYOUT_ARGB8888, scene.table);
        BuildColourPairs(scene.table, scene.pairs);
        std::memcpy(scene.tablePalette, scene.palette, sizeof scene.palette);
        scene.tableBuilt = true;
    }
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    ConvertIndexedFrame(d.lpSurface, d.lPitch, W, H, scene.table, scene.argb.data(), W * 4, &scene.pairs);
    Unlock(scene.back);
}

#define NEED_SCENE(state)                                   \
    if (!SetUpScene()) {                                    \
        state.SkipWithError("no default data set");         \
        return;                                             \
    }
#define NEED_BUFFERS(state)                                 \
    if (!SetUpBuffers()) {                                  \
        state.SkipWithError("no memory");                   \
        return;                                             \
    }                                                       \
    if (SetUpScene()) Compose();

void BM_Memcpy8BitFrame(benchmark::State& state) {
    NEED_BUFFERS(state);
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    const uint8_t* src = d.lpSurface;
    Unlock(scene.back);
    for (auto _ : state) {
        std::memcpy(scene.frame8.data(), src, W * H);
        benchmark::ClobberMemory();
    }
}

// What the present step does instead of copying the 8-bit frame: compare and copy, with nothing changed
// (a still view) and with every row changed (a view scrolled by one pixel row, the worst case).
template <bool Scrolled>
void BM_TakeFrameChanges(benchmark::State& state) {
    NEED_BUFFERS(state);
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    std::vector<uint8_t> frames[2];
    for (int i = 0; i < 2; ++i) {
        frames[i].resize(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            std::memcpy(&frames[i][size_t(y) * W], d.lpSurface + ptrdiff_t((y + (Scrolled ? i : 0)) % H) * d.lPitch, W);
    }
    Unlock(scene.back);
    std::vector<uint8_t> kept = frames[1];
    std::vector<Rect> changed;
    int next = 0;
    for (auto _ : state) {
        TakeFrameChanges(frames[next].data(), W, W, H, kept.data(), changed);
        next ^= 1;
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy32BitFrame(benchmark::State& state) {
    NEED_BUFFERS(state);
    for (auto _ : state) {
        std::memcpy(scene.copy32.data(), scene.argb.data(), W * H * 4);
        benchmark::ClobberMemory();
    }
}

void BM_ComposeFrame(benchmark::State& state) {
    NEED_SCENE(state);
    for (auto _ : state) {
        Compose();
        benchmark::ClobberMemory();
    }
}

// Each pass on its own, over the frame the passes before it left, to show where composing goes.
template <int Pass>
void BM_Pass(benchmark::State& state) {
    NEED_SCENE(state);
    const int cx = gameState.cameraX, cy = gameState.cameraY;
    for (auto _ : state) {
        switch (Pass) {
        case 0: DrawParallax(scene.back, cx, cy); break;
        case 1: DrawBackgroundBlocks(scene.back, cx, cy); break;
        case 2: DrawShadows(scene.back, cx, cy); break;
        case 3: DrawSprites(scene.back, cx, cy); break;
        case 4: DrawForegroundBlocks(scene.back, cx, cy, 0); break;
        default: DrawHud(scene.back); break;
        }
        benchmark::ClobberMemory();
    }
}

void BM_PaletteConversion(benchmark::State& state) {
    NEED_BUFFERS(state);
    for (auto _ : state) {
        ConvertBackBuffer();
        benchmark::ClobberMemory();
    }
}

// One of the conversion's paths forced: the table path is what a processor without AVX-512 VBMI gets.
template <ConvertPath Path>
void BM_PaletteConversionPath(benchmark::State& state) {
    NEED_BUFFERS(state);
    if (!SetPaletteConvertPath(Path)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    for (auto _ : state) {
        ConvertBackBuffer();
        benchmark::ClobberMemory();
    }
    SetPaletteConvertPath(CONVERT_BEST);
}

void BM_SdlBlit8To32(benchmark::State& state) {
    NEED_BUFFERS(state);
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(d.lpSurface, W, H, 8, d.lPitch, SDL_PIXELFORMAT_INDEX8);
    Unlock(scene.back);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {scene.palette[i].red, scene.palette[i].green, scene.palette[i].blue, 255};
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// Everything the processor does for a frame: one tick's warp step, the passes, the HUD and the
// palette conversion (the hand-over to the display excluded).
void BM_WholeFrame(benchmark::State& state) {
    NEED_SCENE(state);
    for (auto _ : state) {
        StepWarpTexture(100.0);
        Compose();
        ConvertBackBuffer();
        benchmark::ClobberMemory();
    }
}

// Writes more than the last-level cache holds, so that the next frame starts from memory as a frame
// does after the rest of the program (and the X server) had the processor.
void EvictCaches() {
    static std::vector<uint8_t> sweep(size_t(96) << 20);
    static uint8_t round = 0;
    std::memset(sweep.data(), ++round, sweep.size());
    benchmark::DoNotOptimize(sweep.data());
}

void BM_WholeFrameColdCache(benchmark::State& state) {
    NEED_SCENE(state);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        StepWarpTexture(100.0);
        Compose();
        ConvertBackBuffer();
        benchmark::ClobberMemory();
    }
}

void BM_PaletteConversionColdCache(benchmark::State& state) {
    NEED_BUFFERS(state);
    for (auto _ : state) {
        state.PauseTiming();
        EvictCaches();
        state.ResumeTiming();
        ConvertBackBuffer();
        benchmark::ClobberMemory();
    }
}

// The present step's scale of the 8-bit frame to an output (through the colour table), next to what
// SDL's own stretches take for the same picture from an already converted frame.
template <int OutW, int OutH>
void BM_SharpScale(benchmark::State& state) {
    NEED_BUFFERS(state);
    uint32_t table[256];
    BuildColourTable(scene.palette, LAYOUT_ARGB8888, table);
    ColourPairs pairs;
    BuildColourPairs(table, pairs);
    const int k = SharpEnlargement(W, H, OutW, OutH);
    SharpAxis xs = BuildSharpAxis(W, OutW, k), ys = BuildSharpAxis(H, OutH, k);
    std::vector<uint32_t> out(static_cast<size_t>(OutW) * OutH), rows;
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    for (auto _ : state) {
        SharpScaleIndexed(d.lpSurface, d.lPitch, W, H, table, out.data(), OutW * 4, xs, ys, rows, &pairs);
        benchmark::ClobberMemory();
    }
    Unlock(scene.back);
}

template <int OutW, int OutH>
void BM_SdlStretchLinear(benchmark::State& state) {
    NEED_BUFFERS(state);
    ConvertBackBuffer();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(scene.argb.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, OutW, OutH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        SDL_SoftStretchLinear(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// One whole tick as the frame driver runs it, block animations and the warp step included, on the
// level of the frame benchmarks; the game goes back to its busy start every 200 ticks. Registered
// last: it moves the scene the other benchmarks draw.
void BM_WholeTick(benchmark::State& state) {
    NEED_SCENE(state);
    std::vector<GameObject> snapshot(ObjectPool[0], ObjectPool[0] + MAX_OBJECTS);
    const GameState start = gameState;
    int ticks = 0;
    for (auto _ : state) {
        if (++ticks == 200) {
            ticks = 0;
            std::memcpy(ObjectPool[0], snapshot.data(), sizeof(GameObject) * MAX_OBJECTS);
            gameState = start;
        }
        AdvanceBlockAnims();
        StepWarpTexture(100.0);
        RunGameRules(ticks & 64 ? CTRL_RIGHT | CTRL_FIRE : CTRL_LEFT | CTRL_UP);
        benchmark::ClobberMemory();
    }
    std::memcpy(ObjectPool[0], snapshot.data(), sizeof(GameObject) * MAX_OBJECTS);
    gameState = start;
}

BENCHMARK(BM_Memcpy8BitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy32BitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakeFrameChanges<false>)->Name("BM_FrameChangesStill")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TakeFrameChanges<true>)->Name("BM_FrameChangesScrolled")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<0>)->Name("BM_Pass1_Parallax")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<1>)->Name("BM_Pass2_BackgroundBlocks")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<2>)->Name("BM_Pass3_Shadows")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<3>)->Name("BM_Pass4_SpritesAndGlows")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<4>)->Name("BM_Pass5_ForegroundBlocks")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pass<5>)->Name("BM_Pass6_Hud")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteConversion)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteConversionPath<CONVERT_TABLE>)->Name("BM_PaletteConversionTablePath")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteConversionPath<CONVERT_PAIRS>)->Name("BM_PaletteConversionPairsPath")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlBlit8To32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrameColdCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaletteConversionColdCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpScale<1024, 768>)->Name("BM_SharpScaleTo1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStretchLinear<1024, 768>)->Name("BM_SdlStretchLinearTo1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpScale<1280, 960>)->Name("BM_IntegerScaleTo1280x960")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time so that the goals can be printed as ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> micros;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate ? r.aggregate_name == "median" : !medians.count(name))
                micros[name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") medians.insert(name);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.micros;
    auto has = [&](const char* n) { return t.count(n) > 0; };
    if (has("BM_ComposeFrame") && has("BM_Memcpy8BitFrame"))
        std::printf("compose / memcpy 8-bit frame:        %6.2f  (goal <= 8)\n", t["BM_ComposeFrame"] / t["BM_Memcpy8BitFrame"]);
    if (has("BM_FrameChangesScrolled") && has("BM_Memcpy8BitFrame"))
        std::printf("frame changes, scrolled / memcpy:    %6.2f  (still: %.1f us)\n",
                    t["BM_FrameChangesScrolled"] / t["BM_Memcpy8BitFrame"], has("BM_FrameChangesStill") ? t["BM_FrameChangesStill"] : 0.0);
    if (has("BM_PaletteConversion") && has("BM_SdlBlit8To32"))
        std::printf("palette conversion / SDL blit:       %6.2f  (goal < 1)\n", t["BM_PaletteConversion"] / t["BM_SdlBlit8To32"]);
    if (has("BM_PaletteConversion") && has("BM_Memcpy32BitFrame"))
        std::printf("palette conversion / memcpy 32-bit:  %6.2f  (goal <= 4)\n", t["BM_PaletteConversion"] / t["BM_Memcpy32BitFrame"]);
    if (has("BM_PaletteConversionPairsPath") && has("BM_SdlBlit8To32"))
        std::printf("  pairs path / SDL blit:             %6.2f  (goal <= 0.67 without AVX-512 VBMI)\n",
                    t["BM_PaletteConversionPairsPath"] / t["BM_SdlBlit8To32"]);
    if (has("BM_PaletteConversionTablePath") && has("BM_SdlBlit8To32"))
        std::printf("  table path / SDL blit:             %6.2f\n", t["BM_PaletteConversionTablePath"] / t["BM_SdlBlit8To32"]);
    if (has("BM_PaletteConversionTablePath") && has("BM_Memcpy32BitFrame"))
        std::printf("  table path / memcpy 32-bit:        %6.2f\n", t["BM_PaletteConversionTablePath"] / t["BM_Memcpy32BitFrame"]);
    if (has("BM_SharpScaleTo1024x768") && has("BM_SdlStretchLinearTo1024x768"))
        std::printf("sharp scale / SDL linear stretch:    %6.2f  (1024 x 768, ours from 8 bits)\n",
                    t["BM_SharpScaleTo1024x768"] / t["BM_SdlStretchLinearTo1024x768"]);
    if (has("BM_WholeFrameColdCache") && has("BM_WholeFrame"))
        std::printf("whole frame cold / warm:             %6.2f\n", t["BM_WholeFrameColdCache"] / t["BM_WholeFrame"]);
    if (has("BM_WholeTick"))
        std::printf("whole tick:                          %6.1f us\n", t["BM_WholeTick"]);
    if (has("BM_WholeFrame"))
        std::printf("whole frame:                         %6.1f us (goal < 500 us)\n", t["BM_WholeFrame"]);
    if (!scene.what.empty()) std::printf("scene: %s, %d objects listed\n", scene.what.c_str(), int(depthCount));
    benchmark::Shutdown();
    return 0;
}
