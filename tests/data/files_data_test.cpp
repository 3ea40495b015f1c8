// The generated sheets, font, sounds and pack: the sizes and layouts the game takes for granted.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "data_set_fixture.h"
#include "file_writers.h"
#include "png_io.h"
#include "support/test_system.h"

namespace {

// The first twelve bytes of a sheet. Pixels start at byte 16, one byte each, row by row and frame
// after frame, so pixel (x, y) of frame i is at 16 + (i * frameHeight + y) * width + x.
struct SheetHeader {
    int width, frameHeight, frameCount;
};
// The file must hold at least twelve bytes, because Le32 does not check its range.
SheetHeader HeaderOf(const FileBytes& f) {
    return {int(int32_t(Le32(f, 0))), int(int32_t(Le32(f, 4))), int(int32_t(Le32(f, 8)))};
}

TEST(SheetData, SizesMatchWhatTheGameUses) {
    struct Case {
        const char* name;
        int width, frameHeight, minFrames, maxFrames;
    } cases[] = {
        {"ROBOT.GFX", 30, 42, 8, 8},     {"REDBLOB.GFX", 32, 28, 6, 8}, {"BLUEBLOB.GFX", 32, 28, 6, 8},
        {"FIREBLOB.GFX", 16, 16, 4, 8},  {"BULLET1.GFX", 0, 0, 2, 2},   {"BULLET2.GFX", 0, 0, 8, 8},
        {"BULLET3.GFX", 0, 0, 8, 8},    {"ALBLT1.GFX", 10, 10, 4, 8},  {"EXPLODE1.GFX", 24, 24, 6, 8},
        {"PARALAYR.GFX", 256, 256, 1, 1},
    };
    // A width of 0 in the table means the size is left open: the shots only have to be larger than
    // 8 each way, while the other sheets must match exactly.
    for (const Case& c : cases) {
        FileBytes f = ReadDataFile(c.name);
        // ASSERT rather than EXPECT, because HeaderOf would index past the end of a shorter file.
        ASSERT_GE(f.size(), 16u) << c.name;
        SheetHeader h = HeaderOf(f);
        if (c.width) {
            EXPECT_EQ(h.width, c.width) << c.name;
            EXPECT_EQ(h.frameHeight, c.frameHeight) << c.name;
        }
        EXPECT_GT(h.width, 8) << c.name;
        EXPECT_GT(h.frameHeight, 8) << c.name;
        EXPECT_GE(h.frameCount, c.minFrames) << c.name;
        EXPECT_LE(h.frameCount, c.maxFrames) << c.name;
        // Header plus pixels and nothing more: ROBOT.GFX is 16 + 30 * 42 * 8 = 10096 bytes. The
        // size_t cast comes first so that the product is not computed in int.
        EXPECT_EQ(f.size(), 16u + size_t(h.width) * h.frameHeight * h.frameCount) << c.name;
    }
    // 16 + 256 * 256.
    EXPECT_EQ(ReadDataFile("PARALAYR.GFX").size(), 65552u);
}

TEST(SheetData, EveryFrameHasPixelsAndDiffersFromTheOthers) {
    for (const char* name : {"ROBOT.GFX", "REDBLOB.GFX", "BLUEBLOB.GFX", "FIREBLOB.GFX", "BULLET2.GFX", "BULLET3.GFX",
                             "ALBLT1.GFX", "EXPLODE1.GFX"}) {
        FileBytes f = ReadDataFile(name);
        SheetHeader h = HeaderOf(f);
        size_t frame = size_t(h.width) * h.frameHeight;
        // Both letters are needed, since BLUEBLOB also starts with B. The BULLET sheets keep glow
        // masks in their second half, made only of 1s, so just the sprites are checked: 4 of the 8
        // frames in BULLET2.GFX.
        int shown = name[0] == 'B' && name[1] == 'U' ? h.frameCount / 2 : h.frameCount;
        for (int i = 0; i < shown; ++i) {
            auto begin = f.begin() + 16 + i * frame;
            int set = 0;
            for (size_t k = 0; k < frame; ++k) set += begin[k] != 0;
            EXPECT_GT(set, 8) << name << " frame " << i;
            // Comparing with the earlier frames only covers each pair once and never sets a frame
            // against itself.
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(std::equal(begin, begin + frame, f.begin() + 16 + j * frame)) << name << " frames " << j << ", " << i;
        }
    }
}

TEST(SheetData, ShotGlowMasksAreLargerThanTheirSprites) {
    for (const char* name : {"BULLET1.GFX", "BULLET2.GFX", "BULLET3.GFX"}) {
        FileBytes f = ReadDataFile(name);
        SheetHeader h = HeaderOf(f);
        // Sprites fill the first half of the sheet and masks the second, in the same order, so an
        // odd count could not be paired.
        ASSERT_EQ(h.frameCount % 2, 0) << name;
        // Distance in bytes from a sprite to its own mask. With 8 frames, the mask of sprite 0 is
        // frame 4 and that of sprite 3 is frame 7.
        size_t frame = size_t(h.width) * h.frameHeight, half = frame * (h.frameCount / 2);
        for (int i = 0; i < h.frameCount / 2; ++i) {
            // The glow lies over the shot and around it: every glow pixel is near the shot, and the
            // shot's outline is wrapped in glow.
            const uint8_t* sprite = &f[16 + i * frame];
            const uint8_t* glow = &f[16 + half + i * frame];
            // Reads outside the frame count as empty, so the neighbour test below needs no special
            // case at the borders and never strays into the next frame.
            auto at = [&](const uint8_t* p, int x, int y) {
                return x >= 0 && y >= 0 && x < h.width && y < h.frameHeight ? p[size_t(y) * h.width + x] : uint8_t(0);
            };
            int spriteCount = 0, glowCount = 0, wrapped = 0, edge = 0;
            for (int y = 0; y < h.frameHeight; ++y)
                for (int x = 0; x < h.width; ++x) {
                    uint8_t s = at(sprite, x, y), g = at(glow, x, y);
                    spriteCount += s != 0;
                    glowCount += g != 0;
                    if (g) {
                        EXPECT_EQ(g, 1) << name << ": masks are made of 1s";
                    }
                    // An empty pixel that touches the sprite on one of its four sides. These form
                    // the outline, and wrapped counts those the glow covers.
                    bool outside = !s && (at(sprite, x - 1, y) || at(sprite, x + 1, y) || at(sprite, x, y - 1) || at(sprite, x, y + 1));
                    edge += outside;
                    wrapped += outside && g;
                }
            EXPECT_GT(glowCount, spriteCount) << name << " frame " << i;
            // Integer arithmetic: an outline of 30 pixels gives 90 / 4 = 22, so at least 23 must
            // glow. An outline hidden wholly by the frame's border would give 0 and fail.
            EXPECT_GT(wrapped, edge * 3 / 4) << name << " frame " << i;
        }
    }
}

TEST(SheetData, ShotsLeaveFromTheRobotsCentreLineWhereItsGunIs) {
    // Where each weapon places its shot's left edge, from the robot's x.
    struct Case { const char* name; int offsetX; } cases[] = {{"BULLET1.GFX", 10}, {"BULLET2.GFX", -1}, {"BULLET3.GFX", 0}};
    // Half of the 30 pixel width that SizesMatchWhatTheGameUses demands of ROBOT.GFX.
    const double robotCentre = 15;
    for (const Case& c : cases) {
        FileBytes f = ReadDataFile(c.name);
        SheetHeader h = HeaderOf(f);
        for (int i = 0; i < h.frameCount / 2; ++i) {
            const uint8_t* frame = &f[16 + size_t(i) * h.width * h.frameHeight];
            // Start values that any set pixel replaces. In an empty frame right stays -1, which
            // the ASSERT below catches before a centre is worked out.
            int left = h.width, right = -1;
            for (int y = 0; y < h.frameHeight; ++y)
                for (int x = 0; x < h.width; ++x)
                    if (frame[size_t(y) * h.width + x]) left = std::min(left, x), right = std::max(right, x);
            ASSERT_GE(right, 0) << c.name;
            // The + 1 counts the full width of the last column. Ink in columns 0 to 9 has its
            // centre at 5, and with an offset of 10 that gives exactly 15.
            EXPECT_NEAR(c.offsetX + (left + right + 1) / 2.0, robotCentre, 1.0) << c.name << " frame " << i;
        }
    }
    // The gun's muzzle (the robot's only orange) on the centre line when it faces down the screen.
    FileBytes robot = ReadDataFile("ROBOT.GFX");
    // Index 129. Eight ramps of 16 colours come before it, starting at index 1, so the orange ones
    // run from 129 to 144.
    const int ORANGE = 1 + 16 * 8;   // the orange ramp's first index
    // Frame 4 is the one that faces down. Its pixels start at 16 + 5040 = 5056, which holds only
    // while the robot's frames are 30 by 42.
    const uint8_t* down = &robot[16 + 4 * 30 * 42];
    // Adds up pixel centres, hence the + 0.5 below: orange in columns 14 and 15 averages 15.0,
    // right on the centre line.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 30; ++x)
            if (down[y * 30 + x] >= ORANGE && down[y * 30 + x] < ORANGE + 16) sum += x + 0.5, ++count;
    ASSERT_GT(count, 0);
    EXPECT_NEAR(sum / count, robotCentre, 1.0);
}

TEST(SheetData, IconSheetHoldsThreeWeaponIconsInTheirRows) {
    FileBytes f = ReadDataFile("VXICONS.GFX");
    SheetHeader h = HeaderOf(f);
    EXPECT_GE(h.frameHeight, 54);
    EXPECT_EQ(h.frameCount, 1);
    // Each band includes its first row and excludes its last, so the rows are 0 to 14, 15 to 31
    // and 32 to 53. The last one is why the sheet must be at least 54 high.
    const int bands[3][2] = {{0, 15}, {15, 32}, {32, 54}};
    for (const auto& band : bands) {
        int set = 0;
        for (int y = band[0]; y < band[1]; ++y)
            for (int x = 0; x < h.width; ++x) set += f[16 + size_t(y) * h.width + x] != 0;
        EXPECT_GT(set, 40) << "rows " << band[0] << "-" << band[1];
    }
}

TEST(SheetData, WarpSourceTilesWithoutASeam) {
    FileBytes f = ReadDataFile("PARALAYR.GFX");
    // Differences across the wrap edges look like differences inside the picture.
    auto px = [&](int x, int y) { return f[16 + size_t(y & 255) * 256 + (x & 255)]; };
    // Both sums cover 512 pairs of neighbours, 256 across columns and 256 across rows: inside
    // takes them at the middle of the picture (127 and 128), across at the wrap (255 and 0).
    long inside = 0, across = 0;
    for (int i = 0; i < 256; ++i) {
        inside += px(127, i) != px(128, i);
        inside += px(i, 127) != px(i, 128);
        across += px(255, i) != px(0, i);
        across += px(i, 255) != px(i, 0);
    }
    // The limit grows with how busy the picture is, and the 40 leaves room for a calm one: 100
    // differences inside allow up to 239 across the wrap.
    EXPECT_LT(across, inside * 2 + 40);
    int zero = 0;
    for (size_t i = 16; i < f.size(); ++i) zero += f[i] == 0;
    EXPECT_EQ(zero, 0) << "the warp shows every pixel";
}

// --- font --------------------------------------------------------------------------------------

struct Font {
    // The file opens with 96 four-byte offsets, one for each code from 32 to 127, which take up
    // 384 bytes. An offset counts from byte 384 and leads to the glyph's width byte, followed by
    // its 21 packed rows.
    FileBytes f;
    // The code must be 32 to 127, as nothing is checked here. For 'A', code 65, the offset is read
    // at 33 * 4 = 132.
    int Width(int code) const { return f[384 + Le32(f, size_t(code - 32) * 4)]; }
    // Decodes a glyph; false when a row does not end exactly at the glyph's width.
    bool Decode(int code, std::vector<uint8_t>* pixels, int* width) const {
        size_t p = 384 + Le32(f, size_t(code - 32) * 4);
        if (p >= f.size()) return false;
        int w = f[p++];
        *width = w;
        // Cleared first, so pixels that a row skips stay 0.
        pixels->assign(size_t(w) * 21, 0);
        for (int row = 0; row < 21; ++row) {
            int col = 0;
            // Rows carry no end mark. A row is over when its runs have added up to the width, and
            // the next byte then belongs to the next row.
            while (col < w) {
                if (p >= f.size()) return false;
                // Each run starts with a signed count. Negative skips that many pixels, positive
                // is followed by that many pixel bytes, and 0 does nothing.
                int8_t c = int8_t(f[p++]);
                if (c < 0) {
                    // Subtracting a negative count moves right: byte 0xFD is -3, so col grows by
                    // 3.
                    col -= c;
                } else {
                    for (int i = 0; i < c; ++i) {
                        // Checked for every pixel, before the write, so a bad count can neither
                        // read past the file nor write past the row.
                        if (p >= f.size() || col >= w) return false;
                        (*pixels)[size_t(row) * w + col++] = f[p++];
                    }
                }
            }
            // Only a skip can overshoot: at column 8 of a glyph 10 wide, a skip of 3 ends at 11
            // and the glyph is rejected.
            if (col != w) return false;
        }
        return true;
    }
    // Neighbouring glyphs overlap by two pixels, so a glyph 16 wide moves the pen 14. The sum also
    // takes the 2 off after the last character.
    int Advance(const std::string& s) const {
        int x = 0;
        for (char c : s) x += Width(static_cast<unsigned char>(c)) - 2;
        return x;
    }
};

TEST(FontData, AllGlyphsDecodeToTheirWidth) {
    Font font{ReadDataFile("ARB11I.FNT")};
    ASSERT_GT(font.f.size(), 384u);
    for (int code = 32; code < 128; ++code) {
        std::vector<uint8_t> px;
        int w;
        // Must stop the test on failure, because w may not have been set and the pixels may be
        // incomplete.
        ASSERT_TRUE(font.Decode(code, &px, &w)) << "glyph " << code;
        // Anything narrower would make Advance step backwards.
        EXPECT_GE(w, 2) << "glyph " << code;
        int ink = 0;
        for (uint8_t p : px) ink += p != 0;
        // Codes 32 and 127 may be blank; they still have to decode.
        if (code > 32 && code < 127) {
            EXPECT_GT(ink, 4) << "glyph " << char(code);
        }
    }
}

TEST(FontData, HudStringsFitTheirPlaces) {
    Font font{ReadDataFile("ARB11I.FNT")};
    // Seven digits of at most 16 each take at most 112 pixels, which is just the 640 - 528 allowed
    // for "1000000" below.
    for (char d = '0'; d <= '9'; ++d) EXPECT_LE(font.Width(d) - 2, 16) << d;
    // The limits here are written as the distance from where a text starts to what stands next to
    // it: 80 pixels for "Score:", 64 for "High:" and 192 - 70 - 16 = 106 for "Lives:".
    EXPECT_LE(font.Advance("Score:"), 96 - 16);
    EXPECT_LE(font.Advance("High:"), 528 - 464);
    EXPECT_LE(font.Advance("1000000"), 640 - 528);
    EXPECT_LE(font.Advance("Lives:"), 192 - 14 * 5 - 16);
    // 16 less the overlap of 2 gives the 14 pixel spacing that the "Lives:" limit above also
    // counts on.
    EXPECT_EQ(font.Width('['), 16) << "life markers stand 14 apart";
    // The capitals fill about 14 of the 21 rows.
    std::vector<uint8_t> px;
    // Start values outside the glyph, top below it and bottom above it, so the first inked row
    // sets both.
    int w, top = 21, bottom = -1;
    ASSERT_TRUE(font.Decode('H', &px, &w));
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x]) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GE(bottom - top + 1, 13);
    EXPECT_LE(bottom - top + 1, 18);
}

