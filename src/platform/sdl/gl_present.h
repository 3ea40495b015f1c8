// The GPU present path: the 8-bit frame and the palette as textures, looked up and scaled by a
// fragment shader in an OpenGL 3.3 core context of the game window.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/surface.h"

// Whether an OpenGL driver that draws in hardware is present (cached after the first answer; no
// GL is loaded where the machine has no render device at all).
bool HardwareGlPresent();
// Makes the context and its textures and shader for a frame of width x height; false (with a line
// on stderr) when the window's GL cannot do it, leaving nothing behind.
bool GlPresentOpen(SDL_Window* window, int width, int height);
void GlPresentClose();
// Draws the frame (rows `pitch` apart) into `placed` of an outWidth x outHeight output, black
// around it. Only the `changed` parts of the frame since the last call go up and through the palette,
// all of it when the palette changed (the palette goes up only then); where the window keeps what
// was drawn (a software rasterizer under X), only they are drawn and sent again, unless
// `wholeOutput` (the window was exposed or laid out anew). A picture of a whole multiple of the
// frame's size is copied pixel for pixel; any other size is the sharp scale: a whole-number
// enlargement by `prescale`, then a linear step to the placed size. With `readBack`, the drawn output
// is kept for GlShownPixel. Returns how many of the frame's pixels were drawn to the output again.
int64_t GlPresentFrame(const uint8_t* pixels, int pitch, const PaletteEntry palette[256],
                       const std::vector<Rect>& changed, const SDL_Rect& placed, int outWidth, int outHeight,
                       int prescale, bool wholeOutput, bool readBack);
// 0xFFRRGGBB of the last read-back output at (x, y), top-left origin; 0 outside.
uint32_t GlShownPixel(int x, int y);
