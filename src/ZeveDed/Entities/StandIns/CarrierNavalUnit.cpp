#include "ZeveDed/Entities/StandIns/CarrierNavalUnit.h"

#include <string>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "core/qlr_logseam.h"

namespace game {

void CarrierNavalUnit::AddWaypoint(const qlr::Vector3& position, int kind, bool routed)
{
    m_waypoints.push_back({qlr::Vector3(position.x, position.y, 0.0f), kind, routed});
    m_started = false;
}

void CarrierNavalUnit::StartWaypoints()
{
    m_started = true;
    std::string kinds;
    for (const Waypoint& waypoint : m_waypoints) {
        kinds += ' ';
        kinds += std::to_string(waypoint.kind);
    }
    InteractiveSession* session = InteractiveSession::Get();
    const char* name = session && m_destination >= 0 ? session->GetIslandName(m_destination) : nullptr;
    qlr::LogSeamF(0, "Carrier waypoints started: %zu (kinds%s) to island %s", m_waypoints.size(), kinds.c_str(),
                  name ? name : "none");
}

bool CarrierNavalUnit::FollowPath()
{
    m_following = m_course.GetPointCount() >= 2;
    return m_following;
}

qlr::Vector2 CarrierNavalUnit::GetMapCentre() const
{
    const InteractiveEntity* entity = m_record.GetEntity();
    InteractiveSession* session = InteractiveSession::Get();
    if (!entity || !session)
        return qlr::Vector2(m_record.GetCenter().x, m_record.GetCenter().y);
    const qlr::Vector3 map = session->ActionToMap(entity->GetOrigin());
    return qlr::Vector2(map.x, map.y);
}

int CarrierNavalUnit::GetIslandNumber() const
{
    InteractiveSession* session = InteractiveSession::Get();
    if (m_record.GetEntity() && session)
        return session->GetCurrentIslandNumber();
    return m_record.GetIsland();
}

UnitOwner* CarrierNavalUnit::GetOwnerPlayer() const
{
    return m_record.GetPlayer();
}

void CarrierNavalUnit::SetDestinationIsland(int island)
{
    m_destination = island;
    m_course.SetDestinationIsland(island);
}

} // namespace game
