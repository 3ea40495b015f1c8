// Light and shadow: the remap tables' search and exceptions, the shadow's squashed mirror rows and
// its clipping at the view's edges, glow masks, and no reads or writes outside sheet or buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/depth_list.h"
#include "game/objects.h"
#include "platform/surface.h"
#include "render/light.h"
#include "res/sprite_images.h"

namespace {

// A palette of far-away colours so that only the entries a case sets are ever nearest.
struct TestPalette {
    PaletteEntry e[256];
    TestPalette() {
        for (int i = 0; i < 256; ++i) e[i] = {255, 0, 255, 0};
    }
};

TEST(RemapTables, ShadowKeepsBlackAndStrongGreenAndHalvesTheRest) {
    TestPalette p;
    p.e[10] = {0, 0, 0, 0};         // black
    p.e[11] = {0, 200, 0, 0};       // strong green
    p.e[12] = {100, 100, 100, 0};   // grey: halves to (50, 50, 50)
    p.e[20] = {52, 49, 50, 0};      // distance 3 from (50, 50, 50)
    p.e[21] = {50, 50, 54, 0};      // distance 4
    p.e[22] = {40, 90, 40, 0};      // 45 >= 40: green enough to stay
    p.e[23] = {40, 78, 40, 0};      // 39 < 40: darkened
    p.e[0] = {50, 50, 50, 0};       // exact, but 0 is never chosen
    p.e[255] = {50, 50, 50, 0};     // likewise 255
    BuildRemapTables(p.e);
    EXPECT_EQ(ShadowRemap[10], 10);
    EXPECT_EQ(ShadowRemap[11], 11);
    EXPECT_EQ(ShadowRemap[12], 20);
    EXPECT_EQ(ShadowRemap[22], 22);
    // (20, 39, 20): entry 20 at 72 beats black at 79 and grey-ish 21 at 75; 0 and 255 (71) never count.
    EXPECT_EQ(ShadowRemap[23], 20);
}

TEST(RemapTables, EdgesOfTheShadowExceptionAndTheGlow2Clamp) {
    TestPalette p;
    p.e[40] = {40, 80, 0, 0};      // green / 2 equals red: kept
    p.e[41] = {0, 80, 40, 0};      // green / 2 equals blue: kept
    p.e[42] = {41, 80, 0, 0};      // one short: darkened to entry 30
    p.e[30] = {20, 40, 0, 0};
    p.e[31] = {0, 40, 20, 0};
    p.e[100] = {0, 0, 127, 0};     // 2 x 127 = 254
    p.e[101] = {0, 0, 128, 0};     // above 127: 255
    p.e[140] = {0, 0, 254, 0};
    p.e[141] = {0, 0, 255, 0};
    BuildRemapTables(p.e);
    EXPECT_EQ(ShadowRemap[40], 40);
    EXPECT_EQ(ShadowRemap[41], 41);
    EXPECT_EQ(ShadowRemap[42], 30);
    EXPECT_EQ(Glow2Remap[100], 140);
    EXPECT_EQ(Glow2Remap[101], 141);
}

TEST(RemapTables, LowestIndexWinsATieAndNeitherEndIsChosen) {
    TestPalette p;
    p.e[3] = {130, 130, 100, 0};   // Glow1 of (100, 100, 100): distance 0
    p.e[7] = {130, 130, 100, 0};
    p.e[100] = {100, 100, 100, 0};
    BuildRemapTables(p.e);
    EXPECT_EQ(Glow1Remap[100], 3);
    for (int i = 0; i < 256; ++i) {
        EXPECT_NE(Glow1Remap[i], 0);
        EXPECT_NE(Glow1Remap[i], 255);
        EXPECT_NE(Glow2Remap[i], 0);
        EXPECT_NE(Glow2Remap[i], 255);
        EXPECT_NE(Glow3Remap[i], 0);
        EXPECT_NE(Glow3Remap[i], 255);
    }
}

TEST(RemapTables, GlowTargets) {
    // Each case: the colour of entry 100, and the colour the table's choice must have.
    struct Case { int table; PaletteEntry colour, target; } cases[] = {
        {1, {100, 200, 40, 0}, {130, 230, 40, 0}},
        {1, {226, 225, 0, 0}, {255, 255, 0, 0}},     // above 225 gives 255, 225 gives 255 too
        {1, {225, 10, 9, 0}, {255, 40, 9, 0}},
        {2, {100, 60, 100, 0}, {50, 30, 200, 0}},
        {2, {101, 61, 128, 0}, {50, 30, 255, 0}},    // B above 127: 255
        {2, {0, 0, 127, 0}, {0, 0, 254, 0}},
        {3, {200, 203, 9, 0}, {200, 50, 2, 0}},
    };
    for (const Case& c : cases) {
        TestPalette p;
        p.e[100] = c.colour;
        p.e[140] = c.target;
        p.e[141] = {uint8_t(c.target.red ^ 1), c.target.green, c.target.blue, 0};   // one off: loses
        BuildRemapTables(p.e);
        const uint8_t* table = c.table == 1 ? Glow1Remap : c.table == 2 ? Glow2Remap : Glow3Remap;
        EXPECT_EQ(table[100], 140) << "table " << c.table << " colour " << int(c.colour.red) << ","
                                   << int(c.colour.green) << "," << int(c.colour.blue);
    }
}

constexpr uint8_t FLOOR = 10;
constexpr uint8_t SHADED = 11;   // ShadowRemap[FLOOR]
constexpr uint8_t LIT = 12;      // every glow table maps FLOOR to this

// A 640 x 480 back buffer of FLOOR, the robot's sheet, and objects placed straight into the pool
// and the depth list.
class Light : public ::testing::Test {
protected:
    Surface* target = nullptr;
    GameObject objects[4]{};
    GameObject* savedPool[MAX_OBJECTS];
    SpriteImage savedImages[4];

