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

// How many of a sheet's rows go into its surface: all, the first half (shot sheets, whose second half
// holds the glow masks), or one frame (the icons).
enum SheetRows { SHEET_ALL_ROWS, SHEET_HALF_ROWS, SHEET_ONE_FRAME };
// Checks a whole sheet file image (malloc'd; owned from here on, freed also when refused) and keeps it
// in `image` with a surface of the chosen rows. Refused: a file shorter than its header, a size that
// is not positive, a length other than 16 + width x frame height x frame count, or, for a shot sheet,
// an odd frame count; and a sheet too small for the role its file name gives it (the robot's 8 facings,
// the second shot's 4 orientations, the icons' 54 rows within the HUD's 624 columns). 0, or -1 with
// SpriteImagesErrorText naming `file` and the reason.
int LoadSpriteImageFromMemory(SpriteImage* image, const char* file, uint8_t* data, size_t length, SheetRows rows,
                              VideoDevice* directDraw);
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
// What the last failed load could not load, in words.
const char* SpriteImagesErrorText();
