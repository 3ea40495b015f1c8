// Where the build has no libwayland-client (Windows, a page), the display has no buffers of its own:
// SDL's window surface or GL shows the frames.
#include "platform/sdl/wayland_present.h"

bool WaylandPresentOpen(SDL_Window*) { return false; }
void WaylandPresentClose() {}
bool WaylandPresentOn() { return false; }
void WaylandNoteChanges(std::span<const Rect>) {}
void WaylandForgetPictures() {}
bool WaylandTakeBuffer(int, int, WaylandFrameBuffer*) { return false; }
void WaylandHandOver(std::span<const SDL_Rect>, bool) {}
bool WaylandWaitFrame(int) { return false; }
uint32_t WaylandShownPixel(int, int) { return 0; }
