// The generated levels: header, doors and their animations, the start position, the palette, blocks the game relies on.
#include <gtest/gtest.h>

#include <map>

#include "data_set_fixture.h"

namespace {

// Decodes LEVEL01.FMP with a small parser of its own and checks that header, blocks, animations
// and cells fit together and carry the trigger and animation numbers the doors need. Level::Load
// cuts the file into chunks by name, then fills the block, animation and cell lists from them; At
// follows a cell to the block it shows. One Level, loaded once before the first test, is shared by
// the whole suite, so a test must not change what it holds.
struct Block {
    uint32_t images[4];
    uint8_t trigger, flags;
};
struct Anim {
    int8_t mode;
    std::vector<int> frames;   // block indices from first to end
};

// An independent reader of the chunked level file, just enough for the checks below.
struct Level {
    std::map<std::string, FileBytes> chunks;
    int width = 0, height = 0, blockW = 0, blockH = 0, depth = 0, blockCount = 0, graphicCount = 0;
    std::vector<Block> blocks;
    std::map<int, Anim> anims;   // by animation number
    std::vector<int16_t> cells;

    // Returns false on a wrong signature, a size that does not match or a chunk running past the
    // end. The lists are appended to, so call it once per object.
    bool Load(const FileBytes& f) {
        if (f.size() < 12 || std::string(f.begin(), f.begin() + 4) != "FORM" || std::string(f.begin() + 8, f.begin() + 12) != "FMAP")
            return false;
        // The stored size leaves out the first 8 bytes: a 1000-byte file stores 992. Sizes are
        // big-endian, while the fields inside the chunks read below are little-endian.
        if (Be32(f, 4) + 8 != f.size()) return false;
        size_t pos = 12;
        while (pos + 8 <= f.size()) {
            std::string id(f.begin() + pos, f.begin() + pos + 4);
            uint32_t n = Be32(f, pos + 4);
            if (pos + 8 + n > f.size()) return false;
            chunks[id] = FileBytes(f.begin() + pos + 8, f.begin() + pos + 8 + n);
            // Chunks follow each other with no padding byte after an odd length.
            pos += 8 + n;
        }
        if (pos != f.size()) return false;
        const FileBytes& h = chunks["MPHD"];
        if (h.size() < 24) return false;
        width = int16_t(Le16(h, 4)), height = int16_t(Le16(h, 6)), blockW = int16_t(Le16(h, 12));
        blockH = int16_t(Le16(h, 14)), depth = int16_t(Le16(h, 16)), blockCount = int16_t(Le16(h, 20));
        graphicCount = int16_t(Le16(h, 22));
        const FileBytes& b = chunks["BKDT"];
        // A block record takes 32 bytes: four image offsets at 0, 4, 8 and 12, the trigger at 28
        // and the flags at 31.
        for (int i = 0; i < blockCount && size_t(32 * i + 32) <= b.size(); ++i)
            blocks.push_back({{Le32(b, 32 * i), Le32(b, 32 * i + 4), Le32(b, 32 * i + 8), Le32(b, 32 * i + 12)},
                              b[32 * i + 28], b[32 * i + 31]});
        const FileBytes& a = chunks["ANDT"];
        const int32_t N = int32_t(a.size());
        for (int n = 1; 16 * n <= N; ++n) {
            // Records are numbered backwards from the end of the chunk: with N = 320, animation 1
            // sits at 304 and animation 2 at 288. A first byte of 0xFF ends the list.
            size_t rec = size_t(N - 16 * n);
            if (a[rec] == 0xFF) break;
            // Both are offsets from the chunk's end, so they are negative: with N = 320, first
            // -320 and end -308 give the entries at 0, 4 and 8, three frames. An entry of 96 means
            // block 3.
            int32_t first = int32_t(Le32(a, rec + 8)), end = int32_t(Le32(a, rec + 12));
            Anim anim{int8_t(a[rec]), {}};
            for (int32_t e = N + first; e < N + end; e += 4) anim.frames.push_back(int(Le32(a, size_t(e)) / 32));
            anims[n] = anim;
        }
        const FileBytes& body = chunks["BODY"];
        for (size_t i = 0; i + 1 < body.size(); i += 2) cells.push_back(int16_t(Le16(body, i)));
        return true;
    }
    // The block a cell shows at rest, as the game finds it before any animation has stepped.
    const Block& At(int x, int y) const {
        int v = cells[size_t(y) * width + x];
        // Cell values of 0 and up are byte offsets into the blocks, so 64 is block 2; negative
        // ones name an animation, so -128 is animation 8.
        if (v >= 0) return blocks[v / 32];
        const Anim& a = anims.at(-v / 16);
        // Modes 2 and 6 start from their last frame. The frame list must not be empty.
        return blocks[(a.mode == 2 || a.mode == 6) ? a.frames.back() : a.frames.front()];
    }
};

// What the checks of every level need to know of one.
struct LevelCase {
    const char* file;
    int startX, startY;   // the robot's start: the game's fixed one, or the level's "STRT"
    int startRoom;        // pixels around the robot at its start with neither a wall nor the warp
};
const LevelCase LEVELS[] = {
    {"LEVEL01.FMP", 800, 1520, 64},   // the landing deck
    {"LEVEL02.FMP", 769, 1440, 64},   // the foot of the shaft
    {"LEVEL03.FMP", 801, 1440, 24},   // a room of the maze, three blocks wide
};

// The checks of every level of the data set.
class EveryLevel : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override { ASSERT_TRUE(level.Load(ReadDataFile(GetParam().file))) << GetParam().file; }
    Level level;
};

