// The moving unit as the navigation graphs see it: the AI object that asks
// for a node or a path. Its navigation profile decides which cells it may
// enter (null: it has none, and it is treated like a query without a unit).
#pragma once

#include <cstdint>

struct AITuningRecord;

class NavUnit {
public:
    virtual ~NavUnit() = default;

    virtual const AITuningRecord* GetNavigationProfile() const = 0;
    // The unit's stable serial, by which the graphs know the obstacles it
    // owns (0: a unit without one, which owns none).
    virtual std::uint32_t GetNavSerial() const { return 0; }
};
