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
    Rect launcher = FitPicture(1024, 768, 328, 268);   // the launcher's picture in a maximised window
    EXPECT_EQ(launcher.left, 184);
    EXPECT_EQ(launcher.top, 116);
    EXPECT_EQ(launcher.right, 840);
    EXPECT_EQ(launcher.bottom, 652);
    for (auto [w, h] : {std::pair{0, 480}, std::pair{640, 0}, std::pair{-5, 100}}) {
        Rect r = FitPicture(w, h, 640, 480);
        EXPECT_EQ(r.right - r.left, 0);
        EXPECT_EQ(r.bottom - r.top, 0);
    }
}

}  // namespace
