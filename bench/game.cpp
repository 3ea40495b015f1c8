// Benchmarks of the game: the game logic of one tick with a nearly full object pool (the whole tick,
// with block animations and the warp step, is bench_frame's BM_WholeTick), and the sprite pass for
// 60 sprites next to SDL's colour-keyed 8-bit blits of the same rectangles.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/play/frame_driver.h"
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
#include "game/random.h"
#include "game/weapons.h"
#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/sprites.h"
#include "res/sprite_images.h"

namespace {

// Builds scenes from generated art, then times the game's code on them. LoadSheets turns the
// kSheets table into loaded images, and both scene set-ups start with it before they fill the
// global object pool. The tick benchmark copies the pool and gameState after its set-up and puts
// them back as it runs. The two sprite benchmarks share SetUpSpriteScene, so they draw the same
// objects from the same depth list. The library may call a benchmark function more than once, so
// each call sets up its own pool and frees it at the end.
struct Sheet {
    SpriteImage* image;
    int width, height, frames;
    SheetRows rows;
};
const Sheet kSheets[] = {
    {&RobotImage, 30, 42, 8, SHEET_ALL_ROWS},    {&RedBlobImage, 32, 30, 6, SHEET_ALL_ROWS},
    {&BlueBlobImage, 32, 30, 6, SHEET_ALL_ROWS}, {&FireBlobImage, 20, 20, 4, SHEET_ALL_ROWS},
    {&Shot1Image, 8, 8, 2, SHEET_HALF_ROWS},     {&Shot2Image, 14, 14, 8, SHEET_HALF_ROWS},
    {&Shot3Image, 12, 12, 8, SHEET_HALF_ROWS},   {&AlienShotImage, 10, 10, 4, SHEET_ALL_ROWS},
    {&ExplosionImage, 24, 24, 8, SHEET_ALL_ROWS},
};

// Round sprites: index 0 outside a circle, shaded indices inside, as drawn art would be.
Bytes SheetPixels(int w, int h, int frames) {
    // Frames are stacked downwards, so frame f begins at row f * h.
    Bytes p(size_t(w) * h * frames);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Doubled coordinates put the centre between pixels without fractions: for w = 8,
                // dx runs from -7 to 7.
                int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
                // The ellipse test multiplied out to stay in integers. In an 8 x 8 frame the
                // corner gives 6272 > 4096, outside, and x = 0, y = 3 gives 3200, inside.
                bool inside = dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
                // Inside values run from 16 to 215, so none collides with the transparent index 0.
                p[(size_t(f) * h + y) * w + x] = inside ? uint8_t(16 + (x + y + f) % 200) : 0;
            }
    return p;
}

VideoDevice* device = nullptr;

void LoadSheets() {
    // The images outlive each benchmark, so later calls reuse them and the device.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    DirectDrawCreate(&device);
    for (const Sheet& s : kSheets) {
        Bytes file = BuildSpriteSheet(s.width, s.height, s.frames, SheetPixels(s.width, s.height, s.frames));
        // The loader gets a block of its own because file is destroyed at the end of each pass.
        uint8_t* copy = static_cast<uint8_t*>(std::malloc(file.size()));
        std::memcpy(copy, file.data(), file.size());
        LoadSpriteImageFromMemory(s.image, "BENCH.GFX", copy, file.size(), s.rows, device);
    }
}

// An open 50 x 50 map with walls around the edge and a few crates and grates inside.
void InstallMap() {
    BlockRecord blocks[4] = {};
    blocks[2].flags = BLKF_SOLID | BLKF_STOPSHOTS;
    blocks[3].flags = BLKF_SOLID;
    std::vector<int16_t> cells(50 * 50, 32);
    for (int i = 0; i < 50; ++i) {
        cells[size_t(i)] = cells[size_t(49 * 50 + i)] = cells[size_t(i * 50)] = cells[size_t(i * 50 + 49)] = 64;
    }
    // Row and column both stay within 1 to 48, so the border is never overwritten. For i = 1 they
    // are 38 and 18, cell 1918, which gets 96. The 40 rows all differ, so no cell is set twice.
    for (int i = 0; i < 40; ++i) cells[size_t(((i * 37) % 48 + 1) * 50 + (i * 17) % 48 + 1)] = int16_t(i % 2 ? 96 : 64);
    InstallLevelMap(50, 50, cells.data(), blocks, 4);
}

