// High-resolution counter and sleeping.
#pragma once
#include <cstdint>

namespace plat {

// Monotonic counter in counter units; QueryPerformanceFrequency() units a second.
uint64_t QueryPerformanceCounter();
uint64_t QueryPerformanceFrequency();
void Sleep(uint32_t milliseconds);

} // namespace plat
