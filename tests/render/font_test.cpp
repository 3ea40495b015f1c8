// Bitmap font: the row codes, pen advance, refusal of damaged files, characters without a glyph and
// clipping to the locked surface.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "file_writers.h"
#include "render/font.h"
#include "res/resource_file.h"

namespace {

// One glyph: its width byte, then 21 rows of codes.
Bytes Glyph(int width, const std::vector<Bytes>& rows) {
    Bytes g = {uint8_t(width)};
    for (int r = 0; r < FONT_HEIGHT; ++r) {
        const Bytes& row = r < int(rows.size()) ? rows[r] : rows.back();
        g.insert(g.end(), row.begin(), row.end());
    }
    return g;
}

// A width-w glyph that is transparent everywhere.
Bytes Blank(int width) { return Glyph(width, {{uint8_t(-width)}}); }

// A font file: the glyphs given by character code, every other code a blank of width 4.
Bytes Font(const std::map<int, Bytes>& glyphs) {
    Bytes table, data;
    for (int k = 32; k < 128; ++k) {
        PutLE32(table, uint32_t(data.size()));
        auto it = glyphs.find(k);
        Bytes g = it != glyphs.end() ? it->second : Blank(4);
        data.insert(data.end(), g.begin(), g.end());
    }
    table.insert(table.end(), data.begin(), data.end());
    return table;
}

int Load(const Bytes& file) {
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(file.size() ? file.size() : 1));
    if (!file.empty()) std::memcpy(copy, file.data(), file.size());
    return LoadFontFromMemory(copy, file.size());
}

// A small locked-surface stand-in with a wide pitch and guard bytes all round.
struct Canvas {
    static constexpr int W = 40, H = 30, PITCH = 48, GUARD = 4096;
    std::vector<uint8_t> memory = std::vector<uint8_t>(GUARD + PITCH * H + GUARD, 0xAA);
    SurfaceDesc desc{};
    Canvas() {
        desc.dwWidth = W;
        desc.dwHeight = H;
        desc.lPitch = PITCH;
        desc.lpSurface = memory.data() + GUARD;
        for (int y = 0; y < H; ++y) std::memset(desc.lpSurface + y * PITCH, 0, W);
    }
    uint8_t At(int x, int y) const { return desc.lpSurface[y * PITCH + x]; }
    std::string Row(int y, int x0, int n) const {
        std::string s;
        for (int x = x0; x < x0 + n; ++x) s += At(x, y) ? char('0' + At(x, y)) : '.';
        return s;
    }
    // Bytes outside the W x H pixels (the guard areas and the pitch padding) still hold 0xAA.
    bool OutsideUntouched() const {
        for (size_t i = 0; i < memory.size(); ++i) {
            long off = long(i) - GUARD;
            bool inside = off >= 0 && off < long(PITCH) * H && off % PITCH < W;
            if (!inside && memory[i] != 0xAA) return false;
        }
        return true;
    }
};

class Font_ : public ::testing::Test {
protected:
    void TearDown() override { FreeFont(); }
};
using FontCodes = Font_;

TEST_F(FontCodes, SkipZeroAndLiteralRuns) {
    std::vector<Bytes> rows = {
        {0xFE, 2, 5, 6, 0xFF, 1, 7},   // skip 2, two pixels, skip 1, one pixel: w 6 reached
        {0, 0, 3, 1, 2, 3, 0xFD},      // zeros consume a byte and draw nothing
        {4, 1, 1, 1, 1, 3, 2, 2, 2},   // the second literal overshoots w (7 > 6): the row ends there
        {0xFA},
    };
    ASSERT_EQ(Load(Font({{'A', Glyph(6, rows)}, {'B', Glyph(1, {{1, 9}})}})), 0) << FontErrorText();
    Canvas c;
    for (int y = 0; y < 4; ++y) std::memset(c.desc.lpSurface + y * Canvas::PITCH, 8, Canvas::W);
    DrawFontString(&c.desc, "A", 1, 0);
    EXPECT_EQ(c.Row(0, 0, 10), "8885687888");   // skipped columns keep what was below
    EXPECT_EQ(c.Row(1, 0, 10), "8123888888");
    EXPECT_EQ(c.Row(2, 0, 10), "8111122288");
    EXPECT_EQ(c.Row(3, 0, 10), "8888888888");
    // Row 2's overshoot did not swallow row 3's code: the rows after it decode as blanks.
    EXPECT_EQ(c.Row(20, 0, 10), "..........");
    EXPECT_TRUE(c.OutsideUntouched());
}

TEST_F(FontCodes, PenMovesByWidthLessTwoAndOverlapsShowThroughSkips) {
    ASSERT_EQ(Load(Font({{'A', Glyph(10, {{10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}})},
                         {'B', Glyph(4, {{0xFE, 2, 2, 2}})},
                         {'C', Glyph(1, {{1, 3}})}})), 0);
    Canvas c;
    DrawFontString(&c.desc, "ABC", 2, 5);
    // A at 2..11; B at 2 + 8 = 10, skipping two columns over A's last two; C at 10 + 2 = 12.
    EXPECT_EQ(c.Row(5, 0, 16), "..111111111132..");   // C drawn over B's first pixel at 12
    Canvas d;
    DrawFontString(&d.desc, "CA", 0, 0);   // C (width 1) moves the pen to -1: A loses a column
    EXPECT_EQ(d.Row(0, 0, 12), "111111111...");
    EXPECT_TRUE(d.OutsideUntouched());
    EXPECT_TRUE(c.OutsideUntouched());
    // A glyph of width 0 (a file's last byte here) loads, draws nothing and moves the pen by -2.
    ASSERT_EQ(Load(Font({{'A', Glyph(10, {{10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}})}, {'C', Glyph(1, {{1, 3}})},
                         {127, Bytes{0}}})), 0) << FontErrorText();
    Canvas e;
    DrawFontString(&e.desc, "A\x7f" "C", 2, 0);
    EXPECT_EQ(e.Row(0, 0, 14), "..1111113111..");   // C at 2 + 8 - 2 = 8, over A
    EXPECT_TRUE(e.OutsideUntouched());
}

