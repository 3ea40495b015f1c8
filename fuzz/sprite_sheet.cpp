// Fuzz target: sprite sheet loading from any bytes, then an object of that sheet burst and drawn at a
// position taken from them (sprite pass and glow over a 640 x 480 target).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/depth_list.h"
#include "game/hits.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/hud.h"
#include "render/sprites.h"
#include "res/sprite_images.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the sheet's role, bytes 1-4 place the object around the view, byte 5 its frame;
    // the rest is the sheet file.
    if (size < 6) return 0;
    static VideoDevice* device = nullptr;
    static Surface* target = nullptr;
    if (!device && DirectDrawCreate(&device) != DD_OK) return 0;
    if (!target) target = CreateMemorySurface(640, 480);

    const SheetRows rows = SheetRows(data[0] % 3);
    SpriteImage* image = rows == SHEET_HALF_ROWS ? &Shot1Image : rows == SHEET_ONE_FRAME ? &IconImage : &RedBlobImage;
    const int kind = rows == SHEET_HALF_ROWS ? OBJ_SHOT1 : OBJ_REDBLOB;
    const size_t length = size - 6;
    uint8_t* file = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!file) return 0;
    std::memcpy(file, data + 6, length);
    if (LoadSpriteImageFromMemory(image, "FUZZ.GFX", file, length, rows, device) == 0) {
        if (rows == SHEET_ONE_FRAME) {
            for (int weapon = 0; weapon < 3; ++weapon) DrawWeaponIcon(target, weapon);
        } else if (CreateObjectPool() == 0) {
            GameObject* o = AllocObject(kind);
            o->x = 1000 + int(int8_t(data[1])) * 6 + data[2] % 8;
            o->y = 1000 + int(int8_t(data[3])) * 5 + data[4] % 8;
            o->frameY = (data[5] % 8) * o->height;
            BurstParticles(o, 3);
            SortObjects();
            DrawSprites(target, 1000, 1000);
        }
    }
    FreeSpriteImages();
    depthCount = 0;
    return 0;
}