// The checks that hold for the first level, whose layout the rest of the game was tuned on.
class LevelData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(level.Load(ReadDataFile("LEVEL01.FMP"))); }
    static Level level;
};
Level LevelData::level;

constexpr uint8_t SOLID = 0x01, STOPSHOTS = 0x02, SEETHROUGH = 0x10;

TEST_P(EveryLevel, HeaderDescribesA50By50MapOf32PixelBlocks) {
    EXPECT_EQ(level.width, 50);
    EXPECT_EQ(level.height, 50);
    EXPECT_EQ(level.blockW, 32);
    EXPECT_EQ(level.blockH, 32);
    EXPECT_EQ(level.depth, 8);
    for (const char* id : {"MPHD", "CMAP", "BKDT", "ANDT", "BGFX", "BODY"}) EXPECT_TRUE(level.chunks.count(id)) << id;
    EXPECT_EQ(level.chunks["CMAP"].size(), 768u);
    EXPECT_EQ(level.chunks["BGFX"].size(), size_t(level.graphicCount) * 32 * 32);
    EXPECT_EQ(level.chunks["BKDT"].size(), size_t(level.blockCount) * 32);
    EXPECT_EQ(level.cells.size(), 2500u);
    EXPECT_LE(level.graphicCount, 1023);
}

TEST_P(EveryLevel, PaletteHasBlackAtZeroAndWhiteAt255) {
    const FileBytes& p = level.chunks["CMAP"];
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
    EXPECT_EQ(p[765] & p[766] & p[767], 255);
}

TEST_P(EveryLevel, EveryReferenceStaysInsideItsData) {
    const uint32_t g = 32 * 32;
    for (size_t i = 0; i < level.blocks.size(); ++i)
        for (uint32_t off : level.blocks[i].images) {
            EXPECT_EQ(off % g, 0u) << "block " << i;
            EXPECT_LT(off / g, uint32_t(level.graphicCount)) << "block " << i;
        }
    for (const auto& [n, a] : level.anims) {
        EXPECT_FALSE(a.frames.empty()) << "animation " << n;
        for (int f : a.frames) EXPECT_LT(f, level.blockCount) << "animation " << n;
    }
    for (int16_t v : level.cells) {
        if (v >= 0) {
            EXPECT_LT(v / 32, level.blockCount);
        } else {
            EXPECT_TRUE(level.anims.count(-v / 16)) << "cell value " << v;
        }
    }
}

TEST_P(EveryLevel, BlockZeroIsEmptyAndNoCellUsesIt) {
    const Block& b = level.blocks[0];
    EXPECT_EQ(b.images[0] | b.images[1] | b.images[2] | b.images[3], 0u);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.trigger, 0);
    for (size_t i = 0; i < level.cells.size(); ++i) EXPECT_NE(level.cells[i], 0) << "cell " << i % 50 << "," << i / 50;
}

