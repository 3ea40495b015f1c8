// Sprite sheets: loading with refusals of damaged files, surface rows, release, and restore after a loss.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "file_writers.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "platform/video.h"
#include "render/font.h"
#include "res/resource_file.h"
#include "res/sprite_images.h"

namespace fs = std::filesystem;

namespace {

// The size of one frame and the number of frames; the frames are stacked, so a sheet has height *
// frames rows of width pixels.
struct SheetFile {
    const char* name;
    int width, height, frames;
};
// In the same order as kImages below. SetUp writes the ten files by index and uses that index as
// the salt for their pixels.
const SheetFile kSheets[] = {
    {"ROBOT.GFX", 30, 42, 8},    {"REDBLOB.GFX", 32, 30, 4},  {"BLUEBLOB.GFX", 32, 30, 4},
    {"FIREBLOB.GFX", 16, 16, 4}, {"BULLET1.GFX", 8, 8, 2},    {"BULLET2.GFX", 12, 12, 8},
    {"BULLET3.GFX", 10, 12, 8},  {"ALBLT1.GFX", 8, 8, 3},     {"EXPLODE1.GFX", 16, 16, 6},
    {"VXICONS.GFX", 40, 54, 3},
};

// Makes a repeatable pattern that differs with the salt. Values run from 0 to 251, and 0, the
// transparent index, can occur only where i is a multiple of 5. With salt 0 that happens at 0 and
// 1255, both inside the robot's first frame of 30 * 42 = 1260 pixels.
Bytes Pixels(int count, int salt) {
    Bytes p(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) p[size_t(i)] = uint8_t((i * 7 + salt) % 251 + (i % 5 == 0 ? 0 : 1));
    return p;
}

// A font of 96 blank glyphs, 4 pixels wide: each row is one code that skips 4 pixels.
Bytes BlankFont() {
    Bytes table, data;
    for (int k = 32; k < 128; ++k) {
        // The offset is taken before the glyph is added and counts from the start of the glyph
        // data, not of the file. A glyph takes 1 + FONT_HEIGHT bytes: its width, then one code for
        // each row.
        PutLE32(table, uint32_t(data.size()));
        data.push_back(4);
        for (int r = 0; r < FONT_HEIGHT; ++r) data.push_back(uint8_t(-4));
    }
    // The glyph data follows the 96 * 4 = 384 bytes of offsets.
    table.insert(table.end(), data.begin(), data.end());
    return table;
}

SpriteImage* const kImages[] = {&RobotImage, &RedBlobImage, &BlueBlobImage, &FireBlobImage, &Shot1Image,
                                &Shot2Image, &Shot3Image, &AlienShotImage, &ExplosionImage, &IconImage};

// Runs each test in a fresh folder holding a full set of good sheets and a font, so a test has to
// damage only the file it is about. The images and the object pool are globals, which is why
// TearDown frees them.
class SpriteImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldDir = fs::current_path();
        dir = fs::temp_directory_path() / ("vx_sprites_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that ended early may have left a folder with the same process number and
        // test name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        // No installed pack may stand in for a file a test removes.
        fs::create_directories(dir / "none");
        SetPackFallbackFolders((dir / "none").string().c_str(), (dir / "none").string().c_str());
        for (int i = 0; i < 10; ++i) WriteSheet(kSheets[i], i);
        ASSERT_TRUE(WriteWholeFile("ARB11I.FNT", BlankFont()));
        ASSERT_EQ(DirectDrawCreate(&device), DD_OK);
    }
    void TearDown() override {
        // The images go before the device that their surfaces were made from, and the process
        // leaves the folder before it is deleted.
        FreeSpriteImages();
        Release(device);
        SetPackFallbackFolders(nullptr, nullptr);
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }
    void WriteSheet(const SheetFile& s, int salt) {
        ASSERT_TRUE(WriteWholeFile(s.name, BuildSpriteSheet(s.width, s.height, s.frames,
                                                            Pixels(s.width * s.height * s.frames, salt))));
    }
    // Tells whether a failed or released load left nothing behind: no sheet data, no surface, and
    // no object in the first slot of the pool.
    static bool AllNull() {
        for (SpriteImage* image : kImages)
            if (image->data || image->surface) return false;
        return ObjectPool[0] == nullptr;
    }
    // Whether the surface's first `rows` rows hold the sheet's first rows exactly.
    static bool SurfaceMatches(const SpriteImage& image, int rows) {
        SurfaceDesc d{};
        // A lost surface cannot be locked, so it counts as not matching.
        if (Lock(image.surface, nullptr, &d, 0) != DD_OK) return false;
        bool same = true;
        const int w = SheetWidth(image);
        // Rows are compared one by one because the surface's pitch may be larger than the sheet's
        // width. A mismatch ends the loop instead of returning, so the surface is still unlocked.
        for (int y = 0; y < rows && same; ++y)
            same = std::memcmp(d.lpSurface + y * d.lPitch, SheetPixels(image) + y * w, size_t(w)) == 0;
        Unlock(image.surface);
        return same;
    }
    fs::path oldDir, dir;
    VideoDevice* device = nullptr;
};

