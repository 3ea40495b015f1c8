// Loading map files: the chunk walk, decoders, linking, and every limit a map file must keep.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "map/block_graphics.h"
#include "map/level_loader.h"
#include "map/level_map.h"
#include "map_bytes.h"
#include "platform/video.h"

using namespace mapbytes;

namespace {

// Feeds map images built in memory to the loader and compares the global levelMap, its surfaces
// and its error text with values worked out by hand. The usual path is a MapParts, often with a
// piece altered, built into bytes and passed to Load; one test fills levelMap directly instead.
// All tests share levelMap, so the fixture frees it after each one, before releasing the device
// its surfaces were made from.
class Loader : public ::testing::Test {
protected:
    VideoDevice* dd = nullptr;
    void SetUp() override { ASSERT_EQ(DirectDrawCreate(&dd), DD_OK); }
    void TearDown() override {
        FreeLevelMap();
        Release(dd);
    }
    int Load(const Bytes& b) { return LoadLevelMap(b.data(), b.size(), dd); }
    // Rows are lPitch bytes apart, and x is not checked against the width, so a test can also read
    // the padding after a row.
    uint8_t Pixel(Surface* s, int x, int y) {
        SurfaceDesc d{};
        EXPECT_EQ(Lock(s, nullptr, &d, DDLOCK_WAIT), DD_OK);
        uint8_t v = d.lpSurface[y * d.lPitch + x];
        Unlock(s);
        return v;
    }
};

// A valid map with oddities the loader must tolerate. If the walk skipped a pad byte after the 3
// bytes of "ODD!", it would read every later chunk one byte off.
TEST_F(Loader, LoadsHeaderPaletteBlocksAnimationsAndGraphics) {
    MapParts m;
    m.h.recordSize = 7;                                     // ignored: records are 32 bytes
    m.cmap.resize(800, 0xEE);                               // only the first 768 bytes count
    m.before.push_back(Chunk("ODD!", Bytes{1, 2, 3}));      // odd length, no pad byte after it
    m.after.push_back(Chunk("body", Cells(std::vector<int16_t>(2500, 96))));   // other case: skipped
    m.after.push_back(Chunk("LYR3", Cells(std::vector<int16_t>(2500, 7))));
    ASSERT_EQ(Load(m.Build()), 0) << LevelMapErrorText();
    EXPECT_EQ(levelMap.loadError, MAPERR_NONE);
    EXPECT_STREQ(LevelMapErrorText(), "");
    EXPECT_EQ(levelMap.mapWidth, 50);
    EXPECT_EQ(levelMap.blockDepth, 8);
    EXPECT_EQ(levelMap.blockCount, 4);
    EXPECT_EQ(levelMap.graphicCount, 3);
    EXPECT_EQ(levelMap.palette[10].red, 10);
    EXPECT_EQ(levelMap.palette[10].green, 245);
    EXPECT_EQ(levelMap.palette[255].blue, 127);
    EXPECT_EQ(levelMap.palette[255].flags, 0);
    ASSERT_NE(levelMap.layers[3], nullptr);
    EXPECT_EQ(levelMap.layers[3][0], 7);
    EXPECT_EQ(levelMap.layers[1], nullptr);

    Surface* const* s = levelMap.blockSurfaces;
    EXPECT_NE(s[2], nullptr);
    EXPECT_EQ(s[3], nullptr);
    const BlockRecord* b = levelMap.blocks;
    EXPECT_EQ(b[0].images[0], s[0]);   // offset 0 is graphic 0 for image 0 ...
    EXPECT_EQ(b[0].images[1], nullptr);   // ... and no image for images 1-3
    // Image offsets are in bytes and a graphic is 32 * 32 = 1024 of them: 1024 is graphic 1, 2048
    // is graphic 2, and 1029 in record 3 is still graphic 1.
    EXPECT_EQ(b[1].images[0], s[1]);
    EXPECT_EQ(b[1].images[1], s[2]);
    EXPECT_EQ(b[3].images[2], s[1]);
    EXPECT_EQ(b[1].flags, BLKF_SOLID);
    EXPECT_EQ(b[2].flags, BLKF_SEETHROUGH);
    EXPECT_EQ(b[1].unused2[0], 0x33);

    // Cells of 0 and up are byte offsets into the 32-byte records, so 32 is block 1 and 64 is
    // block 2. Negative cells count 16-byte animation records back from the end, so -16 is
    // animation 1.
    EXPECT_EQ(GetMapCell(1, 0), &b[1]);
    EXPECT_EQ(GetMapCell(3, 0), &b[2]);
    EXPECT_EQ(GetMapCell(2, 0), &b[1]);   // animation 1 over both frame entries
    // The animation's reload and tick count are both 0, so a single advance already moves it from
    // block 1 to block 2.
    AdvanceBlockAnims();
    EXPECT_EQ(GetMapCell(2, 0), &b[2]);
    BlockAnim* a = GetBlockAnim(1);
    ASSERT_NE(a, nullptr);
    // Positions count back from the end of the animation data: two 4-byte frame entries, a 16-byte
    // terminator slot and one 16-byte record make 40 bytes. Entry 0 is at -40, and the end, just
    // after entry 1, at -32.
    EXPECT_EQ(a->first, -40);
    EXPECT_EQ(a->end, -32);
    EXPECT_EQ(levelMap.animDataEnd - levelMap.animData, 40);

    // 8-bit graphics arrive byte for byte.
    EXPECT_EQ(Pixel(s[0], 5, 1), 6);
    // The pattern is 50 * graphic + x + y, here 50 and 100 + 31 + 31 = 162.
    EXPECT_EQ(Pixel(s[1], 0, 0), 50);
    EXPECT_EQ(Pixel(s[2], 31, 31), (100 + 62) % 256);
}

// If the second load kept the first map's three surfaces, the count would reach before + 6.
TEST_F(Loader, ReloadingReplacesTheMapAndFreeReleasesSurfaces) {
    int before = LiveSurfaceCount();
    MapParts m;
    ASSERT_EQ(Load(m.Build()), 0);
    EXPECT_EQ(LiveSurfaceCount(), before + 3);
    ASSERT_EQ(Load(m.Build()), 0);
    EXPECT_EQ(LiveSurfaceCount(), before + 3);
    FreeLevelMap();
    EXPECT_EQ(LiveSurfaceCount(), before);
    EXPECT_EQ(levelMap.mapWidth, 50);   // header values outlive the release
    EXPECT_EQ(levelMap.palette[10].red, 10);
}

// One way to spoil a valid map. `change` alters the parts, and Build then writes chunk lengths
// that match them; `edit` alters the finished bytes and so can make the lengths themselves wrong.
// `reason` is only a piece of the expected error text.
struct Refusal {
    const char* what;
    std::function<void(MapParts&)> change;
    std::function<void(Bytes&)> edit;   // applied to the built bytes
    const char* reason;
};

TEST_F(Loader, RefusesEveryBrokenLimitWithAReason) {
    auto none = [](MapParts&) {};
    auto noEdit = [](Bytes&) {};
    // Many values sit just past a limit. Image offset 0x0C00 is 3072, the first byte after three
    // graphics of 1024. Frame block 4 is stored as 128, the end of the four records. End entry 3
    // gives -40 + 12 = -28, past the frame list's end at -32. Cell 60 is column 10 of row 1, as 60
    // = 50 + 10. The leftover case raises the FORM length over 3 extra bytes, too few for an
    // 8-byte chunk header.
    std::vector<Refusal> cases = {
        {"not FORM", none, [](Bytes& b) { b[0] = 'X'; }, "does not begin with \"FORM\""},
        {"not FMAP", none, [](Bytes& b) { b[11] = 'X'; }, "not of type \"FMAP\""},
        {"too short", none, [](Bytes& b) { b.resize(10); }, "too short"},
        {"FORM beyond image", none, [](Bytes& b) { b.pop_back(); }, "runs beyond the"},
        {"chunk past end", none, [](Bytes& b) { b.resize(b.size() + 3); PutBE32At(b, 4, uint32_t(b.size() - 8)); PutBE32At(b, 16, 1u << 30); }, "runs past the end of \"FORM\""},
        {"walk leftover", none, [](Bytes& b) { b.resize(b.size() + 3); PutBE32At(b, 4, uint32_t(b.size() - 8)); }, "3 bytes left over"},
        {"short CMAP", [](MapParts& m) { m.cmap.resize(767); }, noEdit, "\"CMAP\" is 767 bytes"},
        {"short MPHD", [](MapParts& m) { m.noHeader = true; m.before.push_back(Chunk("MPHD", Bytes(23, 0))); }, noEdit, "shorter than 24"},
        {"short BKDT", [](MapParts& m) { m.bkdt.resize(3 * 32 + 31); }, noEdit, "\"BKDT\" is 127 bytes"},
        {"short BGFX", [](MapParts& m) { m.bgfx.resize(3 * G - 1); }, noEdit, "\"BGFX\" is 3071 bytes"},
        {"short BODY", [](MapParts& m) { m.body.resize(2499); }, noEdit, "layer 0 holds 2499 cells"},
        {"short LYR2", [](MapParts& m) { m.after.push_back(Chunk("LYR2", Bytes(4999, 0))); }, noEdit, "layer 2 holds 2499 cells"},
        {"no MPHD", [](MapParts& m) { m.noHeader = true; }, noEdit, "no \"MPHD\""},
        {"no CMAP", [](MapParts& m) { m.noPalette = true; }, noEdit, "no \"CMAP\""},
        {"no BKDT", [](MapParts& m) { m.noBlocks = true; }, noEdit, "no \"BKDT\""},
        {"no BGFX", [](MapParts& m) { m.noGraphics = true; }, noEdit, "no \"BGFX\""},
        {"no BODY", [](MapParts& m) { m.noBody = true; }, noEdit, "no \"BODY\""},
        {"small map", [](MapParts& m) { m.h.mapWidth = 49; m.body.resize(49 * 50); }, noEdit, "smaller than 50 x 50"},
        {"zero width", [](MapParts& m) { m.h.mapWidth = 0; }, noEdit, "negative or zero"},
        {"negative height", [](MapParts& m) { m.h.mapHeight = -50; }, noEdit, "negative or zero"},
        {"zero blocks", [](MapParts& m) { m.h.blockCount = 0; }, noEdit, "negative or zero"},
        {"no graphics", [](MapParts& m) { m.h.graphicCount = 0; }, noEdit, "graphicCount 0"},
        {"too many graphics", [](MapParts& m) { m.h.graphicCount = 1024; }, noEdit, "graphicCount 1024"},
        {"block size", [](MapParts& m) { m.h.blockWidth = 16; }, noEdit, "not 32 x 32"},
        {"depth", [](MapParts& m) { m.h.depth = 12; }, noEdit, "unsupported depth 12"},
        {"image 0 outside", [](MapParts& m) { m.bkdt[32 * 2 + 1] = 0x0C; }, noEdit, "block 2: image 0 offset 3072"},
        {"image 3 negative", [](MapParts& m) { m.bkdt[32 * 1 + 15] = 0x80; }, noEdit, "block 1: image 3 offset -"},
        {"frame names no record", [](MapParts& m) { m.andt = Andt({1, 4}, {{BANIM_LOOP, 0, 0, 0, 0, 2}}); }, noEdit, "frame-list entry 1 (128)"},
        {"frame between records", [](MapParts& m) { m.andt = Andt({1, 2}, {{BANIM_LOOP, 0, 0, 0, 0, 2}}); m.andt[8 + 4] = 40; }, noEdit, "frame-list entry 1 (40)"},
        {"position outside", [](MapParts& m) { m.andt = Andt({1, 2}, {{BANIM_LOOP, 0, 0, 0, 0, 3}}); }, noEdit, "position -28 lies outside"},
        {"current outside sequence", [](MapParts& m) { m.andt = Andt({1, 2}, {{BANIM_LOOP, 0, 0, 1, 0, 1}}); }, noEdit, "not a sequence"},
        {"first after end", [](MapParts& m) { m.andt = Andt({1, 2}, {{BANIM_LOOP, 0, 0, 1, 2, 1}}); }, noEdit, "not a sequence"},
        {"no terminator", [](MapParts& m) { m.andt = Chunk("ANDT", Bytes(32, 0)); }, noEdit, "no terminator slot"},
        {"frame list ragged", [](MapParts& m) { m.andt = Andt({1, 2}, {}); m.andt.insert(m.andt.begin() + 8, 2, 0); PutBE32At(m.andt, 4, 26); }, noEdit, "not a multiple of 4"},
        {"cell names no block", [](MapParts& m) { m.body[2499] = 4 * 32; }, noEdit, "cell (49, 49) of layer 0 holds 128"},
        {"cell names no animation", [](MapParts& m) { m.body[60] = -32; }, noEdit, "cell (10, 1) of layer 0 holds -32"},
        {"cell between animations", [](MapParts& m) { m.body[60] = -8; }, noEdit, "holds -8"},
        {"animation without ANDT", [](MapParts& m) { m.andt.clear(); }, noEdit, "holds -16"},
        {"door without animations", [](MapParts& m) { m.bkdt[32 * 3 + 28] = 24; }, noEdit, "block 3 opens door 1 (trigger 24) but animations 20 to 31"},
        {"short start", [](MapParts& m) { m.after.push_back(Chunk("STRT", Bytes(3, 0))); }, noEdit, "\"STRT\" is 3 bytes"},
        {"start past the right", [](MapParts& m) { m.after.push_back(Chunk("STRT", Cells({1571, 0}))); }, noEdit, "at 1571, 0, outside 0, 0 to 1570, 1558"},
        {"start past the bottom", [](MapParts& m) { m.after.push_back(Chunk("STRT", Cells({0, 1559}))); }, noEdit, "at 0, 1559"},
        {"start above", [](MapParts& m) { m.after.push_back(Chunk("STRT", Cells({10, -1}))); }, noEdit, "at 10, -1"},
    };
    for (const Refusal& c : cases) {
        MapParts m;
        c.change(m);
        Bytes b = m.Build();
        c.edit(b);
        EXPECT_EQ(Load(b), -1) << c.what;
        EXPECT_EQ(levelMap.loadError, MAPERR_BADFORMAT) << c.what;
        EXPECT_NE(std::string(LevelMapErrorText()).find(c.reason), std::string::npos)
            << c.what << ": " << LevelMapErrorText();
        // Whichever limit was broken, no layer or surface may stay behind.
        EXPECT_EQ(levelMap.layers[0], nullptr) << c.what;
        EXPECT_EQ(levelMap.blockSurfaces[0], nullptr) << c.what;
    }
}

// The largest start, 1570, 1558, is accepted here; one step further right or down is refused in
// the test above.
TEST_F(Loader, ALevelMayNameItsOwnStart) {
    struct Case {
        std::vector<Bytes> chunks;
        bool hasStart;
        int x, y;
    } cases[] = {
        {{}, false, 0, 0},
        {{Chunk("STRT", Cells({0, 0}))}, true, 0, 0},
        {{Chunk("STRT", Cells({1570, 1558}))}, true, 1570, 1558},
        {{Chunk("STRT", Cells({96, 64, 7}))}, true, 96, 64},                        // longer: the rest is ignored
        {{Chunk("STRT", Cells({1, 2})), Chunk("STRT", Cells({3, 4}))}, true, 3, 4},   // the later one counts
        {{Chunk("strt", Cells({1, 2}))}, false, 0, 0},                              // ids are case-sensitive
    };
    for (const Case& c : cases) {
        MapParts m;
        m.after = c.chunks;
        ASSERT_EQ(Load(m.Build()), 0) << LevelMapErrorText();
        EXPECT_EQ(levelMap.hasStart, c.hasStart) << c.chunks.size();
        if (!c.hasStart) continue;
        EXPECT_EQ(levelMap.startX, c.x);
        EXPECT_EQ(levelMap.startY, c.y);
    }
    // A map loaded after one with a start has none of its own unless it says so.
    MapParts with;
    with.after = {Chunk("STRT", Cells({5, 6}))};
    ASSERT_EQ(Load(with.Build()), 0);
    // Nothing is freed between the two loads, so the load itself has to clear the flag left by the
    // first map.
    ASSERT_EQ(Load(MapParts().Build()), 0);
    EXPECT_FALSE(levelMap.hasStart);
    FreeLevelMap();
    EXPECT_FALSE(levelMap.hasStart);
}

// Door 1 needs animations 20 to 31, so 31 records are just enough for triggers 23 and 25, while 35
// and 37 must fail with the same records.
TEST_F(Loader, DoorTriggersNeedTheirTwelveAnimations) {
    std::vector<AnimRecord> anims(31, AnimRecord{BANIM_NONE, 0, 0, 0, 0, 1});
    for (uint8_t trigger : {11, 13, 23, 25}) {
        MapParts m;
        // Byte 28 of a record is its trigger, after four 4-byte image offsets and 12 filler bytes.
        m.bkdt[32 * 3 + 28] = trigger;
        m.andt = Andt({1}, anims);
        EXPECT_EQ(Load(m.Build()), 0) << int(trigger) << ": " << LevelMapErrorText();
    }
    for (uint8_t trigger : {35, 37}) {
        MapParts m;
        m.bkdt[32 * 3 + 28] = trigger;
        m.andt = Andt({1}, anims);
        EXPECT_EQ(Load(m.Build()), -1) << int(trigger);
    }
    MapParts m;
    m.bkdt[32 * 3 + 28] = 14;   // codes between the doors' do nothing and need nothing
    m.andt.clear();
    // This cell held -16, which names animation 1; with ANDT gone it would get the map refused for
    // a reason that has nothing to do with the trigger.
    m.body[2] = 0;
    EXPECT_EQ(Load(m.Build()), 0) << LevelMapErrorText();
}

// The true-colour route maps every pixel onto the nearest colour of the level palette.
TEST_F(Loader, TrueColourGraphicsTakeTheNearestPaletteColour) {
    // The 15- and 16-bit pixels are high byte first, and their channels are shifted up to 8 bits:
    // 0x07E0 has green 63, and 63 * 4 = 252, while a 5-bit 31 becomes 31 * 8 = 248. The top bit of
    // a 15-bit pixel and the first byte of a 32-bit one do not count.
    struct Case { int depth; Bytes pixel; uint8_t r, g, b; } cases[] = {
        {16, {0xFF, 0xFF}, 248, 252, 248}, {15, {0x7F, 0xFF}, 248, 248, 248}, {15, {0xFC, 0x00}, 248, 0, 0},
        {16, {0x07, 0xE0}, 0, 252, 0}, {24, {10, 200, 30}, 10, 200, 30}, {32, {99, 10, 200, 30}, 10, 200, 30},
    };
    for (const Case& c : cases) {
        MapParts m;
        m.h.depth = int16_t(c.depth);
        m.h.graphicCount = 1;
        // The default offsets do not fit a single graphic: at 16 bits it is 2048 bytes long, so
        // offset 2048 lies outside. The cells are reset too, because the -16 among them needs the
        // animation that is dropped below.
        m.bkdt.clear();
        for (int i = 0; i < 4; ++i) Record(m.bkdt, 0, 0, 0, 0, 0, 0);
        m.body.assign(2500, 0);
        m.andt.clear();
        // Grey ramp, plus the expected colour at index 77.
        m.cmap.clear();
        for (int i = 0; i < 256; ++i) {
            uint8_t v = uint8_t(i == 77 ? 0 : i);
            m.cmap.insert(m.cmap.end(), {v, v, v});
        }
        // For 15-bit white, 248, 248, 248 now stands both here and at grey index 248, and the
        // lower index must win.
        m.cmap[77 * 3] = c.r;
        m.cmap[77 * 3 + 1] = c.g;
        m.cmap[77 * 3 + 2] = c.b;
        m.bgfx.clear();
        for (int p = 0; p < G; ++p) m.bgfx.insert(m.bgfx.end(), c.pixel.begin(), c.pixel.end());
        ASSERT_EQ(Load(m.Build()), 0) << LevelMapErrorText();
        const uint8_t expected = 77;   // exact match; a grey twin further up loses the tie
        EXPECT_EQ(Pixel(levelMap.blockSurfaces[0], 0, 0), expected) << "depth " << c.depth;
        EXPECT_EQ(Pixel(levelMap.blockSurfaces[0], 31, 31), expected) << "depth " << c.depth;
    }
}

// Graphics of a width that is not a multiple of 16 (surface rows padded) and, for true colour,
// whose rows of width * 3 bytes are not a multiple of 4.
TEST_F(Loader, UploadRowsOfAnyWidthLeavePaddingAlone) {
    for (int depth : {8, 24}) {
        FreeLevelMap();
        // levelMap is filled by hand because the loader refuses blocks that are not 32 x 32.
        levelMap.blockWidth = 5;
        levelMap.blockHeight = 3;
        levelMap.blockDepth = int16_t(depth);
        levelMap.graphicCount = 2;
        for (int i = 0; i < 256; ++i) levelMap.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        int bpp = depth / 8;
        levelMap.graphicsSize = size_t(2 * 5 * 3 * bpp);
        levelMap.graphics = static_cast<uint8_t*>(std::malloc(levelMap.graphicsSize));
        // Every byte of pixel n is n + 1, so a 24-bit pixel is a grey that the grey palette holds
        // at that same index, and both depths give the same surface bytes. Graphic 1 starts at
        // pixel 15, hence at value 16.
        for (size_t i = 0; i < levelMap.graphicsSize; ++i) levelMap.graphics[i] = uint8_t(i / bpp + 1);
        ASSERT_EQ(CreateBlockSurfaces(dd), 0) << depth;
        // Scribble over the padding and upload again: the padding must survive.
        SurfaceDesc d{};
        ASSERT_EQ(Lock(levelMap.blockSurfaces[1], nullptr, &d, DDLOCK_WAIT), DD_OK);
        // There must be padding to test, and a pitch below 5 would turn the memset length into a
        // huge size_t.
        ASSERT_GT(d.lPitch, 5);
        for (int y = 0; y < 3; ++y) std::memset(d.lpSurface + y * d.lPitch + 5, 0xC3, size_t(d.lPitch - 5));
        Unlock(levelMap.blockSurfaces[1]);
        ASSERT_EQ(UploadBlockGraphics(), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(Pixel(levelMap.blockSurfaces[0], x, y), 1 + x + 5 * y) << depth;
                EXPECT_EQ(Pixel(levelMap.blockSurfaces[1], x, y), 16 + x + 5 * y) << depth;
            }
        // Samples the first padding byte of the last row and the last one of the first row.
        EXPECT_EQ(Pixel(levelMap.blockSurfaces[1], 5, 2), 0xC3);
        EXPECT_EQ(Pixel(levelMap.blockSurfaces[1], d.lPitch - 1, 0), 0xC3);
    }
    FreeLevelMap();
}

TEST_F(Loader, RestoreRefillsLostSurfacesAndStopsAtTheFirstFailure) {
    MapParts m;
    ASSERT_EQ(Load(m.Build()), 0);
    Surface* const* s = levelMap.blockSurfaces;
    LoseAllSurfaces();
    EXPECT_NE(IsLost(s[0]), DD_OK);
    // The one failure hits surface 0 and is then used up, so the next call can restore all three.
    FailNextRestores(1);
    EXPECT_EQ(RestoreBlockSurfaces(), -1);
    EXPECT_NE(IsLost(s[1]), DD_OK);   // nothing after the failed surface was restored
    ASSERT_EQ(RestoreBlockSurfaces(), 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(IsLost(s[k]), DD_OK);
    // A restored surface does not get its old pixels back by itself, so this shows that they were
    // uploaded again: 50 + 3 + 2 = 55.
    EXPECT_EQ(Pixel(s[1], 3, 2), 55);
    EXPECT_EQ(Pixel(s[2], 0, 0), 100);
    SetDisplayMemoryAvailable(false);
    LoseAllSurfaces();
    EXPECT_EQ(RestoreBlockSurfaces(), -1);
    // Without this the restore that ends the test would fail as well.
    SetDisplayMemoryAvailable(true);
    LoseSurface(s[2]);
    SurfaceDesc d{};
    ASSERT_EQ(Lock(s[2], nullptr, &d, DDLOCK_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(UploadBlockGraphics(), -1);   // a failed lock fails the upload
    ASSERT_EQ(RestoreBlockSurfaces(), 0);
}

// The map is valid, but the null device makes the surface step fail. loadError stays MAPERR_NONE,
// so a caller must go by the return value; the error text is set all the same.
TEST_F(Loader, FailedSurfaceStepReleasesTheMapWithoutAFormatError) {
    MapParts m;
    Bytes b = m.Build();
    EXPECT_EQ(LoadLevelMap(b.data(), b.size(), nullptr), -1);
    EXPECT_EQ(levelMap.loadError, MAPERR_NONE);
    EXPECT_EQ(levelMap.layers[0], nullptr);
    EXPECT_EQ(levelMap.blockSurfaces[0], nullptr);
    EXPECT_STRNE(LevelMapErrorText(), "");
}

}  // namespace