// A game around the robot: 40 blobs, 30 shots of every kind, 29 explosion particles.
void SetUpBusyGame() {
    LoadSheets();
    InstallMap();
    NewGame();
    // A fixed seed after NewGame gives each set-up the same random start.
    vx::srand(12345);
    GameState& g = gameState;
    g.playerX = 780;
    g.playerY = 800;
    g.cameraX = 480;
    g.cameraY = 560;
    g.spawnCountdown = 1000000;   // the pool stays as set up
    g.ammo[0] = g.ammo[1] = g.ammo[2] = 1000000;
    g.hurtTimer = 300;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = AllocObject(i % 3 ? OBJ_REDBLOB : OBJ_BLUEBLOB);
        o->x = 500 + (i * 97) % 560;
        o->y = 580 + (i * 61) % 400;
        // fixX and fixY hold the position times 16 and must agree with x and y: x = 500 gives
        // 8000.
        o->fixX = 16 * o->x;
        o->fixY = 16 * o->y;
        o->behaviour = o->kind == OBJ_REDBLOB ? BHV_WANDER : BHV_SHOOTER;
        g.enemyCount += 1;
    }
    for (int i = 0; i < 30; ++i) {
        static const int kinds[] = {OBJ_SHOT1, OBJ_SHOT2, OBJ_SHOT3, OBJ_ALIENSHOT};
        GameObject* o = AllocObject(kinds[i % 4]);
        o->x = 520 + (i * 53) % 520;
        o->y = 600 + (i * 29) % 380;
        // Alien shots get 8. The others get i % 8, which skips 3 and 7 because those i are alien
        // shots.
        o->direction = uint8_t(i % 4 == 3 ? 8 : i % 8);
        o->dx = o->dy = 1 + i % 3;
        o->behaviour = BHV_PROJECTILE;
        // Far more than the 200 ticks between two restores.
        o->timer = 100000;
    }
    for (int i = 0; i < 29; ++i) {
        GameObject* o = AllocObject(OBJ_PARTICLE);
        o->x = 500 + (i * 71) % 560;
        o->y = 580 + (i * 43) % 400;
        o->frameTicks = 100000;
    }
}

void BM_TickFullPool(benchmark::State& state) {
    SetUpBusyGame();
    // Taken after set-up and before the first tick. The copy relies on the pool's objects lying in
    // one block from ObjectPool[0].
    std::vector<GameObject> snapshot(ObjectPool[0], ObjectPool[0] + MAX_OBJECTS);
    const GameState start = gameState;
    int ticks = 0;
    long live = 0, samples = 0;
    for (auto _ : state) {
        // Every 200 ticks the pool goes back to its busy start, so it stays nearly full.
        if (++ticks == 200) {
            ticks = 0;
            // Pool and gameState go back together, so counts such as enemyCount match the objects
            // again. The copy is inside the timed loop, spread over 200 ticks.
            std::memcpy(ObjectPool[0], snapshot.data(), sizeof(GameObject) * MAX_OBJECTS);
            gameState = start;
        }
        // The input switches every 64 ticks: left and up for 0 to 63, right and fire for 64 to
        // 127, and so on.
        RunGameRules(ticks & 64 ? CTRL_RIGHT | CTRL_FIRE : CTRL_LEFT | CTRL_UP);
        live += depthCount;
        ++samples;
    }
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["listed"] = double(live) / double(samples);
    FreeObjectPool();
    FreeLevelMap();
}
BENCHMARK(BM_TickFullPool);