    void SetUp() override {
        std::memcpy(savedPool, ObjectPool, sizeof savedPool);
        savedImages[0] = RobotImage;
        savedImages[1] = Shot1Image;
        savedImages[2] = Shot2Image;
        savedImages[3] = Shot3Image;
        RobotImage = Shot1Image = Shot2Image = Shot3Image = SpriteImage{};
        for (int i = 0; i < 256; ++i) {
            ShadowRemap[i] = Glow1Remap[i] = Glow2Remap[i] = Glow3Remap[i] = uint8_t(i);
        }
        ShadowRemap[FLOOR] = SHADED;
        Glow1Remap[FLOOR] = Glow2Remap[FLOOR] = Glow3Remap[FLOOR] = LIT;
        target = CreateMemorySurface(650, 490);   // rows 656 bytes apart, more than the view
        SurfaceDesc d{};
        ASSERT_EQ(Lock(target, nullptr, &d, DDLOCK_WAIT), DD_OK);
        std::memset(d.lpSurface, FLOOR, size_t(d.lPitch) * 480);
        Unlock(target);
        depthCount = 0;
    }
    void TearDown() override {
        for (SpriteImage* im : {&RobotImage, &Shot1Image, &Shot2Image, &Shot3Image}) std::free(im->data);
        RobotImage = savedImages[0];
        Shot1Image = savedImages[1];
        Shot2Image = savedImages[2];
        Shot3Image = savedImages[3];
        std::memcpy(ObjectPool, savedPool, sizeof savedPool);
        depthCount = 0;
        Release(target);
    }
    // A sheet of exactly its header and pixels (malloc'd, so that a read past it is a real fault).
    static void SetSheet(SpriteImage& image, int width, int frameHeight, int frames, const std::vector<uint8_t>& px) {
        size_t length = 16 + px.size();
        image.data = static_cast<uint8_t*>(std::malloc(length));
        int32_t header[4] = {width, frameHeight, frames, 0};
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b) image.data[4 * i + b] = uint8_t(uint32_t(header[i]) >> (8 * b));
        std::memcpy(image.data + 16, px.data(), px.size());
        image.length = length;
        image.surface = nullptr;
    }
    void Reset() {
        TearDown();
        SetUp();
    }
    void List(std::initializer_list<int> slots) {
        depthCount = 0;
        for (int s : slots) {
            ObjectPool[s] = &objects[s];
            DepthList[depthCount++] = {objects[s].y + objects[s].height, s};
        }
    }
    std::vector<uint8_t> View() {
        SurfaceDesc d{};
        EXPECT_EQ(Lock(target, nullptr, &d, DDLOCK_WAIT), DD_OK);
        std::vector<uint8_t> out(640 * 480);
        for (int y = 0; y < 480; ++y) std::memcpy(&out[y * 640], d.lpSurface + y * d.lPitch, 640);
        Unlock(target);
        return out;
    }
    static GameObject Robot(int x, int y, int w, int h) {
        GameObject o{};
        o.kind = OBJ_ROBOT;
        o.x = x;
        o.y = y;
        o.width = w;
        o.height = h;
        return o;
    }
};

