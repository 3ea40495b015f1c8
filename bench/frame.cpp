// Benchmark of one busy frame: the five drawing passes and the HUD, the present step's palette
// conversion, change finding and scale, each next to the memory copies and SDL calls that bound it
// (SDL's stretches and its software renderer to the same size); warm and with the caches emptied
// first; the sharp scale on each instruction path; the whole frame into a screen's pixels in memory
// (no hand-over to the window system), standing, walking and drawn whole; and one whole tick of the
// game on the same level.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/play/frame_driver.h"
#include "device/input.h"
#include "file_writers.h"
#include "goals.h"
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
#include "platform/picture_fit.h"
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

void EnsureColourTable() {
    if (!scene.tableBuilt || std::memcmp(scene.tablePalette, scene.palette, sizeof scene.palette) != 0) {
        BuildColourTable(scene.palette, LAYOUT_ARGB8888, scene.table);
        BuildColourPairs(scene.table, scene.pairs);
        std::memcpy(scene.tablePalette, scene.palette, sizeof scene.palette);
        scene.tableBuilt = true;
    }
}

void ConvertBackBuffer() {
    EnsureColourTable();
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

// The window system's side of a frame: another thread (so, another core) reads the whole output
// after each one, as the X server or the compositor does, and leaves its cache lines shared there;
// outside the timed part.
class OtherCoreReader {
public:
    explicit OtherCoreReader(const std::vector<uint32_t>& output)
        : from_(output), to_(output.size()), thread_([this] { Run(); }) {}
    ~OtherCoreReader() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void ReadOnce() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++asked_;
        wake_.notify_all();
        wake_.wait(lock, [this] { return done_ == asked_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || done_ != asked_; });
            if (stop_) return;
            std::memcpy(to_.data(), from_.data(), from_.size() * 4);
            done_ = asked_;
            wake_.notify_all();
        }
    }
    const std::vector<uint32_t>& from_;
    std::vector<uint32_t> to_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t asked_ = 0, done_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// A memcpy of the pixels a frame writes to a screen (width and height as arguments): the unit of the
