// Where a frame goes on a screen or window of another size: whole-number or sharp scaling, centred,
// 4:3 kept.
#pragma once
#include "platform/surface.h"

// How the picture is scaled to the output. SCALE_INTEGER: the largest whole number that fits.
// SCALE_SHARP: the largest rectangle of the picture's shape, reached by a whole-number enlargement and
// one linear filter step (platform/sharp_scale.h). SCALE_AUTO: sharp where the whole number would leave more than a quarter of the
// output's height unused, else whole-number.
enum ScaleMode { SCALE_AUTO, SCALE_INTEGER, SCALE_SHARP };

// The destination of a width x height picture in an output of outWidth x outHeight: the largest
// whole-number scale that fits, centred; when even 1x does not fit, the largest rectangle of the
// picture's shape that fits, centred. An empty output gives an empty rectangle.
Rect FitPicture(int outWidth, int outHeight, int width, int height);
// The largest rectangle of the picture's shape in the output, centred.
Rect FillPicture(int outWidth, int outHeight, int width, int height);
// SCALE_AUTO decided for this output; the other modes unchanged.
ScaleMode ResolveScaleMode(ScaleMode mode, int outWidth, int outHeight, int width, int height);
// The picture's place in the output under a mode.
Rect PlacePicture(ScaleMode mode, int outWidth, int outHeight, int width, int height);
