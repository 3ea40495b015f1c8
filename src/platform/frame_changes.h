// Which parts of the 8-bit frame changed since the last present, so that only those are converted,
// scaled and sent to the window system.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/surface.h"

// Copies a width x height frame (rows `pitch` bytes apart) over `kept` (rows `width` bytes apart) and
// replaces `changed` with rectangles that together cover every pixel that differed: at most one per
// band of FRAME_CHANGE_BAND rows, bands that change alike merged. No change gives no rectangle.
constexpr int FRAME_CHANGE_BAND = 16;
void TakeFrameChanges(const uint8_t* pixels, int pitch, int width, int height, uint8_t* kept,
                      std::vector<Rect>& changed);
