// A page has no GL presenter: the game's frames go through the window surface to a 2D canvas.
#include "platform/sdl/gl_present.h"

bool HardwareGlPresent() { return false; }
bool GlPresentOpen(SDL_Window*, int, int) { return false; }
void GlPresentClose() {}
int64_t GlPresentFrame(const uint8_t*, int, const PaletteEntry[256], const std::vector<Rect>&, const SDL_Rect&, int, int,
                       int, bool, bool) {
    return 0;
}
uint32_t GlShownPixel(int, int) { return 0; }
