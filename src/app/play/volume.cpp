// The volume keys during a game: master volume down and up and mute, the level shown for a moment.
#include "app/play/volume.h"

#include <algorithm>
#include <cstdio>

#include "app/settings/settings.h"
#include "device/sound.h"
#include "platform/clock.h"
#include "platform/surface.h"
#include "render/font.h"

static bool shown = false;
static uint32_t changedAt = 0;

static void Changed(const char* setting) {
    const Settings::Audio& a = settings.audio;
    SetSoundLevels(a.volume, a.musicVolume, a.effectsVolume, a.mute, a.music);
    SaveSetting(setting);
    shown = true;
    changedAt = GetTickCount();
}

void ChangeMasterVolume(int step) {
    settings.audio.volume = std::clamp(settings.audio.volume + step, 0, 100);
    // Turning it up while muted means wanting to hear it.
    if (settings.audio.mute) {
        settings.audio.mute = false;
        SaveSetting("audio.mute");
    }
    Changed("audio.volume");
}

void ToggleMute() {
    settings.audio.mute = !settings.audio.mute;
    Changed("audio.mute");
}

void DrawVolumeLevel(Surface* back) {
    if (!shown) return;
    if (GetTickCount() - changedAt >= VOLUME_SHOWN_MS) {
        shown = false;
        return;
    }
    char text[32];
    if (settings.audio.mute) std::snprintf(text, sizeof text, "Volume: muted");
    else std::snprintf(text, sizeof text, "Volume: %d%%", settings.audio.volume);
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(back, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return;
    // On the HUD's top line, between the score and the high score: the robot starts at the bottom
    // of the view, and the camera keeps it well below this line.
    DrawFontString(&desc, text, (640 - FontStringWidth(text)) / 2, VOLUME_TEXT_Y);
    Unlock(back);
}
