// The desktops' windows and frame pacing: windows of their own, and the game's own deadlines.
#include "platform/display_system.h"

#include <time.h>

#include <cerrno>

bool SystemSharesOneCanvas(int*, int*) { return false; }

bool CanvasFullScreen() { return false; }

void AskCanvasFullScreen(bool) {}

bool SystemPacesFrames() { return false; }

void WaitForDisplayFrame(bool) {}

void SleepUntilNs(int64_t untilNs) {
    timespec due{time_t(untilNs / 1000000000), long(untilNs % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

bool SystemHasMessageBoxes() { return true; }

bool SystemKeepsProgramRunning() { return false; }
