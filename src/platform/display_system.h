// How the system the game runs on shows its windows and paces its frames: one file per system
// (posix/ for the desktops, web/ for a page in a browser).
#pragma once
#include <cstddef>
#include <cstdint>

// Whether every top-level window shares one drawing area (a page's canvas) of this size, in which
// the window on top draws and gets the input.
bool SystemSharesOneCanvas(int* width, int* height);

// Where windows share one canvas: whether it fills the screen, and asking the system for that or
// back (a page asks the browser, which may refuse, and which leaves full screen on Escape itself).
bool CanvasFullScreen();
void AskCanvasFullScreen(bool on);

// Whether the system hands out display frames itself (a page): each present then waits for the next
// one, and the game keeps no deadlines of its own.
bool SystemPacesFrames();
// Waits for the system's next display frame, giving it its turn meanwhile (where SystemPacesFrames()):
// after a frame was `presented`, or for input to come in while nothing is drawn.
void WaitForDisplayFrame(bool presented);
// Sleeps until `untilNs` on the monotonic clock.
void SleepUntilNs(int64_t untilNs);

// Whether the system has message boxes of its own (a page has none: the window layer draws one).
bool SystemHasMessageBoxes();
// Whether the program lives as long as the system shows it, with no way to start it again but
// reloading it (a page): then what would end it on a desktop (a failed Start, Escape on the
// launcher) leaves it at its launcher.
bool SystemKeepsProgramRunning();

// Memory shared with the window system by a file descriptor (a compositor's pixel buffers): `size`
// bytes mapped for reading and writing, made empty (zero). The desktops with POSIX only; false
// elsewhere.
struct SharedPixels {
    int fd = -1;
    void* pixels = nullptr;
    size_t size = 0;
};
bool MakeSharedPixels(size_t size, SharedPixels* out);
void FreeSharedPixels(SharedPixels* shared);   // unmapped and closed; empty again
// Waits at most timeoutMs for something to read on file descriptor `fd`; false when nothing came.
bool WaitToRead(int fd, int timeoutMs);
