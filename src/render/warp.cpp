// Placeholder until this module is built; every function does nothing and fails where it can.
#include "render/warp.h"
uint8_t* warpSource = nullptr;
uint8_t* warpTexture = nullptr;
int CreateWarpTexture() { return 0; }
void FreeWarpTexture() {}
int StepWarpTexture(double) { return 0; }
int InitWarpState(WarpState*, int, int) { return -1; }
void FreeWarpState(WarpState*) {}
int AdvanceWarp(WarpState*, uint8_t*, const uint8_t*, double) { return 0; }
int RenderWarpRows(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, WarpState*, uint8_t*, const uint8_t*) { return 0; }
const char* WarpErrorText() { return ""; }