TEST_P(EveryLevel, StartPositionIsOpenFloorWithRoomAround) {
    const LevelCase& c = GetParam();
    if (std::string(c.file) == "LEVEL01.FMP") {
        EXPECT_EQ(level.chunks.count("STRT"), 0u) << "the first level keeps the game's fixed start";
    } else {
        const FileBytes& start = level.chunks["STRT"];
        ASSERT_EQ(start.size(), 4u);
        EXPECT_EQ(int16_t(Le16(start, 0)), c.startX);
        EXPECT_EQ(int16_t(Le16(start, 2)), c.startY);
    }
    // The robot's sprite at its start and everything its probes touch, with room around.
    for (int y = c.startY - c.startRoom; y < c.startY + 42; y += 4)
        for (int x = c.startX - c.startRoom; x < c.startX + 30 + c.startRoom; x += 4) {
            const Block& b = level.At(x / 32, y / 32);
            EXPECT_EQ(b.flags & SOLID, 0) << "solid at " << x << "," << y;
            EXPECT_EQ(b.flags & SEETHROUGH, 0) << "see-through at " << x << "," << y;
        }
}

// The sheets and the font are drawn in the first level's palette: every level keeps the ramps they use.
TEST_P(EveryLevel, KeepsTheColoursOfTheSpritesAndTheFont) {
    Level first;
    ASSERT_TRUE(first.Load(ReadDataFile("LEVEL01.FMP")));
    const FileBytes &mine = level.chunks["CMAP"], &theirs = first.chunks["CMAP"];
    ASSERT_EQ(mine.size(), theirs.size());
    // Ramps (16 entries from 1 + 16 * ramp): deep blue, cyan, green, red, orange, violet, brass, grey.
    for (int ramp : {4, 5, 6, 7, 8, 9, 10, 14})
        for (int i = 1 + 16 * ramp; i < 17 + 16 * ramp; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(mine[3 * i + k], theirs[3 * i + k]) << "entry " << i;
    EXPECT_EQ(FileBytes(mine.begin() + 3 * 241, mine.end()), FileBytes(theirs.begin() + 3 * 241, theirs.end()))
        << "the spare colours and white";
    if (std::string(GetParam().file) != "LEVEL01.FMP") {
        EXPECT_NE(mine, theirs) << "a look of its own";
    }
}

INSTANTIATE_TEST_SUITE_P(DataSet, EveryLevel, ::testing::ValuesIn(LEVELS),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.file).substr(0, 7);
                         });

TEST_F(LevelData, EnemiesCanArriveFromOutsideTheStartView) {
    // The view at the start is (495, 1120)-(1135, 1600); blobs come in above, left and right of it.
    auto open = [](int x, int y) { return !(level.At(x / 32, y / 32).flags & SOLID); };
    int above = 0, left = 0, right = 0;
    // 27 sample points 68 pixels above the view; more than 10 must be open. Each side below gets
    // 19 points, of which more than 8 must be open.
    for (int x = 495 - 100; x < 495 + 740; x += 32) above += open(x, 1120 - 40 - 28);
    for (int y = 1120 - 100; y < 1600; y += 32) left += open(495 - 40 - 32, y), right += open(495 + 680, y);
    EXPECT_GT(above, 10);
    EXPECT_GT(left, 8);
    EXPECT_GT(right, 8);
}

