// The keys the game window acts on at once, outside the game's controls: pause, screenshot, volume.
#include "app/play/game_keys.h"

#include <algorithm>

#include "app/play/display.h"
#include "app/play/pause.h"
#include "app/play/pause_screens.h"
#include "app/launcher/shell.h"
#include "app/play/screenshot.h"
#include "app/settings/settings.h"
#include "app/play/volume.h"
#include "device/input.h"
#include "device/touch_controls.h"
#include "platform/touch_input.h"
#include "platform/video.h"

static bool Bound(const KeyList& keys, int keyCode) {
    return keyCode != 0 && std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

static uint32_t lastButtons = 0;

void PollGamepadKeys() {
    // The page's pause control and a paused game's End game and Options, which are no keys.
    const bool touchPause = TakeTouchPause();
    if (touchPause) TouchPauseControl();
    else if (TakeTouchOptions()) TouchOptions();
    else if (TakeTouchEndGame() && TouchEndGame()) {
        SetTouchPauseMenu(false);
        EndGameByPlayer();
        return;
    }
    SetTouchPauseMenu(TouchPauseMenuWanted());
    if (touchPause) return;
    uint32_t buttons = ReadJoystickButtons();
    uint32_t pressed = buttons & ~lastButtons;
    lastButtons = buttons;
    bool endGame = false;
    if (PausedScreenPad(&endGame)) {
        if (endGame) EndGameByPlayer();
        return;
    }
    for (int b : settings.gamepad.pause)
        if (b >= 0 && b < 32 && (pressed & (1u << b))) {
            TogglePause(BackSurface);
            return;
        }
}

bool HandleGameKey(int keyCode, bool repeat) {
    const Settings::Keys& k = settings.keys;
    if (Bound(k.volumeDown, keyCode)) {
        ChangeMasterVolume(-VOLUME_STEP);
        return true;
    }
    if (Bound(k.volumeUp, keyCode)) {
        ChangeMasterVolume(VOLUME_STEP);
        return true;
    }
    if (repeat) return Bound(k.pause, keyCode) || Bound(k.screenshot, keyCode) || Bound(k.mute, keyCode);
    if (Bound(k.pause, keyCode)) {
        TogglePause(BackSurface);
        return true;
    }
    if (Bound(k.screenshot, keyCode)) {
        // Paused, display memory lost by a switch away may not be repaired yet: the paused picture
        // is drawn again first (which repairs it), so the shot is of what the player sees.
        if (GamePaused()) ShowPausedFrame(FrontSurface, BackSurface);
        // The back buffer holds what the last flip put on the screen.
        SaveScreenshot(BackSurface, gamePalette ? PaletteEntries(gamePalette) : nullptr);
        return true;
    }
    if (Bound(k.mute, keyCode)) {
        ToggleMute();
        return true;
    }
    return false;
}
