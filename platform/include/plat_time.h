// High-resolution counter and sleeping; the wall clock and calendar time.
#pragma once
#include <cstdint>

namespace plat {

// Monotonic counter in counter units; QueryPerformanceFrequency() units a second.
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();
void Sleep(uint32_t milliseconds);

// Wall clock and calendar (the file system's dates and times) ---------------

// A point of the calendar, in local time or in UTC.
struct CalendarTime {
    int year = 0;
    int month = 0;     // 1 to 12
    int dayOfWeek = 0; // 0 is Sunday
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0; // 0 to 999; only GetLocalTime fills it
};

// The system's wall clock: seconds and nanoseconds since 1970-01-01 UTC.
void GetWallClock(int64_t* seconds, uint32_t* nanoseconds);
// The calendar time of seconds since 1970-01-01 UTC, in the local time zone
// or in UTC; false when the system cannot convert them.
bool ToCalendarTime(int64_t seconds, bool local, CalendarTime* out);
// Seconds since 1970-01-01 UTC of a local calendar time (the day of week is
// not read; daylight saving time as the system decides); false when the time
// cannot be represented.
bool LocalCalendarToSeconds(const CalendarTime& time, int64_t* seconds);
// The wall-clock time now, in the local time zone, to the millisecond.
CalendarTime GetLocalTime();

} // namespace plat
