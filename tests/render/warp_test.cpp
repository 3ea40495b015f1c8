// Warp texture: start state and tables, the angle-0 grid, fetches inside the doubled picture, wrapping
// phases, a regression checksum, and the source file's exact length.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "file_writers.h"
#include "render/warp.h"
#include "res/resource_file.h"

namespace fs = std::filesystem;

namespace {

struct OwnedState {
    WarpState s{};
    OwnedState() { EXPECT_EQ(InitWarpState(&s, 64, 64), 0); }
    ~OwnedState() { FreeWarpState(&s); }
};

// A doubled 256 x 512 picture whose pixels are f(row, column) of the 256 x 256 original.
template <typename F>
std::vector<uint8_t> Doubled(F f) {
    std::vector<uint8_t> src(131072);
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 256; ++c) src[r * 256 + c] = uint8_t(f(r & 255, c));
    return src;
}

TEST(Warp, StartsPreAdvancedWithItsTables) {
    OwnedState st;
    EXPECT_EQ(st.s.width, 64);
    EXPECT_EQ(st.s.height, 64);
    EXPECT_EQ(st.s.angle, 912.0);
    EXPECT_EQ(st.s.phaseU, 18283776.0);
    EXPECT_EQ(st.s.phaseV, 22384128.0);
    const int32_t* t = st.s.trigTable;
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[32], 65536);
    EXPECT_EQ(t[64], 0);
    EXPECT_EQ(t[96], -65536);
    EXPECT_EQ(t[128 + 0], 65536);    // cos 0
    EXPECT_EQ(t[128 + 64], -65536);  // cos pi
    EXPECT_EQ(t[1], 3215);           // sin(pi / 64) * 65536 = 3215.7, truncated
    EXPECT_EQ(t[127], -3215);        // -3215.7: truncated toward zero, not down
    EXPECT_EQ(t[128 + 1], 65457);    // cos(pi / 64) * 65536 = 65457.07
    EXPECT_EQ(t[128 + 33], -3215);
}

TEST(Warp, AngleZeroSamplesOneSourceColumnPerRow) {
    OwnedState st;
    st.s.angle = 0.0;
    st.s.phaseU = 5.0 * 65536 + 1234;   // column 5
    st.s.phaseV = 9.0 * 65536;          // row 9
    // The picture shows the column in its pixel values, or the row.
    std::vector<uint8_t> byColumn = Doubled([](int, int c) { return c; });
    std::vector<uint8_t> byRow = Doubled([](int r, int) { return r; });
    std::vector<uint8_t> tex(4096), texRows(4096);
    WarpState copy = st.s;
    EXPECT_EQ(AdvanceWarp(&st.s, tex.data(), byColumn.data(), 100.0), 64);

    // rotCos 160000, rotSin 0: no column step; row step 625 (2.44 rows per pixel) plus the wobble.
    EXPECT_EQ(st.s.columnOffsets[0], 0x0200);   // 0 + 625 = 0x271, high byte only
    EXPECT_EQ(st.s.columnOffsets[1], 0x0400);   // 625 + 12 + 625 = 0x4EE
    for (int x = 0; x < 64; ++x) EXPECT_EQ(st.s.columnOffsets[64 + x], 0) << x;

    // Row y starts at column 5 + y * 160000 / 65536 plus the cosine wobble, all along the row.
    uint32_t u = 5u * 65536 + 1234;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) ASSERT_EQ(tex[y * 64 + x], (u >> 16) & 0xFF) << y << "," << x;
        u += uint32_t(copy.trigTable[128 + (y & 127)]) + 160000u;
    }
    AdvanceWarp(&copy, texRows.data(), byRow.data(), 100.0);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(texRows[x], (9 + (st.s.columnOffsets[x] >> 8)) & 0xFF) << x;
    EXPECT_GT(texRows[63] - texRows[0], 64 * 2);   // about 2.44 rows per pixel across the row

    // The state moved on after the picture: 0.2 angle units and the two drifts.
    EXPECT_DOUBLE_EQ(st.s.angle, 0.2);
    EXPECT_DOUBLE_EQ(st.s.phaseU, 5.0 * 65536 + 1234 + 5212.48);
    EXPECT_DOUBLE_EQ(st.s.phaseV, 9.0 * 65536 + 6381.44);
}

TEST(Warp, FetchesStayInsideTheDoubledPicture) {
    // The doubled picture holds no 0, and 0 lies on both sides of it: any fetch outside shows up.
    std::vector<uint8_t> guarded(3 * 131072, 0);
    uint8_t* src = guarded.data() + 131072;
    for (int i = 0; i < 131072; ++i) src[i] = uint8_t(1 + (i * 7 + (i >> 8)) % 255);
    OwnedState st;
    std::vector<uint8_t> tex(4096);
    const double phases[] = {0.0, 2147483647.0, 2147483648.0 + 40000.0, 4294967295.0, 4294967296.0 + 123456.7,
                             3.0 * 4294967296.0 - 1.0, 1e12};
    for (double pu : phases) {
        for (double pv : phases) {
            for (int angle = 0; angle < 1024; angle += 17) {
                st.s.angle = angle + 0.5;
                st.s.phaseU = pu;
                st.s.phaseV = pv;
                AdvanceWarp(&st.s, tex.data(), src, 100.0);
                for (int i = 0; i < 4096; ++i)
                    ASSERT_NE(tex[i], 0) << "angle " << angle << " phases " << pu << " " << pv << " pixel " << i;
            }
        }
    }
}

