// Pausing a running game: no ticks, every sound held, the frozen frame shown darkened with "PAUSED".
#include "app/pause.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/display.h"
#include "app/frame_driver.h"
#include "app/volume.h"
#include "device/sound.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/font.h"
#include "render/hud.h"
#include "render/light.h"

static constexpr int VIEW_WIDTH = 640, VIEW_HEIGHT = 480;

static bool paused = false;
// The frame as it was when the game paused: display memory may be lost while paused, this is not.
static std::vector<uint8_t> frozen;

bool GamePaused() { return paused; }

// The view redrawn from the game as it stands, so the picture is whole even when display memory
// was lost, with the robot in sight even at a moment its blinking hides it. Nothing of the game
// changes: the robot's flags and the depth list are put back as they were.
static void Freeze(Surface* back) {
    frozen.assign(size_t(VIEW_WIDTH) * VIEW_HEIGHT, 0);
    if (!back) return;
    GameObject* robot = playerObject;
    const bool blinkedOut = RobotBlinkedOut(robot);
    uint8_t flags = 0;
    int32_t count = depthCount;
    DepthEntry list[MAX_OBJECTS];
    if (blinkedOut) {
        flags = robot->flags;
        std::memcpy(list, DepthList, sizeof list);
        robot->flags &= uint8_t(~OBJF_HIDDEN);
        SortObjects();
    }
    DrawViewPasses(FrontSurface, back);
    DrawHud(back);
    if (blinkedOut) {
        robot->flags = flags;
        std::memcpy(DepthList, list, sizeof list);
        depthCount = count;
    }
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    int width = std::min<int>(int(desc.dwWidth), VIEW_WIDTH), height = std::min<int>(int(desc.dwHeight), VIEW_HEIGHT);
    for (int y = 0; y < height; ++y) std::memcpy(&frozen[size_t(y) * VIEW_WIDTH], desc.lpSurface + y * desc.lPitch, size_t(width));
    Unlock(back);
}

void TogglePause(Surface* back) {
    if (!paused) {
        Freeze(back);
        PauseSounds(true);
        paused = true;
    } else {
        paused = false;
        PauseSounds(false);
        ResumeGameClock();
    }
}

void PauseForSwitchAway(Surface* front, Surface* back) {
    if (paused) return;
    TogglePause(back);
    // Shown at once: a windowed game stays in sight beside what the player switched to.
    ShowPausedFrame(front, back);
}

static bool DrawPaused(Surface* back) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return false;
    int width = std::min<int>(int(desc.dwWidth), VIEW_WIDTH), height = std::min<int>(int(desc.dwHeight), VIEW_HEIGHT);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = desc.lpSurface + y * desc.lPitch;
        const uint8_t* from = &frozen[size_t(y) * VIEW_WIDTH];
        for (int x = 0; x < width; ++x) row[x] = ShadowRemap[from[x]];
    }
    const char* text = "PAUSED";
    DrawFontString(&desc, text, (VIEW_WIDTH - FontStringWidth(text)) / 2, (VIEW_HEIGHT - FONT_HEIGHT) / 2);
    Unlock(back);
    DrawVolumeLevel(back);
    return true;
}

void ShowPausedFrame(Surface* front, Surface* back) {
    if (!paused) return;
    // Display memory lost while away comes back before the picture is drawn again.
    if (!DrawPaused(back) && (Restore(front) != DD_OK || !DrawPaused(back))) return;
    Flip(front, nullptr, DDFLIP_WAIT);
}

void ForgetPause() {
    if (paused) PauseSounds(false);
    paused = false;
    frozen.clear();
}
