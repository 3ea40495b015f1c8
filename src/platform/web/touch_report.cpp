// The page's touch controls (web/page.js) report their fingers here.
#include "platform/web/touch_report.h"

#include <emscripten.h>

#include "platform/touch_input.h"

EMSCRIPTEN_KEEPALIVE void vx_touch(int control, int phase, float x, float y) { NoteTouch(control, phase, x, y); }

EMSCRIPTEN_KEEPALIVE int vx_touch_menu() { return TouchPauseMenu() ? 1 : 0; }
