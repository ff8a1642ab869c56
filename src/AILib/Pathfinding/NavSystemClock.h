// The navigation's clock in the game: the engine timer's counter, which runs
// on the system's monotonic clock.
#pragma once

#include "AILib/Pathfinding/NavTimeSource.h"

class NavSystemClock : public NavTimeSource {
public:
    NavSystemClock();

    std::uint64_t GetTicks() const override;
    std::uint64_t GetTicksPerSecond() const override;

    // The one clock every scheduler without a clock of its own reads.
    static NavSystemClock& Get();
};
