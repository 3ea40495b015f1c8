// The flip's pacing: deadlines a period apart whatever the frames cost, a late frame starting anew,
// and presents that claim to wait for the screen trusted only while they really do.
#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_pacer.h"

namespace {

constexpr int64_t kPeriod = 1000;

// Frames of the given costs, each presented when the last sleep ended plus its cost: the times the
// pacer asks to sleep until (0: none).
std::vector<int64_t> PaceFrames(const std::vector<int64_t>& costs, bool presentMayWait) {
    FramePacer pacer;
    std::vector<int64_t> sleeps;
    int64_t now = 5000;
    for (int64_t cost : costs) {
        now += cost;
        int64_t until = PaceAfterPresent(&pacer, now, kPeriod, presentMayWait);
        sleeps.push_back(until);
        if (until > now) now = until;
    }
    return sleeps;
}

TEST(FramePacer, PresentsThatDoNotWaitSleepToDeadlinesAPeriodApart) {
    struct Case {
        const char* what;
        std::vector<int64_t> costs;
        std::vector<int64_t> sleeps;
    } cases[] = {
        {"cheap frames", {100, 100, 100, 100}, {0, 6100, 7100, 8100}},
        // Costs vary; the deadlines do not move, so no frame comes early and none drifts.
        {"uneven frames", {100, 700, 50, 900}, {0, 6100, 7100, 8100}},
        // A frame a little late is not followed by a short one: the next deadline still holds.
        {"a slow frame", {100, 100, 1500, 100}, {0, 6100, 7100, 8100}},
        // More than a period late: no catching up with a burst, deadlines start again from there.
        {"a very late frame", {100, 100, 2500, 100}, {0, 6100, 0, 9600}},
    };
    for (const Case& c : cases) EXPECT_EQ(PaceFrames(c.costs, false), c.sleeps) << c.what;
}

TEST(FramePacer, PresentsThatMayWaitAreTrustedOnlyWhileTheyDo) {
    // Presents a period apart (a vsync that waits): never a sleep of ours on top.
    EXPECT_EQ(PaceFrames({1000, 1000, 1000, 1000, 990}, true), (std::vector<int64_t>{0, 0, 0, 0, 0}));
    // A vsync flag that does not wait: the second present comes early, and the deadlines pace from
    // then on, even once presents are spaced out again.
    std::vector<int64_t> sleeps = PaceFrames({100, 100, 100, 1000, 100}, true);
    EXPECT_EQ(sleeps[0], 0);
    EXPECT_NE(sleeps[2], 0);
    EXPECT_EQ(sleeps[4] - sleeps[2], 2 * kPeriod);
}

}  // namespace
