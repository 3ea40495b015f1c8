// A page's windows and frame pacing: every window draws on the page's one canvas, and each frame
// waits for the browser's next display frame, which gives the browser its turn in between.
#include "platform/display_system.h"

#include <emscripten.h>

// The game's own loop blocks; ASYNCIFY unwinds it here and resumes it from requestAnimationFrame,
// as a callback of the program's, so that the program's end once its loop is over ends the page's
// runtime too. Module.vxFrames counts the frames presented, for the page's tests and figures.
EM_JS(void, vx_wait_display_frame, (int presented), {
    // Called again when the game resumes: what happens once is inside.
    Asyncify.handleSleep(function(wakeUp) {
        if (presented) Module.vxFrames = (Module.vxFrames || 0) + 1;
        requestAnimationFrame(function() { callUserCallback(wakeUp); });
    });
});

// The size the page's layout gives the canvas, in the screen's pixels (web/page.js, arrange()).
EM_JS(int, vx_canvas_size, (int height), {
    var size = height ? Module.vxCanvasHeight : Module.vxCanvasWidth;
    return size > 0 ? size : (height ? 480 : 640);
});

bool SystemSharesOneCanvas(int* width, int* height) {
    *width = vx_canvas_size(0);
    *height = vx_canvas_size(1);
    return true;
}

// The page's stage (the canvas and the touch controls) takes the screen, and the page lays the canvas
// out on it anew; asked for within moments of the key or click that wanted it, which is what lets
// the browser agree.
EM_JS(int, vx_canvas_full_screen, (), {
    return document.fullscreenElement && document.fullscreenElement === (Module.vxStage || Module.canvas) ? 1 : 0;
});
EM_JS(void, vx_ask_canvas_full_screen, (int on), {
    var done = function(request) {
        if (request) request.catch(function(e) { console.warn('vexmire: full screen: ' + e.message); });
    };
    var stage = Module.vxStage || Module.canvas;
    if (on && document.fullscreenElement !== stage) done(stage.requestFullscreen());
    else if (!on && document.fullscreenElement) done(document.exitFullscreen());
});

bool CanvasFullScreen() { return vx_canvas_full_screen() != 0; }

void AskCanvasFullScreen(bool on) { vx_ask_canvas_full_screen(on ? 1 : 0); }

bool SystemPacesFrames() { return true; }

void WaitForDisplayFrame(bool presented) { vx_wait_display_frame(presented ? 1 : 0); }

// Only reached where the system does not pace frames; a page never sleeps a deadline away.
void SleepUntilNs(int64_t) { vx_wait_display_frame(0); }

bool SystemHasMessageBoxes() { return false; }

bool SystemKeepsProgramRunning() { return true; }

// No window system here takes pixels by a file descriptor.
bool MakeSharedPixels(size_t, SharedPixels* out) {
    *out = SharedPixels{};
    return false;
}

void FreeSharedPixels(SharedPixels* shared) { *shared = SharedPixels{}; }

bool WaitToRead(int, int) { return false; }
