// Drawing the map's background and foreground blocks over the 640 x 480 view.
#pragma once

struct Surface;

int DrawBackgroundBlocks(Surface* destination, int cameraX, int cameraY);
int DrawForegroundBlocks(Surface* destination, int cameraX, int cameraY, int layer);
