// Map layer passes over a full view, next to memcpy of a frame and SDL's own 8-bit tile blits.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "goals.h"
#include "map/layer_draw.h"
#include "map/level_map.h"
#include "platform/surface.h"

namespace {

constexpr int VIEW_W = 640, VIEW_H = 480, TILE = 32;
// 640 / 32 gives 20 columns and 480 / 32 gives 15 rows. Both divide exactly; with a remainder the
// tile loops would leave a strip of the view undrawn.
constexpr int TILES_X = VIEW_W / TILE, TILES_Y = VIEW_H / TILE;

// A see-through tile: round holes of index 0 over a textured body, about a quarter of its pixels.
uint8_t TilePixel(int id, int x, int y) {
    // The tile repeats every 16 pixels, so it has four holes, each centred on (8, 8) of its
    // quarter. Squared distances below 18 take in 57 of a quarter's 256 pixels.
    int cx = x % 16 - 8, cy = y % 16 - 8;
    if (cx * cx + cy * cy < 18) return 0;
    // The body stays within 1 to 254, so index 0, the colour key, occurs in the holes alone.
    return uint8_t(1 + (id * 31 + x * 3 + y * 7) % 254);
}

// Everything the benchmarks draw from or into, built once and kept until the process ends. The
// constructor also installs the level map, which the layer passes use without being handed it.
struct Scene {
    std::vector<Surface*> images;
    Surface* view = nullptr;
    Surface* tile = nullptr;
    std::vector<uint8_t> frameA, frameB;
    SDL_Surface* sdlView = nullptr;
    SDL_Surface* sdlTile = nullptr;
    SDL_Surface* sdlKeyTile = nullptr;
    SDL_Surface* sdlRleTile = nullptr;

    Surface* Image(int id) {
        Surface* s = CreateMemorySurface(TILE, TILE);
        SurfaceDesc d{};
        Lock(s, nullptr, &d, DDLOCK_WAIT);
        // Rows are stepped by the surface's own pitch, which may exceed the 32 bytes of a row.
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) d.lpSurface[y * d.lPitch + x] = TilePixel(id, x, y);
        Unlock(s);
        ColorKey key{0, 0};
        // The key is set on every image, but OurTiles blits the same tile with or without
        // DDBLTFAST_SRCCOLORKEY, so the flag alone separates those two benchmarks.
        SetColorKey(s, DDCKEY_SRCBLT, &key);
        images.push_back(s);
        return s;
    }

    // Uses id 0, as the scene's own tile does, so both blitters copy identical pixels.
    SDL_Surface* SdlTile(SDL_Palette* palette) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, TILE, TILE, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetSurfacePalette(s, palette);
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = TilePixel(0, x, y);
        return s;
    }

    Scene() {
        // Eight blocks: opaque, see-through, and opaque with a foreground image.
        BlockRecord blocks[8] = {};
        for (int b = 0; b < 8; ++b) {
            blocks[b].images[0] = Image(b);
            // Blocks 5 to 7 get ids 15 to 17, so their foreground textures differ from the
            // background ones.
            if (b >= 5) blocks[b].images[1] = Image(10 + b);
            if (b == 3 || b == 4) blocks[b].flags = BLKF_SEETHROUGH;
        }
        std::vector<int16_t> cells(50 * 50);
        for (int i = 0; i < 50 * 50; ++i) {
            // A multiplicative hash, wrapping in unsigned arithmetic, scatters the cells the same
            // way on every run. Cell 0 hashes to 0 and becomes -16; cell 1 gives 1296111, which
            // leaves 15 modulo 16 and 5 modulo 7, hence 32 * 6 = 192.
            unsigned h = unsigned(i) * 2654435761u >> 11;
            cells[i] = h % 16 == 0 ? -16 : int16_t(32 * (1 + h % 7));
        }
        int frames[] = {1, 3, 6};
        AnimSetup anim{BANIM_LOOP, 3, 3, 0, 3, 0};
        InstallLevelMap(50, 50, cells.data(), blocks, 8, frames, 3, &anim, 1);
        view = CreateMemorySurface(VIEW_W, VIEW_H);
        // The loop over the blocks made Image(0) first, so this is the tile with id 0.
        tile = images[0];
        frameA.assign(VIEW_W * VIEW_H, 1);
        frameB.assign(VIEW_W * VIEW_H, 2);

        SDL_Palette* palette = SDL_AllocPalette(256);
        SDL_Color colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
        SDL_SetPaletteColors(palette, colors, 0, 256);
        sdlView = SDL_CreateRGBSurfaceWithFormat(0, VIEW_W, VIEW_H, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_SetSurfacePalette(sdlView, palette);   // the same palette: SDL's plain copy path
        sdlTile = SdlTile(palette);
        sdlKeyTile = SdlTile(palette);
        SDL_SetColorKey(sdlKeyTile, SDL_TRUE, 0);
        sdlRleTile = SdlTile(palette);
        SDL_SetColorKey(sdlRleTile, SDL_TRUE, 0);
        // Turned on after SdlTile has written the pixels, since an RLE surface must be locked
        // before its pixels are accessed directly.
        SDL_SetSurfaceRLE(sdlRleTile, 1);
        // Drops the constructor's own reference; the surfaces given this palette hold theirs.
        SDL_FreePalette(palette);
    }
};

