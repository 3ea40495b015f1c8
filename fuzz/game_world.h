// Shared by the fuzz targets that play a little: good sprite sheets for every role, and the game's
// tick without the clock, the warp, the input devices and the music.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/play/frame_driver.h"
#include "device/input.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/doors.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/hits.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/weapons.h"
#include "res/sprite_images.h"

struct FuzzSheet {
    SpriteImage* image;
    const char* file;
    SheetRows rows;
    int width, frameHeight, frames;
};
// The roles a sheet may be fuzzed in come first.
inline const FuzzSheet kFuzzSheets[] = {
    {&RobotImage, "ROBOT.GFX", SHEET_ALL_ROWS, 30, 42, 8},
    {&RedBlobImage, "REDBLOB.GFX", SHEET_ALL_ROWS, 32, 30, 4},
    {&Shot1Image, "BULLET1.GFX", SHEET_HALF_ROWS, 8, 8, 2},
    {&Shot2Image, "BULLET2.GFX", SHEET_HALF_ROWS, 12, 12, 8},
    {&Shot3Image, "BULLET3.GFX", SHEET_HALF_ROWS, 10, 12, 8},
    {&IconImage, "VXICONS.GFX", SHEET_ONE_FRAME, 40, 54, 1},
    {&BlueBlobImage, "BLUEBLOB.GFX", SHEET_ALL_ROWS, 32, 30, 4},
    {&FireBlobImage, "FIREBLOB.GFX", SHEET_ALL_ROWS, 16, 16, 4},
    {&AlienShotImage, "ALBLT1.GFX", SHEET_ALL_ROWS, 8, 8, 3},
    {&ExplosionImage, "EXPLODE1.GFX", SHEET_ALL_ROWS, 16, 16, 6},
};
constexpr int FUZZ_SHEETS = int(sizeof kFuzzSheets / sizeof kFuzzSheets[0]);

// A malloc'd sheet file of the sheet's good size, with some transparent pixels.
inline uint8_t* GoodSheetFile(const FuzzSheet& s, size_t* length) {
    *length = 16 + size_t(s.width) * s.frameHeight * s.frames;
    uint8_t* p = static_cast<uint8_t*>(std::malloc(*length));
    if (!p) std::abort();
    const int32_t header[4] = {s.width, s.frameHeight, s.frames, 0};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) p[4 * i + b] = uint8_t(uint32_t(header[i]) >> (8 * b));
    for (size_t i = 16; i < *length; ++i) p[i] = uint8_t(i % 7 == 0 ? 0 : 1 + i % 250);
    return p;
}

// Loads the good sheet of every role but `skip` (-1: none).
inline void LoadGoodSheets(VideoDevice* device, int skip) {
    for (int i = 0; i < FUZZ_SHEETS; ++i) {
        if (i == skip) continue;
        const FuzzSheet& s = kFuzzSheets[i];
        size_t length = 0;
        uint8_t* file = GoodSheetFile(s, &length);
        if (LoadSpriteImageFromMemory(s.image, s.file, file, length, s.rows, device) != 0) std::abort();
    }
}

// One tick in the frame driver's order, then the camera kept on the robot.
inline void FuzzTick(int controls) {
    GameState& g = gameState;
    RunGameRules(controls);
    g.cameraX = g.playerX - 320 < 0 ? 0 : g.playerX - 320 > 960 ? 960 : g.playerX - 320;
    g.cameraY = g.playerY - 240 < 0 ? 0 : g.playerY - 240 > 1120 ? 1120 : g.playerY - 240;
}
