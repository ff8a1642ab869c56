#include "plat_time.h"

#include <cerrno>
#include <ctime>

namespace plat {

uint64_t QueryPerformanceCounter()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t QueryPerformanceFrequency()
{
    return 1000000000ull;
}

void Sleep(uint32_t milliseconds)
{
    timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {}
}

// Wall clock and calendar ------------------------------------------------------

void GetWallClock(int64_t* seconds, uint32_t* nanoseconds)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *seconds = static_cast<int64_t>(now.tv_sec);
    *nanoseconds = static_cast<uint32_t>(now.tv_nsec);
}

bool ToCalendarTime(int64_t seconds, bool local, CalendarTime* out)
{
    time_t time = static_cast<time_t>(seconds);
    struct tm parts;
    if (!(local ? localtime_r(&time, &parts) : gmtime_r(&time, &parts)))
        return false;
    out->year = parts.tm_year + 1900;
    out->month = parts.tm_mon + 1;
    out->dayOfWeek = parts.tm_wday;
    out->day = parts.tm_mday;
    out->hour = parts.tm_hour;
    out->minute = parts.tm_min;
    out->second = parts.tm_sec;
    return true;
}

bool LocalCalendarToSeconds(const CalendarTime& time, int64_t* seconds)
{
    struct tm parts = {};
    parts.tm_year = time.year - 1900;
    parts.tm_mon = time.month - 1;
    parts.tm_mday = time.day;
    parts.tm_hour = time.hour;
    parts.tm_min = time.minute;
    parts.tm_sec = time.second;
    parts.tm_isdst = -1;
    time_t result = mktime(&parts);
    if (result == static_cast<time_t>(-1))
        return false;
    *seconds = static_cast<int64_t>(result);
    return true;
}

CalendarTime GetLocalTime()
{
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    GetWallClock(&seconds, &nanoseconds);
    CalendarTime time;
    ToCalendarTime(seconds, true, &time);
    time.millisecond = static_cast<int>(nanoseconds / 1000000);
    return time;
}

} // namespace plat
