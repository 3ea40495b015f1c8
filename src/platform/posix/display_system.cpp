// The desktops' windows and frame pacing: windows of their own, and the game's own deadlines.
#include "platform/display_system.h"

#include <poll.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

// Fixed answers rule out a shared canvas and display-paced frames, so the matching requests do
// nothing. The real work is sleeping to a monotonic-clock deadline, pixel memory backed by a
// descriptor, and a timed wait on a descriptor.
bool SystemSharesOneCanvas(int*, int*) { return false; }

bool CanvasFullScreen() { return false; }

void AskCanvasFullScreen(bool) {}

bool SystemPacesFrames() { return false; }

void WaitForDisplayFrame(bool) {}

void SleepUntilNs(int64_t untilNs) {
    timespec due{time_t(untilNs / 1000000000), long(untilNs % 1000000000)};
    // The deadline is absolute, so a retry after a signal does not lengthen the sleep, and a past
    // one returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

bool SystemHasMessageBoxes() { return true; }

bool SystemKeepsProgramRunning() { return false; }

bool MakeSharedPixels(size_t size, SharedPixels* out) {
    *out = SharedPixels{};
    const int fd = memfd_create("vexmire-frames", MFD_CLOEXEC);
    if (fd < 0) return false;
    // A new memfd is empty; touching mapped pages beyond its end would raise SIGBUS.
    if (ftruncate(fd, off_t(size)) != 0) {
        close(fd);
        return false;
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return false;
    }
    *out = SharedPixels{fd, pixels, size};
    return true;
}

void FreeSharedPixels(SharedPixels* shared) {
    if (shared->pixels) munmap(shared->pixels, shared->size);
    if (shared->fd >= 0) close(shared->fd);
    *shared = SharedPixels{};
}

bool WaitToRead(int fd, int timeoutMs) {
    pollfd pfd{fd, POLLIN, 0};
    // Hang-up or error also counts as ready; a timeout or an interrupting signal gives false.
    return poll(&pfd, 1, timeoutMs) > 0;
}
