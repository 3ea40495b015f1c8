// Block graphics in surfaces of the display's format: creation, upload and restore after a loss.
#include "map/block_graphics.h"

#include <cstdlib>
#include <cstring>

#include "map/level_map.h"
#include "platform/video.h"

// Block graphics are turned from the level's packed pixels into one surface per graphic.
// CreateBlockSurfaces fills levelMap.blockSurfaces, ends the list with a null and uploads;
// RestoreBlockSurfaces walks that list and uploads again. The upload copies 8-bit pixels straight
// into the locked surface and sends deeper ones through a blue, green, red buffer. Adding 1 before
// dividing lets depth 15 take 2 bytes (16 / 8), while 8, 16, 24 and 32 still give 1, 2, 3 and 4.
static int BytesPerPixel(int depth) { return (depth + 1) / 8; }

// Bytes of one graphic, and so the step from one to the next in the level data: 32 by 32 at depth
// 16 is 2048.
static size_t GraphicSize() {
    return size_t(levelMap.blockWidth) * size_t(levelMap.blockHeight) * size_t(BytesPerPixel(levelMap.blockDepth));
}

// Every graphic the upload reads must lie inside the copied "BGFX" data.
static bool GraphicsCover(size_t graphicSize) {
    return levelMap.graphics && levelMap.graphicCount > 0 &&
           graphicSize * size_t(levelMap.graphicCount) <= levelMap.graphicsSize;
}

// On failure the surfaces made so far stay in levelMap.blockSurfaces; nothing is released here.
int CreateBlockSurfaces(VideoDevice* directDraw) {
    if (levelMap.graphicCount <= 0 || levelMap.graphicCount > MAX_BLOCK_GRAPHICS) return -1;
    SurfaceDesc desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwHeight = uint32_t(levelMap.blockHeight);
    desc.dwWidth = uint32_t(levelMap.blockWidth);
    desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN;
    for (int k = 0; k < levelMap.graphicCount; ++k) {
        if (CreateSurface(directDraw, &desc, &levelMap.blockSurfaces[k]) != DD_OK) {
            // The null ends the list at the failed entry, so loops over it stop before it.
            levelMap.blockSurfaces[k] = nullptr;
            return -1;
        }
        if (k == 0) {
            PixelFormat format{};
            format.dwSize = sizeof format;
            if (GetPixelFormat(levelMap.blockSurfaces[0], &format) != DD_OK) return -1;
        }
        // Pixels of value 0 are left out when a block is drawn with its source colour key.
        ColorKey key{0, 0};
        SetColorKey(levelMap.blockSurfaces[k], DDCKEY_SRCBLT, &key);
    }
    // With MAX_BLOCK_GRAPHICS surfaces this null lands at index MAX_BLOCK_GRAPHICS, so the array
    // needs one entry more than that.
    levelMap.blockSurfaces[levelMap.graphicCount] = nullptr;
    return UploadBlockGraphics();
}

// Needs the surfaces to exist already. A failure ends the upload at once, leaving earlier graphics
// updated and later ones as they were.
int UploadBlockGraphics() {
    PixelFormat format{};
    format.dwSize = sizeof format;
    if (!levelMap.blockSurfaces[0] || GetPixelFormat(levelMap.blockSurfaces[0], &format) != DD_OK) return -1;
    int depth = levelMap.blockDepth;
    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return -1;
    if (depth != 8) return UploadBlockGraphicsViaGdi();
    const int width = levelMap.blockWidth, height = levelMap.blockHeight;
    const size_t graphicSize = GraphicSize();
    if (!GraphicsCover(graphicSize)) return -1;
    for (int k = 0; k < levelMap.graphicCount && levelMap.blockSurfaces[k]; ++k) {
        Surface* surface = levelMap.blockSurfaces[k];
        SurfaceDesc desc{};
        desc.dwSize = sizeof desc;
        if (Lock(surface, nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY) != DD_OK) return -1;
        // A smaller surface would be written past its end. It is unlocked before leaving, as on
        // the normal path.
        if (int(desc.dwWidth) < width || int(desc.dwHeight) < height) {
            Unlock(surface);
            return -1;
        }
        const uint8_t* source = levelMap.graphics + graphicSize * size_t(k);
        // Rows are copied one at a time because the surface's pitch may be larger than the block's
        // width.
        for (int y = 0; y < height; ++y)
            std::memcpy(desc.lpSurface + size_t(y) * desc.lPitch, source + size_t(y) * width, size_t(width));
        Unlock(surface);
    }
    return 0;
}

// One source pixel as blue, green, red, each channel widened by moving it to the top of the byte.
static void ToBgr(const uint8_t* p, int depth, uint8_t* out) {
    // Two-byte pixels are stored high byte first. At depth 16 the bytes F8 00 make 0xF800: red is
    // 31 << 3 = 248, green and blue are 0. The low bits stay clear, so full red gives 248 and not
    // 255.
    unsigned v = unsigned(p[0]) << 8 | p[1];
    switch (depth) {
    case 15:
        out[0] = uint8_t((v & 0x1F) << 3);
        out[1] = uint8_t(((v >> 5) & 0x1F) << 3);
        out[2] = uint8_t(((v >> 10) & 0x1F) << 3);
        break;
    case 16:
        out[0] = uint8_t((v & 0x1F) << 3);
        out[1] = uint8_t(((v >> 5) & 0x3F) << 2);
        out[2] = uint8_t((v >> 11) << 3);
        break;
    case 24:
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        break;
    default:   // 32: an ignored byte, then red, green, blue
        out[0] = p[3];
        out[1] = p[2];
        out[2] = p[1];
        break;
    }
}

int UploadBlockGraphicsViaGdi() {
    const int depth = levelMap.blockDepth, width = levelMap.blockWidth, height = levelMap.blockHeight;
    if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return -1;
    const size_t graphicSize = GraphicSize();
    // Sizes of zero or less are refused before they are turned into unsigned byte counts for the
    // buffer.
    if (!GraphicsCover(graphicSize) || width <= 0 || height <= 0) return -1;
    // Rows packed back to back at width * 3 bytes, whatever the width.
    const size_t rowBytes = size_t(width) * 3;
    // One buffer serves all graphics in turn, each overwriting the last, and is freed on both ways
    // out of the loop.
    uint8_t* bgr = static_cast<uint8_t*>(std::malloc(rowBytes * size_t(height)));
    if (!bgr) return -1;
    const int bpp = BytesPerPixel(depth);
    for (int k = 0; k < levelMap.graphicCount && levelMap.blockSurfaces[k]; ++k) {
        const uint8_t* source = levelMap.graphics + graphicSize * size_t(k);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) ToBgr(source + i * bpp, depth, bgr + 3 * i);
        if (CopyTrueColorToSurface(levelMap.blockSurfaces[k], bgr, width, height, int(rowBytes), levelMap.palette) != DD_OK) {
            std::free(bgr);
            return -1;
        }
    }
    std::free(bgr);
    return 0;
}

// Every surface is restored before the first upload, since getting a lost surface back does not
// bring back its pixels. The loop bound includes MAX_BLOCK_GRAPHICS because a full list has its
// closing null there.
int RestoreBlockSurfaces() {
    for (int k = 0; k <= MAX_BLOCK_GRAPHICS && levelMap.blockSurfaces[k]; ++k)
        if (Restore(levelMap.blockSurfaces[k]) != DD_OK) return -1;
    return UploadBlockGraphics();
}
