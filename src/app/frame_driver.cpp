// Placeholder until this module is built; every function does nothing and fails where it can.
#include "app/frame_driver.h"
void RunFrame(Surface*, Surface*) {}
