// Fuzz target: a sprite sheet of any bytes loaded in one of its roles (robot, blob, the three player
// shots, the icons) among good sheets for the others, then a short game played with it: the robot
// turned through its eight facings, shots of every weapon fired into blobs, the spawner, hits and
// bursts, and the shadow, sprite, glow and HUD passes over a 640 x 480 target.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game_world.h"
#include "game/random.h"
#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/hud.h"
#include "render/light.h"
#include "render/sprites.h"

namespace {

constexpr int ROLES = 6;   // the first six of kFuzzSheets

// A 50 x 50 floor with a wall in the middle of the start area, so that shots stop and the robot bumps.
void InstallMap() {
    BlockRecord blocks[3] = {};
    blocks[2].flags = BLKF_SOLID | BLKF_STOPSHOTS;
    std::vector<int16_t> cells(50 * 50, int16_t(32));
    for (int col = 20; col < 30; ++col) cells[size_t(col + 44 * 50)] = int16_t(2 * 32);
    InstallLevelMap(50, 50, cells.data(), blocks, 3);
}

void DrawAll(Surface* target) {
    const GameState& g = gameState;
    DrawShadows(target, g.cameraX, g.cameraY);
    DrawSprites(target, g.cameraX, g.cameraY);
    DrawHud(target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the role, byte 1 seeds the game, bytes 2-3 steer it; the rest is the sheet file.
    if (size < 4) return 0;
    static VideoDevice* device = nullptr;
    static Surface* target = nullptr;
    if (!device && DirectDrawCreate(&device) != DD_OK) return 0;
    if (!target) {
        target = CreateMemorySurface(640, 480);
        InstallMap();
    }

    const int role = data[0] % ROLES;
    LoadGoodSheets(device, role);
    const FuzzSheet& s = kFuzzSheets[role];
    const size_t length = size - 4;
    uint8_t* file = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!file) std::abort();
    if (length) std::memcpy(file, data + 4, length);
    if (LoadSpriteImageFromMemory(s.image, s.file, file, length, s.rows, device) != 0) {
        if (SpriteImagesErrorText()[0] == 0) std::abort();   // every refusal says why
        FreeSpriteImages();
        return 0;
    }
    if (NewGame() != 0) std::abort();
    vx::srand(data[1]);
    GameState& g = gameState;
    g.hurtTimer = 0;
    g.spawnCountdown = 0;

    // The eight facings, each drawn: the robot's frame follows its direction.
    static const int kFacings[8] = {CTRL_UP, CTRL_UP | CTRL_RIGHT, CTRL_RIGHT, CTRL_DOWN | CTRL_RIGHT,
                                    CTRL_DOWN, CTRL_DOWN | CTRL_LEFT, CTRL_LEFT, CTRL_UP | CTRL_LEFT};
    for (int facing : kFacings) {
        FuzzTick(facing);
        DrawAll(target);
    }
    // Every weapon fired at a blob straight ahead, then a few ticks steered by the input.
    for (int weapon = 0; weapon < 3; ++weapon) {
        if (GameObject* blob = AllocObject(OBJ_REDBLOB)) {
            blob->x = g.playerX;
            blob->y = g.playerY - 60;
            blob->fixX = 16 * blob->x;
            blob->fixY = 16 * blob->y;
            blob->behaviour = BHV_WANDER;
        }
        FuzzTick(CTRL_UP);
        FuzzTick(CTRL_UP | CTRL_FIRE);
        for (int t = 0; t < 12; ++t) FuzzTick(t % 4 == 0 ? data[2] & 0x3F : CTRL_UP);
        DrawAll(target);
        FuzzTick(CTRL_SWITCH);
        FuzzTick(0);
    }
    for (int t = 0; t < 30; ++t) FuzzTick(t % 2 ? data[3] & 0x3F : data[2] & 0x3F);
    DrawAll(target);
    for (int weapon = 0; weapon < 3; ++weapon) DrawWeaponIcon(target, weapon);

    FreeSpriteImages();
    depthCount = 0;
    playerObject = nullptr;
    return 0;
}
