// The clock the navigation reads: the scheduler's pass limit and time
// slices, the search's page ages. The game runs on NavSystemClock (the
// engine timer's monotonic counter); tests hand in a clock they move
// themselves. Read from every thread that runs navigation jobs.
#pragma once

#include <cstdint>

class NavTimeSource {
public:
    virtual ~NavTimeSource() = default;

    // The counter, in ticks; GetTicksPerSecond of them make a second.
    virtual std::uint64_t GetTicks() const = 0;
    virtual std::uint64_t GetTicksPerSecond() const = 0;

    // Milliseconds of the counter.
    double GetMilliseconds() const { return TicksToMilliseconds(GetTicks()); }
    double TicksToMilliseconds(std::uint64_t ticks) const
    {
        const std::uint64_t perSecond = GetTicksPerSecond();
        return perSecond ? static_cast<double>(ticks) / static_cast<double>(perSecond) * 1000.0 : 0.0;
    }
};
