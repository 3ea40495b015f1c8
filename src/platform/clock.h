// Time as the game sees it: a wrapping millisecond counter and the calendar time that seeds games.
#pragma once
#include <cstdint>

// Milliseconds since some start, as an unsigned 32-bit count that wraps after 2^32 ms.
uint32_t GetTickCount();
// Seconds of the calendar (only ever used to seed random numbers).
int64_t CalendarTime();
