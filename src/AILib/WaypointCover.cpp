#include "AILib/WaypointCover.h"

#include "AILib/CoverNodeProbe.h"
#include "AILib/Object.h"
#include "AILib/WPInst.h"

WaypointCover::WaypointCover(CoverWorld& world, const WPInst& waypoint) : Cover(world), m_waypoint(waypoint) {}

bool WaypointCover::Prepare(const AgentSizes& sizes)
{
    for (PointSlot& slot : m_slots)
        slot = PointSlot();
    int taken = 0;
    for (const auto& [type, box] : sizes) {
        if (taken == kSlots)
            break;
        if (box.max.x - box.min.x > kMaxPointFootprint || box.max.y - box.min.y > kMaxPointFootprint)
            continue;
        const CoverNodeProbe probe(GetWorld(), type);
        if (probe.IsReady() && probe.Find(m_waypoint.GetPosition(), -1.0f, -1.0f) >= 0)
            m_slots[taken++].objectType = type;
    }
    return taken > 0;
}

int WaypointCover::FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int)
{
    if (!IsEnabled())
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_slots[i].objectType != agent.GetType())
            continue;
        if (m_slots[i].locker != 0 && m_slots[i].locker != agent.GetSerial())
            return -1;
        if (!m_waypoint.ProvidesCover(threat))
            continue;
        out = m_waypoint.GetPosition();
        return i;
    }
    return -1;
}

void WaypointCover::GetSlotPosition(qlr::Vector3& out, int, const qlr::Vector3&) const
{
    out = m_waypoint.GetPosition();
}

void WaypointCover::GetPosition(qlr::Vector3& out, const qlr::Vector3&) const { out = m_waypoint.GetPosition(); }