TEST_F(SpriteImagesTest, LoadsEverySheetWithItsRowsAndThePool) {
    ASSERT_EQ(LoadSpriteImages(device), 0) << SpriteImagesErrorText();
    ASSERT_NE(ObjectPool[0], nullptr);
    // The rows expected on the surface, not in the file. Most sheets go there whole, such as 8 *
    // 42 = 336 rows for the robot. The three shot sheets show just their first half, so 8 frames
    // of 12 rows give 48, and the icons just one frame of 54.
    struct Case {
        SpriteImage* image;
        int rows;
    } cases[] = {
        {&RobotImage, 42 * 8}, {&RedBlobImage, 120},  {&BlueBlobImage, 120}, {&FireBlobImage, 64},
        {&Shot1Image, 8},      {&Shot2Image, 48},     {&Shot3Image, 48},     {&AlienShotImage, 24},
        {&ExplosionImage, 96}, {&IconImage, 54},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.image->surface, nullptr);
        EXPECT_EQ(SurfaceHeight(c.image->surface), c.rows);
        EXPECT_EQ(SurfaceWidth(c.image->surface), SheetWidth(*c.image));
        EXPECT_TRUE(SurfaceMatches(*c.image, c.rows));
    }
    EXPECT_EQ(SheetWidth(Shot3Image), 10);
    EXPECT_EQ(SheetFrameHeight(Shot3Image), 12);
    EXPECT_EQ(SheetFrameCount(Shot3Image), 8);
    // 16 header bytes and 960 pixels make 976, so the length covers the whole file and not only
    // the half that goes to the surface.
    EXPECT_EQ(Shot3Image.length, 16u + 10 * 12 * 8);
    // Glow masks of an 8-frame 10 x 12 shot sheet start 480 bytes into the pixels.
    GameObject* shot = AllocObject(OBJ_SHOT3);
    // Four visible frames of 10 * 12 pixels come first, 480 bytes in all. The same halving gives
    // the object 4 frames out of the sheet's 8.
    EXPECT_EQ(shot->glowOffset, 480);
    EXPECT_EQ(shot->frameCount, 4);
    EXPECT_EQ(shot->surface, Shot3Image.surface);
    EXPECT_EQ(AllocObject(OBJ_ALIENSHOT)->frameCount, 3);   // odd counts are fine outside the shot sheets
}