TEST(FontData, PaddedNumbersEndAtTheSamePlace) {
    Font font{ReadDataFile("ARB11I.FNT")};
    for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(font.Width(d), font.Width(' ')) << "digit " << d;
    // The HUD pads with spaces: every width of number must end where the widest does.
    EXPECT_EQ(font.Advance("      5"), font.Advance("1000000"));
    // Same length, with one space in place of a digit, so both texts must end at the same pixel.
    EXPECT_EQ(font.Advance("Ammo:  5"), font.Advance("Ammo: 15"));
}

// --- sounds ------------------------------------------------------------------------------------

struct Wav {
    // The accessors read fixed places in a 44 byte header and check nothing, so the file must be
    // at least that long and have no extra chunks before its data. CanonicalPcmHeaders tests both.
    FileBytes f;
    int channels() const { return Le16(f, 22); }
    uint32_t rate() const { return Le32(f, 24); }
    int bits() const { return Le16(f, 34); }
    uint32_t dataLength() const { return Le32(f, 40); }
    // The field at 32 is the number of bytes per sample frame. At 22050 Hz and 2 bytes, 44100
    // bytes of data last 1 second.
    double seconds() const { return dataLength() / double(rate() * Le16(f, 32)); }
    std::vector<int> samples() const {
        std::vector<int> s;
        // Takes everything after the header, whatever dataLength says, and drops an odd last byte.
        // The int16_t cast restores the sign: bytes FF FF become -1, not 65535.
        for (size_t i = 44; i + 1 < f.size(); i += 2) s.push_back(int16_t(Le16(f, i)));
        return s;
    }
    // Decodes the whole file on each call, so the loops above and below keep the result in a
    // variable. With no samples it is 0.
    int peak() const {
        int p = 0;
        for (int v : samples()) p = std::max(p, std::abs(v));
        return p;
    }
};

