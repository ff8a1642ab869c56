// Stand-in: one player's threat map until the AI's own lands. It holds
// sources, each a box with a threat value; the threat at a point is the sum
// of the sources whose box holds it (bounds included), clamped to 0 .. 10.
// Sources may be added while searches read the map.
#pragma once

#include <mutex>
#include <vector>

#include "AILib/Pathfinding/NavThreatMap.h"

namespace gamestandins {

class StandInThreatMap : public NavThreatMap {
public:
    void AddSource(const qlr::AAB& bounds, float threat);
    void Clear();

    float GetThreatAt(const qlr::Vector3& point) const override;

private:
    struct Source {
        qlr::AAB bounds;
        float threat;
    };
    mutable std::mutex m_lock;
    std::vector<Source> m_sources;
};

} // namespace gamestandins
