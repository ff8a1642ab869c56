// Threat maps for tests: a unit of fixed position, reach and firepower as
// the maps weigh it, and painting a map's cells with a threat through the
// maps' own stamping (a unit of twice the threat's firepower on each cell's
// centre, reaching under a third of a cell, so only that cell takes it).
#pragma once

#include <cstdint>
#include <memory>

#include "AILib/Pathfinding/ThreatMap.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "AILib/Pathfinding/ThreatUnit.h"
#include "math/qlr_vector.h"

namespace threatfixture {

struct FixedThreatUnit : ThreatUnit {
    FixedThreatUnit(const qlr::Vector3& at, float reach, float power) : position(at), range(reach), firepower(power)
    {
    }
    void GetThreatPosition(qlr::Vector3& out) const override { out = position; }
    float GetThreatRange() const override { return range; }
    float GetThreatFirepower() const override { return firepower; }
    bool IsThreatAlive() const override { return alive; }
    std::uint32_t GetThreatSerial() const override { return serial; }

    qlr::Vector3 position;
    float range;
    float firepower;
    bool alive = true;
    std::uint32_t serial = 0;
};

// Adds the threat to every cell whose centre lies in [minX, maxX] x [minY, maxY].
inline void Paint(ThreatMap& map, float minX, float minY, float maxX, float maxY, float threat)
{
    for (int index = 0; index < map.GetCellCount(); ++index) {
        const qlr::Vector3 centre = map.CellCentre(index);
        if (centre.x < minX || centre.x > maxX || centre.y < minY || centre.y > maxY)
            continue;
        const FixedThreatUnit unit(centre, map.GetCellSize() * 0.3f, threat * 2.0f);
        map.Stamp(unit, centre, unit.range, true);
    }
}

// A still map over the area with the given cell size, no world behind it.
inline std::unique_ptr<ThreatMap> MapOver(float minX, float minY, float maxX, float maxY, float cellSize,
                                          std::uint32_t side = 0)
{
    return std::make_unique<ThreatMap>(qlr::AAB(minX, minY, 0.0f, maxX, maxY, 0.0f), cellSize, side, nullptr);
}

// A set of one map over the area whose cells with centres in the painted
// area hold the threat.
inline std::unique_ptr<ThreatMapSet> PaintedSet(float minX, float minY, float maxX, float maxY, float cellSize,
                                                float paintMinX, float paintMinY, float paintMaxX, float paintMaxY,
                                                float threat)
{
    auto map = MapOver(minX, minY, maxX, maxY, cellSize);
    Paint(*map, paintMinX, paintMinY, paintMaxX, paintMaxY, threat);
    auto set = std::make_unique<ThreatMapSet>();
    set->AddMap(std::move(map));
    return set;
}

} // namespace threatfixture