TEST(Warp, PhasesWrapThroughTheLow32BitsPastTwoToThe31And32) {
    std::vector<uint8_t> byColumn = Doubled([](int, int c) { return c; });
    std::vector<uint8_t> byRow = Doubled([](int r, int) { return r; });
    struct Case { double phase; int cell; } cases[] = {
        {2147483648.0 + 3 * 65536 + 100, 3},            // 0x8003.... : bits 16-23 give 3
        {2147483648.0 - 65536 + 10, 255},               // just below 2^31
        {4294967296.0 + 7 * 65536 + 0.5, 7},            // past 2^32: wraps to 0x0007....
        {3 * 4294967296.0 + 200 * 65536 + 65535.9, 200},
    };
    std::vector<uint8_t> tex(4096);
    for (const Case& c : cases) {
        OwnedState st;
        st.s.angle = 0.0;
        st.s.phaseU = c.phase;
        st.s.phaseV = 0.0;
        AdvanceWarp(&st.s, tex.data(), byColumn.data(), 100.0);
        EXPECT_EQ(tex[0], c.cell) << "phaseU " << c.phase;
        st.s.angle = 0.0;
        st.s.phaseU = 0.0;
        st.s.phaseV = c.phase;
        AdvanceWarp(&st.s, tex.data(), byRow.data(), 100.0);
        EXPECT_EQ(tex[0], (c.cell + 2) & 0xFF) << "phaseV " << c.phase;   // offset 0 is two rows down
    }
}

TEST(Warp, FirstTexturesFromAFixedSourceKeepTheirChecksum) {
    std::vector<uint8_t> src = Doubled([](int r, int c) { return (r * 3) ^ (c * 5) ^ ((r * c) >> 6); });
    OwnedState st;
    std::vector<uint8_t> tex(4096);
    uint32_t hash = 2166136261u;
    for (int step = 0; step < 50; ++step) {
        ASSERT_EQ(AdvanceWarp(&st.s, tex.data(), src.data(), 100.0), 64);
        for (uint8_t b : tex) hash = (hash ^ b) * 16777619u;
    }
    EXPECT_EQ(hash, 1434478245u);
}

// The program's own start: the source file from the working directory, refused unless it is
// exactly one 256 x 256 sheet.
class WarpFile : public ::testing::Test {
protected:
    fs::path dir, oldCwd;
    void SetUp() override {
        oldCwd = fs::current_path();
        dir = fs::temp_directory_path() / ("vx_warp_" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        SetPackFallbackFolders(dir.string().c_str(), dir.string().c_str());
    }
    void TearDown() override {
        FreeWarpTexture();
        SetPackFallbackFolders(nullptr, nullptr);
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }
};

TEST_F(WarpFile, LoadsTheSourceTwiceOneCopyBelowTheOther) {
    Bytes pixels(65536);
    for (int i = 0; i < 65536; ++i) pixels[i] = uint8_t(i * 31 + (i >> 8));
    ASSERT_TRUE(WriteWholeFile("PARALAYR.GFX", BuildSpriteSheet(256, 256, 1, pixels)));
    ASSERT_EQ(CreateWarpTexture(), 0) << WarpErrorText();
    ASSERT_NE(warpSource, nullptr);
    ASSERT_NE(warpTexture, nullptr);
    for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(warpSource[i], pixels[i]) << i;
        ASSERT_EQ(warpSource[65536 + i], pixels[i]) << i;
    }
    // Before the first step the texture already shows the first step's picture.
    std::vector<uint8_t> first(warpTexture, warpTexture + 4096);
    EXPECT_EQ(StepWarpTexture(100.0), 64);
    EXPECT_EQ(std::vector<uint8_t>(warpTexture, warpTexture + 4096), first);
    StepWarpTexture(100.0);
    EXPECT_NE(std::vector<uint8_t>(warpTexture, warpTexture + 4096), first);
    FreeWarpTexture();
    EXPECT_EQ(warpSource, nullptr);
    EXPECT_EQ(warpTexture, nullptr);
    FreeWarpTexture();
}

TEST_F(WarpFile, RefusesAnyOtherLengthAndSaysWhy) {
    for (size_t length : {size_t(0), size_t(16), size_t(65551), size_t(65553), size_t(131088)}) {
        std::FILE* f = std::fopen("PARALAYR.GFX", "wb");
        ASSERT_NE(f, nullptr);
        Bytes bytes(length, 7);
        if (length) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, length, f), length);
        }
        std::fclose(f);
        EXPECT_EQ(CreateWarpTexture(), -1) << length;
        EXPECT_NE(std::string(WarpErrorText()).find(std::to_string(length) + " bytes"), std::string::npos)
            << WarpErrorText();
        EXPECT_EQ(warpSource, nullptr);
        EXPECT_EQ(warpTexture, nullptr);
    }
    fs::remove("PARALAYR.GFX");
    EXPECT_EQ(CreateWarpTexture(), -1);
    EXPECT_NE(std::string(WarpErrorText()).find("PARALAYR.GFX"), std::string::npos);
}

}  // namespace
