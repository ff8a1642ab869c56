#include "ZeveDed/Strategy/StandIns/StandInPlayerServices.h"

#include <string>

#include "core/qlr_logseam.h"
#include "standins/GameStandIns.h"
#include "world/qlr_entity.h"

namespace {

std::string NameOf(const qlr::Entity* entity)
{
    const char* name = entity ? entity->GetName() : nullptr;
    return name ? name : "";
}

} // namespace

void StandInPlayerServices::Note(unsigned player, const std::string& step)
{
    gamestandins::StepLog().push_back("Player " + std::to_string(player) + " " + step);
}

void StandInPlayerServices::ClearWaypoint(unsigned player)
{
    m_waypoints.erase(player);
    Note(player, "ClearWaypoint");
}

void StandInPlayerServices::SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity)
{
    m_waypoints[player] = qlr::EntityRef(entity);
    Note(player, std::string("Waypoint \"") + (name ? name : "") + "\" on " + NameOf(entity));
    qlr::LogSeamF(0, "Player %u: waypoint \"%s\" shown on %s", player, name ? name : "", NameOf(entity).c_str());
}

qlr::Entity* StandInPlayerServices::GetCustomWaypoint(unsigned player) const
{
    const auto found = m_waypoints.find(player);
    return found == m_waypoints.end() ? nullptr : found->second.Get();
}

void StandInPlayerServices::SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity)
{
    Note(player, std::string("TargetWaypoint \"") + (name ? name : "") + "\" on " + NameOf(entity));
}

void StandInPlayerServices::TrackEntity(unsigned player, qlr::Entity* entity)
{
    Note(player, "TrackEntity " + NameOf(entity));
    // The log tells a new subject once, not every frame the camera follows it.
    const unsigned serial = entity ? entity->GetSerial() : 0;
    if (m_tracked[player] == serial)
        return;
    m_tracked[player] = serial;
    qlr::LogSeamF(0, "Player %u: strategy camera to %s", player, NameOf(entity).c_str());
}
