// The flip's pacing rule, kept free of clocks and sleeps so that it can be tested as a table.
#include "platform/frame_pacer.h"

int64_t PaceAfterPresent(FramePacer* p, int64_t now, int64_t period, bool presentMayWait) {
    if (presentMayWait && !p->presentsTooFast) {
        // A vsync that is reported but does not wait shows as presents closer than the screen's rate.
        if (p->lastPresent != 0 && now - p->lastPresent < period * 8 / 10) p->presentsTooFast = true;
        p->lastPresent = now;
        if (!p->presentsTooFast) return 0;
    }
    if (p->due == 0 || now > p->due + period) {
        p->due = now + period;
        return 0;
    }
    const int64_t until = p->due;
    p->due += period;
    return until;
}
