// Fuzz target: LoadLevelMap on any bytes; a loaded map is then walked, animated and drawn.
#include <cstdint>
#include <cstdlib>

#include "map/layer_draw.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VideoDevice* device = [] {
        VideoDevice* d = nullptr;
        DirectDrawCreate(&d);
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
    const int cameras[][2] = {{0, 0}, {w * 32 - 640, h * 32 - 480}, {17, 29}};
    for (int t = 0; t < 120; ++t) {
        AdvanceBlockAnims();
        if (t % 60 == 0)
            for (auto& c : cameras) {
                DrawBackgroundBlocks(view, c[0], c[1]);
                DrawForegroundBlocks(view, c[0], c[1], 0);
            }
    }
    RewindBlockAnims();
    for (int n = 8; n <= 43; ++n) {
        PutMapCell(n % w, 1, -n);
        if (BlockAnim* a = GetBlockAnim(n)) a->current = a->first;
    }
    for (int t = 0; t < 50; ++t) AdvanceBlockAnims();
    for (int x = 0; x < w; ++x) sum += GetMapCell(x, 1)->trigger;
    DrawBackgroundBlocks(view, 0, 0);
    FreeLevelMap();
    return int(sum & 0);
}