TEST_F(FontCodes, CharactersWithoutAGlyphDrawNothing) {
    ASSERT_EQ(Load(Font({{'A', Glyph(3, {{3, 1, 1, 1}})}})), 0);
    Canvas c;
    DrawFontString(&c.desc, "\x01" "A\x7f\x80\xff\n" "A", 0, 0);
    // 127 is the last glyph (a blank of width 4 here), so it moves the pen by 2; the rest do nothing.
    EXPECT_EQ(c.Row(0, 0, 8), "111111..");
    EXPECT_TRUE(c.OutsideUntouched());
}

TEST_F(FontCodes, DrawingNeverLeavesTheSurface) {
    Bytes wide(21, 5), overshoot(128, 1);
    wide[0] = 20;
    overshoot[0] = 0x7F;   // 127 pixels from a glyph 3 wide
    ASSERT_EQ(Load(Font({{'W', Glyph(20, {wide})}, {'O', Glyph(3, {overshoot})}})), 0) << FontErrorText();
    const int places[][2] = {{-25, -25}, {-5, -3}, {30, 20}, {39, 29}, {0, 29}, {-1000000, 5}, {5, 1000000},
                             {2147483000, 0}, {-2147483000, -2147483000}, {10, 10}};
    for (const auto& p : places) {
        Canvas c;
        DrawFontString(&c.desc, "WOWOWWOOW", p[0], p[1]);
        EXPECT_TRUE(c.OutsideUntouched()) << p[0] << "," << p[1];
    }
    Canvas c;
    DrawFontString(&c.desc, "W", -5, -3);
    EXPECT_EQ(c.At(0, 0), 5);    // column 5, row 3 of the glyph
    EXPECT_EQ(c.At(14, 17), 5);
    EXPECT_EQ(c.At(15, 0), 0);
    EXPECT_EQ(c.At(0, 18), 0);
}

TEST_F(FontCodes, DamagedFilesAreRefusedWithAReason) {
    Bytes good = Font({});
    auto withOffset = [&](int k, int32_t offset) {
        Bytes f = good;
        for (int b = 0; b < 4; ++b) f[4 * (k - 32) + b] = uint8_t(uint32_t(offset) >> (8 * b));
        return f;
    };
    Bytes truncated = good;
    truncated.pop_back();
    Bytes longLiteral = Font({{'~' + 1, Glyph(2, {{0x7F}})}});   // the last glyph: 127 bytes claimed
    Bytes zerosToTheEnd = Font({{127, Bytes{2, 0, 0, 0}}});     // zeros never reach the width
    struct Case { const char* name; Bytes file; const char* reason; } cases[] = {
        {"empty", {}, "too short"},
        {"table only, cut", Bytes(good.begin(), good.begin() + 383), "too short"},
        {"table without glyphs", Bytes(good.begin(), good.begin() + 384), "outside the file"},
        {"negative offset", withOffset('A', -1), "outside the file"},
        {"offset past the end", withOffset('z', int32_t(good.size())), "outside the file"},
        {"huge offset", withOffset(' ', 0x7FFFFFFF), "outside the file"},
        {"last glyph cut short", truncated, "past the end"},
        {"literal past the end", longLiteral, "past the end"},
        {"zero codes to the end", zerosToTheEnd, "past the end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.file), -1) << c.name;
        EXPECT_NE(std::string(FontErrorText()).find(c.reason), std::string::npos) << c.name << ": " << FontErrorText();
        Canvas canvas;
        DrawFontString(&canvas.desc, "ABC", 0, 0);   // nothing is loaded: nothing drawn
        EXPECT_EQ(canvas.Row(0, 0, 10), "..........") << c.name;
    }
    EXPECT_EQ(Load(good), 0) << FontErrorText();
    EXPECT_EQ(Load(withOffset('B', 0)), 0);   // glyphs may share their bytes
}

TEST_F(FontCodes, LoadFontReadsTheFileByNameOrSaysWhatIsMissing) {
    namespace fs = std::filesystem;
    fs::path old = fs::current_path();
    fs::path dir = fs::temp_directory_path() / ("vx_font_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    SetPackFallbackFolders(dir.string().c_str(), dir.string().c_str());
    EXPECT_EQ(LoadFont(), -1);
    EXPECT_NE(std::string(FontErrorText()).find("ARB11I.FNT"), std::string::npos) << FontErrorText();
    ASSERT_TRUE(WriteWholeFile("ARB11I.FNT", Font({{'A', Glyph(3, {{3, 1, 1, 1}})}})));
    EXPECT_EQ(LoadFont(), 0) << FontErrorText();
    Canvas c;
    DrawFontString(&c.desc, "A", 0, 0);
    EXPECT_EQ(c.Row(0, 0, 4), "111.");
    ASSERT_TRUE(WriteWholeFile("ARB11I.FNT", Bytes(100, 0)));
    EXPECT_EQ(LoadFont(), -1);
    EXPECT_NE(std::string(FontErrorText()).find("too short"), std::string::npos) << FontErrorText();
    SetPackFallbackFolders(nullptr, nullptr);
    fs::current_path(old);
    fs::remove_all(dir);
}

}  // namespace
