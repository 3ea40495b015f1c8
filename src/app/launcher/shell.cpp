// Program entry, the window classes, the launcher and the message loop that runs the game when idle.
#include "app/launcher/shell.h"

#include <cstdio>
#include <string>

#include "app/play/display.h"
#include "app/play/frame_driver.h"
#include "app/play/game_keys.h"
#include "app/play/game_summary.h"
#include "app/launcher/information_box.h"
#include "app/launcher/launcher_keys.h"
#include "app/launcher/launcher_pad.h"
#include "app/settings/options_window.h"
#include "app/play/pause.h"
#include "app/records/replay_shell.h"
#include "game/game_state.h"
#include "platform/system.h"
#include "render/warp.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

const Instance* appInstance = nullptr;
Window* gameWindow = nullptr;
Window* launcherWindow = nullptr;
int gameActive = 0;
Cursor* savedCursor = nullptr;

// After the two lines on where this program's documentation is, which differ by system.
static const char* const INFORMATION_NOTICE =
    "\n"
    "\n"
    "Early preview, I am aware of all the faults, this is a 'slightly' playable demo (alpha).\n"
    "\n"
    "DISCLAIMER: You use this software at your own risk, the author will not be held resposible for any "
    "loss of anything by any means at all.\n"
    "\n"
    "Use arrow keys to move, ctrl to fire, shift to change weapons. ESC to exit (or lose all lives)";

std::string InformationText() { return std::string(DocumentationLines()) + INFORMATION_NOTICE; }

void RegisterWindowClasses(const Instance* instance) {
    appInstance = instance;
    WindowClass wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT;
    wc.classExtra = 0;
    wc.windowExtra = 0;
    wc.instance = instance;
    wc.icon = LoadIcon(instance, "VXICON");
    wc.cursor = LoadCursor(nullptr, IDC_ARROW);
    wc.menuName = nullptr;

    wc.windowProc = LauncherWindowProc;
    wc.background = GRAY_BRUSH;
    wc.className = LAUNCHER_CLASS;
    RegisterClass(&wc);

    wc.windowProc = GameWindowProc;
    wc.background = BLACK_BRUSH;
    wc.className = GAME_CLASS;
    RegisterClass(&wc);
}

// Where the launcher tells of ignored settings lines: two lines above Start-o-matic.
static constexpr Rect NOTE_AREA{8, 106, 312, 138};
static constexpr uint32_t NOTE_COLOUR = 0xFFE27A;