// Level relative to full scale: 32768 gives 0 dB and 16384 about -6. A silent file gives minus
// infinity, which fails the level tests.
double Dbfs(int peak) { return 20 * std::log10(peak / 32768.0); }

const char* const kSoundFiles[] = {"LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV", "THUD1.WAV", "VXM01.WAV", "VXM03.WAV"};
const char* const kEffectFiles[] = {"LASR1.WAV", "EXPL1S.WAV", "SPACDOOR.WAV", "THUD1.WAV"};

TEST(SoundData, CanonicalPcmHeaders) {
    for (const char* name : kSoundFiles) {
        Wav w{ReadDataFile(name)};
        ASSERT_GE(w.f.size(), 44u) << name;
        EXPECT_EQ(std::string(w.f.begin(), w.f.begin() + 4), "RIFF") << name;
        EXPECT_EQ(std::string(w.f.begin() + 8, w.f.begin() + 16), "WAVEfmt ") << name;
        // A format chunk of 16 bytes and format 1 mean plain PCM, which puts the samples at byte
        // 44, where Wav looks for them.
        EXPECT_EQ(Le32(w.f, 16), 16u) << name;
        EXPECT_EQ(Le16(w.f, 20), 1) << name;
        EXPECT_EQ(std::string(w.f.begin() + 36, w.f.begin() + 40), "data") << name;
        EXPECT_EQ(w.channels(), 1) << name;
        EXPECT_EQ(w.rate(), 22050u) << name;
        EXPECT_EQ(w.bits(), 16) << name;
        EXPECT_EQ(Le16(w.f, 32), 2) << name;
        // Bytes per second must agree with the other fields: 22050 samples of 2 bytes.
        EXPECT_EQ(Le32(w.f, 28), 44100u) << name;
        EXPECT_EQ(w.dataLength(), w.f.size() - 44) << name;
        // The RIFF length leaves out its own first 8 bytes, the tag and the length itself.
        EXPECT_EQ(Le32(w.f, 4), w.f.size() - 8) << name;
    }
}

