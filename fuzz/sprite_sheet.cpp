// Fuzz target: a sprite sheet of any bytes loaded in one of its roles (robot, blob, the three player
// shots, the icons) among good sheets for the others, then a short game played with it: the robot
// turned through its eight facings, shots of every weapon fired into blobs, the spawner, hits and
// bursts, and the shadow, sprite, glow and HUD passes over a 640 x 480 target.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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
#include "device/input.h"
#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/hud.h"
#include "render/light.h"
#include "render/sprites.h"
#include "res/sprite_images.h"

namespace {

struct Sheet {
    SpriteImage* image;
    const char* file;
    SheetRows rows;
    int width, frameHeight, frames;   // the good sheet used when this is not the role under test
};
Sheet kSheets[] = {
    {&RobotImage, "ROBOT.GFX", SHEET_ALL_ROWS, 30, 42, 8},
    {&RedBlobImage, "REDBLOB.GFX", SHEET_ALL_ROWS, 32, 30, 4},
    {&Shot1Image, "BULLET1.GFX", SHEET_HALF_ROWS, 8, 8, 2},
    {&Shot2Image, "BULLET2.GFX", SHEET_HALF_ROWS, 12, 12, 8},
    {&Shot3Image, "BULLET3.GFX", SHEET_HALF_ROWS, 10, 12, 8},
    {&IconImage, "VXICONS.GFX", SHEET_ONE_FRAME, 40, 54, 1},
    // Never under test here: they only fill the game around the fuzzed sheet.
    {&BlueBlobImage, "BLUEBLOB.GFX", SHEET_ALL_ROWS, 32, 30, 4},
    {&FireBlobImage, "FIREBLOB.GFX", SHEET_ALL_ROWS, 16, 16, 4},
    {&AlienShotImage, "ALBLT1.GFX", SHEET_ALL_ROWS, 8, 8, 3},
    {&ExplosionImage, "EXPLODE1.GFX", SHEET_ALL_ROWS, 16, 16, 6},
};
constexpr int ROLES = 6;

uint8_t* GoodSheet(const Sheet& s, size_t* length) {
    *length = 16 + size_t(s.width) * s.frameHeight * s.frames;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(*length));
    const int32_t header[4] = {s.width, s.frameHeight, s.frames, 0};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) p[4 * i + b] = uint8_t(uint32_t(header[i]) >> (8 * b));
    for (size_t i = 16; i < *length; ++i) p[i] = uint8_t(i % 7 == 0 ? 0 : 1 + i % 250);
    return p;
}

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

// The game's tick without the clock, the warp, input devices and music.
void Tick(int controls) {
    GameState& g = gameState;
    MovePlayer(controls);
    UpdateDoors();
    SpawnEnemies();
    SortObjects();
    UpdatePlayerDamage(playerObject);
    CheckShotHits();
    MoveObjects(g.worldWidth, g.worldHeight, playerObject);
    AnimateObjects();
    RegenerateAmmo();
    g.cameraX = g.playerX - 320 < 0 ? 0 : g.playerX - 320 > 960 ? 960 : g.playerX - 320;
    g.cameraY = g.playerY - 240 < 0 ? 0 : g.playerY - 240 > 1120 ? 1120 : g.playerY - 240;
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
    for (int i = 0; i < int(sizeof kSheets / sizeof kSheets[0]); ++i) {
        const Sheet& s = kSheets[i];
        size_t length = 0;
        uint8_t* file = nullptr;
        if (i == role) {
            length = size - 4;
            file = static_cast<uint8_t*>(std::malloc(length ? length : 1));
            if (file && length) std::memcpy(file, data + 4, length);
        } else {
            file = GoodSheet(s, &length);
        }
        if (!file) std::abort();
        if (LoadSpriteImageFromMemory(s.image, s.file, file, length, s.rows, device) != 0) {
            if (i != role || SpriteImagesErrorText()[0] == 0) std::abort();   // good sheets load; refusals say why
            FreeSpriteImages();
            return 0;
        }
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
        Tick(facing);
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
        Tick(CTRL_UP);
        Tick(CTRL_UP | CTRL_FIRE);
        for (int t = 0; t < 12; ++t) Tick(t % 4 == 0 ? data[2] & 0x3F : CTRL_UP);
        DrawAll(target);
        Tick(CTRL_SWITCH);
        Tick(0);
    }
    for (int t = 0; t < 30; ++t) Tick(t % 2 ? data[3] & 0x3F : data[2] & 0x3F);
    DrawAll(target);
    for (int weapon = 0; weapon < 3; ++weapon) DrawWeaponIcon(target, weapon);

    FreeSpriteImages();
    depthCount = 0;
    playerObject = nullptr;
    return 0;
}
