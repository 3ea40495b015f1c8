// Placeholder until this module is built; every function does nothing and fails where it can.
#include "map/block_graphics.h"
int CreateBlockSurfaces(VideoDevice*) { return -1; }
int UploadBlockGraphics() { return -1; }
int UploadBlockGraphicsViaGdi() { return -1; }
int RestoreBlockSurfaces() { return -1; }
