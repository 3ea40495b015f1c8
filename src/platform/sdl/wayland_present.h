// The game's frames on a Wayland window through shared-memory buffers of our own: drawn by our
// palette conversion and scale, committed with damage for what was drawn only, paced by the
// compositor's frame callbacks (SDL's window surface there redraws the whole window each frame).
#pragma once
#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/surface.h"

// A buffer to draw the next frame into: its pixels (32-bit, the layout of LAYOUT_ARGB8888), whether
// it holds the picture as of the frame it last showed, and the frame's rectangles changed since.
struct WaylandFrameBuffer {
    uint8_t* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    bool holdsPicture = false;
    const std::vector<Rect>* owed = nullptr;
};

// Opens our buffers on the window's surface where the window is on Wayland and the compositor takes
// a format we write; false otherwise (with one line saying why, on Wayland).
bool WaylandPresentOpen(SDL_Window* window);
void WaylandPresentClose();
bool WaylandPresentOn();
// Every buffer owes these changed rectangles of the frame from now on.
void WaylandNoteChanges(std::span<const Rect> changes);
// No buffer holds the picture any longer (a new layout or palette): each is drawn whole next.
void WaylandForgetPictures();
// A buffer the compositor has let go of, of this size (all made anew when the size changed); false
// when none came free in time (the frame is then not handed over; the buffers still owe its changes).
bool WaylandTakeBuffer(int width, int height, WaylandFrameBuffer* out);
// Hands the buffer taken last to the compositor: attached, damaged where it was written (in its own
// pixels) or whole, with a frame callback asked for, committed.
void WaylandHandOver(std::span<const SDL_Rect> written, bool whole);
// Waits until the compositor says the last hand-over's frame is its turn to be shown, at most
// timeoutMs; false when it did not say so in time or nothing waits (a frame not handed over).
bool WaylandWaitFrame(int timeoutMs);
// The pixel (0xAARRGGBB) the last hand-over shows at (x, y); 0 outside it.
uint32_t WaylandShownPixel(int x, int y);
