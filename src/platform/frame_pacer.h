// When a flip sleeps: absolute deadlines one refresh period apart, and the measure of whether the
// presents themselves wait for the screen.
#pragma once
#include <cstdint>

struct FramePacer {
    int64_t due = 0;           // the next deadline; 0 before the first frame
    int64_t lastPresent = 0;   // when the last present that may have waited returned
    bool presentsTooFast = false;
};

// After a present that returned at `now` (any clock, `period` in its units): the absolute time to
// sleep until, or 0 for no sleep. `presentMayWait`: the present could have waited for the screen
// itself (a GL swap with vsync asked for); such presents pace alone only while no two come closer
// than 80 % of a period. A frame more than a period late starts the deadlines anew.
int64_t PaceAfterPresent(FramePacer* pacer, int64_t now, int64_t period, bool presentMayWait);
