// Placeholder until this module is built; every function does nothing and fails where it can.
#include "app/display.h"
VideoDevice* directDraw = nullptr;
Surface* FrontSurface = nullptr;
Surface* BackSurface = nullptr;
Palette* gamePalette = nullptr;
int SetupDisplay(Window*) { return -1; }
void ReleaseDisplay() {}
void CreateGamePalette() {}
