// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/parallax.h"
Surface* parallaxSurface = nullptr;
int CreateParallaxSurface(VideoDevice*) { return 0; }
void ReleaseParallaxSurface() {}
void RestoreParallaxSurface() {}
int DrawParallax(Surface*, int, int) { return 0; }
