// Changed rows are found by comparing each row with the kept one, and within a row the first and last
// differing eight-byte words bound the change; only differing rows are copied.
#include "platform/frame_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// The first and one past the last byte where two rows differ, in whole eight-byte words (clamped to
// the row); false when they are equal.
static bool RowChange(const uint8_t* a, const uint8_t* b, int width, int* left, int* right) {
    if (std::memcmp(a, b, size_t(width)) == 0) return false;
    int l = 0;
    while (l + 8 <= width && std::memcmp(a + l, b + l, 8) == 0) l += 8;
    int r = width;
    while (r - 8 >= l + 8 && std::memcmp(a + r - 8, b + r - 8, 8) == 0) r -= 8;
    *left = l;
    *right = r;
    return true;
}

static int64_t Area(const Rect& r) { return int64_t(r.right - r.left) * (r.bottom - r.top); }

void TakeFrameChanges(const uint8_t* pixels, int pitch, int width, int height, uint8_t* kept,
                      std::vector<Rect>& changed) {
    changed.clear();
    if (width <= 0 || height <= 0) return;
    for (int band = 0; band < height; band += FRAME_CHANGE_BAND) {
        Rect r{width, 0, 0, 0};
        bool any = false;
        for (int y = band; y < std::min(height, band + FRAME_CHANGE_BAND); ++y) {
            const uint8_t* row = pixels + ptrdiff_t(y) * pitch;
            uint8_t* keptRow = kept + ptrdiff_t(y) * width;
            int left = 0, right = 0;
            if (!RowChange(row, keptRow, width, &left, &right)) continue;
            std::memcpy(keptRow + left, row + left, size_t(right - left));
            if (!any) r.top = y;
            any = true;
            r.left = std::min(r.left, left);
            r.right = std::max(r.right, right);
            r.bottom = y + 1;
        }
        if (!any) continue;
        // A band that touches the last rectangle joins it when the union wastes little.
        if (!changed.empty() && changed.back().bottom == r.top) {
            Rect& last = changed.back();
            Rect u{std::min(last.left, r.left), last.top, std::max(last.right, r.right), r.bottom};
            if (Area(u) * 4 <= (Area(last) + Area(r)) * 5) {
                last = u;
                continue;
            }
        }
        changed.push_back(r);
    }
}
