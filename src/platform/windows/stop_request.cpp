// Requests to end the program on Windows: Ctrl+C, Ctrl+Break and the closing of the console it
// was started from. SDL's message boxes are the system's own, with no helper process to tie.
#include "platform/stop_request.h"

#include <windows.h>

static volatile LONG stopRequested = 0;

static BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    InterlockedExchange(&stopRequested, 1);
    // The console's closing ends the process when this returns; the others are only noted.
    return TRUE;
}

void CatchStopRequests() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool StopRequested() { return InterlockedCompareExchange(&stopRequested, 0, 0) != 0; }

void TieNewProcesses(bool) {}

bool EndTiedProcesses() { return false; }
