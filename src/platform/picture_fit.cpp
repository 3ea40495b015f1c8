// The scale rule of the present step, kept free of any backend so that it can be tested as a table.
#include "platform/picture_fit.h"

#include <algorithm>
#include <cstdint>

Rect FitPicture(int outWidth, int outHeight, int width, int height) {
    if (outWidth <= 0 || outHeight <= 0 || width <= 0 || height <= 0) return Rect{0, 0, 0, 0};
    int scale = std::min(outWidth / width, outHeight / height);
    int64_t w = int64_t(width) * scale, h = int64_t(height) * scale;
    if (scale == 0) {
        // Shrinking: whichever side runs out first sets the size; 64-bit so large outputs cannot overflow.
        if (int64_t(outWidth) * height <= int64_t(outHeight) * width) {
            w = outWidth;
            h = int64_t(outWidth) * height / width;
        } else {
            h = outHeight;
            w = int64_t(outHeight) * width / height;
        }
        w = std::max<int64_t>(w, 1);
        h = std::max<int64_t>(h, 1);
    }
    int left = int((outWidth - w) / 2), top = int((outHeight - h) / 2);
    return Rect{left, top, left + int(w), top + int(h)};
}
