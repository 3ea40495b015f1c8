// A message box of the window layer's own, for a system that has none of its own (a page).
#pragma once
#include <cstdint>

struct Window;

// Shows `text` under `caption` in a window over `owner` with an OK button and returns IDOK once it
// is closed: Return, Space or Escape, a click (or a tap) on the box or its button, or its close
// button. No other window hears a key or a click meanwhile. A WM_QUIT that arrives meanwhile closes
// the box and stays posted. 0 when no window could be made.
int ShowOwnMessageBox(Window* owner, const char* text, const char* caption, uint32_t type);
