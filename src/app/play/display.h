// The game's display device: 640 x 480 x 8 with a flipping pair and the level's palette.
#pragma once

struct VideoDevice;
struct Surface;
struct Palette;
struct Window;

extern VideoDevice* directDraw;
extern Surface* FrontSurface;
extern Surface* BackSurface;
extern Palette* gamePalette;

// 0, or -1 with nothing of the device left (DisplayErrorText says which step failed).
int SetupDisplay(Window* window);
void ReleaseDisplay();
void CreateGamePalette();
const char* DisplayErrorText();
