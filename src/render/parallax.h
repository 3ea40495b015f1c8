// The warp backdrop under see-through blocks: a mirrored, seamless tile scrolling at half speed.
#pragma once

struct Surface;
struct VideoDevice;

extern Surface* parallaxSurface;

int CreateParallaxSurface(VideoDevice* directDraw);
void ReleaseParallaxSurface();
void RestoreParallaxSurface();
int DrawParallax(Surface* target, int cameraX, int cameraY);
