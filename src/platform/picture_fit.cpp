// The scale rules of the present step, kept free of any backend so that they can be tested as tables.
#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>

// Computes where a picture lands in an output. PlacePicture picks the rule through
// ResolveScaleMode, then FitPicture or FillPicture sizes the picture and Centred places it, an odd
// spare pixel going to the right or bottom.
static Rect Centred(int outWidth, int outHeight, int64_t w, int64_t h) {
    int left = int((outWidth - w) / 2), top = int((outHeight - h) / 2);
    return Rect{left, top, left + int(w), top + int(h)};
}

Rect FillPicture(int outWidth, int outHeight, int width, int height) {
    if (outWidth <= 0 || outHeight <= 0 || width <= 0 || height <= 0) return Rect{0, 0, 0, 0};
    // Whichever side runs out first sets the size; 64-bit so large outputs cannot overflow.
    int64_t w, h;
    if (int64_t(outWidth) * height <= int64_t(outHeight) * width) {
        // For 640x480 in 1920x1080 the height runs out first: h is 1080, w is 1080 * 640 / 480 =
        // 1440, and left becomes 240.
        w = outWidth;
        h = int64_t(outWidth) * height / width;
    } else {
        h = outHeight;
        w = int64_t(outHeight) * width / height;
    }
    // A very flat or narrow picture can divide down to 0, so each side keeps at least one pixel.
    return Centred(outWidth, outHeight, std::max<int64_t>(w, 1), std::max<int64_t>(h, 1));
}

Rect FitPicture(int outWidth, int outHeight, int width, int height) {
    if (outWidth <= 0 || outHeight <= 0 || width <= 0 || height <= 0) return Rect{0, 0, 0, 0};
    int scale = std::min(outWidth / width, outHeight / height);
    if (scale == 0) return FillPicture(outWidth, outHeight, width, height);
    return Centred(outWidth, outHeight, int64_t(width) * scale, int64_t(height) * scale);
}

ScaleMode ResolveScaleMode(ScaleMode mode, int outWidth, int outHeight, int width, int height) {
    if (mode != SCALE_AUTO) return mode;
    Rect whole = FitPicture(outWidth, outHeight, width, height);
    int64_t unused = int64_t(outHeight) - (whole.bottom - whole.top);
    // Only height counts: 800x600 in 1920x1080 fits at 1x, leaving 480 rows, and 1920 > 1080 gives
    // sharp.
    return unused * 4 > int64_t(outHeight) ? SCALE_SHARP : SCALE_INTEGER;
}

Rect PlacePicture(ScaleMode mode, int outWidth, int outHeight, int width, int height) {
    if (ResolveScaleMode(mode, outWidth, outHeight, width, height) == SCALE_SHARP)
        return FillPicture(outWidth, outHeight, width, height);
    return FitPicture(outWidth, outHeight, width, height);
}
