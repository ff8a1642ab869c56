#include "AILib/NearestWaypointSearch.h"

#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/WPInst.h"

bool NearestWaypointSearch::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    for (WPInst* waypoint : cell.GetWaypoints()) {
        if (waypoint == m_pExcluded)
            continue;
        if (m_mode != kAnyWaypoint && waypoint->IsLocked())
            continue;
        const qlr::Vector3 d = waypoint->GetPosition() - m_centre;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (distance > m_bestDistance)
            continue;
        if (m_mode == kSnipePoint && !waypoint->IsGoodForSnipe(m_threat))
            continue;
        if (m_mode != kAnyWaypoint && m_mode != kSnipePoint && !waypoint->ProvidesCover(m_threat))
            continue;
        m_bestDistance = distance;
        m_pResult = waypoint;
    }
    return true;
}

WPInst* NearestWaypointSearch::Find(ObjectIndex& index, const qlr::Vector3& centre, const qlr::Vector3& threat,
                                    int mode, float radius, const WPInst* excluded)
{
    NearestWaypointSearch search(centre, threat, mode, radius * radius, excluded);
    const qlr::Vector3 half(radius, radius, radius);
    index.Query(qlr::AAB(centre - half, centre + half), &search);
    return search.GetResult();
}