// 60 sprites over the view, of the kinds without glow, some straddling its edges.
void SetUpSpriteScene() {
    LoadSheets();
    CreateObjectPool();
    static const int kinds[] = {OBJ_ROBOT, OBJ_REDBLOB, OBJ_BLUEBLOB, OBJ_FIREBLOB, OBJ_ALIENSHOT, OBJ_PARTICLE};
    for (int i = 0; i < 60; ++i) {
        GameObject* o = AllocObject(kinds[i % 6]);
        // Less the view origin of 1000, x runs from -12 to at most 647 and y from -12 to at most
        // 487, hence the clipped sprites.
        o->x = 1000 - 12 + (i * 131) % 660;
        o->y = 1000 - 12 + (i * 89) % 500;
        o->frameY = (i % 2) * o->height;
    }
    // Sorting comes after the positions are set; BM_SdlKeyedBlits reads the resulting DepthList
    // and depthCount.
    SortObjects();
}

struct Scene {
    std::vector<Rect> source;
    std::vector<SDL_Surface*> sheet;
    std::vector<SDL_Rect> dest;
};

void BM_SpritePass(benchmark::State& state) {
    SetUpSpriteScene();
    Surface* target = CreateMemorySurface(640, 480);
    for (auto _ : state) {
        DrawSprites(target, 1000, 1000);
        // Makes the compiler treat the drawn pixels as used, so the writes stay in the loop.
        benchmark::ClobberMemory();
    }
    state.counters["sprites/s"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    Release(target);
    FreeObjectPool();
}
BENCHMARK(BM_SpritePass);

// The same clipped rectangles, blitted by SDL from colour-keyed 8-bit copies of the same sheets.
void BM_SdlKeyedBlits(benchmark::State& state) {
    SetUpSpriteScene();
    // Target and sheets share one palette, so SDL can copy indices without translating colours.
    SDL_Palette* palette = SDL_AllocPalette(256);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(target, palette);
    std::vector<SDL_Surface*> sheets;
    std::vector<std::pair<SDL_Surface*, const SpriteImage*>> bySheet;
    for (const Sheet& s : kSheets) {
        // Half-row sheets hold half the rows: 14 x 14 with 8 frames gives 56, not 112.
        const int rows = s.rows == SHEET_HALF_ROWS ? s.height * s.frames / 2 : s.height * s.frames;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, s.width, rows, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetSurfacePalette(surface, palette);
        // Copied row by row because SDL may pad its rows: a width of 30 gets a pitch of 32.
        for (int y = 0; y < rows; ++y)
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                        ::SheetPixels(*s.image) + y * s.width, size_t(s.width));
        SDL_SetColorKey(surface, SDL_TRUE, 0);
        bySheet.push_back({surface, s.image});
    }
    struct Blit {
        SDL_Surface* from;
        SDL_Rect source;
        SDL_Rect dest;
    };
    // Sheets and rectangles are worked out before timing, so the loop measures blits alone.
    std::vector<Blit> blits;
    for (int n = depthCount - 1; n >= 0; --n) {
        const GameObject* o = ObjectPool[DepthList[n].slot];
        SDL_Surface* from = nullptr;
        // An object's sheet is found by comparing surface pointers.
        for (auto& [surface, image] : bySheet)
            if (image->surface == o->surface) from = surface;
        SDL_Rect src{0, o->frameY, o->width, o->height};
        // SDL takes the size from the source rectangle and ignores the zeros here.
        SDL_Rect dst{o->x - 1000, o->y - 1000, 0, 0};
        blits.push_back({from, src, dst});
    }
    for (auto _ : state) {
        for (Blit& b : blits) {
            SDL_Rect dst = b.dest;   // SDL clips it to the target and writes the result back
            SDL_Rect src = b.source;
            SDL_BlitSurface(b.from, &src, target, &dst);
        }
        benchmark::ClobberMemory();
    }
    state.counters["sprites/s"] = benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    for (auto& entry : bySheet) SDL_FreeSurface(entry.first);
    SDL_FreeSurface(target);
    SDL_FreePalette(palette);
    FreeObjectPool();
}
BENCHMARK(BM_SdlKeyedBlits);

}  // namespace

BENCHMARK_MAIN();