TEST_F(SpriteImagesTest, ColourKeyIsIndexZero) {
    ASSERT_EQ(LoadSpriteImages(device), 0);
    // Filled with 99 beforehand, so a pixel that the copy skipped can be told from one that it
    // wrote.
    Surface* target = CreateMemorySurface(64, 64);
    SurfaceDesc d{};
    Lock(target, nullptr, &d, 0);
    for (int y = 0; y < 64; ++y) std::memset(d.lpSurface + y * d.lPitch, 99, 64);
    // Unlocked before the copy, since a surface cannot be blitted to while it is locked.
    Unlock(target);
    Rect r{0, 0, 30, 42};
    ASSERT_EQ(BltFast(target, 0, 0, RobotImage.surface, &r, DDBLTFAST_SRCCOLORKEY), DD_OK);
    Lock(target, nullptr, &d, 0);
    for (int i = 0; i < 30 * 42; ++i) {
        uint8_t source = SheetPixels(RobotImage)[i];
        // Index i is row i / 30 and column i % 30 of the frame: 31 is row 1, column 1. A source
        // pixel of 0 must leave the 99, and any other value must arrive unchanged.
        ASSERT_EQ(d.lpSurface[(i / 30) * d.lPitch + i % 30], source ? source : 99) << i;
    }
    Unlock(target);
    Release(target);
}

// The robot and the red blob load before the blue one fails, so the clean-up has to undo work that
// had succeeded. The text must name the file that is missing.
TEST_F(SpriteImagesTest, AMissingSheetReleasesEverythingAndSaysWhich) {
    fs::remove("BLUEBLOB.GFX");
    EXPECT_EQ(LoadSpriteImages(device), -1);
    EXPECT_TRUE(AllNull());
    EXPECT_NE(std::string(SpriteImagesErrorText()).find("BLUEBLOB.GFX"), std::string::npos);
    // The group loader on its own releases the red blob loaded just before.
    EXPECT_EQ(LoadBlobImages(device), -1);
    EXPECT_EQ(RedBlobImage.data, nullptr);
    EXPECT_EQ(RedBlobImage.surface, nullptr);
}

TEST_F(SpriteImagesTest, EachMissingFileFailsTheLoad) {
    const char* files[] = {"ROBOT.GFX", "FIREBLOB.GFX", "BULLET2.GFX", "EXPLODE1.GFX", "VXICONS.GFX", "ARB11I.FNT"};
    for (const char* file : files) {
        // The file is moved away and put back within the same round, so exactly one is missing at
        // a time.
        fs::rename(file, "moved");
        EXPECT_EQ(LoadSpriteImages(device), -1) << file;
        EXPECT_TRUE(AllNull()) << file;
        EXPECT_NE(std::string(SpriteImagesErrorText()), "") << file;
        fs::rename("moved", file);
    }
    // Counted after all the failed loads, so the next two checks measure the successful ones
    // alone: ten sheets, ten surfaces.
    const int surfaces = LiveSurfaceCount();
    EXPECT_EQ(LoadSpriteImages(device), 0) << SpriteImagesErrorText();
    EXPECT_EQ(LiveSurfaceCount(), surfaces + 10);
    EXPECT_EQ(LoadSpriteImages(device), 0);
    EXPECT_EQ(LiveSurfaceCount(), surfaces + 10);   // loading again leaks nothing
}

