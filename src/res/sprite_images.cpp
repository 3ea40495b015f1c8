// Sprite sheets (".GFX") kept in memory with their colour-keyed surfaces, and the all-at-once game loader.
#include "res/sprite_images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/objects.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/font.h"
#include "res/resource_file.h"

// Loads sprite sheet files, checks their header against length and role, keeps the whole file in
// memory and copies its first rows into a colour-keyed surface. Small tables tie an image to its
// file name and row choice; loading, freeing and restoring walk the same entries, so the row count
// agrees between them. LoadSpriteImages runs the groups, the font and the object pool in sequence
// and releases everything when a step fails. The file bytes must outlive loading, because
// RestoreSpriteSurfaces refills lost surfaces from them. Failure reasons go into one shared text
// buffer.
SpriteImage RobotImage, RedBlobImage, BlueBlobImage, FireBlobImage;
SpriteImage Shot1Image, Shot2Image, Shot3Image, AlienShotImage, ExplosionImage, IconImage;

// Only the first twelve bytes, three little-endian words, are read here: width, frame height,
// frame count. Pixels start after all sixteen.
constexpr size_t SHEET_HEADER_BYTES = 16;

// Shared by the loaders in this file; a new failure overwrites the old text, and snprintf cuts it
// at 511 characters.
static char errorText[512] = "";

// Builds the value byte by byte, so neither alignment nor host byte order matters. Bytes 80 02 00
// 00 give 0x280 = 640. Widening to unsigned before the shift keeps a high top byte from
// overflowing a signed int.
static int32_t ReadLE32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// An image without data reads as size 0 here and in the next two getters, so callers need no
// separate test for an unloaded sheet.
int32_t SheetWidth(const SpriteImage& image) { return image.data ? ReadLE32(image.data) : 0; }
int32_t SheetFrameHeight(const SpriteImage& image) { return image.data ? ReadLE32(image.data + 4) : 0; }
int32_t SheetFrameCount(const SpriteImage& image) { return image.data ? ReadLE32(image.data + 8) : 0; }
const uint8_t* SheetPixels(const SpriteImage& image) {
    return image.data ? image.data + SHEET_HEADER_BYTES : nullptr;
}

struct SheetEntry {
    SpriteImage* image;
    const char* file;
    // Also decides the release order: SHEET_ONE_FRAME entries free their file bytes before their
    // surface.
    SheetRows rows;
};

// An array even for one sheet, since the group templates take their length from the array type.
static const SheetEntry kRobot[] = {{&RobotImage, "ROBOT.GFX", SHEET_ALL_ROWS}};
static const SheetEntry kBlobs[] = {
    {&RedBlobImage, "REDBLOB.GFX", SHEET_ALL_ROWS},
    {&BlueBlobImage, "BLUEBLOB.GFX", SHEET_ALL_ROWS},
    {&FireBlobImage, "FIREBLOB.GFX", SHEET_ALL_ROWS},
};
static const SheetEntry kShots[] = {
    {&Shot1Image, "BULLET1.GFX", SHEET_HALF_ROWS},
    {&Shot2Image, "BULLET2.GFX", SHEET_HALF_ROWS},
    {&Shot3Image, "BULLET3.GFX", SHEET_HALF_ROWS},
    {&AlienShotImage, "ALBLT1.GFX", SHEET_ALL_ROWS},
    {&ExplosionImage, "EXPLODE1.GFX", SHEET_ALL_ROWS},
};
static const SheetEntry kIcons[] = {{&IconImage, "VXICONS.GFX", SHEET_ONE_FRAME}};