// The view as text rows: '#' where the shadow fell, '.' elsewhere, over a window of it.
std::vector<std::string> Window(const std::vector<uint8_t>& v, int x0, int y0, int w, int h) {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string r;
        for (int x = x0; x < x0 + w; ++x) r += v[y * 640 + x] == SHADED ? '#' : v[y * 640 + x] == FLOOR ? '.' : '?';
        rows.push_back(r);
    }
    return rows;
}

int CountShaded(const std::vector<uint8_t>& v) {
    int n = 0;
    for (uint8_t b : v) n += b == SHADED;
    return n;
}

TEST_F(Light, ShadowIsASquashedMirrorOfTheFeetFourPixelsDownAndRight) {
    // A 6 x 8 frame (second frame of two) whose row r has one pixel, at column r % 6.
    std::vector<uint8_t> px(6 * 16, 0);
    for (int r = 0; r < 8; ++r) px[(8 + r) * 6 + r % 6] = 9;
    SetSheet(RobotImage, 6, 8, 2, px);
    objects[0] = Robot(100, 200, 6, 8);
    objects[0].frameY = 8;
    List({0});
    ASSERT_EQ(DrawShadows(target, 100, 200), 0);
    // height / 2 = 4 rows from screen (4, 4 + 4); they show sheet rows 7, 6, 5 (height / 4 = 2), then 6.
    std::vector<std::string> want = {
        "..........",
        ".....#....",   // frame row 7 -> column 1
        "....#.....",   // row 6 -> column 0
        ".........#",   // row 5 -> column 5
        "....#.....",   // row 6 again
        "..........",
    };
    EXPECT_EQ(Window(View(), 0, 7, 10, 6), want);
    EXPECT_EQ(CountShaded(View()), 4);
}

TEST_F(Light, ShadowsAreCutAtEveryEdgeOfTheView) {
    std::vector<uint8_t> px(10 * 20, 5);   // a solid 10 x 20 robot: its shadow is a 10 x 10 block
    struct Case { int x, y; int left, top, right, bottom; } cases[] = {
        {0, 0, 4, 14, 14, 24},                 // top-left at the camera: shadow from (4, 4 + 10)
        {-10, 50, 0, 64, 4, 74},               // off the left: only 4 columns stay
        {-13, 50, 0, 64, 1, 74},
        {630, 50, 634, 64, 640, 74},           // cut at the right edge
        {300, -20, 304, 0, 314, 4},            // rows above the top are lost, the rest stay
        {300, 460, 304, 474, 314, 480},        // cut at row 479
        {300, 465, 304, 479, 314, 480},
        {-2000, 100, 0, 0, 0, 0},              // far outside: nothing
        {300, 467, 0, 0, 0, 0},                // y + height / 2 reaches the bottom of the shifted view
        {-14, 50, 0, 0, 0, 0},                 // x + width == sx: skipped
    };
    for (const Case& c : cases) {
        SetSheet(RobotImage, 10, 20, 1, px);
        objects[0] = Robot(c.x, c.y, 10, 20);
        List({0});
        ASSERT_EQ(DrawShadows(target, 0, 0), 0);
        std::vector<uint8_t> v = View();
        int expected = (c.right - c.left) * (c.bottom - c.top);
        EXPECT_EQ(CountShaded(v), expected) << c.x << "," << c.y;
        if (expected) {
            EXPECT_EQ(v[c.top * 640 + c.left], SHADED) << c.x << "," << c.y;
            EXPECT_EQ(v[(c.bottom - 1) * 640 + c.right - 1], SHADED) << c.x << "," << c.y;
        }
        Reset();
    }
}

TEST_F(Light, ShadowsSkipFlagsKindsAndFramesOutsideTheSheet) {
    std::vector<uint8_t> px(8 * 8, 5);
    SetSheet(RobotImage, 8, 8, 1, px);
    objects[0] = Robot(50, 50, 8, 8);
    objects[0].flags = OBJF_NOSHADOW;
    objects[1] = Robot(100, 50, 8, 8);
    objects[1].flags = OBJF_HIDDEN;
    objects[2] = Robot(150, 50, 8, 8);
    objects[2].kind = OBJ_PARTICLE;   // casts none
    objects[3] = Robot(200, 50, 8, 8);
    objects[3].frameY = 64;           // a frame past the end of the sheet: nothing to read
    List({0, 1, 2, 3});
    ASSERT_EQ(DrawShadows(target, 0, 0), 0);
    EXPECT_EQ(CountShaded(View()), 0);

    objects[3].frameY = 2;            // rows 9, 8, 7, 8 of an 8-row sheet: only row 7 exists
    List({3});
    ASSERT_EQ(DrawShadows(target, 0, 0), 0);
    EXPECT_EQ(CountShaded(View()), 8);
}

