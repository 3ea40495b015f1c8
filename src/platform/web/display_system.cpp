// A page's windows and frame pacing: every window draws on the page's one canvas, and each frame
// waits for the browser's next display frame, which gives the browser its turn in between.
#include "platform/display_system.h"

#include <emscripten.h>

// The game's own loop blocks; ASYNCIFY unwinds it here and resumes it from requestAnimationFrame.
// Module.vxFrames counts the frames, for the page's tests and figures.
EM_ASYNC_JS(void, vx_wait_display_frame, (), {
    Module.vxFrames = (Module.vxFrames || 0) + 1;
    await new Promise(function(done) { requestAnimationFrame(done); });
});

bool SystemSharesOneCanvas(int* width, int* height) {
    *width = 640;
    *height = 480;
    return true;
}

bool SystemPacesFrames() { return true; }

void WaitForDisplayFrame() { vx_wait_display_frame(); }

// Only reached where the system does not pace frames; a page never sleeps a deadline away.
void SleepUntilNs(int64_t) { vx_wait_display_frame(); }