TEST(SoundData, Lengths) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {{"LASR1.WAV", 0.08, 0.3}, {"EXPL1S.WAV", 0.5, 1.2}, {"SPACDOOR.WAV", 0.4, 0.9},
                 {"THUD1.WAV", 0.05, 0.2}, {"VXM01.WAV", 1.90, 1.93}, {"VXM03.WAV", 7.4, 7.58}};
    // The effects have wide ranges, the phrases narrow ones: 1.90 to 1.93 seconds allows VXM01.WAV
    // 41895 to 42556 samples.
    for (const Case& c : cases) {
        Wav w{ReadDataFile(c.name)};
        EXPECT_GE(w.seconds(), c.minSeconds) << c.name;
        // A phrase must be over before the pattern starts the next one (193 and 758 ticks).
        EXPECT_LE(w.seconds(), c.maxSeconds) << c.name;
    }
}

// The game plays every slot at full volume, one sample per slot at a time, so the files' own peaks
// are the only headroom: the effects at -14 dBFS and the music 1.5 dB below them.
TEST(SoundData, PeakLevels) {
    // Only the louder phrase is held to the level, so the other may be quieter.
    int musicPeak = std::max(Wav{ReadDataFile("VXM01.WAV")}.peak(), Wav{ReadDataFile("VXM03.WAV")}.peak());
    // A peak of about 5500, against about 6540 for an effect at -14 dBFS.
    EXPECT_NEAR(Dbfs(musicPeak), -15.5, 0.25);
    for (const char* name : kEffectFiles) {
        int peak = Wav{ReadDataFile(name)}.peak();
        EXPECT_NEAR(Dbfs(peak), -14.0, 0.25) << name;
        // A little louder than the music, not drowning it.
        EXPECT_GT(Dbfs(peak) - Dbfs(musicPeak), 0.5) << name;
        EXPECT_LT(Dbfs(peak) - Dbfs(musicPeak), 3.0) << name;
    }
}

