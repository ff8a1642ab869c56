#include "ZeveDed/Entities/Records/NavalRecordUnit.h"

#include <string>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "core/qlr_logseam.h"

namespace game {

void NavalRecordUnit::ClearWaypoints()
{
    m_waypoints.clear();
    m_record.GetRouteEntries().clear();
    m_started = false;
}

void NavalRecordUnit::AddWaypoint(const qlr::Vector3& position, int kind, bool routed)
{
    const qlr::Vector3 point(position.x, position.y, 0.0f);
    m_waypoints.push_back({point, kind, routed});
    m_record.AddWaypoint(point, kind, routed);
    m_started = false;
}

void NavalRecordUnit::StartWaypoints()
{
    std::string kinds;
    for (const Waypoint& waypoint : m_waypoints) {
        kinds += ' ';
        kinds += std::to_string(waypoint.kind);
    }
    InteractiveSession* session = InteractiveSession::Get();
    const char* name = session && m_destination >= 0 ? session->GetIslandName(m_destination) : nullptr;
    qlr::LogSeamF(0, "Carrier waypoints started: %zu (kinds%s) to island %s", m_waypoints.size(), kinds.c_str(),
                  name ? name : "none");
    m_started = m_record.ProcessRoute();
    const PathFollower* follower = m_record.GetPathFollower();
    const char* state = m_record.HasPendingLegs() ? "searching" : (follower && follower->IsMoving() ? "sailing" : "idle");
    qlr::LogSeamF(0, "Carrier route processed: path %zu points, route %zu entries, %s", m_record.GetPath().size(),
                  m_record.GetRoute().size(), state);
    // The line on the map: the path cut at its corners, then the route.
    if (const EntityBasic::PathLine* line = m_record.GetPathLine(); line && !line->points.empty()) {
        const std::size_t route = m_record.GetRoute().size();
        const std::size_t drawn = line->points.size() > route ? line->points.size() - route : 0;
        qlr::LogSeamF(0, "Carrier path line: %zu of the path's %zu points, then %zu route entries", drawn,
                      m_record.GetPath().size(), route);
    }
}

bool NavalRecordUnit::FollowPath()
{
    m_following = m_record.StartFollowing();
    return m_following;
}

qlr::Vector2 NavalRecordUnit::GetMapCentre() const
{
    const InteractiveEntity* entity = m_record.GetEntity();
    InteractiveSession* session = InteractiveSession::Get();
    if (!entity || !session)
        return qlr::Vector2(m_record.GetCenter().x, m_record.GetCenter().y);
    const qlr::Vector3 map = session->ActionToMap(entity->GetOrigin());
    return qlr::Vector2(map.x, map.y);
}

int NavalRecordUnit::GetIslandNumber() const
{
    InteractiveSession* session = InteractiveSession::Get();
    if (m_record.GetEntity() && session)
        return session->GetCurrentIslandNumber();
    return m_record.GetIsland();
}

UnitOwner* NavalRecordUnit::GetOwnerPlayer() const
{
    return m_record.GetPlayer();
}

void NavalRecordUnit::SetDestinationIsland(int island)
{
    m_destination = island;
    m_course.SetDestinationIsland(island);
}

} // namespace game
