// Sprite sheets kept in memory with their colour-keyed surfaces; the all-at-once game loader.
#pragma once
#include <cstddef>
#include <cstdint>

struct Surface;
struct VideoDevice;

struct SpriteImage {
    uint8_t* data;       // the whole file: 16-byte header, then the pixels
    Surface* surface;    // the drawable frames
    size_t length;       // bytes in data
};

extern SpriteImage RobotImage, RedBlobImage, BlueBlobImage, FireBlobImage;
extern SpriteImage Shot1Image, Shot2Image, Shot3Image, AlienShotImage, ExplosionImage, IconImage;

// Header words of a loaded sheet, and its pixels.
int32_t SheetWidth(const SpriteImage& image);
int32_t SheetFrameHeight(const SpriteImage& image);
int32_t SheetFrameCount(const SpriteImage& image);
const uint8_t* SheetPixels(const SpriteImage& image);

int CreateImageSurface(const uint8_t* pixels, VideoDevice* directDraw, Surface** surface, int width, int height);
int LoadRobotImage(VideoDevice* directDraw);
int LoadBlobImages(VideoDevice* directDraw);
int LoadShotImages(VideoDevice* directDraw);
int LoadIconImage(VideoDevice* directDraw);
void FreeRobotImage();
void FreeBlobImages();
void FreeShotImages();
void FreeIconImage();
int LoadSpriteImages(VideoDevice* directDraw);
void FreeSpriteImages();
void RestoreSpriteSurfaces();
// What the last failed LoadSpriteImages could not load, in words.
const char* SpriteImagesErrorText();