// The loudest moment the game can make: all four effects over a music phrase (the two phrases never
// overlap). Even with every peak landing on the same sample the mix stays below full scale.
TEST(SoundData, WorstCaseMixStaysBelowFullScale) {
    // At the nominal levels this comes to about 5500 + 4 * 6540 = 31660. With every file at the
    // top of its 0.25 dB tolerance it is still near 32580, so raising those levels soon breaks
    // this test.
    long sum = std::max(Wav{ReadDataFile("VXM01.WAV")}.peak(), Wav{ReadDataFile("VXM03.WAV")}.peak());
    for (const char* name : kEffectFiles) sum += Wav{ReadDataFile(name)}.peak();
    EXPECT_LT(sum, 32767) << "peaks add up to " << Dbfs(int(sum)) << " dBFS";
}

// A slot starts and stops its sample abruptly, so each file must begin and end at rest.
TEST(SoundData, EveryFileStartsAndEndsAtZero) {
    for (const char* name : kSoundFiles) {
        Wav w{ReadDataFile(name)};
        std::vector<int> s = w.samples();
        // Keeps front and back valid below.
        ASSERT_GT(s.size(), 100u) << name;
        int peak = w.peak();
        // Integer division: a peak of 5500 allows 55, while a peak under 100 would demand exact
        // zeros.
        EXPECT_LE(std::abs(s.front()), peak / 100) << name;
        EXPECT_LE(std::abs(s.back()), peak / 100) << name;
    }
}