// What a sheet's role asks of it beyond a sound header, where less would draw nothing without a
// word: the robot's frame is its facing (0..7), the second weapon's frame one of four orientations,
// and the HUD blits icon rows 0..53 at x = 16 of the 640-pixel screen.
struct SheetRole {
    const char* file;
    int32_t minFrames;        // drawable frames (the first half of a shot sheet)
    int32_t minFrameHeight;
    int32_t maxWidth;         // 0: any
    const char* needs;        // the role, in words
};
static const SheetRole kRoles[] = {
    {"ROBOT.GFX", 8, 1, 0, "the robot needs a frame for each of its 8 facings"},
    {"BULLET2.GFX", 4, 1, 0, "the second weapon's shot needs 4 orientation frames before its glow masks"},
    {"VXICONS.GFX", 1, 54, 640 - 16, "the weapon icons need 54 rows and at most 624 columns, their place on the HUD"},
};

// Passes a file that has no entry in kRoles. Frames are counted as drawable ones: BULLET2.GFX with
// 6 frames has an even count but 6 / 2 = 3 drawable, under the 4 needed, so it is refused. The
// message still gives the full 6.
static bool CheckRole(const char* file, int32_t w, int32_t h, int32_t count, SheetRows rows) {
    for (const SheetRole& role : kRoles) {
        if (std::strcmp(role.file, file) != 0) continue;
        const int32_t frames = rows == SHEET_HALF_ROWS ? count / 2 : count;
        if (frames >= role.minFrames && h >= role.minFrameHeight && (role.maxWidth == 0 || w <= role.maxWidth))
            return true;
        std::snprintf(errorText, sizeof errorText, "%s: %d x %d, %d frames, but %s", file, int(w), int(h),
                      int(count), role.needs);
        return false;
    }
    return true;
}

// The products fit an int because CheckSheet has bounded frame height x count, and the halving is
// exact because it demands an even count. Height 32 with 8 frames gives 256 rows, 128 for a shot
// sheet, 32 for one frame.
static int SurfaceRows(const SpriteImage& image, SheetRows rows) {
    const int32_t h = SheetFrameHeight(image), count = SheetFrameCount(image);
    switch (rows) {
    case SHEET_HALF_ROWS: return h * count / 2;
    case SHEET_ONE_FRAME: return h;
    default: return h * count;
    }
}

// The header promises width x frame height x frame count pixels after it; the file must hold exactly
// that many, with every size positive (and the frames' rows countable in an int), and a shot sheet
// must have as many glow masks as frames.
static bool CheckSheet(const char* file, const uint8_t* data, size_t length, SheetRows rows) {
    // Must come first: the header reads below would run past the end of a shorter buffer.
    if (length < SHEET_HEADER_BYTES) {
        std::snprintf(errorText, sizeof errorText, "%s: %zu bytes, shorter than the 16-byte header", file, length);
        return false;
    }
    // Held in 64 bits so that the products below cannot overflow before they are compared; two
    // 32-bit values multiplied as int could wrap into a plausible size.
    const int64_t w = ReadLE32(data), h = ReadLE32(data + 4), count = ReadLE32(data + 8);
    if (w <= 0 || h <= 0 || count <= 0 || h * count > 0x7FFFFFFF) {
        std::snprintf(errorText, sizeof errorText, "%s: bad sheet header (width %lld, frame height %lld, %lld frames)",
                      file, (long long)w, (long long)h, (long long)count);
        return false;
    }
    // Width and total rows are each below 2^31 by now, so the product stays below 2^62. A sheet 32
    // wide with 8 frames of 32 rows needs 16 + 8192 = 8208 bytes.
    const int64_t expected = int64_t(SHEET_HEADER_BYTES) + w * h * count;
    if (int64_t(length) != expected) {
        std::snprintf(errorText, sizeof errorText, "%s: %zu bytes, but its header (%lld x %lld, %lld frames) needs %lld",
                      file, length, (long long)w, (long long)h, (long long)count, (long long)expected);
        return false;
    }
    if (rows == SHEET_HALF_ROWS && count % 2 != 0) {
        std::snprintf(errorText, sizeof errorText, "%s: a shot sheet needs an even frame count (frames and glow masks), has %lld",
                      file, (long long)count);
        return false;
    }
    return CheckRole(file, int32_t(w), int32_t(h), int32_t(count), rows);
}

