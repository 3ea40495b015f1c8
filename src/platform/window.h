// Windows and their messages: the part of a windowing system the program's shell relies on.
#pragma once
#include <cstdint>

struct Window;   // defined by the window layer

// The window that has the keyboard focus, or null.
Window* GetForegroundWindow();
