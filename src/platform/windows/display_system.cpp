// Windows' windows and frame pacing: windows of their own, and the game's own deadlines slept to
// on a waitable timer.
#include "platform/display_system.h"

#include <windows.h>

#include <ctime>

bool SystemSharesOneCanvas(int*, int*) { return false; }

bool CanvasFullScreen() { return false; }

void AskCanvasFullScreen(bool) {}

bool SystemPacesFrames() { return false; }

void WaitForDisplayFrame(bool) {}

// The monotonic clock the callers read: winpthreads' CLOCK_MONOTONIC, the performance counter.
static int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(int64_t untilNs) {
    // A high-resolution timer where the system has one (Windows 10 1803 on); else the plain one,
    // which wakes on the system's timer tick.
    static HANDLE timer = [] {
        HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, 0x2 /* CREATE_WAITABLE_TIMER_HIGH_RESOLUTION */,
                                          TIMER_ALL_ACCESS);
        return t ? t : CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }();
    for (int64_t left = untilNs - NowNs(); left > 0; left = untilNs - NowNs()) {
        LARGE_INTEGER due;
        due.QuadPart = -(left + 99) / 100;   // relative, in 100 ns steps
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(DWORD(left / 1000000));
            return;
        }
        WaitForSingleObject(timer, INFINITE);
    }
}

bool SystemHasMessageBoxes() { return true; }

bool SystemKeepsProgramRunning() { return false; }

// No window system here takes pixels by a file descriptor.
bool MakeSharedPixels(size_t, SharedPixels* out) {
    *out = SharedPixels{};
    return false;
}

void FreeSharedPixels(SharedPixels* shared) { *shared = SharedPixels{}; }

bool WaitToRead(int, int) { return false; }