// Creates the surface only when *surface is null; otherwise it refills the existing one and does
// not use directDraw. Pixels must hold width x height bytes. If locking or the size test fails,
// the surface stays in *surface for the caller to release.
int CreateImageSurface(const uint8_t* pixels, VideoDevice* directDraw, Surface** surface, int width, int height) {
    if (!*surface) {
        SurfaceDesc desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.dwHeight = uint32_t(height);
        desc.dwWidth = uint32_t(width);
        desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN;
        if (CreateSurface(directDraw, &desc, surface) != DD_OK) return -1;
        // Low and high key are both 0, so pixels of value 0 are left out when the surface is
        // blitted with its source key.
        ColorKey key{0, 0};
        SetColorKey(*surface, DDCKEY_SRCBLT, &key);
    }
    // Stands in for the GDI copy: the first `height` rows of `width` bytes, unchanged.
    SurfaceDesc locked{};
    locked.dwSize = sizeof locked;
    if (Lock(*surface, nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY) != DD_OK) return -1;
    // An existing surface may be smaller than the copy asks for; writing then would run outside
    // it. The lock has to be undone before leaving.
    if (int(locked.dwWidth) < width || int(locked.dwHeight) < height) {
        Unlock(*surface);
        return -1;
    }
    // Rows are copied one by one because the surface pitch may exceed the width. With width 100
    // and pitch 104, row 2 is read from offset 200 and written at 208.
    for (int row = 0; row < height; ++row)
        std::memcpy(locked.lpSurface + size_t(row) * size_t(locked.lPitch), pixels + size_t(row) * size_t(width),
                    size_t(width));
    Unlock(*surface);
    return 0;
}

// Either order ends with both pointers null and length 0, so a second call does nothing. The bytes
// go to std::free and must come from malloc or its kin.
static void ReleaseImage(SpriteImage& image, bool dataFirst) {
    if (dataFirst && image.data) {
        std::free(image.data);
        image.data = nullptr;
    }
    if (image.surface) {
        Release(image.surface);
        image.surface = nullptr;
    }
    if (image.data) {
        std::free(image.data);
        image.data = nullptr;
    }
    image.length = 0;
}

// Keeps a checked sheet in the image and fills its surface.
static int KeepSheet(SpriteImage& image, const char* file, uint8_t* data, size_t length, SheetRows rows,
                     VideoDevice* directDraw) {
    // The image takes over the bytes before the surface is tried, so after a failure ReleaseImage
    // can still free them. The caller must have released the old surface, or CreateImageSurface
    // would reuse it at its old size.
    image.data = data;
    image.length = length;
    if (CreateImageSurface(SheetPixels(image), directDraw, &image.surface, SheetWidth(image),
                           SurfaceRows(image, rows)) != 0) {
        std::snprintf(errorText, sizeof errorText, "cannot make the surface of %s", file);
        return -1;
    }
    return 0;
}

int LoadSpriteImageFromMemory(SpriteImage* image, const char* file, uint8_t* data, size_t length, SheetRows rows,
                              VideoDevice* directDraw) {
    // The check precedes the release, so a refused sheet leaves the image's former contents in
    // place.
    if (!CheckSheet(file, data, length, rows)) {
        std::free(data);
        return -1;
    }
    // Frees the image's current bytes, so `data` must be a different buffer from image->data.
    ReleaseImage(*image, rows == SHEET_ONE_FRAME);
    return KeepSheet(*image, file, data, length, rows, directDraw);
}

template <size_t N>
static void FreeGroup(const SheetEntry (&group)[N]) {
    for (const SheetEntry& entry : group) ReleaseImage(*entry.image, entry.rows == SHEET_ONE_FRAME);
}

void FreeRobotImage() { FreeGroup(kRobot); }
void FreeBlobImages() { FreeGroup(kBlobs); }
void FreeShotImages() { FreeGroup(kShots); }
void FreeIconImage() { FreeGroup(kIcons); }