TEST_P(EveryLevel, DoorsCarryTheirTriggersOnTheBottomRowAndAnimateOpenAndShut) {
    for (int d = 0; d < 3; ++d) {
        // Find the door's bottom row by its trigger codes: left, middle, right in one row.
        int fx = -1, fy = -1;
        for (int y = 0; y < 50 && fx < 0; ++y)
            for (int x = 0; x + 2 < 50; ++x)
                if (level.At(x, y).trigger == 11 + 12 * d && level.At(x + 1, y).trigger == 12 + 12 * d &&
                    level.At(x + 2, y).trigger == 13 + 12 * d) {
                    fx = x, fy = y;
                    break;
                }
        ASSERT_GE(fx, 0) << "door " << d << " has no trigger row";
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(level.At(fx + k, fy).flags & SOLID) << "closed door " << d << " is solid";
            EXPECT_EQ(level.At(fx + k, fy - 1).trigger, 0) << "top row of door " << d;
        }
        for (int cell = 0; cell < 6; ++cell) {
            bool bottom = cell >= 3;
            ASSERT_TRUE(level.anims.count(8 + 12 * d + cell) && level.anims.count(14 + 12 * d + cell));
            const Anim& opening = level.anims.at(8 + 12 * d + cell);
            const Anim& closing = level.anims.at(14 + 12 * d + cell);
            EXPECT_EQ(opening.mode, 4) << "opening animations hold their last frame";
            EXPECT_EQ(closing.mode, 4) << "closing animations hold their last frame";
            for (int f : opening.frames) EXPECT_EQ(level.blocks[f].trigger, 0) << "door " << d << " cell " << cell;
            EXPECT_EQ(level.blocks[opening.frames.back()].flags & SOLID, 0) << "door " << d << " ends open";
            const Block& shut = level.blocks[closing.frames.back()];
            for (size_t i = 0; i + 1 < closing.frames.size(); ++i)
                EXPECT_EQ(level.blocks[closing.frames[i]].trigger, 0) << "door " << d << " cell " << cell;
            if (bottom) {
                EXPECT_TRUE(shut.flags & SOLID) << "door " << d << " ends shut";
                EXPECT_TRUE(shut.flags & STOPSHOTS);
                EXPECT_EQ(shut.trigger, 11 + 12 * d + cell - 3);
                // The closed door in the map is what the closing animation ends on.
                const Block& inMap = level.At(fx + cell - 3, fy);
                EXPECT_EQ(inMap.trigger, shut.trigger);
                EXPECT_EQ(inMap.images[0], shut.images[0]);
            } else {
                EXPECT_EQ(shut.trigger, 0);
                EXPECT_EQ(shut.flags & SOLID, 0) << "the lintel row stays walkable";
                EXPECT_NE(shut.images[1], 0u) << "the lintel is drawn in front of the robot";
            }
        }
    }
}

TEST_P(EveryLevel, AmbientAnimationsUseSeveralModesAtCalmRates) {
    std::map<int, int> modes;
    for (const auto& [n, a] : level.anims) {
        if (n >= 8 && n <= 43) continue;
        ++modes[a.mode];
        const FileBytes& andt = level.chunks["ANDT"];
        int reload = andt[andt.size() - 16 * n + 1];
        EXPECT_GE(reload, 7) << "animation " << n;
        EXPECT_LE(reload, 19) << "animation " << n;
    }
    EXPECT_GE(modes.size(), 3u) << "loop, loopback and ping-pong at least";
    EXPECT_TRUE(modes.count(1));
    EXPECT_TRUE(modes.count(2));
    EXPECT_TRUE(modes.count(5) || modes.count(6));
}

TEST_F(LevelData, HasSeeThroughFloorObstaclesShotsFlyOverAndForegroundWallTops) {
    int glass = 0, low = 0, walls = 0, tops = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const Block& b = level.At(x, y);
            if ((b.flags & SEETHROUGH) && !(b.flags & SOLID)) ++glass;
            if ((b.flags & SOLID) && !(b.flags & STOPSHOTS) && !(b.flags & SEETHROUGH)) ++low;
            if ((b.flags & SOLID) && (b.flags & STOPSHOTS)) ++walls;
            if (!(b.flags & SOLID) && b.images[1]) ++tops;
        }
    EXPECT_GT(glass, 50);
    EXPECT_GT(low, 50);
    EXPECT_GT(walls, 200);
    EXPECT_GT(tops, 60);
    // See-through blocks need holes (index 0) for the warp to show.
    const FileBytes& g = level.chunks["BGFX"];
    for (const Block& b : level.blocks)
        if (b.flags & SEETHROUGH) {
            int holes = 0;
            for (uint32_t i = 0; i < 1024; ++i) holes += g[b.images[0] + i] == 0;
            EXPECT_GT(holes, 100);
        }
}

}  // namespace
