// Placeholder until this module is built; every function does nothing and fails where it can.
#include "device/input.h"
int OpenInput(Window*) { return -1; }
void CloseInput() {}
int ReadControls() { return 0; }
