// Pausing a running game: no ticks, every sound held, the frozen frame shown darkened with "PAUSED".
#include "app/play/pause.h"

#include "app/play/frame_driver.h"
#include "app/play/frozen_view.h"
#include "app/play/pause_screens.h"
#include "app/play/volume.h"
#include "device/input.h"
#include "device/sound.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/font.h"

static constexpr int VIEW_WIDTH = 640, VIEW_HEIGHT = 480;

static bool paused = false;

bool GamePaused() { return paused; }

void TogglePause(Surface* back) {
    if (!paused) {
        FreezeGameView(back);
        PauseSounds(true);
        paused = true;
    } else {
        paused = false;
        PauseSounds(false);
        ResumeGameClock();
        // Fire or a weapon change pressed while paused would act at once on the first tick.
        ForgetPressesAfterPause();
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
    DrawFrozenViewDarkened(&desc);
    if (!DrawPausedScreens(&desc)) {
        const char* text = "PAUSED";
        DrawFontString(&desc, text, (VIEW_WIDTH - FontStringWidth(text)) / 2, (VIEW_HEIGHT - FONT_HEIGHT) / 2);
        const char* hint = PausedOptionsHint();
        DrawFontString(&desc, hint, (VIEW_WIDTH - FontStringWidth(hint)) / 2, (VIEW_HEIGHT + FONT_HEIGHT) / 2 + 8);
    }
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
    ForgetFrozenView();
}
