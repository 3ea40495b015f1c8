// Requests to end the program on Windows: Ctrl+C, Ctrl+Break and the closing of the console it
// was started from. A message box is the system's own dialog on the thread that shows it, closed
// from the watcher's thread as its close button would close it.
#include "platform/stop_request.h"

#include <windows.h>

static volatile LONG stopRequested = 0;
static volatile LONG boxThread = 0;

static BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    InterlockedExchange(&stopRequested, 1);
    // The console's closing ends the process when this returns; the others are only noted.
    return TRUE;
}

void CatchStopRequests() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopRequested() { return InterlockedCompareExchange(&stopRequested, 0, 0) != 0; }

void TieNewBoxes(bool tie) { InterlockedExchange(&boxThread, tie ? LONG(GetCurrentThreadId()) : 0); }

static BOOL CALLBACK CloseDialog(HWND window, LPARAM closed) {
    wchar_t name[16] = {};
    // "#32770" is the class of the system's dialogs; the program's own windows are left alone.
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        *reinterpret_cast<bool*>(closed) = true;
    }
    return TRUE;
}

bool EndTiedBoxes() {
    const DWORD thread = DWORD(InterlockedCompareExchange(&boxThread, 0, 0));
    bool closed = false;
    if (thread) EnumThreadWindows(thread, CloseDialog, reinterpret_cast<LPARAM>(&closed));
    return closed;
}
