// The sprite pass: clipping at every view edge, sheet rows, draw order, hidden objects, glows, lost surfaces.
#include <cstring>

#include "fixtures/game_fixture.h"
#include "platform/surface.h"
#include "render/light.h"
#include "render/sprites.h"
#include "res/sprite_images.h"

// Draws a few objects into a 640 x 480 memory surface of one byte per pixel and reads pixels back
// to see what the sprite pass did. SetUp hides the player and fills the surface with 0, so any
// other value comes from a sprite or a test's own fill. Tests spawn objects, call Draw, then
// compare single pixels or the bounding box of the drawn area with what the sheets hold.
// DrawSprites relies on the order SortObjects left, so the sort comes first; a test that changes
// an object between the two calls them itself.
class SpritesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        playerObject->flags |= OBJF_HIDDEN;   // only the objects a test makes
        target = CreateMemorySurface(640, 480);
        Fill(0);
    }
    void TearDown() override {
        Release(target);
        GameTest::TearDown();
    }
    void Fill(uint8_t value) {
        SurfaceDesc d{};
        Lock(target, nullptr, &d, 0);
        // Rows are filled one at a time because lPitch, the distance between rows, may be larger
        // than the 640 visible bytes.
        for (int y = 0; y < 480; ++y) std::memset(d.lpSurface + y * d.lPitch, value, 640);
        Unlock(target);
    }
    uint8_t At(int x, int y) {
        SurfaceDesc d{};
        Lock(target, nullptr, &d, 0);
        uint8_t v = d.lpSurface[y * d.lPitch + x];
        Unlock(target);
        return v;
    }
    // Screen pixels that are not 0, as a bounding box {left, top, right, bottom} (exclusive).
    Rect Drawn() {
        // Starts inverted, so a blank surface comes back as {640, 480, 0, 0}, which is what the
        // cases that draw nothing expect. Pixels drawn with index 0 are not seen here.
        Rect r{640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (At(x, y)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    int Draw(int cameraX, int cameraY) {
        SortObjects();
        return DrawSprites(target, cameraX, cameraY);
    }
    static uint8_t SheetAt(const SpriteImage& image, int col, int row) {
        return SheetPixels(image)[row * SheetWidth(image) + col];
    }
    Surface* target = nullptr;
};

TEST_F(SpritesTest, ClipsAtEveryEdgeOfTheView) {
    // A red blob (32 x 32) at world (x, y) with the camera at (1000, 1000).
    struct Case {
        const char* what;
        int x, y;
        Rect screen;                 // drawn area, empty when nothing is drawn
        // Clipping at the left or top must also skip into the sheet: world (980, 975) lands at
        // screen (-20, -25), so 12 x 7 pixels remain and the first is sheet column 20, row 25.
        int sheetCol, sheetRow;      // sheet pixel at the drawn area's top-left
    } cases[] = {
        {"inside", 1100, 1100, {100, 100, 132, 132}, 0, 0},
        {"right edge at the camera x", 1000 - 32, 1100, {640, 480, 0, 0}, 0, 0},
        {"one column at screen 639", 1639, 1100, {639, 100, 640, 132}, 0, 0},
        {"10 past the left edge", 990, 1100, {0, 100, 22, 132}, 10, 0},
        {"straddling the right edge", 1620, 1100, {620, 100, 640, 132}, 0, 0},
        {"10 above the top edge", 1100, 990, {100, 0, 132, 22}, 0, 10},
        {"straddling the bottom edge", 1100, 1460, {100, 460, 132, 480}, 0, 0},
        {"bottom edge at the camera y", 1100, 1000 - 32, {640, 480, 0, 0}, 0, 0},
        {"below the view", 1100, 1480, {640, 480, 0, 0}, 0, 0},
        {"top-left corner", 980, 975, {0, 0, 12, 7}, 20, 25},
        {"bottom-right corner", 1630, 1470, {630, 470, 640, 480}, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Spawn(OBJ_REDBLOB, c.x, c.y);
        EXPECT_EQ(Draw(1000, 1000), 0);
        Rect r = Drawn();
        EXPECT_EQ(r.left, c.screen.left) << c.what;
        EXPECT_EQ(r.top, c.screen.top) << c.what;
        EXPECT_EQ(r.right, c.screen.right) << c.what;
        EXPECT_EQ(r.bottom, c.screen.bottom) << c.what;
        if (r.left < r.right) {
            EXPECT_EQ(At(r.left, r.top), SheetAt(RedBlobImage, c.sheetCol, c.sheetRow)) << c.what;
        }
        TearDown();
    }
    // gtest calls TearDown once more after the body, and the last round has already released the
    // target, so it needs a fresh fixture.
    SetUp();
}

TEST_F(SpritesTest, TheFrameRowsComeFromFrameY) {
    GameObject* o = Spawn(OBJ_REDBLOB, 100, 990);
    o->frameY = 2 * BLOB_H;
    Draw(0, 1000);   // 10 rows cut off at the top
    // World y 990 is screen row -10, so screen row 0 shows row 10 of the frame starting at 2 *
    // BLOB_H, and 22 of its 32 rows are left.
    for (int row = 0; row < 22; ++row)
        for (int col = 0; col < BLOB_W; col += 7)
            ASSERT_EQ(At(100 + col, row), SheetAt(RedBlobImage, col, 2 * BLOB_H + 10 + row)) << col << "," << row;
    EXPECT_EQ(At(100, 22), 0);
}

TEST_F(SpritesTest, IndexZeroIsTransparent) {
    uint8_t* pixels = RedBlobImage.data + 16;
    pixels[5] = 0;   // row 0, column 5 of frame 0
    // The surface is made again from the edited sheet, so that the blit works from the changed
    // pixel.
    CreateImageSurface(SheetPixels(RedBlobImage), nullptr, &RedBlobImage.surface, BLOB_W, BLOB_H * BLOB_FRAMES);
    // A background other than 0 tells a skipped pixel from one copied as 0: column 5 lands at x 15
    // and must still be 77.
    Fill(77);
    Spawn(OBJ_REDBLOB, 10, 10);
    Draw(0, 0);
    EXPECT_EQ(At(15, 10), 77);
    EXPECT_EQ(At(14, 10), SheetAt(RedBlobImage, 4, 0));
}

TEST_F(SpritesTest, LowerObjectsAreDrawnOverHigherOnes) {
    GameObject* lower = Spawn(OBJ_BLUEBLOB, 100, 110);
    GameObject* higher = Spawn(OBJ_REDBLOB, 100, 100);
    // Give the two sheets different colours so the overlap shows who came last.
    std::memset(BlueBlobImage.data + 16, 9, size_t(BLOB_W) * BLOB_H * BLOB_FRAMES);
    std::memset(RedBlobImage.data + 16, 8, size_t(BLOB_W) * BLOB_H * BLOB_FRAMES);
    CreateImageSurface(SheetPixels(BlueBlobImage), nullptr, &BlueBlobImage.surface, BLOB_W, BLOB_H * BLOB_FRAMES);
    CreateImageSurface(SheetPixels(RedBlobImage), nullptr, &RedBlobImage.surface, BLOB_W, BLOB_H * BLOB_FRAMES);
    Draw(0, 0);
    EXPECT_EQ(At(110, 105), 8);
    EXPECT_EQ(At(110, 120), 9);
    lower->y = 90;
    higher->y = 100;
    Draw(0, 0);
    // The target is not cleared between the passes: this pixel was 9 before, so 8 proves that red,
    // now the lower one, was drawn over blue.
    EXPECT_EQ(At(110, 120), 8);
}

TEST_F(SpritesTest, HiddenAfterTheSortIsNotBlitted) {
    GameObject* o = Spawn(OBJ_REDBLOB, 100, 100);
    SortObjects();
    o->flags |= OBJF_HIDDEN;
    EXPECT_EQ(DrawSprites(target, 0, 0), 0);
    EXPECT_EQ(Drawn().right, 0);
    o->kind = 0;
    // With the flags cleared, only kind 0 is left to keep the object off the screen.
    o->flags = 0;
    EXPECT_EQ(DrawSprites(target, 0, 0), 0);
    EXPECT_EQ(Drawn().right, 0);
}

TEST_F(SpritesTest, AGlowFollowsItsOwnSprite) {
    // One value for the whole table makes the glow's result the same whatever colour lies under
    // it.
    for (uint8_t& entry : Glow1Remap) entry = 250;
    Spawn(OBJ_SHOT1, 200, 200);
    Spawn(OBJ_SHOT1, 300, 200)->flags &= uint8_t(~OBJF_GLOW);
    Draw(0, 0);
    EXPECT_EQ(At(202, 202), 250);
    EXPECT_EQ(At(302, 202), SheetAt(Shot1Image, 2, 2));
}

TEST_F(SpritesTest, ALostSurfaceEndsThePass) {
    Spawn(OBJ_ROBOT, 100, 10)->flags = 0;   // bottom 52
    Spawn(OBJ_REDBLOB, 200, 30);            // bottom 62
    Spawn(OBJ_BLUEBLOB, 300, 40);           // bottom 72, drawn third
    Spawn(OBJ_FIREBLOB, 400, 60);           // bottom 76
    LoseSurface(BlueBlobImage.surface);
    EXPECT_EQ(Draw(0, 0), -1);
    EXPECT_NE(At(101, 11), 0);
    EXPECT_NE(At(201, 31), 0);
    EXPECT_EQ(At(301, 41), 0);
    EXPECT_EQ(At(401, 61), 0);
}

TEST_F(SpritesTest, OtherBlitFailuresAreSkipped) {
    GameObject* bad = Spawn(OBJ_REDBLOB, 100, 100);
    bad->frameY = 40 * BLOB_H;   // outside its sheet: the blit refuses it
    Spawn(OBJ_BLUEBLOB, 200, 200);
    // The bad object's bottom edge is higher, so its blit comes first; the blue blob appearing
    // shows that the pass went on.
    EXPECT_EQ(Draw(0, 0), 0);
    EXPECT_EQ(At(101, 101), 0);
    EXPECT_NE(At(201, 201), 0);
}
