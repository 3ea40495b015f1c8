// Placeholder until this module is built; every function does nothing and fails where it can.
#include "platform/window.h"
Window* GetForegroundWindow() { return nullptr; }
