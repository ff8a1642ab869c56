// A side's threat maps: the still maps it owns, and maps that follow an
// object (each with the serial of the object it follows). The threat at a
// point is the sum of every map whose box holds it, clamped to [0, 10];
// the side's units stamp themselves into the still maps, all but an object
// that a map of the set follows.
//
// Threads: the main thread adds, removes and stamps; the pathfinder thread
// asks GetThreatAt (the maps' cells are atomics; the lists change only
// while no search runs, at set-up and teardown).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/ThreatMap.h"

class ThreatMapSet {
public:
    ThreatMapSet() = default;
    ThreatMapSet(const ThreatMapSet&) = delete;
    ThreatMapSet& operator=(const ThreatMapSet&) = delete;
    // Destroys the still maps, last first, then the moving ones.
    ~ThreatMapSet();

    // A moving map joins the moving maps (and the object it follows the
    // followed serials); any other the still maps. Null is ignored.
    void AddMap(std::unique_ptr<ThreatMap> map);
    // Takes the map out of its list and hands it back (null when the set
    // does not hold it).
    std::unique_ptr<ThreatMap> RemoveMap(const ThreatMap* map);

    float GetThreatAt(const qlr::Vector3& point) const;
    // True unless a map of the set follows the object of that serial.
    bool AcceptsStamp(std::uint32_t serial) const;
    // Stamps (or unstamps) the unit into every still map; answers how many
    // there are. The value is not used: each cell weighs the unit itself.
    int StampUnit(const ThreatUnit& unit, const qlr::Vector3& position, float range, float value, bool add);

    const std::vector<std::unique_ptr<ThreatMap>>& GetStaticMaps() const { return m_staticMaps; }
    const std::vector<std::unique_ptr<ThreatMap>>& GetMovingMaps() const { return m_movingMaps; }

private:
    std::vector<std::unique_ptr<ThreatMap>> m_staticMaps;
    std::vector<std::unique_ptr<ThreatMap>> m_movingMaps;
    std::vector<std::uint32_t> m_movingOwners;
};
