// The game window and the Start sequence that builds a game inside it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/game_keys.h"
#include "app/play/game_summary.h"
#include "app/play/level_choice.h"
#include "app/settings/options_screen.h"
#include "app/play/pause_screens.h"
#include "app/play/pause.h"
#include "app/records/replay.h"
#include "app/records/replay_shell.h"
#include "app/settings/settings.h"
#include "app/settings/settings_apply.h"
#include "app/launcher/shell.h"
#include "device/input.h"
#include "device/sound.h"
#include "game/game_state.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "platform/display_system.h"
#include "render/parallax.h"
#include "res/data_fingerprint.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

static std::string startError;

const char* StartErrorText() { return startError.c_str(); }

// A box is modal: no message is handled until it closes. The launcher behind it (and its buttons)
// is painted first, so that it shows itself and not what the game window left there.
static void PaintLauncherNow() {
    if (!IsWindow(launcherWindow)) return;
    InvalidateRect(launcherWindow, nullptr, 1);
    Message paint;
    for (int i = 0; i < 8 && PeekMessage(&paint, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE); ++i)
        DispatchMessage(&paint);
}

void EndGameByPlayer() {
    gameActive = 0;
    // The summary closes the window when it is over.
    if (!BeginGameSummary()) PostMessage(gameWindow, WM_CLOSE, 0, 0);
}

intptr_t GameWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CREATE:
        savedCursor = SetCursor(nullptr);
        OpenSound(window);
        return 0;
    case WM_DESTROY: {
        ReplayGameEnding();
        ForgetPausedScreens();
        OptionsGameEnded();
        ForgetPause();
        ForgetGameSummary();
        FreeSpriteImages();
        ReleaseParallaxSurface();
        FreeLevelMap();
        ReleaseDisplay();
        CloseInput();
        CloseSound();
        SetCursor(savedCursor);
        const std::string mismatch = ReplayAfterGame();
        if (!mismatch.empty() && !TimedemoRequested()) {
            PaintLauncherNow();
            MessageBox(launcherWindow, mismatch.c_str(), "Vexmire", MB_OK | MB_ICONERROR);
        }
        // A timedemo is the whole run: its figures are printed, and a mismatch fails it.
        if (TimedemoRequested()) PostQuitMessage(mismatch.empty() ? 0 : 1);
        return 0;
    }
    case WM_ACTIVATE:
        // Switched away from, a running game pauses; the player ends the pause, not the return.
        // A game that is ending (lost, its replay over, Escape) or a timedemo is not paused.
        if (wParam == 0 && gameActive && playerObject && FrontSurface && BackSurface && !gameState.gameOver &&
            !ReplayPlaybackOver() && !TimedemoRequested() && !GameSummaryShowing())
            PauseForSwitchAway(FrontSurface, BackSurface);
        // Coming back goes on from where the game froze: the time away is not played.
        if (wParam != 0 && !gameActive) ResumeGameClock();
        gameActive = wParam != 0 ? 1 : 0;
        return 0;
    case WM_PAINT: {
        PaintStruct ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // The pointer shows only while the options screen can take clicks.
        SetCursor(OptionsScreenOpen() ? savedCursor : nullptr);
        return 1;
    case WM_SIZE:
        // Alt+Enter: the next Start (and the next run) keeps what the player chose.
        KeepDisplayChoice(wParam == SIZE_MAXIMIZED, int(LowWord(uintptr_t(lParam))) / 640);
        return 0;
    case WM_KEYDOWN:
        if (GameSummaryShowing()) {
            GameSummaryKey(KeyCodeOf(lParam), IsKeyRepeat(lParam));
            return 0;
        }
        switch (PausedScreenKey(int(wParam), KeyCodeOf(lParam), IsKeyRepeat(lParam))) {
        case PAUSED_KEY_NOT_MINE: HandleGameKey(KeyCodeOf(lParam), IsKeyRepeat(lParam)); break;
        case PAUSED_KEY_TAKEN: break;
        case PAUSED_KEY_ENDS_GAME: EndGameByPlayer(); break;
        }
        return 0;
    case WM_KEYUP:
        if (wParam == uintptr_t(VK_ESCAPE) && !GameSummaryShowing() && EscapeEndsGame()) EndGameByPlayer();
        return 0;
    case WM_LBUTTONDOWN:
        // A click or a tap ends the summary; over the pause it is the options screen's.
        if (GameSummaryShowing()) GameSummaryTap();
        else PausedScreenClick(PointX(lParam), PointY(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        PausedScreenWheel(int(int16_t(HighWord(wParam))) / WHEEL_DELTA);
        return 0;
    case WM_COMMAND:
        return 0;
    case WM_DEVICECHANGE:
        // A pad plugged in while a game runs is taken into use.
        InputDevicesChanged();
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Ends the program after a failed Start: the game window's destroy handler releases what exists,
// and the player is told what failed before the loop sees WM_QUIT. Where the program cannot be
// started again (a page), the launcher stays instead.
static int Abandon(const std::string& why) {
    DestroyWindow(gameWindow);
    gameWindow = nullptr;
    startError = why;
    std::fprintf(stderr, "vexmire: the game could not be started: %s\n", why.c_str());
    PaintLauncherNow();
    std::string text = "The game could not be started:\n" + why;
    if (FoundPackPath().empty()) {
        std::string advice = MissingDataAdvice();
        std::fprintf(stderr, "vexmire: %s\n", advice.c_str());
        text += "\n\n" + advice + ".";
    }
    MessageBox(launcherWindow, text.c_str(), "Vexmire", MB_OK | MB_ICONERROR);
    if (!SystemKeepsProgramRunning()) PostQuitMessage(EXIT_START_FAILED);
    return -1;
}

int StartGame() {
    startError.clear();
    gameWindow = CreateWindowEx(WS_EX_TOPMOST, GAME_CLASS, "VX Game Window", WS_POPUP, 0, 0, 640, 480, nullptr, 0,
                                appInstance, nullptr);
    ShowWindow(gameWindow, SW_SHOW);
    UpdateWindow(gameWindow);
    if (SetupDisplay(gameWindow) != 0) return Abandon(DisplayErrorText());

    LevelFile level;
    std::string why;
    if (!ReadChosenLevel(settings.game.level, &level, &why)) {
        ReleaseDisplay();
        return Abandon(why);
    }
    if (LoadLevelMap(level.bytes.data(), level.bytes.size(), directDraw) != 0) {
        ReleaseDisplay();
        return Abandon(level.name + " could not be loaded: " + LevelMapErrorText());
    }
    SetCurrentLevel(level.name, HashBytes(level.bytes.data(), level.bytes.size()));

    if (LoadSpriteImages(directDraw) != 0) {
        FreeSpriteImages();
        FreeLevelMap();
        ReleaseDisplay();
        return Abandon(std::string("the sprite images could not be loaded: ") + SpriteImagesErrorText());
    }
    if (CreateParallaxSurface(directDraw) != 0) {
        FreeSpriteImages();
        FreeLevelMap();
        ReleaseDisplay();
        return Abandon("the parallax surface could not be created");
    }
    CreateGamePalette();
    OpenInput(gameWindow);
    ReplayBeforeNewGame();
    // A game without its object pool would run with no robot; refuse it like the other failures.
    if (NewGame() != 0) return Abandon("the object pool could not be made");
    ReplayGameStarted();
    gameActive = 1;
    return 0;
}