// Clicks in the music: a note or drum cut off without an envelope shows as a sample-to-sample step.
// The phrases' largest steps (hi-hat and snare noise) stay under 0.45 of the music's peak, and no
// step stands out against its neighbours by more than 3.9 times; a kick cut off at the end of its
// length, a step of under 1% of full scale, stands out by almost 8.
TEST(SoundData, MusicHasNoClicks) {
    for (const char* name : {"VXM01.WAV", "VXM03.WAV"}) {
        Wav w{ReadDataFile(name)};
        std::vector<int> s = w.samples();
        int peak = w.peak();
        // The peak scales both limits below, and a silent file would make the division for
        // standsOut 0 / 0.
        ASSERT_GT(peak, 0) << name;
        // step[i] is the jump from sample i - 1 to sample i. step[0] has no sample before it and
        // stays 0.
        std::vector<int> step(s.size(), 0);
        for (size_t i = 1; i < s.size(); ++i) step[i] = std::abs(s[i] - s[i - 1]);
        int largest = *std::max_element(step.begin(), step.end());
        // Catches a gross jump anywhere in the file, including the ends that the neighbour test
        // below leaves out.
        EXPECT_LT(largest, peak * 0.6) << name;
        const size_t near = 16;
        int worstAt = 0;
        double worst = 0;
        // Begins at 17 so that the window, 16 steps to each side, starts at step[1], and stops
        // early enough for it to end inside the file.
        for (size_t i = near + 1; i + near < s.size(); ++i) {
            int around = 0;
            // Takes the largest of the 32 surrounding steps. The step itself is left out, or the
            // ratio could never go above 1.
            for (size_t j = i - near; j <= i + near; ++j)
                if (j != i) around = std::max(around, step[j]);
            // The added term, 22 for a peak of 5500, keeps tiny steps in near silence from
            // counting as clicks and avoids dividing by zero. A step of 200 among steps of up to
            // 50 gives 200 / 72 = 2.8, but the same step in silence gives 9 and fails.
            double standsOut = step[i] / (around + peak * 0.004);
            if (standsOut > worst) worst = standsOut, worstAt = int(i);
        }
        EXPECT_LT(worst, 6.0) << name << ": a step of " << step[worstAt] << " at " << worstAt / 22050.0 << " s";
    }
}

