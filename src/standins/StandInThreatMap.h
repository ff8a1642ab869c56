// A player's threat map for tests and runs without the AI: threat sources
// of boxes on the ground plane, each with its threat; the threat at a point
// is the sum over the boxes that hold it, clamped to 0 .. 10.
#pragma once

#include <atomic>
#include <vector>

#include "AILib/Pathfinding/ThreatMap.h"

namespace gamestandins {

class StandInThreatMap : public ThreatMap {
public:
    // A source over [minX, maxX] x [minY, maxY] (height ignored).
    void AddSource(float minX, float minY, float maxX, float maxY, float threat);
    float GetThreatAt(const qlr::Vector3& point) const override;
    // Points asked for so far.
    int GetQueryCount() const { return m_Queries.load(); }

private:
    struct Source {
        float minX, minY, maxX, maxY, threat;
    };
    std::vector<Source> m_Sources;
    mutable std::atomic<int> m_Queries{0};
};

} // namespace gamestandins
