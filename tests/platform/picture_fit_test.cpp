// The present step's scale rule: whole scales of 640 x 480 when they fit, centred; 4:3 shrinking below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/picture_fit.h"

namespace {

struct FitCase {
    int outW, outH;
    Rect expected;
};

TEST(PictureFit, WholeScalesWhenTheyFitTheShapeAlwaysCentred) {
    const FitCase cases[] = {
        {640, 480, {0, 0, 640, 480}},           // exactly once
        {800, 600, {80, 60, 720, 540}},         // 1.25: once, bordered
        {1024, 768, {192, 144, 832, 624}},      // 1.6: once
        {1280, 960, {0, 0, 1280, 960}},         // exactly twice
        {1920, 1080, {320, 60, 1600, 1020}},    // twice (1080 / 480 = 2.25)
        {2560, 1440, {320, 0, 2240, 1440}},     // three times
        {1280, 1024, {0, 32, 1280, 992}},       // 5:4 screen, twice
        {3840, 2160, {640, 120, 3200, 2040}},   // four times
        {2000, 500, {680, 10, 1320, 490}},      // very wide window: height decides, once
        {700, 1500, {30, 510, 670, 990}},       // very tall window: width decides, once
        {1300, 481, {330, 0, 970, 480}},        // wide enough for 2x but not tall enough
        {500, 400, {0, 12, 500, 387}},          // too small: width-limited 500 x 375
        {600, 400, {33, 0, 566, 400}},          // too small: height-limited 533 x 400
        {639, 480, {0, 0, 639, 479}},           // one pixel short: shrink, not crop
        {1, 1, {0, 0, 1, 1}},                   // never empty while the output is not
    };
    for (const FitCase& c : cases) {
        Rect r = FitPicture(c.outW, c.outH, 640, 480);
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // Always inside the output, and in 4:3 to within the rounding of one pixel.
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, c.outW);
        EXPECT_LE(r.bottom, c.outH);
        int w = r.right - r.left, h = r.bottom - r.top;
        EXPECT_LE(std::abs(w * 3 - h * 4), 4);
    }
}

TEST(PictureFit, OtherPictureSizesAndEmptyOutputs) {
    Rect launcher = FitPicture(1000, 700, 320, 240);   // the launcher's picture in a maximised window
    EXPECT_EQ(launcher.left, 180);
    EXPECT_EQ(launcher.top, 110);
    EXPECT_EQ(launcher.right, 820);
    EXPECT_EQ(launcher.bottom, 590);
    for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-5, 100}}) {
        Rect r = FitPicture(w, h, 640, 480);
        EXPECT_EQ(r.right - r.left, 0);
        EXPECT_EQ(r.bottom - r.top, 0);
    }
}

// The mode rule: sharp fills the largest 4:3 rectangle wherever the whole number would leave more
// than a quarter of the height unused.
TEST(PictureFit, SharpWhereTheWholeNumberLeavesTooMuchUnused) {
    struct Case {
        int outW, outH;
        ScaleMode autoGives;
        Rect sharp;
    } cases[] = {
        {1366, 768, SCALE_SHARP, {171, 0, 1195, 768}},      // 1x leaves 288 of 768
        {1280, 800, SCALE_SHARP, {107, 0, 1173, 800}},      // 1x leaves 320 of 800
        {1024, 768, SCALE_SHARP, {0, 0, 1024, 768}},
        {1920, 1080, SCALE_INTEGER, {240, 0, 1680, 1080}},  // 2x leaves 120 of 1080
        {640, 480, SCALE_INTEGER, {0, 0, 640, 480}},
        {800, 600, SCALE_INTEGER, {0, 0, 800, 600}},        // 1x leaves exactly a fifth
        {2560, 1440, SCALE_INTEGER, {320, 0, 2240, 1440}},
        {1920, 1400, SCALE_SHARP, {27, 0, 1893, 1400}},     // 2x leaves 440 of 1400
        {700, 1500, SCALE_SHARP, {0, 487, 700, 1012}},      // tall window: width decides
        {500, 400, SCALE_INTEGER, {0, 12, 500, 387}},       // shrinking already fills
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        EXPECT_EQ(ResolveScaleMode(SCALE_AUTO, c.outW, c.outH, 640, 480), c.autoGives);
        EXPECT_EQ(ResolveScaleMode(SCALE_INTEGER, c.outW, c.outH, 640, 480), SCALE_INTEGER);
        Rect r = PlacePicture(SCALE_SHARP, c.outW, c.outH, 640, 480);
        EXPECT_EQ(r.left, c.sharp.left);
        EXPECT_EQ(r.top, c.sharp.top);
        EXPECT_EQ(r.right, c.sharp.right);
        EXPECT_EQ(r.bottom, c.sharp.bottom);
        Rect whole = PlacePicture(SCALE_INTEGER, c.outW, c.outH, 640, 480), fit = FitPicture(c.outW, c.outH, 640, 480);
        EXPECT_EQ(whole.right - whole.left, fit.right - fit.left);
    }
    Rect none = PlacePicture(SCALE_SHARP, 0, 768, 640, 480);
    EXPECT_EQ(none.right - none.left, 0);
}

}  // namespace
