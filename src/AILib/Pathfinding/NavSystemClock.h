// The navigation's clock in the game: the engine timer's counter, which runs
// on the system's monotonic clock.
#pragma once

#include <atomic>

#include "AILib/Pathfinding/NavTimeSource.h"

class NavSystemClock : public NavTimeSource {
public:
    NavSystemClock();

    std::uint64_t GetTicks() const override;
    std::uint64_t GetTicksPerSecond() const override;
    // Held, the counter stands at the tick it was held at: no pass limit or
    // time slice of a scheduler that reads it runs out, so how much of its
    // work a pass does follows the work alone and not the machine's speed
    // (headless runs that must repeat exactly). Released, it runs on.
    void Hold(bool hold);
    bool IsHeld() const { return m_held.load(); }

    // The one clock every scheduler without a clock of its own reads.
    static NavSystemClock& Get();

private:
    std::atomic<bool> m_held{false};
    std::atomic<std::uint64_t> m_heldAt{0};
};
