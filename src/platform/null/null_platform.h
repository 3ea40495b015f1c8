// Controls of the headless backend for tests, tools and benchmarks.
#pragma once
#include <cstdint>

#include "platform/surface.h"

void SetNullTickCount(uint32_t ms);
void AdvanceNullClock(uint32_t ms);
void SetNullCalendarTime(int64_t seconds);

// The frame the last Flip presented (the back buffer's pixels through its palette), or null.
const uint8_t* NullPresentedPixels(int* width, int* height, int* pitch);
const PaletteEntry* NullPresentedPalette();
int NullFlipCount();
