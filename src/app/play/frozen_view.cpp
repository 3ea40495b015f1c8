// The game's view held still: redrawn once as the game stands, kept, and shown darkened.
#include "app/play/frozen_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "game/damage.h"
#include "game/depth_list.h"
#include "game/game_state.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "render/hud.h"
#include "render/light.h"

static constexpr int VIEW_WIDTH = 640, VIEW_HEIGHT = 480;

static std::vector<uint8_t> frozen;

// Redrawn rather than read back, so the picture is whole even when display memory was lost. The
// robot's flags and the depth list are put back as they were.
void FreezeGameView(Surface* back) {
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

void DrawFrozenViewDarkened(const SurfaceDesc* desc) {
    if (frozen.empty()) return;
    int width = std::min<int>(int(desc->dwWidth), VIEW_WIDTH), height = std::min<int>(int(desc->dwHeight), VIEW_HEIGHT);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = desc->lpSurface + y * desc->lPitch;
        const uint8_t* from = &frozen[size_t(y) * VIEW_WIDTH];
        for (int x = 0; x < width; ++x) row[x] = ShadowRemap[from[x]];
    }
}

void ForgetFrozenView() { frozen.clear(); }
