// Translucent shadows and shot glows, drawn by remapping back-buffer pixels through palette tables.
#include "render/light.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/depth_list.h"
#include "game/objects.h"
#include "res/sprite_images.h"

RemapTable ShadowRemap, Glow1Remap, Glow2Remap, Glow3Remap;

static constexpr int VIEW_WIDTH = 640;
static constexpr int VIEW_HEIGHT = 480;
static constexpr int SHADOW_OFFSET = 4;
static constexpr int SHEET_HEADER = 16;

struct Rgb {
    int r, g, b;
};

// Index 1..254 nearest the colour; 0 and 255 are never chosen, and the lowest index wins a tie.
static uint8_t NearestRemapIndex(const PaletteEntry palette[256], Rgb target) {
    int best = 50000, bestIndex = 0;
    for (int j = 1; j <= 254; ++j) {
        int d = std::abs(palette[j].red - target.r) + std::abs(palette[j].green - target.g) +
                std::abs(palette[j].blue - target.b);
        if (d < best) {
            best = d;
            bestIndex = j;
        }
    }
    return uint8_t(bestIndex);
}

void BuildRemapTables(const PaletteEntry palette[256]) {
    for (int i = 0; i < 256; ++i) {
        int r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        // Black and strongly green colours stay as they are under a shadow.
        ShadowRemap[i] = (g / 2 >= r && g / 2 >= b) ? uint8_t(i)
                                                     : NearestRemapIndex(palette, {r / 2, g / 2, b / 2});
    }
    for (int i = 0; i < 256; ++i) {
        int r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        Glow1Remap[i] = NearestRemapIndex(palette, {r > 225 ? 255 : r + 30, g > 225 ? 255 : g + 30, b});
    }
    for (int i = 0; i < 256; ++i) {
        int r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        Glow2Remap[i] = NearestRemapIndex(palette, {r / 2, g / 2, b > 127 ? 255 : 2 * b});
    }
    for (int i = 0; i < 256; ++i) {
        int r = palette[i].red, g = palette[i].green, b = palette[i].blue;
        Glow3Remap[i] = NearestRemapIndex(palette, {r, g / 4, b / 4});
    }
}

namespace {

// The pixels of a loaded sheet, with their count, so that every read can be checked against them.
struct SheetSpan {
    const uint8_t* pixels;
    int64_t count;
};

SheetSpan PixelsOf(const SpriteImage& image) {
    if (!image.data || image.length <= size_t(SHEET_HEADER)) return {nullptr, 0};
    return {image.data + SHEET_HEADER, int64_t(image.length - SHEET_HEADER)};
}

const SpriteImage* ShadowSheet(int kind) {
    switch (kind) {
    case OBJ_ROBOT: return &RobotImage;
    case OBJ_BLUEBLOB: return &BlueBlobImage;
    case OBJ_REDBLOB: return &RedBlobImage;
    case OBJ_FIREBLOB: return &FireBlobImage;
    case OBJ_ALIENSHOT: return &AlienShotImage;
    default: return nullptr;
    }
}

// The locked target seen as a clip area: the view, or less if the surface is smaller.
struct Target {
    uint8_t* pixels;
    int pitch, width, height;
};

Target TargetOf(const SurfaceDesc& desc) {
    return {desc.lpSurface, desc.lPitch, std::min(VIEW_WIDTH, int(desc.dwWidth)),
            std::min(VIEW_HEIGHT, int(desc.dwHeight))};
}

// Remaps `count` destination pixels of one row under the non-zero bytes of a sheet row. The sheet
// row starts at pixel index `from` (it may be partly or wholly outside the sheet) and the
// destination at column `column` of row `row`; pixels outside either are left alone.
void RemapRow(const Target& t, int row, int64_t column, const SheetSpan& sheet, int64_t from,
              int64_t count, const uint8_t* table) {
    if (row < 0 || row >= t.height || count <= 0) return;
    int64_t first = std::max<int64_t>({0, -from, -column});
    int64_t last = std::min<int64_t>({count, sheet.count - from, t.width - column});
    if (first >= last) return;
    const uint8_t* mask = sheet.pixels + from;
    uint8_t* out = t.pixels + int64_t(row) * t.pitch + column;
    int64_t i = first;
    // Stretches of eight transparent mask bytes are passed over in one test.
    for (; i + 8 <= last; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, mask + i, 8);
        if (!eight) continue;
        for (int64_t k = i; k < i + 8; ++k)
            if (mask[k]) out[k] = table[out[k]];
    }
    for (; i < last; ++i)
        if (mask[i]) out[i] = table[out[i]];
}

}  // namespace