// --- pack and rebuilds -------------------------------------------------------------------------

TEST(PackData, ListsEveryFileWithItsBytes) {
    // A 32 byte header that begins with GWPF is followed by 32 byte entries: a name in the first
    // 28 bytes and the offset of the file's data in the last 4. An entry named END closes the
    // list.
    FileBytes pack = ReadDataFile("VXDATA.GWP");
    ASSERT_GE(pack.size(), 32u);
    EXPECT_EQ(std::string(pack.begin(), pack.begin() + 4), "GWPF");
    std::vector<std::string> names;
    std::vector<uint32_t> offsets;
    for (size_t e = 32; e + 32 <= pack.size(); e += 32) {
        // strnlen, because a name that fills all 28 bytes would have no terminator and would run
        // into the offset.
        names.emplace_back(reinterpret_cast<const char*>(&pack[e]), strnlen(reinterpret_cast<const char*>(&pack[e]), 28));
        offsets.push_back(Le32(pack, e + 28));
        // File data follows the list, so going on would read it as more entries.
        if (names.back() == "END") break;
    }
    // One more than the files, for END. It has to stop the test, since the loop below indexes
    // names[i] and offsets[i + 1].
    ASSERT_EQ(names.size(), kGameFiles.size() + 1);
    EXPECT_EQ(names.back(), "END");
    // The pack stores no lengths: a file ends where the next one starts, and END supplies the end
    // of the last one.
    EXPECT_EQ(offsets.back(), pack.size());
    for (size_t i = 0; i < kGameFiles.size(); ++i) {
        EXPECT_EQ(names[i], kGameFiles[i]);
        FileBytes loose = ReadDataFile(kGameFiles[i]);
        // Stops the test on a reversed pair, from which no valid range could be copied.
        ASSERT_LE(offsets[i], offsets[i + 1]);
        EXPECT_TRUE(FileBytes(pack.begin() + offsets[i], pack.begin() + offsets[i + 1]) == loose) << kGameFiles[i];
    }
}

TEST(PackData, TwoBuildsAreByteIdentical) {
    // A folder of its own, so the rebuild does not overwrite the set that other tests are reading.
    // Calling RunVxdata directly also skips the check for staleness, so the tool really runs
    // again.
    std::string dir = std::string(VX_BINARY_DIR) + "/test-data-rebuild";
    ASSERT_TRUE(RunVxdata(dir));
    for (const std::string& name : kGameFiles) EXPECT_TRUE(ReadFileAt(dir + "/" + name) == ReadDataFile(name)) << name;
    EXPECT_TRUE(ReadFileAt(dir + "/VXDATA.GWP") == ReadDataFile("VXDATA.GWP"));
    // The logo is not in kGameFiles, so the loop above does not reach it.
    EXPECT_TRUE(ReadFileAt(dir + "/resources/VXLOGO.BMP") == ReadDataFile("resources/VXLOGO.BMP"));
}

}  // namespace

