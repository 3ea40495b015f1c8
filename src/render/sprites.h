// Drawing every listed object over the view, back to front, clipped to the 640 x 480 view.
#pragma once

struct Surface;

int DrawSprites(Surface* target, int cameraX, int cameraY);
