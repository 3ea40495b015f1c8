// The map's background and foreground passes: border pieces trimmed to the view, then the interior.
#include "map/layer_draw.h"

#include "map/level_map.h"
#include "platform/surface.h"

namespace {

constexpr int VIEW_W = 640, VIEW_H = 480, BLOCK = 32;

// Cells are read through the map's own bounds: a camera that puts part of the view outside the
// map shows nothing there instead of reading past the layer.
struct CellReader {
    const int16_t* layer = levelMap.layers[0];
    int width = levelMap.mapWidth, height = levelMap.mapHeight;
    int32_t cells = levelMap.layerCells[0];
    int operator()(int col, int row) const {
        if (!layer || col < 0 || row < 0 || col >= width || row >= height) return 0;
        int64_t i = int64_t(col) + int64_t(row) * width;
        return i < cells ? layer[i] : 0;
    }
};

// Draws one cell's piece; `interior` says whether this is step 9 of the walk.
struct Background {
    int operator()(Surface* dst, int value, const Rect& r, int x, int y, bool) const {
        if (value == 0) return DD_OK;
        const BlockRecord* b = BlockForCellValue(value);
        Surface* image = b->images[0];
        if (!image) return DD_OK;
        uint32_t flags = b->flags & BLKF_SEETHROUGH ? DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT : DDBLTFAST_WAIT;
        return BltFast(dst, x, y, image, &r, flags);
    }
};

struct Foreground {
    int layer;
    int operator()(Surface* dst, int value, const Rect& r, int x, int y, bool interior) const {
        if (interior && value == 0) return DD_OK;
        Surface* image = BlockForCellValue(value)->images[layer + 1];
        if (!image) return DD_OK;
        return BltFast(dst, x, y, image, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
};

template <typename Draw>
int WalkView(Surface* dst, int cameraX, int cameraY, const Draw& draw) {
    if (!dst || cameraX < 0 || cameraY < 0) return -1;
    const CellReader cell;
    const int ox = cameraX % BLOCK, oy = cameraY % BLOCK;
    const int firstCol = cameraX / BLOCK, firstRow = cameraY / BLOCK;
    int col = firstCol, row = firstRow;
    int x = 0, y = 0;

    // 1: top-left corner.
    draw(dst, cell(col, row), Rect{ox, oy, BLOCK, BLOCK}, 0, 0, false);
    // 2-3: left column downwards, then the bottom-left corner.
    for (y = BLOCK - oy; y < VIEW_H - BLOCK; y += BLOCK) draw(dst, cell(col, ++row), Rect{ox, 0, BLOCK, BLOCK}, 0, y, false);
    draw(dst, cell(col, ++row), Rect{ox, 0, BLOCK, VIEW_H - y}, 0, y, false);
    // 4-5: bottom row rightwards, then the bottom-right corner.
    for (x = BLOCK - ox; x < VIEW_W - BLOCK; x += BLOCK)
        draw(dst, cell(++col, row), Rect{0, 0, BLOCK, VIEW_H - y}, x, y, false);
    draw(dst, cell(++col, row), Rect{0, 0, VIEW_W - x, VIEW_H - y}, x, y, false);
    // 6-7: right column upwards, then the top-right corner.
    while (y > BLOCK) {
        y -= BLOCK;
        draw(dst, cell(col, --row), Rect{0, 0, VIEW_W - x, BLOCK}, x, y, false);
    }
    draw(dst, cell(col, --row), Rect{0, oy, VIEW_W - x, BLOCK}, x, 0, false);
    // 8: top row leftwards.
    while (x > BLOCK) {
        x -= BLOCK;
        draw(dst, cell(--col, row), Rect{0, oy, BLOCK, BLOCK}, x, 0, false);
    }
    // 9: the interior, whole blocks; the first failure ends the pass.
    const Rect whole{0, 0, BLOCK, BLOCK};
    row = firstRow + 1;
    for (y = BLOCK - oy; y < VIEW_H - BLOCK; y += BLOCK, ++row) {
        col = firstCol + 1;
        for (x = BLOCK - ox; x < VIEW_W - BLOCK; x += BLOCK, ++col)
            if (draw(dst, cell(col, row), whole, x, y, true) != DD_OK) return -1;
    }
    return 0;
}

}  // namespace

int DrawBackgroundBlocks(Surface* destination, int cameraX, int cameraY) {
    return WalkView(destination, cameraX, cameraY, Background{});
}

// Only layers 0-2 have images (block images 1-3); any other layer is refused.
int DrawForegroundBlocks(Surface* destination, int cameraX, int cameraY, int layer) {
    if (layer < 0 || layer > 2) return -1;
    return WalkView(destination, cameraX, cameraY, Foreground{layer});
}
