#include "AILib/Pathfinding/ThreatMapSet.h"

#include <algorithm>

ThreatMapSet::~ThreatMapSet()
{
    while (!m_staticMaps.empty())
        m_staticMaps.pop_back();
    m_movingMaps.clear();
    m_movingOwners.clear();
}

void ThreatMapSet::AddMap(std::unique_ptr<ThreatMap> map)
{
    if (!map)
        return;
    if (map->IsMoving()) {
        m_movingOwners.push_back(map->GetFollowedSerial());
        m_movingMaps.push_back(std::move(map));
    } else {
        m_staticMaps.push_back(std::move(map));
    }
}

std::unique_ptr<ThreatMap> ThreatMapSet::RemoveMap(const ThreatMap* map)
{
    std::unique_ptr<ThreatMap> out;
    for (std::size_t i = 0; i < m_movingMaps.size(); ++i)
        if (m_movingMaps[i].get() == map) {
            out = std::move(m_movingMaps[i]);
            m_movingMaps.erase(m_movingMaps.begin() + static_cast<std::ptrdiff_t>(i));
            m_movingOwners.erase(m_movingOwners.begin() + static_cast<std::ptrdiff_t>(i));
            return out;
        }
    const auto it = std::find_if(m_staticMaps.begin(), m_staticMaps.end(),
                                 [map](const std::unique_ptr<ThreatMap>& held) { return held.get() == map; });
    if (it != m_staticMaps.end()) {
        out = std::move(*it);
        m_staticMaps.erase(it);
    }
    return out;
}

float ThreatMapSet::GetThreatAt(const qlr::Vector3& point) const
{
    float sum = 0.0f;
    for (const auto* list : {&m_staticMaps, &m_movingMaps})
        for (const std::unique_ptr<ThreatMap>& map : *list)
            if (map->GetBounds().Contains(point))
                sum += map->Sample(point);
    return std::clamp(sum, 0.0f, ThreatMap::kMaxThreat);
}

bool ThreatMapSet::AcceptsStamp(std::uint32_t serial) const
{
    return std::find(m_movingOwners.begin(), m_movingOwners.end(), serial) == m_movingOwners.end();
}

int ThreatMapSet::StampUnit(const ThreatUnit& unit, const qlr::Vector3& position, float range, float, bool add)
{
    for (const std::unique_ptr<ThreatMap>& map : m_staticMaps)
        map->Stamp(unit, position, range, add);
    return static_cast<int>(m_staticMaps.size());
}
