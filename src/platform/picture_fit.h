// Where a frame goes on a screen or window of another size: whole-number scaling, centred, 4:3 kept.
#pragma once
#include "platform/surface.h"

// The destination of a width x height picture in an output of outWidth x outHeight: the largest
// whole-number scale that fits, centred; when even 1x does not fit, the largest rectangle of the
// picture's shape that fits, centred. An empty output gives an empty rectangle.
Rect FitPicture(int outWidth, int outHeight, int width, int height);
