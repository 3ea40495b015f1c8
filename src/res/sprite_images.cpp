// Placeholder until this module is built; every function does nothing and fails where it can.
#include "res/sprite_images.h"
SpriteImage RobotImage, RedBlobImage, BlueBlobImage, FireBlobImage;
SpriteImage Shot1Image, Shot2Image, Shot3Image, AlienShotImage, ExplosionImage, IconImage;
int32_t SheetWidth(const SpriteImage&) { return 0; }
int32_t SheetFrameHeight(const SpriteImage&) { return 0; }
int32_t SheetFrameCount(const SpriteImage&) { return 0; }
const uint8_t* SheetPixels(const SpriteImage&) { return nullptr; }
int CreateImageSurface(const uint8_t*, VideoDevice*, Surface**, int, int) { return -1; }
int LoadRobotImage(VideoDevice*) { return -1; }
int LoadBlobImages(VideoDevice*) { return -1; }
int LoadShotImages(VideoDevice*) { return -1; }
int LoadIconImage(VideoDevice*) { return -1; }
void FreeRobotImage() {}
void FreeBlobImages() {}
void FreeShotImages() {}
void FreeIconImage() {}
int LoadSpriteImages(VideoDevice*) { return -1; }
void FreeSpriteImages() {}
void RestoreSpriteSurfaces() {}
const char* SpriteImagesErrorText() { return "the sprite loader is not built yet"; }
