// Headless display: keeps the last presented frame in memory for tests and tools.
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/null/null_platform.h"

// Keeps a copy of the last presented frame with its size and palette, and answers mode and window
// questions from values a test sets. Each BackendPresent overwrites the copy, so a pointer from
// NullPresentedPixels should be used before the next one.
static std::vector<uint8_t> presented;
static PaletteEntry presentedPalette[256];
static int presentedWidth = 0, presentedHeight = 0;
static int flipCount = 0;

static bool failDisplayMode = false;

int BackendSetDisplayMode(Window*, int, int) { return failDisplayMode ? -1 : 0; }

// The null display never waits for a refresh.
void SetFramePacing(bool) {}
void NullFailDisplayMode(bool fail) { failDisplayMode = fail; }

static int largestScale = 0;
int BackendLargestWindowScale() { return largestScale; }
void NullSetLargestWindowScale(int scale) { largestScale = scale; }

// -1 means nothing asked since the last reading, 0 windowed, 1 fullscreen.
static int fullscreenAsked = -1;
void BackendSetDisplayFullscreen(Window*, bool on) { fullscreenAsked = on ? 1 : 0; }
// Reading clears the request, so a second call without a new request gives -1.
int NullDisplayFullscreenAsked() {
    int asked = fullscreenAsked;
    fullscreenAsked = -1;
    return asked;
}
void BackendRestoreDisplayMode() {}

void BackendPresent(const uint8_t* pixels, int pitch, int width, int height, const PaletteEntry palette[256]) {
    presented.resize(size_t(width) * size_t(height));
    // Drops row padding: at width 320 and pitch 384, row 2 is read from byte 768 and stored at
    // 640.
    for (int y = 0; y < height; ++y)
        std::memcpy(presented.data() + size_t(y) * width, pixels + size_t(y) * pitch, size_t(width));
    std::memcpy(presentedPalette, palette, sizeof(presentedPalette));
    presentedWidth = width;
    presentedHeight = height;
    ++flipCount;
}

const uint8_t* NullPresentedPixels(int* width, int* height, int* pitch) {
    if (presented.empty()) return nullptr;
    if (width) *width = presentedWidth;
    if (height) *height = presentedHeight;
    if (pitch) *pitch = presentedWidth;
    return presented.data();
}
const PaletteEntry* NullPresentedPalette() { return flipCount ? presentedPalette : nullptr; }
int NullFlipCount() { return flipCount; }