intptr_t LauncherWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PaintStruct ps;
        DeviceContext* dc = BeginPaint(window, &ps);
        Bitmap* logo = LoadBitmap(appInstance, "VXLOGO");
        DeviceContext* memory = CreateCompatibleDC(dc);
        Bitmap* previous = SelectObject(memory, logo);
        BitBlt(dc, 0, 0, 320, 240, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(logo);
        // Between the logo's words and the buttons, on a band of its own to stand out of the stars.
        const std::string note = IgnoredLinesNote();
        if (!note.empty()) {
            Rect band{0, NOTE_AREA.top - 2, 320, NOTE_AREA.bottom + 1}, r = NOTE_AREA;
            FillRect(dc, &band, BLACK_BRUSH);
            SetTextColor(dc, NOTE_COLOUR);
            DrawText(dc, note.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK);
            SetTextColor(dc, 0x000000);
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        // A running game covers the launcher; clicks that still reach it (a double click on Start,
        // a windowed game beside it) must not start a second game the first could never leave.
        if (IsWindow(gameWindow)) return 0;
        if (LowWord(wParam) == uint32_t(ID_INFO))
            ShowInformationBox(window);
        else if (LowWord(wParam) == uint32_t(ID_OPTIONS))
            ShowOptionsWindow(window);
        else if (LowWord(wParam) == uint32_t(ID_START))
            StartGame();
        return 0;
    case WM_KEYDOWN:
        if (!IsWindow(gameWindow)) LauncherKey(window, int(wParam), IsKeyRepeat(lParam));
        return 0;
    case WM_ACTIVATE:
        // Brought over a running game (Alt+Tab from it, a click beside a windowed one), the launcher
        // would hear keys it must ignore while the game lasts: the game gets the keyboard back, paused.
        if (wParam != WA_INACTIVE && IsWindowVisible(gameWindow)) SetForegroundWindow(gameWindow);
        return 0;
    case WM_DEVICECHANGE:
        LauncherPadDevicesChanged();
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

bool MessageLoopPass(int* exitCode) {
    Message msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (exitCode) *exitCode = int(msg.wParam);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        return true;
    }
    if (GameSummaryShowing()) {
        if (GameSummaryPass(FrontSurface, BackSurface)) {
            DestroyWindow(gameWindow);
            gameWindow = nullptr;
        }
        return true;
    }
    if (gameActive) PollGamepadKeys();
    if (gameActive && GamePaused()) {
        ShowPausedFrame(FrontSurface, BackSurface);
    } else if (gameActive) {
        PollReplayKeys();
        RunFrame(FrontSurface, BackSurface);
    }
    if (!IsWindow(gameWindow)) PollLauncherPad(launcherWindow);
    if ((gameState.gameOver || ReplayPlaybackOver()) && gameWindow) {
        // The game's last frame stays, with its score, until the summary is over.
        if (BeginGameSummary()) return true;
        DestroyWindow(gameWindow);
        gameWindow = nullptr;
    } else if (!gameActive || GamePaused()) {
        // Nothing to run until the next message: sleep instead of polling the queue.
        WaitMessage();
    }
    return true;
}

Window* OpenLauncher(const Instance* instance, int showCommand) {
    launcherWindow = CreateWindowEx(0, LAUNCHER_CLASS, "Vexmire - Early Preview",
                                    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                    CW_USEDEFAULT, 328, 268, nullptr, 0, instance, nullptr);
    if (!launcherWindow) return nullptr;
    CreateWindowEx(0, "button", "Start-o-matic", WS_CHILD | WS_VISIBLE, 106, 140, 120, 30, launcherWindow, ID_START,
                   instance, nullptr);
    CreateWindowEx(0, "button", "Information", WS_CHILD | WS_VISIBLE, 114, 170, 104, 30, launcherWindow, ID_INFO,
                   instance, nullptr);
    // Under the other two, on the logo's floor: it hides neither the title, the robot nor the blobs.
    CreateWindowEx(0, "button", "Options", WS_CHILD | WS_VISIBLE, 114, 200, 104, 30, launcherWindow, ID_OPTIONS,
                   instance, nullptr);
    FocusLauncherStart(launcherWindow);
    ShowWindow(launcherWindow, showCommand);
    UpdateWindow(launcherWindow);
    OpenLauncherPad();
    return launcherWindow;
}

int WinMain(const Instance* instance, const Instance*, const char*, int showCommand) {
    if (CreateWarpTexture() != 0) {
        std::fprintf(stderr, "vexmire: the warp texture could not be prepared: %s\n", WarpErrorText());
        std::string text = std::string("The warp texture could not be prepared:\n") + WarpErrorText();
        if (FoundPackPath().empty()) {
            std::fprintf(stderr, "vexmire: %s\n", MissingDataAdvice().c_str());
            text += "\n\n" + MissingDataAdvice() + ".";
        }
        // Started from a desktop, nobody reads the terminal: the same words in a box, where one can be shown.
        if (CanShowWindows()) MessageBox(nullptr, text.c_str(), "Vexmire", MB_OK | MB_ICONERROR);
        return -1;
    }
    RegisterWindowClasses(instance);
    if (!OpenLauncher(instance, showCommand)) {
        // Without a launcher no message can ever arrive: end instead of waiting for ever.
        std::fprintf(stderr, "vexmire: the launcher window could not be opened\n");
        FreeWarpTexture();
        return EXIT_NO_WINDOW;
    }
    // A timedemo starts at once: it is a measurement, not a game to start.
    if (TimedemoRequested()) StartGame();

    int exitCode = 0;
    while (MessageLoopPass(&exitCode)) {
    }
    launcherWindow = nullptr;
    CloseLauncherPad();
    FreeSpriteImages();
    FreeWarpTexture();
    return exitCode;
}
