// What the page's touch controls (web/page.js) call in the program, by its C name.
#pragma once

// A finger on a touch control: see NoteTouch in platform/touch_input.h.
extern "C" void vx_touch(int control, int phase, float x, float y);
// Whether the controls of a paused game show: see TouchPauseMenu.
extern "C" int vx_touch_menu();
