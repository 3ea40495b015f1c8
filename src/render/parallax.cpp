// The warp backdrop under see-through blocks: a mirrored, seamless tile scrolling at half the camera's speed.
#include "render/parallax.h"

#include <cstring>

#include "map/level_map.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/warp.h"

Surface* parallaxSurface = nullptr;

static constexpr int TILE = 128;         // the seamless tile
static constexpr int SURFACE_SIZE = 160; // the tile plus a 32-pixel repeat right and below
static constexpr int TEXTURE_SIZE = 64;
static constexpr int CELL = 32;
static constexpr int VIEW_WIDTH = 640;
static constexpr int VIEW_HEIGHT = 480;

int CreateParallaxSurface(VideoDevice* directDraw) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwHeight = SURFACE_SIZE;
    desc.dwWidth = SURFACE_SIZE;
    desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN;
    CreateSurface(directDraw, &desc, &parallaxSurface);
    if (!parallaxSurface) return -1;
    ColorKey key{0, 0};
    SetColorKey(parallaxSurface, DDCKEY_SRCBLT, &key);
    return 0;
}

void ReleaseParallaxSurface() {
    if (!parallaxSurface) return;
    Release(parallaxSurface);
    parallaxSurface = nullptr;
}

void RestoreParallaxSurface() {
    if (parallaxSurface) Restore(parallaxSurface);
}

// One surface row: the texture row, the row reversed, then the row's first 32 bytes again. The
// reversal goes eight bytes at a time through a byte swap.
static void MakeTileRow(uint8_t* row, const uint8_t* texel) {
    std::memcpy(row, texel, TEXTURE_SIZE);
    for (int k = 0; k < TEXTURE_SIZE / 8; ++k) {
        uint64_t eight;
        std::memcpy(&eight, texel + TEXTURE_SIZE - 8 - 8 * k, 8);
        eight = __builtin_bswap64(eight);
        std::memcpy(row + TEXTURE_SIZE + 8 * k, &eight, 8);
    }
    std::memcpy(row + TILE, texel, SURFACE_SIZE - TILE);
}

static int RefreshParallaxSurface() {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(parallaxSurface, nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY) != DD_OK) return -1;
    static const uint8_t blank[TEXTURE_SIZE * TEXTURE_SIZE] = {};
    const uint8_t* texture = warpTexture ? warpTexture : blank;
    // Surface rows k and 127 - k both come from texture row k.
    for (int k = 0; k < TEXTURE_SIZE; ++k) {
        uint8_t row[SURFACE_SIZE];
        MakeTileRow(row, texture + k * TEXTURE_SIZE);
        std::memcpy(desc.lpSurface + size_t(k) * desc.lPitch, row, SURFACE_SIZE);
        std::memcpy(desc.lpSurface + size_t(TILE - 1 - k) * desc.lPitch, row, SURFACE_SIZE);
    }
    Unlock(parallaxSurface);
    Rect top{0, 0, SURFACE_SIZE, CELL};
    BltFast(parallaxSurface, 0, TILE, parallaxSurface, &top, DDBLTFAST_WAIT);
    return 0;
}

namespace {

// The view cut along the map's 32-pixel grid: tile starts and sizes along one axis.
struct TileSpans {
    int start[VIEW_WIDTH / CELL + 1];
    int size[VIEW_WIDTH / CELL + 1];
    int count;
};

TileSpans SpansFor(int camera, int view) {
    TileSpans spans{};
    int first = CELL - ((camera % CELL) + CELL) % CELL;
    spans.start[0] = 0;
    spans.size[0] = first;
    spans.count = 1;
    for (int at = first;; at += CELL) {
        spans.start[spans.count] = at;
        if (at >= view - CELL) {
            spans.size[spans.count++] = view - at;
            break;
        }
        spans.size[spans.count++] = CELL;
    }
    return spans;
}

struct TileContext {
    Surface* target;
    int cameraX, cameraY;
    int originX, originY;
    const TileSpans* columns;
    const TileSpans* rows;
};

int DrawTile(const TileContext& c, int column, int row) {
    int sx = c.columns->start[column], sy = c.rows->start[row];
    int w = c.columns->size[column], h = c.rows->size[row];
    const BlockRecord* block = GetMapCell((c.cameraX + sx) / CELL, (c.cameraY + sy) / CELL);
    if (!block || !(block->flags & BLKF_SEETHROUGH)) return DD_OK;
    int left = (c.originX + sx) % TILE, top = (c.originY + sy) % TILE;
    Rect rect{left, top, left + w, top + h};
    return BltFast(c.target, sx, sy, parallaxSurface, &rect, DDBLTFAST_WAIT);
}

}  // namespace

int DrawParallax(Surface* target, int cameraX, int cameraY) {
    if (!parallaxSurface || RefreshParallaxSurface() != 0) return -1;

    TileSpans columns = SpansFor(cameraX, VIEW_WIDTH);
    TileSpans rows = SpansFor(cameraY, VIEW_HEIGHT);
    TileContext c{target, cameraX, cameraY, (cameraX / 2) % TILE, (cameraY / 2) % TILE, &columns, &rows};
    if (c.originX < 0) c.originX += TILE;
    if (c.originY < 0) c.originY += TILE;
    const int lastColumn = columns.count - 1, lastRow = rows.count - 1;

    // The border ring first, counter-clockwise from the top-left; its results are not looked at.
    DrawTile(c, 0, 0);
    for (int r = 1; r < lastRow; ++r) DrawTile(c, 0, r);
    DrawTile(c, 0, lastRow);
    for (int col = 1; col < lastColumn; ++col) DrawTile(c, col, lastRow);
    DrawTile(c, lastColumn, lastRow);
    for (int r = lastRow - 1; r >= 1; --r) DrawTile(c, lastColumn, r);
    DrawTile(c, lastColumn, 0);
    for (int col = lastColumn - 1; col >= 1; --col) DrawTile(c, col, 0);

    for (int r = 1; r < lastRow; ++r) {
        for (int col = 1; col < lastColumn; ++col) {
            if (DrawTile(c, col, r) != DD_OK) return -1;
        }
    }
    return 0;
}