// Loads each image of a group in order. A missing or malformed file releases the whole group (unless
// told not to, as for the icons); a surface that cannot be made leaves what was loaded until
// FreeSpriteImages.
template <size_t N>
static int LoadGroup(const SheetEntry (&group)[N], VideoDevice* directDraw, bool freeOnMissing) {
    // Starting from empty images keeps a reload from leaking the earlier bytes and surfaces.
    FreeGroup(group);
    for (const SheetEntry& entry : group) {
        SpriteImage& image = *entry.image;
        size_t length = 0;
        uint8_t* data = LoadResourceFile(entry.file, nullptr, 0, &length);
        if (!data) {
            std::snprintf(errorText, sizeof errorText, "%s", ResourceErrorText());
            if (freeOnMissing) FreeGroup(group);
            return -1;
        }
        if (!CheckSheet(entry.file, data, length, entry.rows)) {
            // The image does not own these bytes yet, so FreeGroup would miss them.
            std::free(data);
            if (freeOnMissing) FreeGroup(group);
            return -1;
        }
        if (KeepSheet(image, entry.file, data, length, entry.rows, directDraw) != 0) return -1;
    }
    return 0;
}

int LoadRobotImage(VideoDevice* directDraw) { return LoadGroup(kRobot, directDraw, true); }
int LoadBlobImages(VideoDevice* directDraw) { return LoadGroup(kBlobs, directDraw, true); }
int LoadShotImages(VideoDevice* directDraw) { return LoadGroup(kShots, directDraw, true); }
// The group has a single image, already emptied when loading starts, so a missing file leaves
// nothing to release.
int LoadIconImage(VideoDevice* directDraw) { return LoadGroup(kIcons, directDraw, false); }

// A step runs only while the earlier ones succeeded, so the error text names the first failure.
int LoadSpriteImages(VideoDevice* directDraw) {
    errorText[0] = '\0';
    int result = LoadRobotImage(directDraw);
    if (result == 0) result = LoadBlobImages(directDraw);
    if (result == 0) result = LoadShotImages(directDraw);
    if (result == 0 && LoadFont() != 0) {
        std::snprintf(errorText, sizeof errorText, "cannot load the font: %s", FontErrorText());
        result = -1;
    }
    if (result == 0) result = LoadIconImage(directDraw);
    if (result == 0 && CreateObjectPool() != 0) {
        std::snprintf(errorText, sizeof errorText, "cannot allocate the object pool");
        result = -1;
    }
    if (result != 0) {
        // Also releases parts that were not reached; ReleaseImage accepts empty images.
        FreeSpriteImages();
        return -1;
    }
    return 0;
}

void FreeSpriteImages() {
    FreeBlobImages();
    FreeRobotImage();
    FreeShotImages();
    FreeFont();
    FreeIconImage();
    FreeObjectPool();
}

void RestoreSpriteSurfaces() {
    // Refilled from the copies in memory, with the row counts used at loading.
    static const SheetEntry* const kAll[] = {&kRobot[0], &kBlobs[0], &kBlobs[1], &kBlobs[2], &kShots[0],
                                            &kShots[1], &kShots[2], &kShots[3], &kShots[4], &kIcons[0]};
    // A sheet added to a group table must be listed in kAll too, or its surface stays unfilled
    // after a loss.
    for (const SheetEntry* entry : kAll) {
        SpriteImage& image = *entry->image;
        // Restore gives back the memory but not the picture, hence the refill. If it fails, the
        // surface is skipped until the next call. The null device is fine because the surface
        // exists.
        if (image.surface && Restore(image.surface) == DD_OK)
            CreateImageSurface(SheetPixels(image), nullptr, &image.surface, SheetWidth(image),
                               SurfaceRows(image, entry->rows));
    }
}

// Points into the shared buffer, so the text changes with the next failure; copy it to keep it.
const char* SpriteImagesErrorText() { return errorText; }