TEST_F(SpriteImagesTest, DamagedSheetsAreRefused) {
    // The data size must match the header exactly: 4 * 4 * 2 = 32 pixels, and one byte more or
    // less is refused. The overflow case multiplies to 2 to the power of 48, which is 0 in 32
    // bits; its empty `mention` matches any text, so just the file name is checked. Six frames on
    // "BULLET2.GFX" are even but leave 3 orientations where 4 are needed.
    struct Case {
        const char* what;
        const char* file;
        Bytes bytes;
        const char* mention;
    } cases[] = {
        {"one byte short", "REDBLOB.GFX", [] { Bytes b = BuildSpriteSheet(4, 4, 2, Bytes(32, 1)); b.pop_back(); return b; }(), "needs"},
        {"one byte long", "REDBLOB.GFX", [] { Bytes b = BuildSpriteSheet(4, 4, 2, Bytes(32, 1)); b.push_back(0); return b; }(), "needs"},
        {"header only, short", "ROBOT.GFX", Bytes(10, 0), "header"},
        {"zero width", "ROBOT.GFX", BuildSpriteSheet(0, 4, 2, Bytes()), "header"},
        {"negative frame count", "EXPLODE1.GFX", BuildSpriteSheet(4, 4, -2, Bytes()), "header"},
        {"zero frame height", "VXICONS.GFX", BuildSpriteSheet(4, 0, 1, Bytes()), "header"},
        {"huge sizes that overflow", "ALBLT1.GFX", BuildSpriteSheet(0x10000, 0x10000, 0x10000, Bytes(64, 1)), ""},
        {"odd shot sheet", "BULLET2.GFX", BuildSpriteSheet(4, 4, 3, Bytes(48, 1)), "even"},
        {"one-frame shot sheet", "BULLET1.GFX", BuildSpriteSheet(4, 4, 1, Bytes(16, 1)), "even"},
        {"robot without all 8 facings", "ROBOT.GFX", BuildSpriteSheet(4, 4, 7, Bytes(112, 1)), "8 facings"},
        {"second shot with 3 orientations", "BULLET2.GFX", BuildSpriteSheet(4, 4, 6, Bytes(96, 1)), "4 orientation"},
        {"icons of 53 rows", "VXICONS.GFX", BuildSpriteSheet(40, 53, 3, Bytes(40 * 53 * 3, 1)), "54 rows"},
        {"icons wider than their place", "VXICONS.GFX", BuildSpriteSheet(625, 54, 1, Bytes(625 * 54, 1)), "624 columns"},
    };
    for (const Case& c : cases) {
        Bytes good;
        // The good file is kept and written back at the end of the round, so one damaged sheet
        // cannot be the reason for the next refusal.
        ASSERT_TRUE(ReadWholeFile(c.file, &good));
        ASSERT_TRUE(WriteWholeFile(c.file, c.bytes));
        EXPECT_EQ(LoadSpriteImages(device), -1) << c.what;
        EXPECT_TRUE(AllNull()) << c.what;
        std::string text = SpriteImagesErrorText();
        EXPECT_NE(text.find(c.file), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(c.mention), std::string::npos) << c.what << ": " << text;
        ASSERT_TRUE(WriteWholeFile(c.file, good));
    }
    // The refusals must leave nothing that stops a later load of good files.
    EXPECT_EQ(LoadSpriteImages(device), 0);
}

TEST_F(SpriteImagesTest, SheetsAtTheEdgeOfTheirRoleLoad) {
    // The smallest or largest values still accepted, next to those refused above: 8 robot frames
    // against 7, 8 frames for the second shot against 6, and 624 icon columns against 625. For
    // "BULLET1.GFX" 2 frames are enough, one to show and one for its glow mask.
    struct Case {
        const char* file;
        int width, height, frames;
    } cases[] = {
        {"ROBOT.GFX", 4, 4, 8},
        {"BULLET2.GFX", 4, 4, 8},
        {"VXICONS.GFX", 624, 54, 1},
        {"BULLET1.GFX", 4, 4, 2},   // the first weapon fires one frame whatever the facing
    };
    for (const Case& c : cases) {
        Bytes good;
        ASSERT_TRUE(ReadWholeFile(c.file, &good));
        ASSERT_TRUE(WriteWholeFile(c.file, BuildSpriteSheet(c.width, c.height, c.frames,
                                                            Bytes(size_t(c.width * c.height * c.frames), 1))));
        // From the second round on this loads over the images of the round before, without freeing
        // them first.
        EXPECT_EQ(LoadSpriteImages(device), 0) << c.file << ": " << SpriteImagesErrorText();
        ASSERT_TRUE(WriteWholeFile(c.file, good));
    }
}

