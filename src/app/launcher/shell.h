// The program's shell: entry, the launcher and game windows, the Start sequence and the message loop.
//
// A headless tool (linked with the null backend) runs a game the way the launcher's Start does:
//
//     static const Instance instance{nullptr, 0};   // no logo or icon needed
//     CreateWarpTexture();                           // as WinMain does before any window
//     RegisterWindowClasses(&instance);
//     if (StartGame() != 0) { std::fprintf(stderr, "%s\n", StartErrorText()); return 1; }
//     while (running) { AdvanceNullClock(...); RunFrame(FrontSurface, BackSurface); }   // frame_driver.h
//     DestroyWindow(gameWindow);                     // releases everything the game built
//     gameWindow = nullptr;
//     FreeSpriteImages(); FreeWarpTexture();
//
// StartGame creates and shows the game window (which makes it active, so gameActive is 1), sets up
// the display and loads everything. When a step fails it has already destroyed the game window and
// released what it built, printed one line on stderr, shown the same text in a message box (only
// recorded on the null backend) and posted WM_QUIT with EXIT_START_FAILED (where the system keeps
// the program running, a page, the launcher stays instead); it returns -1.
#pragma once
#include <cstdint>
#include <string>

#include "platform/window.h"

constexpr int ID_START = 1234;
constexpr int ID_INFO = 1233;
constexpr int ID_OPTIONS = 1235;
constexpr const char* LAUNCHER_CLASS = "Vexmire - Early Preview";
constexpr const char* GAME_CLASS = "VX Game Window";
constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_NO_WINDOW = 2;      // the launcher could not be opened (no display to show it on)

extern const Instance* appInstance;
extern Window* gameWindow;      // null while there is none (or stale after Escape, as ever)
extern Window* launcherWindow;
extern int gameActive;          // 1 while frames are to be run
extern Cursor* savedCursor;

// Runs the program: -1 when the warp texture cannot be made, EXIT_NO_WINDOW without a launcher,
// EXIT_START_FAILED after a failed Start, else the WM_QUIT code (0). The previous instance and the command line are not used.
int WinMain(const Instance* instance, const Instance* previous, const char* commandLine, int showCommand);
intptr_t LauncherWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t GameWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Creates the launcher (in launcherWindow) with its three buttons, the focus on Start-o-matic, shows
// and paints it and starts reading the pad for it; null when the window cannot be opened.
Window* OpenLauncher(const Instance* instance, int showCommand);
// Keeps the instance in appInstance and registers the launcher class, then the game class.
void RegisterWindowClasses(const Instance* instance);
// Escape (or a yes to the question before it) ends the game: its summary, then the launcher.
void EndGameByPlayer();
// The Start button's handler: 0 when the game runs, -1 when Start failed (see above).
int StartGame();
// Why the last StartGame failed, in words ("" after a success).
const char* StartErrorText();
// One pass of the message loop: a waiting message is dispatched; otherwise a frame runs while the
// game is active, a lost game's window is destroyed, and with no game running the pass waits for
// the next message. False once WM_QUIT was retrieved (its code in *exitCode).
bool MessageLoopPass(int* exitCode);
// The eight lines of the Information box: the first two say where this program's documentation
// is on the system it runs on.
std::string InformationText();