TEST_F(Light, ShadowsWalkTheListBackToFrontAndFailOnALostTarget) {
    std::vector<uint8_t> px(8 * 8, 5);
    SetSheet(RobotImage, 8, 8, 1, px);
    objects[0] = Robot(50, 50, 8, 8);
    objects[1] = Robot(52, 50, 8, 8);   // overlaps: remapped twice where both fall
    ShadowRemap[SHADED] = 13;
    List({0, 1});
    ASSERT_EQ(DrawShadows(target, 0, 0), 0);
    std::vector<uint8_t> v = View();
    EXPECT_EQ(v[(50 + 4 + 4) * 640 + 54], SHADED);
    EXPECT_EQ(v[(50 + 4 + 4) * 640 + 56], 13);
    objects[0].kind = 0;                // freed after the list was built
    LoseSurface(target);
    EXPECT_EQ(DrawShadows(target, 0, 0), -1);
}

TEST_F(Light, GlowRemapsUnderTheMaskOfTheVisibleColumns) {
    // BULLET1: 8 x 4 frames, 2 frames: frame 0 visible, frame 1 its glow mask; mask column c is
    // set on row r when c >= 2r + 3.
    std::vector<uint8_t> px(8 * 8, 0);
    for (int r = 0; r < 4; ++r)
        for (int c = 2 * r + 3; c < 8; ++c) px[(4 + r) * 8 + c] = 1;
    SetSheet(Shot1Image, 8, 4, 2, px);
    GameObject shot{};
    shot.kind = OBJ_SHOT1;
    shot.flags = OBJF_NOSHADOW | OBJF_GLOW;
    shot.width = 8;
    shot.height = 4;
    shot.glowOffset = 8 * 4 * 1;
    // Half off the left edge: DrawSprites hands over columns 4..7 drawn from screen x 0.
    Rect rect{4, 0, 8, 4};
    ASSERT_EQ(DrawGlow(target, &shot, 0, 100, rect), 0);
    std::vector<uint8_t> v = View();
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(v[(100 + r) * 640 + x], x < 4 && 4 + x >= 2 * r + 3 ? LIT : FLOOR) << x << "," << r;

    // The other two weapons use their own tables.
    Glow2Remap[FLOOR] = 20;
    Glow3Remap[FLOOR] = 30;
    SetSheet(Shot2Image, 8, 4, 2, px);
    SetSheet(Shot3Image, 8, 4, 2, px);
    shot.kind = OBJ_SHOT2;
    DrawGlow(target, &shot, 200, 200, Rect{0, 0, 8, 4});
    shot.kind = OBJ_SHOT3;
    DrawGlow(target, &shot, 300, 200, Rect{0, 0, 8, 4});
    v = View();
    EXPECT_EQ(v[200 * 640 + 207], 20);
    EXPECT_EQ(v[200 * 640 + 307], 30);
    EXPECT_EQ(v[203 * 640 + 307], FLOOR);
}

TEST_F(Light, GlowNeverLeavesTheBufferOrTheSheet) {
    std::vector<uint8_t> px(8 * 8, 1);
    SetSheet(Shot1Image, 8, 4, 2, px);
    GameObject shot{};
    shot.kind = OBJ_SHOT1;
    shot.width = 8;
    shot.height = 4;
    shot.glowOffset = 32;
    struct Case { int dx, dy; Rect rect; int lit; } cases[] = {
        {636, 478, {0, 0, 8, 4}, 4 * 2},     // only what lies in the view
        {-4, -2, {0, 0, 8, 4}, 4 * 2},
        {100, 100, {0, 2, 8, 6}, 8 * 2},     // mask rows past the sheet's end are not read
        {100, 100, {0, 0, 8, 4}, 32},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DrawGlow(target, &shot, c.dx, c.dy, c.rect), 0);
        int lit = 0;
        for (uint8_t b : View()) lit += b == LIT;
        EXPECT_EQ(lit, c.lit) << c.dx << "," << c.dy;
        Reset();
        SetSheet(Shot1Image, 8, 4, 2, px);
    }
    LoseSurface(target);
    EXPECT_EQ(DrawGlow(target, &shot, 0, 0, Rect{0, 0, 8, 4}), -1);
}

}  // namespace
