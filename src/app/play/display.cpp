// The game's display device: exclusive 640 x 480 x 8 mode, the flipping pair and the level's palette.
#include "app/play/display.h"

#include "map/level_map.h"
#include "platform/video.h"

// Takes the screen over for the game window and keeps the device, its surface pair and the palette
// in globals. SetupDisplay builds device, mode and surfaces in that order, and a failing step
// gives back what the earlier ones made. CreateGamePalette needs both surfaces and a filled
// levelMap.palette, so it comes later.
VideoDevice* directDraw = nullptr;
Surface* FrontSurface = nullptr;
Surface* BackSurface = nullptr;
Palette* gamePalette = nullptr;

static const char* errorText = "";

static int Fail(const char* why) {
    ReleaseDisplay();
    errorText = why;
    return -1;
}

int SetupDisplay(Window* window) {
    errorText = "";
    if (DirectDrawCreate(&directDraw) != DD_OK) {
        // Null here makes the ReleaseDisplay inside Fail return at once, as there is no device to
        // release.
        directDraw = nullptr;
        return Fail("the display device could not be created");
    }
    if (SetCooperativeLevel(directDraw, window,
                            DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
        return Fail("the display could not be taken over for the game window");
    SurfaceDesc desc{};
    desc.dwSize = 108;   // the size the description has always had
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT | DDSD_REFRESHRATE;
    desc.dwBackBufferCount = 1;
    desc.dwRefreshRate = 0;
    desc.ddsCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    // The mode is set before the surfaces are made, because a primary surface takes its size and
    // pixel format from the mode in force.
    if (SetDisplayMode(directDraw, 640, 480, 8) != DD_OK)
        return Fail("the display mode 640 x 480 with 8 bits per pixel could not be set");
    if (CreateSurface(directDraw, &desc, &FrontSurface) != DD_OK) {
        FrontSurface = nullptr;
        return Fail("the display surfaces could not be created");
    }
    if (GetAttachedSurface(FrontSurface, DDSCAPS_BACKBUFFER, &BackSurface) != DD_OK) {
        BackSurface = nullptr;
        return Fail("the display's back buffer could not be found");
    }
    return 0;
}

void ReleaseDisplay() {
    if (!directDraw) return;
    if (FrontSurface) {
        Release(FrontSurface);
        FrontSurface = nullptr;
        // The back buffer is attached to the front surface's flipping chain, so its pointer is
        // dropped together with it.
        BackSurface = nullptr;
    }
    // The palette is made anew for every game, so it goes with the device it was made for.
    if (gamePalette) {
        Release(gamePalette);
        gamePalette = nullptr;
    }
    // The device goes last, after the surfaces and the palette made from it.
    Release(directDraw);
    directDraw = nullptr;
}

void CreateGamePalette() {
    if (gamePalette) {
        Release(gamePalette);
        gamePalette = nullptr;
    }
    if (CreatePalette(directDraw, DDPCAPS_8BIT, levelMap.palette, &gamePalette) != DD_OK) gamePalette = nullptr;
    SetPalette(FrontSurface, gamePalette);
    SetPalette(BackSurface, gamePalette);
}

const char* DisplayErrorText() { return errorText; }
