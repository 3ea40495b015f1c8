// Headless clock: time stands still until a test or tool moves it.
#include "platform/clock.h"
#include "platform/null/null_platform.h"

static uint32_t tickCount = 0;
static int64_t calendarTime = 0;

uint32_t GetTickCount() { return tickCount; }
int64_t CalendarTime() { return calendarTime; }
void SetNullTickCount(uint32_t ms) { tickCount = ms; }
void AdvanceNullClock(uint32_t ms) { tickCount += ms; }
void SetNullCalendarTime(int64_t seconds) { calendarTime = seconds; }
