// The real clock: SDL's millisecond counter cut to 32 bits, and the calendar.
#include "platform/clock.h"

#include <SDL.h>
#include <ctime>

uint32_t GetTickCount() { return uint32_t(SDL_GetTicks64()); }
int64_t CalendarTime() { return int64_t(std::time(nullptr)); }