// process benchmark's goals, which runs it on the game's core in the same run.
template <bool ReadElsewhere = false>
void BM_MemcpyOutput(benchmark::State& state) {
    const size_t pixels = size_t(state.range(0)) * size_t(state.range(1)), bytes = pixels * 4;
    std::vector<uint32_t> from(pixels, 1), to(pixels, 0);
    std::optional<OtherCoreReader> reader;
    if (ReadElsewhere) reader.emplace(to);
    for (auto _ : state) {
        if (ReadElsewhere) {
            state.PauseTiming();
            reader->ReadOnce();
            state.ResumeTiming();
        }
        std::memcpy(to.data(), from.data(), bytes);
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

// The present step's scale of the 8-bit frame to an output (through the colour table): the whole
// number's own path where the output is a multiple of the frame (Gather: the sharp axes' path it had
// before, for the comparison), else the sharp scale.
template <int OutW, int OutH, bool Gather = false, bool ReadElsewhere = false>
void BM_Scale(benchmark::State& state) {
    NEED_BUFFERS(state);
    EnsureColourTable();
    const int k = Gather ? 0 : WholeMultiple(W, H, OutW, OutH);
    const int e = SharpEnlargement(W, H, OutW, OutH);
    SharpAxis xs = BuildSharpAxis(W, OutW, e), ys = BuildSharpAxis(H, OutH, e);
    std::vector<uint32_t> out(static_cast<size_t>(OutW) * OutH), rows;
    std::optional<OtherCoreReader> reader;
    if (ReadElsewhere) reader.emplace(out);
    SurfaceDesc d{};
    Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
    for (auto _ : state) {
        if (ReadElsewhere) {
            state.PauseTiming();
            reader->ReadOnce();
            state.ResumeTiming();
        }
        if (k)
            WholeScaleIndexedPart(d.lpSurface, d.lPitch, W, H, scene.table, out.data(), OutW * 4, k,
                                  Rect{0, 0, OutW, OutH}, rows, &scene.pairs);
        else
            SharpScaleIndexed(d.lpSurface, d.lPitch, W, H, scene.table, out.data(), OutW * 4, xs, ys, rows, &scene.pairs);
        benchmark::ClobberMemory();
    }
    Unlock(scene.back);
}

// The sharp scale to 1440 x 1080 on one instruction path.
template <SharpScalePath Path>
void BM_SharpScaleOnPath(benchmark::State& state) {
    if (!SharpScalePathRuns(Path)) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    const SharpScalePath before = CurrentSharpScalePath();
    UseSharpScalePath(Path);
    BM_Scale<1440, 1080>(state);
    UseSharpScalePath(before);
}

// SDL's own stretches of the converted frame to the same size: the linear filter, and the nearest
// pixel that ports use.
template <int OutW, int OutH, bool Linear>
void BM_SdlStretch(benchmark::State& state) {
    NEED_BUFFERS(state);
    ConvertBackBuffer();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(scene.argb.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, OutW, OutH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        if (Linear) SDL_SoftStretchLinear(src, nullptr, dst, nullptr);
        else SDL_SoftStretch(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// SDL's software renderer drawing into memory as a plain SDL_Renderer port would: the converted frame
// into a streaming texture, copied over the whole target surface. Nothing reaches a window and no
// presentation is in it, so it bounds no port's real frame.
template <int OutW, int OutH>
void BM_SdlSoftwareRendererIntoMemory(benchmark::State& state) {
    NEED_BUFFERS(state);
    ConvertBackBuffer();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, OutW, OutH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H) : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
    } else {
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, scene.argb.data(), W * 4);
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            benchmark::ClobberMemory();
        }
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// The present step as the window surface path runs it into a screen of its own: the changes found
// against the frame it kept, then the changed parts (or all of the frame) scaled into place.
struct Screen {
    int width = 0;
    Rect placed{};
    int k = 0;   // the whole multiple, or 0 for the sharp axes
    SharpAxis xs, ys;
    std::vector<uint32_t> pixels, rows;
    std::vector<uint8_t> kept = std::vector<uint8_t>(size_t(W) * H);
    std::vector<Rect> changes;
    int64_t frames = 0, redrawn = 0;

    Screen(int screenWidth, int screenHeight, ScaleMode mode, bool gather) : width(screenWidth) {
        placed = PlacePicture(mode, screenWidth, screenHeight, W, H);
        const int pw = placed.right - placed.left, ph = placed.bottom - placed.top;
        k = gather ? 0 : WholeMultiple(W, H, pw, ph);
        const int e = SharpEnlargement(W, H, pw, ph);
        xs = BuildSharpAxis(W, pw, e);
        ys = BuildSharpAxis(H, ph, e);
        pixels.assign(size_t(screenWidth) * size_t(screenHeight), 0);
    }

    void Present(bool whole) {
        SurfaceDesc d{};
        Lock(scene.back, nullptr, &d, DDLOCK_WAIT);
        TakeFrameChanges(d.lpSurface, d.lPitch, W, H, kept.data(), changes);
        Unlock(scene.back);
        EnsureColourTable();
        const Rect all{0, 0, W, H};
        uint32_t* origin = pixels.data() + ptrdiff_t(placed.top) * width + placed.left;
        for (const Rect& r : whole ? std::span<const Rect>(&all, 1) : std::span<const Rect>(changes)) {
            if (k) {
                WholeScaleIndexedPart(kept.data(), W, W, H, scene.table, origin, width * 4, k,
                                      Rect{r.left * k, r.top * k, r.right * k, r.bottom * k}, rows, &scene.pairs);
            } else {
                const Rect o = SharpOutputPart(xs, ys, r);
                SharpScaleIndexedPart(kept.data(), W, W, H, scene.table, origin, width * 4, xs, ys, rows, o, &scene.pairs);
            }
            redrawn += int64_t(r.right - r.left) * (r.bottom - r.top);
        }
        ++frames;
    }
};

// How the view moves from frame to frame: not at all (the warp behind the glass and the block
// animations still change), scrolled 2 pixels a frame as a walk scrolls it, or drawn whole (a new
// palette or an expose) while standing.
enum Motion { STANDING, WALKING, DRAWN_WHOLE };

// Everything the processor does for a frame up to the screen's pixels in memory: the warp step and
// block animations, the passes and the HUD, the changes found and the scale into a screen of its own.
// Not in it: the hand-over to the window system and the X server's copy (scripts/bench-process.sh
// measures those in the real program).
template <int ScreenW, int ScreenH, ScaleMode Mode, Motion Move, bool Gather = false>
void BM_WholeFrameTo(benchmark::State& state) {
    NEED_SCENE(state);
    Screen screen(ScreenW, ScreenH, Mode, Gather);
    const GameState start = gameState;
    Compose();
    screen.Present(true);
    int step = 2;
    for (auto _ : state) {
        if (Move == WALKING) {
            if (gameState.cameraX + step < 100 || gameState.cameraX + step > 400) step = -step;
            gameState.cameraX += step;
        }
        AdvanceBlockAnims();
        StepWarpTexture(100.0);
        Compose();
        screen.Present(Move == DRAWN_WHOLE);
        benchmark::ClobberMemory();
    }
    state.counters["redrawn_%"] = 100.0 * double(screen.redrawn) / double(std::max<int64_t>(1, screen.frames)) / (W * H);
    gameState = start;
}

// One whole tick as the frame driver runs it, block animations and the warp step included, on the
// level of the frame benchmarks; the game goes back to its busy start every 200 ticks, and to the
// scene the other benchmarks draw at its end.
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
    SortObjects();   // the depth list of the scene the other benchmarks draw, as before
}

BENCHMARK(BM_Memcpy8BitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy32BitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOutput<>)->Name("BM_MemcpyOutput")->Args({1440, 1080})->Args({1280, 960})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOutput<true>)->Name("BM_MemcpyOutputReadByAnotherCore")->Args({1440, 1080})->Args({1280, 960})
    ->Unit(benchmark::kMicrosecond);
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
BENCHMARK(BM_WholeFrameColdCache)->Iterations(100)->Unit(benchmark::kMicrosecond);   // each empties 96 MB
BENCHMARK(BM_PaletteConversionColdCache)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1024, 768>)->Name("BM_SharpScaleTo1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStretch<1024, 768, true>)->Name("BM_SdlStretchLinearTo1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStretch<1024, 768, false>)->Name("BM_SdlStretchNearestTo1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRendererIntoMemory<1024, 768>)->Name("BM_SdlSoftwareRendererIntoMemory1024x768")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1440, 1080>)->Name("BM_SharpScaleTo1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1440, 1080, false, true>)->Name("BM_SharpScaleTo1440x1080ReadByAnotherCore")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpScaleOnPath<SHARP_PATH_PLAIN>)->Name("BM_SharpScalePlainTo1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpScaleOnPath<SHARP_PATH_AVX2>)->Name("BM_SharpScaleAvx2To1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharpScaleOnPath<SHARP_PATH_AVX512>)->Name("BM_SharpScaleAvx512To1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStretch<1440, 1080, false>)->Name("BM_SdlStretchNearestTo1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRendererIntoMemory<1440, 1080>)->Name("BM_SdlSoftwareRendererIntoMemory1440x1080")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1280, 960>)->Name("BM_IntegerScaleTo1280x960")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1280, 960, false, true>)->Name("BM_IntegerScaleTo1280x960ReadByAnotherCore")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scale<1280, 960, true>)->Name("BM_IntegerScaleGatherTo1280x960")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlStretch<1280, 960, false>)->Name("BM_SdlStretchNearestTo1280x960")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlSoftwareRendererIntoMemory<1280, 960>)->Name("BM_SdlSoftwareRendererIntoMemory1280x960")->Unit(benchmark::kMicrosecond);
#define WHOLE_FRAME(name, ...) BENCHMARK(BM_WholeFrameTo<__VA_ARGS__>)->Name(name)->Unit(benchmark::kMicrosecond)
WHOLE_FRAME("BM_FrameIntoMemorySharp1024x768Standing", 1024, 768, SCALE_SHARP, STANDING);
WHOLE_FRAME("BM_FrameIntoMemorySharp1024x768Walking", 1024, 768, SCALE_SHARP, WALKING);
WHOLE_FRAME("BM_FrameIntoMemorySharp1024x768DrawnWhole", 1024, 768, SCALE_SHARP, DRAWN_WHOLE);
WHOLE_FRAME("BM_FrameIntoMemorySharp1920x1080Standing", 1920, 1080, SCALE_SHARP, STANDING);
WHOLE_FRAME("BM_FrameIntoMemorySharp1920x1080Walking", 1920, 1080, SCALE_SHARP, WALKING);
WHOLE_FRAME("BM_FrameIntoMemorySharp1920x1080DrawnWhole", 1920, 1080, SCALE_SHARP, DRAWN_WHOLE);
WHOLE_FRAME("BM_FrameIntoMemoryInteger1920x1080Standing", 1920, 1080, SCALE_INTEGER, STANDING);
WHOLE_FRAME("BM_FrameIntoMemoryInteger1920x1080Walking", 1920, 1080, SCALE_INTEGER, WALKING);
WHOLE_FRAME("BM_FrameIntoMemoryInteger1920x1080DrawnWhole", 1920, 1080, SCALE_INTEGER, DRAWN_WHOLE);
WHOLE_FRAME("BM_FrameIntoMemoryIntegerGather1920x1080Walking", 1920, 1080, SCALE_INTEGER, WALKING, true);
WHOLE_FRAME("BM_FrameIntoMemoryIntegerGather1920x1080DrawnWhole", 1920, 1080, SCALE_INTEGER, DRAWN_WHOLE, true);
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bench::DefaultRepetitions(&argc, &argv, args);
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    std::printf("\nmedians of repetitions; warm: the data in the caches from the run before, cold: the caches emptied\n");
    t.Ratio("compose / memcpy 8-bit frame", "warm", "BM_ComposeFrame", "BM_Memcpy8BitFrame", 8);
    t.Ratio("frame changes, scrolled / memcpy 8-bit frame", "warm", "BM_FrameChangesScrolled", "BM_Memcpy8BitFrame");
    t.Time("frame changes, still", "warm", "BM_FrameChangesStill");
    t.Ratio("palette conversion / SDL blit", "warm", "BM_PaletteConversion", "BM_SdlBlit8To32", 1);
    t.Ratio("palette conversion / memcpy 32-bit", "warm", "BM_PaletteConversion", "BM_Memcpy32BitFrame", 4);
    t.Ratio("  pairs path / SDL blit", "warm", "BM_PaletteConversionPairsPath", "BM_SdlBlit8To32",
            0.67, "(the path where AVX-512 VBMI is missing)");
    t.Ratio("  table path / SDL blit", "warm", "BM_PaletteConversionTablePath", "BM_SdlBlit8To32");
    t.Ratio("  table path / memcpy 32-bit", "warm", "BM_PaletteConversionTablePath", "BM_Memcpy32BitFrame");
    t.Ratio("palette conversion cold / warm", "cold over warm", "BM_PaletteConversionColdCache", "BM_PaletteConversion");
    // Ours from the 8-bit frame, conversion included; SDL's from the converted frame.
    t.Ratio("sharp scale / SDL linear stretch, 1024 x 768", "warm", "BM_SharpScaleTo1024x768", "BM_SdlStretchLinearTo1024x768", 1);
    t.Ratio("sharp scale / SDL nearest stretch, 1024 x 768", "warm", "BM_SharpScaleTo1024x768", "BM_SdlStretchNearestTo1024x768");
    t.Ratio("sharp scale / SDL software renderer into memory, 1024 x 768", "warm", "BM_SharpScaleTo1024x768", "BM_SdlSoftwareRendererIntoMemory1024x768");
    t.Ratio("sharp scale, AVX2 / plain, 1440 x 1080", "warm", "BM_SharpScaleAvx2To1440x1080", "BM_SharpScalePlainTo1440x1080");
    t.Ratio("sharp scale, AVX-512 / AVX2, 1440 x 1080", "warm", "BM_SharpScaleAvx512To1440x1080", "BM_SharpScaleAvx2To1440x1080");
    t.Ratio("sharp scale / SDL nearest stretch, 1440 x 1080", "warm", "BM_SharpScaleTo1440x1080", "BM_SdlStretchNearestTo1440x1080");
    t.Ratio("sharp scale / SDL software renderer into memory, 1440 x 1080", "warm", "BM_SharpScaleTo1440x1080", "BM_SdlSoftwareRendererIntoMemory1440x1080");
    t.Ratio("whole-number scale / its old gather, 1280 x 960", "warm", "BM_IntegerScaleTo1280x960", "BM_IntegerScaleGatherTo1280x960", 1);
    t.Ratio("whole-number scale / SDL nearest stretch, 1280 x 960", "warm", "BM_IntegerScaleTo1280x960", "BM_SdlStretchNearestTo1280x960", 1);
    t.Ratio("whole-number scale / SDL software renderer into memory, 1280 x 960", "warm", "BM_IntegerScaleTo1280x960", "BM_SdlSoftwareRendererIntoMemory1280x960", 1);
    t.Time("whole tick", "warm", "BM_WholeTick");
    t.Time("whole frame, composed and converted", "warm", "BM_WholeFrame", 500);
    t.Time("whole frame, composed and converted", "cold", "BM_WholeFrameColdCache");
    t.Ratio("whole frame cold / warm", "cold over warm", "BM_WholeFrameColdCache", "BM_WholeFrame");
    // Up to the screen's pixels in memory: the changes and the scale included, the hand-over to the
    // window system and the X server's copy not (the process benchmark's figures have them).
    // Standing and walking are the game's common case; drawn whole is its worst.
    struct { const char* label; const char* name; double goal; } screens[] = {
        {"frame into memory, sharp to 1024 x 768, standing, no hand-over", "BM_FrameIntoMemorySharp1024x768Standing", 400},
        {"frame into memory, sharp to 1024 x 768, walking, no hand-over", "BM_FrameIntoMemorySharp1024x768Walking", 500},
        {"frame into memory, sharp to 1024 x 768, drawn whole, no hand-over", "BM_FrameIntoMemorySharp1024x768DrawnWhole", 500},
        {"frame into memory, sharp to 1920 x 1080, standing, no hand-over", "BM_FrameIntoMemorySharp1920x1080Standing", 400},
        {"frame into memory, sharp to 1920 x 1080, walking, no hand-over", "BM_FrameIntoMemorySharp1920x1080Walking", 700},
        {"frame into memory, sharp to 1920 x 1080, drawn whole, no hand-over", "BM_FrameIntoMemorySharp1920x1080DrawnWhole", 0},
        {"frame into memory, whole number to 1920 x 1080, standing, no hand-over", "BM_FrameIntoMemoryInteger1920x1080Standing", 400},
        {"frame into memory, whole number to 1920 x 1080, walking, no hand-over", "BM_FrameIntoMemoryInteger1920x1080Walking", 400},
        {"frame into memory, whole number to 1920 x 1080, drawn whole, no hand-over", "BM_FrameIntoMemoryInteger1920x1080DrawnWhole", 0},
        {"  the same by the old gather, walking", "BM_FrameIntoMemoryIntegerGather1920x1080Walking", 0},
        {"  the same by the old gather, drawn whole", "BM_FrameIntoMemoryIntegerGather1920x1080DrawnWhole", 0},
    };
    for (const auto& s : screens) t.Time(s.label, "warm", s.name, s.goal);
    if (!scene.what.empty()) std::printf("scene: %s, %d objects listed\n", scene.what.c_str(), int(depthCount));
    benchmark::Shutdown();
    return 0;
}