namespace {

// The modders' converter: a sheet survives the trip to PNG and back, and foreign colours are refused.
TEST(VxgfxTool, SheetsRoundTripThroughPngAndStrayColoursAreRefused) {
    std::string tool = ShellWord(BuiltProgram("vxgfx")), dir = DataSetDir(), tmp = std::string(VX_BINARY_DIR) + "/test-vxgfx";
    std::filesystem::create_directories(tmp);
    for (const char* name : {"ROBOT.GFX", "BULLET2.GFX", "VXICONS.GFX", "PARALAYR.GFX"}) {
        FileBytes sheet = ReadDataFile(name);
        std::string png = tmp + "/" + name + ".png", back = tmp + "/" + name;
        std::string toPng = tool + " topng " + dir + "/" + name + " --palette " + dir + "/LEVEL01.FMP " + png;
        // The frame height comes from the original header, because a PNG records only the size of
        // the whole picture.
        std::string fromPng = tool + " frompng " + png + " --frame-height " + std::to_string(Le32(sheet, 4)) +
                              " --palette " + dir + "/LEVEL01.FMP " + back;
        // The order matters: the second command reads the PNG that the first one writes, and a
        // failure stops the test before stale output is compared.
        ASSERT_EQ(RunCommand(toPng), 0) << toPng;
        ASSERT_EQ(RunCommand(fromPng), 0) << fromPng;
        // Compares whole files, so the header has to survive as well as the pixels.
        EXPECT_TRUE(ReadFileAt(back) == sheet) << name;
    }
    // A picture in colours of its own is not a sheet of this palette.
    std::string stray = tmp + "/stray.png";
    PaletteEntry odd[256] = {};
    // All 64 pixels use index 7, so this is the one colour the picture shows.
    odd[7] = {0x12, 0x34, 0x57, 0};
    std::vector<uint8_t> pixels(64, 7);
    ASSERT_TRUE(WriteIndexedPng(stray, pixels.data(), 8, 8, 8, odd));
    std::string cmd = tool + " frompng " + stray + " --frame-height 8 --palette " + dir + "/LEVEL01.FMP " + tmp + "/stray.gfx";
    EXPECT_NE(RunCommand(cmd + " 2>" + ShellWord(tmp + "/stray.err")), 0);
}

}  // namespace

namespace {

// Broken sources are refused with a message that names the problem, and nothing half-made is packed.
TEST(VxdataTool, RefusesBrokenSourcesWithAReason) {
    // Each case swaps one piece of text in one source file and names the words the tool must print
    // about it. The pieces have to match the files in data exactly, spaces included.
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"level.txt", "legend 'C' = crate", "legend 'C' = crates", "unknown kind 'crates'"},
        {"level.txt", "legend 'c' = door2", "legend 'c' = floor", "animation 32 is missing"},
        {"palette.txt", "ramp  cyan", "ramp  teal", "expected 'ramp cyan"},
        {"music.txt", "A1! . A2 A1 | .", "A1! . H2 A1 | .", "bad note 'H2'"},
    };
    std::string base = std::string(VX_BINARY_DIR) + "/test-broken-data";
    for (const Case& c : cases) {
        std::string src = base + "/src", out = base + "/out";
        // Clears what the previous case left, so that an old pack or message cannot decide this
        // one.
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        // The damage is done to a copy, and the real sources stay as they are.
        std::filesystem::copy(VX_SOURCE_DIR "/data", src, std::filesystem::copy_options::recursive);
        FileBytes text = ReadFileAt(src + "/" + c.file);
        std::string s(text.begin(), text.end());
        size_t at = s.find(c.from);
        // If an edit to the data removes this text, the case stops here instead of running the
        // tool on unbroken sources.
        ASSERT_NE(at, std::string::npos) << c.from;
        // Changes only the first place where the text occurs.
        s.replace(at, std::strlen(c.from), c.to);
        ASSERT_TRUE(WriteWholeFile(src + "/" + c.file, Bytes(s.begin(), s.end())));
        std::string cmd = ShellWord(BuiltProgram("vxdata")) + " --data " + ShellWord(src) + " --out " + ShellWord(out) +
                          " 2> " + ShellWord(base + "/err");
        EXPECT_NE(RunCommand(cmd), 0) << c.file << ": " << c.to;
        FileBytes err = ReadFileAt(base + "/err");
        EXPECT_NE(std::string(err.begin(), err.end()).find(c.message), std::string::npos)
            << c.file << ": " << std::string(err.begin(), err.end());
        // ReadFileAt gives an empty result for a missing file, so this passes when no pack was
        // written at all.
        EXPECT_TRUE(ReadFileAt(out + "/VXDATA.GWP").empty()) << "no pack from broken sources";
    }
}

}  // namespace
