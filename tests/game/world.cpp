// Small worlds for the game's tests: sprite sheets in memory, a map of a few kinds of block, a fresh game.
#include "world.h"

#include <cstdlib>
#include <cstring>

#include "file_writers.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/random.h"
#include "map/level_map.h"
#include "res/sprite_images.h"

// Builds in memory the world the game's tests play in and hands it over through the game's own
// globals: the sprite images, levelMap and ObjectPool. Sprites and map each have an install and a
// remove call, while the cell, trigger and spawn helpers write straight into what those calls and
// StartTestGame set up. A map must therefore exist before SetCell, FillCells, CellValue or
// SetTrigger is used. The sheets' pixels run from 1 to 200 and never hit colour key 0, so no
// sprite pixel is transparent.
static void Install(SpriteImage& image, int width, int frameHeight, int frames, int surfaceRows) {
    Bytes pixels(size_t(width) * frameHeight * frames);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(1 + i % 200);
    Bytes sheet = BuildSpriteSheet(width, frameHeight, frames, pixels);
    image.data = static_cast<uint8_t*>(std::malloc(sheet.size()));
    std::memcpy(image.data, sheet.data(), sheet.size());
    image.length = sheet.size();
    image.surface = CreateMemorySurface(width, surfaceRows);
    ColorKey key{0, 0};
    SetColorKey(image.surface, DDCKEY_SRCBLT, &key);
    CreateImageSurface(SheetPixels(image), nullptr, &image.surface, width, surfaceRows);
}

void InstallTestSprites() {
    // Installing twice would otherwise leak the buffers and surfaces of the first time.
    RemoveTestSprites();
    Install(RobotImage, ROBOT_W, ROBOT_H, 8, ROBOT_H * 8);
    Install(RedBlobImage, BLOB_W, BLOB_H, BLOB_FRAMES, BLOB_H * BLOB_FRAMES);
    Install(BlueBlobImage, BLOB_W, BLOB_H, BLOB_FRAMES, BLOB_H * BLOB_FRAMES);
    Install(FireBlobImage, FIRE_W, FIRE_H, 4, FIRE_H * 4);
    Install(Shot1Image, SHOT1_W, SHOT1_H, 2, SHOT1_H);
    // The surface may have fewer rows than the sheet: here 8 frames of 12 rows make 96, and the
    // surface has 48.
    Install(Shot2Image, SHOT2_W, SHOT2_H, 8, SHOT2_H * 4);
    Install(Shot3Image, SHOT3_W, SHOT3_H, 8, SHOT3_H * 4);
    Install(AlienShotImage, ALIEN_W, ALIEN_H, 4, ALIEN_H * 4);
    Install(ExplosionImage, PARTICLE_W, PARTICLE_H, PARTICLE_FRAMES, PARTICLE_H * PARTICLE_FRAMES);
}

void RemoveTestSprites() {
    for (SpriteImage* image : {&RobotImage, &RedBlobImage, &BlueBlobImage, &FireBlobImage, &Shot1Image,
                               &Shot2Image, &Shot3Image, &AlienShotImage, &ExplosionImage, &IconImage}) {
        if (image->surface) Release(image->surface);
        // Pairs with the malloc in Install; an image that was not installed has null data, which
        // free accepts.
        std::free(image->data);
        *image = SpriteImage{};
    }
}

constexpr int TEST_BLOCKS = 8;

void MakeTestMap(int width, int height) {
    // Zeroed, so empty, floor and trigger blocks have no flags and neither block nor stop shots.
    BlockRecord blocks[TEST_BLOCKS] = {};
    blocks[B_WALL].flags = BLKF_SOLID | BLKF_STOPSHOTS;
    blocks[B_CRATE].flags = BLKF_SOLID;
    blocks[B_GRATE].flags = BLKF_STOPSHOTS;
    std::vector<int16_t> cells(size_t(width) * height, int16_t(B_FLOOR * 32));
    // Animations 1..DOOR_ANIMS, each of two frames (floor, crate) showing the crate until rewound.
    const int frames[2] = {B_FLOOR, B_CRATE};
    AnimSetup anims[DOOR_ANIMS];
    for (AnimSetup& a : anims) a = AnimSetup{BANIM_NONE, 0, 0, 0, 2, 1};
    InstallLevelMap(width, height, cells.data(), blocks, TEST_BLOCKS, frames, 2, anims, DOOR_ANIMS);
}

void RemoveTestMap() { FreeLevelMap(); }

// Written in the layer's own storage (block index x 32), so the tests do not lean on PutMapCell.
void SetCell(int col, int row, int block) {
    // Cells lie row by row: on a map 50 wide, column 3 of row 2 is index 103. Nothing checks the
    // range.
    levelMap.layers[0][col + row * levelMap.mapWidth] = int16_t(block * 32);
}

// Gives the value times 32, so a wall reads as 64, not 2.
int CellValue(int col, int row) { return levelMap.layers[0][col + row * levelMap.mapWidth]; }

// The code belongs to the block, so every trigger cell shares it.
void SetTrigger(int code) { levelMap.blocks[B_TRIGGER].trigger = uint8_t(code); }

void FillCells(int col0, int row0, int col1, int row1, int block) {
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) SetCell(col, row, block);
}

void StartTestGame(unsigned seed) {
    NewGame();
    // Seeded after NewGame, so numbers drawn there cannot shift the test's sequence.
    vx::srand(seed);
    depthCount = 0;
}

GameObject* Slot(int slot) { return ObjectPool[slot]; }

std::vector<GameObject*> ObjectsOfKind(int kind) {
    std::vector<GameObject*> found;
    // Free slots are null and skipped; the result is in slot order.
    for (int i = 0; i < MAX_OBJECTS; ++i)
        if (ObjectPool[i] && ObjectPool[i]->kind == kind) found.push_back(ObjectPool[i]);
    return found;
}

int CountKind(int kind) { return int(ObjectsOfKind(kind).size()); }

GameObject* Spawn(int kind, int x, int y, int behaviour) {
    GameObject* o = AllocObject(kind);
    if (!o) return nullptr;
    o->x = x;
    o->y = y;
    // The fix fields hold sixteenths, so x = 100 gives 1600; both forms must agree.
    o->fixX = 16 * x;
    o->fixY = 16 * y;
    o->behaviour = behaviour;
    return o;
}