TEST_F(SpriteImagesTest, FreeingTwiceIsHarmless) {
    ASSERT_EQ(LoadSpriteImages(device), 0);
    const int surfaces = LiveSurfaceCount();
    FreeSpriteImages();
    EXPECT_TRUE(AllNull());
    // Counted against the loaded state, so releasing must bring it down by exactly the ten sheet
    // surfaces.
    EXPECT_EQ(LiveSurfaceCount(), surfaces - 10);
    FreeSpriteImages();
    EXPECT_TRUE(AllNull());
    // The releases for a single group must also accept images that are already gone.
    FreeRobotImage();
    FreeIconImage();
}

TEST_F(SpriteImagesTest, RestoreRefillsLostSurfacesFromMemory) {
    ASSERT_EQ(LoadSpriteImages(device), 0);
    LoseAllSurfaces();
    // Makes sure the loss took effect; otherwise the comparisons below could pass on the old
    // contents.
    EXPECT_EQ(IsLost(Shot2Image.surface), DDERR_SURFACELOST);
    // The pixels come from the sheet data kept in memory, so no file is read again. That is why
    // the data has to live as long as the surface.
    RestoreSpriteSurfaces();
    EXPECT_TRUE(SurfaceMatches(RobotImage, 42 * 8));
    EXPECT_TRUE(SurfaceMatches(Shot2Image, 48));
    EXPECT_TRUE(SurfaceMatches(ExplosionImage, 96));
    EXPECT_EQ(SurfaceHeight(IconImage.surface), 54);   // the same size as at loading
    EXPECT_TRUE(SurfaceMatches(IconImage, 54));

    // A surface whose Restore fails is left alone; the others are refilled.
    LoseAllSurfaces();
    // The robot's surface is the first to be restored, so it takes the one failure and the red
    // blob after it succeeds.
    FailNextRestores(1);
    RestoreSpriteSurfaces();
    EXPECT_EQ(IsLost(RobotImage.surface), DDERR_SURFACELOST);
    EXPECT_TRUE(SurfaceMatches(RedBlobImage, 120));
    // A surface left lost is simply tried again by the next call.
    RestoreSpriteSurfaces();
    EXPECT_TRUE(SurfaceMatches(RobotImage, 42 * 8));

    // While display memory stays away nothing is refilled and nothing breaks.
    LoseAllSurfaces();
    SetDisplayMemoryAvailable(false);
    RestoreSpriteSurfaces();
    EXPECT_EQ(IsLost(FireBlobImage.surface), DDERR_SURFACELOST);
    SetDisplayMemoryAvailable(true);
    RestoreSpriteSurfaces();
    EXPECT_TRUE(SurfaceMatches(FireBlobImage, 64));
}

TEST_F(SpriteImagesTest, CreateImageSurfaceFillsAGivenSurfaceOrMakesOne) {
    Bytes pixels = Pixels(20 * 6, 3);
    Surface* made = nullptr;
    // A null surface pointer asks for a new one, made from the device and stored through the third
    // argument.
    ASSERT_EQ(CreateImageSurface(pixels.data(), device, &made, 20, 6), 0);
    EXPECT_EQ(SurfaceWidth(made), 20);
    EXPECT_EQ(SurfaceHeight(made), 6);
    Surface* none = nullptr;
    // With neither a surface to fill nor a device to make one from, the call fails and leaves the
    // pointer null.
    EXPECT_EQ(CreateImageSurface(pixels.data(), nullptr, &none, 20, 6), -1);
    EXPECT_EQ(none, nullptr);
    LoseSurface(made);
    // A surface that is passed in gets filled, which needs no device, but a lost one cannot be.
    // The failure does not release it, so the test still has to.
    EXPECT_EQ(CreateImageSurface(pixels.data(), nullptr, &made, 20, 6), -1);
    Release(made);
}

}  // namespace
