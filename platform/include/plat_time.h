// High-resolution counter, sleeping and the wall clock.
#pragma once
#include <cstdint>

namespace plat {

// Monotonic counter in counter units; QueryPerformanceFrequency() units a second.
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();
void Sleep(uint32_t milliseconds);

// The wall-clock time now, in the local time zone.
struct LocalTime {
    int year = 0;        // e.g. 2024
    int month = 0;       // 1 to 12
    int day = 0;         // 1 to 31
    int hour = 0;        // 0 to 23
    int minute = 0;      // 0 to 59
    int second = 0;      // 0 to 60 (a leap second)
    int millisecond = 0; // 0 to 999
};
LocalTime GetLocalTime();

} // namespace plat