// Built on the first call. Each benchmark calls it ahead of its timed loop, so the setup is not
// measured.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_BackgroundPass(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        DrawBackgroundBlocks(s.view, 17, 29);
        // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BackgroundPass);

void BM_ForegroundPass(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        DrawForegroundBlocks(s.view, 17, 29, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ForegroundPass);

void BM_BothPasses(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // Background first, because the foreground images go on top of it.
        DrawBackgroundBlocks(s.view, 17, 29);
        DrawForegroundBlocks(s.view, 17, 29, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BothPasses);

void BM_MemcpyFrame(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        std::memcpy(s.frameB.data(), s.frameA.data(), s.frameA.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFrame);

// 300 whole 32 x 32 tiles covering the view, the same tile every time.
void OurTiles(benchmark::State& state, uint32_t flags) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (int ty = 0; ty < TILES_Y; ++ty)
            for (int tx = 0; tx < TILES_X; ++tx) BltFast(s.view, tx * TILE, ty * TILE, s.tile, nullptr, flags);
        benchmark::ClobberMemory();
    }
}

void SdlTiles(benchmark::State& state, SDL_Surface* tile) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (int ty = 0; ty < TILES_Y; ++ty)
            for (int tx = 0; tx < TILES_X; ++tx) {
                // Rebuilt for each tile because SDL_BlitSurface writes the clipped rectangle back
                // into it.
                SDL_Rect at{tx * TILE, ty * TILE, TILE, TILE};
                SDL_BlitSurface(tile, nullptr, s.sdlView, &at);
            }
        benchmark::ClobberMemory();
    }
}

void BM_OurOpaqueTiles(benchmark::State& state) { OurTiles(state, DDBLTFAST_WAIT); }
void BM_OurKeyedTiles(benchmark::State& state) { OurTiles(state, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT); }
void BM_SdlOpaqueTiles(benchmark::State& state) { SdlTiles(state, TheScene().sdlTile); }
void BM_SdlKeyedTiles(benchmark::State& state) { SdlTiles(state, TheScene().sdlKeyTile); }
void BM_SdlRleKeyedTiles(benchmark::State& state) { SdlTiles(state, TheScene().sdlRleTile); }
BENCHMARK(BM_OurOpaqueTiles);
BENCHMARK(BM_OurKeyedTiles);
BENCHMARK(BM_SdlOpaqueTiles);
BENCHMARK(BM_SdlKeyedTiles);
BENCHMARK(BM_SdlRleKeyedTiles);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    // Has to precede Initialize, which parses the added flags. Afterwards argv points into args,
    // so args must stay alive and unchanged.
    bench::DefaultRepetitions(&argc, &argv, args);
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter t;
    benchmark::RunSpecifiedBenchmarks(&t);
    // The ratios the blit loops are held to, all warm: the same tile and view every time.
    std::printf("\nmedians of repetitions:\n");
    // A negative goal is a minimum: 40 us for SDL against 8 for ours prints 5.00 and ok, against
    // 16 it prints 2.50 and MISSED. A ratio is left out if either benchmark did not run, as under
    // a filter.
    t.Ratio("opaque tiles: SDL / ours", "warm", "BM_SdlOpaqueTiles", "BM_OurOpaqueTiles", -4);
    t.Ratio("keyed tiles: SDL / ours", "warm", "BM_SdlKeyedTiles", "BM_OurKeyedTiles", -8);
    t.Ratio("keyed tiles: SDL RLE / ours", "warm", "BM_SdlRleKeyedTiles", "BM_OurKeyedTiles", -2);
    t.Ratio("both passes / memcpy of the frame", "warm", "BM_BothPasses", "BM_MemcpyFrame");
    benchmark::Shutdown();
    return 0;
}
