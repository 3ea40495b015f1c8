// The animated 64 x 64 warp texture, sampled from a 256 x 256 source along a turning, wobbling grid.
#pragma once
#include <cstdint>

struct WarpState {
    int32_t width;            // texture width, a multiple of 16
    int32_t height;
    int32_t* trigTable;       // 0-127 sine, 128-255 cosine of i * pi / 64, 16.16 fixed point
    uint16_t* columnOffsets;  // width offsets, then width entries of scratch
    double phaseU;
    double phaseV;
    double angle;             // 1024ths of a turn
};

extern uint8_t* warpSource;    // 256 x 512: the source picture twice, one below the other
extern uint8_t* warpTexture;   // 64 x 64, row pitch 64

int CreateWarpTexture();
void FreeWarpTexture();
int StepWarpTexture(double rate);
int InitWarpState(WarpState* state, int width, int height);
void FreeWarpState(WarpState* state);
int AdvanceWarp(WarpState* state, uint8_t* texture, const uint8_t* source, double rate);
int RenderWarpRows(int32_t rotCos, int32_t rotSin, int32_t columnStep, int32_t rowStep, uint32_t u,
                   uint32_t v, WarpState* state, uint8_t* texture, const uint8_t* source);
// Why the last CreateWarpTexture failed, in words.
const char* WarpErrorText();