int DrawGlow(Surface* target, GameObject* object, int dx, int dy, const Rect& rect) {
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(target, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return -1;
    const SpriteImage* sheet = nullptr;
    const uint8_t* table = nullptr;
    switch (object->kind) {
    case OBJ_SHOT1: sheet = &Shot1Image; table = Glow1Remap; break;
    case OBJ_SHOT2: sheet = &Shot2Image; table = Glow2Remap; break;
    case OBJ_SHOT3: sheet = &Shot3Image; table = Glow3Remap; break;
    default: break;
    }
    SheetSpan pixels = sheet ? PixelsOf(*sheet) : SheetSpan{nullptr, 0};
    if (pixels.pixels && object->width > 0) {
        // The glow frame sits glowOffset bytes after its sprite frame, at the same place.
        const Target t = TargetOf(desc);
        const int64_t width = object->width;
        const int64_t mask = int64_t(object->glowOffset) + int64_t(rect.top) * width + rect.left;
        const int64_t rows = std::min<int64_t>(int64_t(rect.bottom) - rect.top, int64_t(t.height) - dy);
        for (int64_t i = std::max<int64_t>(0, -int64_t(dy)); i < rows; ++i)
            RemapRow(t, int(dy + i), dx, pixels, mask + i * width, int64_t(rect.right) - rect.left, table);
    }
    Unlock(target);
    return 0;
}

int DrawShadows(Surface* target, int cameraX, int cameraY) {
    const int sx = cameraX - SHADOW_OFFSET, sy = cameraY - SHADOW_OFFSET;
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    if (Lock(target, nullptr, &desc, DDLOCK_WAIT) != DD_OK) return -1;
    const Target t = TargetOf(desc);

    for (int n = depthCount - 1; n >= 0; --n) {
        int slot = DepthList[n].slot;
        if (slot < 0 || slot >= MAX_OBJECTS || !ObjectPool[slot]) continue;
        const GameObject& o = *ObjectPool[slot];
        if (o.kind == 0 || (o.flags & (OBJF_HIDDEN | OBJF_NOSHADOW))) continue;
        const int64_t x = o.x, y = o.y, width = o.width, height = o.height;
        if (!(x + width > sx && x < int64_t(sx) + VIEW_WIDTH && y + height > sy &&
              y + height / 2 < int64_t(sy) + VIEW_HEIGHT))
            continue;
        const SpriteImage* sheet = ShadowSheet(o.kind);
        if (!sheet || width <= 0 || height <= 0) continue;
        SheetSpan pixels = PixelsOf(*sheet);
        if (!pixels.pixels) continue;

        const int64_t left = std::clamp<int64_t>(sx - x, 0, width);
        const int64_t right = std::clamp<int64_t>(int64_t(sx) + VIEW_WIDTH - x, 0, width);
        // Row i of the shadow shows sheet row frameY + height - 1 - i while i <= height / 4, then
        // comes back down: a squashed mirror of the sprite's feet.
        const int64_t quarter = height / 4;
        const int64_t bottom = int64_t(o.frameY) + height;
        const int64_t top = y - sy + height / 2;
        const int64_t column = x - sx + left;
        const int64_t first = std::max<int64_t>(0, -top);
        const int64_t last = std::min<int64_t>(height / 2, t.height - top);
        for (int64_t i = first; i < last; ++i) {
            int64_t sheetRow = i <= quarter ? bottom - 1 - i : bottom - 1 - quarter + (i - quarter);
            RemapRow(t, int(top + i), column, pixels, sheetRow * width + o.frameX + left, right - left,
                     ShadowRemap);
        }
    }
    Unlock(target);
    return 0;
}
