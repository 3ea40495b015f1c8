// Fuzz target: LoadLevelMap on any bytes; a loaded map is then walked, animated and drawn (parallax,
// background and foreground passes), and played on: the robot steered over it from several places,
// its probes meeting the map's blocks and triggers, doors opening and closing, and blobs walking it.
#include <cstdint>
#include <cstdlib>

#include "game/random.h"
#include "game_world.h"
#include "map/layer_draw.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"
#include "render/parallax.h"

// The robot is put at each of these world places and steered in each of these ways for a while.
static const int kPlaces[][2] = {{800, 1520}, {40, 40}, {1540, 1540}, {800, 800}, {1560, 20}, {20, 1550}};
static const int kSteer[] = {CTRL_UP, CTRL_DOWN | CTRL_RIGHT, CTRL_LEFT, CTRL_UP | CTRL_LEFT, CTRL_RIGHT,
                             CTRL_DOWN};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VideoDevice* device = [] {
        VideoDevice* d = nullptr;
        DirectDrawCreate(&d);
        LoadGoodSheets(d, -1);
        if (CreateParallaxSurface(d) != 0) std::abort();
        return d;
    }();
    static Surface* view = CreateMemorySurface(640, 480);
    if (LoadLevelMap(data, size, device) != 0) {
        if (LevelMapErrorText()[0] == 0) std::abort();   // every refusal gives its reason
        return 0;
    }
    const int w = levelMap.mapWidth, h = levelMap.mapHeight;
    unsigned sum = 0;
    for (int y = -1; y <= h; ++y)
        for (int x = -1; x <= w; ++x) sum += GetMapCell(x, y)->flags;
    const int cameras[][2] = {{0, 0}, {w * 32 - 640, h * 32 - 480}, {17, 29}, {960, 1120}};
    for (int t = 0; t < 120; ++t) {
        AdvanceBlockAnims();
        if (t % 60 == 0)
            for (auto& c : cameras) {
                DrawParallax(view, c[0], c[1]);
                DrawBackgroundBlocks(view, c[0], c[1]);
                DrawForegroundBlocks(view, c[0], c[1], 0);
            }
    }

    // Played on: the robot from several places, doors opened by its triggers and closed again by
    // UpdateDoors, blobs spawned and walking over the map's solid blocks.
    if (NewGame() != 0) std::abort();
    vx::srand(size);
    GameState& g = gameState;
    g.hurtTimer = 0;
    g.spawnCountdown = 0;
    for (size_t p = 0; p < sizeof kPlaces / sizeof kPlaces[0]; ++p) {
        g.playerX = kPlaces[p][0];
        g.playerY = kPlaces[p][1];
        for (int t = 0; t < 40; ++t) FuzzTick(kSteer[(p + size_t(t / 10)) % 6]);
        DrawParallax(view, g.cameraX, g.cameraY);
        DrawBackgroundBlocks(view, g.cameraX, g.cameraY);
    }
    for (int t = 0; t < 400; ++t) FuzzTick(0);   // doors run out their open time and close
    DrawForegroundBlocks(view, g.cameraX, g.cameraY, 0);

    RewindBlockAnims();
    for (int n = 8; n <= 43; ++n) {
        PutMapCell(n % w, 1, -n);
        if (BlockAnim* a = GetBlockAnim(n)) a->current = a->first;
    }
    for (int t = 0; t < 50; ++t) AdvanceBlockAnims();
    for (int x = 0; x < w; ++x) sum += GetMapCell(x, 1)->trigger;
    DrawBackgroundBlocks(view, 0, 0);
    FreeObjectPool();
    playerObject = nullptr;
    depthCount = 0;
    FreeLevelMap();
    return int(sum & 0);
}
