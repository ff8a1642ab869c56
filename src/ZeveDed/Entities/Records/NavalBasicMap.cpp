// The naval records on the strategic map: their island, route entries,
// path and pending legs, the orders that plan a naval path, the travel-time
// estimates, the path follower's start and the placement at a dock point
// or beside an island, and the route following of the strategic step.
#include <cmath>
#include <cstddef>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalMapHost.h"
#include "ZeveDed/Entities/Records/NavalMapSession.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "ZeveDed/Entities/Records/NavalRouteServices.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"

namespace game {

namespace {

// The game constants the strategic movement reads (already in map units
// where they are lengths): the time scale and the path tolerances.
constexpr int TimeScaleConstant = 5679;
constexpr int PathToleranceConstant = 14024;

// A pass of the route following takes off at most this many points and
// entries: a route whose first entry is the ship's own place at the map's
// origin would otherwise be passed again and again.
constexpr int MaxPassesPerStep = 4096;

float NavalDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The game's conversions between the map and the action world; without
// the game positions are taken as they are.
qlr::Vector3 MapPointToAction(const qlr::Vector3& map)
{
    const NavalRouteServices* services = NavalRouteServices::Get();
    return services ? services->MapToAction(map) : map;
}

qlr::Vector3 ActionPointToMap(const qlr::Vector3& action)
{
    const NavalRouteServices* services = NavalRouteServices::Get();
    return services ? services->ActionToMap(action) : action;
}

bool IsNavalZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The squared distance from a point to the segment a-b on the map's plane.
float NavalSegmentDistanceSquared(const qlr::Vector2& p, const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float length = ex * ex + ey * ey;
    float t = length > 0.0f ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float dx = a.x + ex * t - p.x, dy = a.y + ey * t - p.y;
    return dx * dx + dy * dy;
}

} // namespace

NavalMapHost* NavalBasic::GetMapHost() const
{
    return dynamic_cast<NavalMapHost*>(m_entity);
}

qlr::Vector3 NavalBasic::GetMapPosition() const
{
    const StrategyMapObject* object = GetMapObject();
    return object ? object->GetPosition() : m_center;
}

void NavalBasic::MoveOnMap(const qlr::Vector3& position)
{
    m_center = position;
    if (StrategyMapObject* object = GetMapObject())
        object->SetPosition(position);
}

void NavalBasic::LogCenter() const
{
    const qlr::Vector3 at = GetMapPosition();
    qlr::LogSeamF(0, "::%s center(%f,%f)", IsCarrier() ? "Carrier" : "Barque", double(at.x), double(at.y));
}

void NavalBasic::SetTargetIsland(std::int32_t area)
{
    SetIsland(area);
    UpdateShown(false);
}

void NavalBasic::AddRouteEntry(const qlr::Vector3& position, std::int32_t kind)
{
    m_route.push_back({position, kind});
}

void NavalBasic::RemoveRouteEntry(std::size_t index)
{
    if (index < m_route.size())
        m_route.erase(m_route.begin() + std::ptrdiff_t(index));
}

void NavalBasic::SetRouteEntryKind(std::size_t index, std::int32_t kind)
{
    if (index < m_route.size())
        m_route[index].kind = kind;
}

void NavalBasic::Stop(bool force)
{
    if (!IsCruising() && !force)
        return;
    m_route.clear();
    m_path.clear();
    m_pathState = PathIdle;
    if (m_follower)
        m_follower->Stop();
    if (PathLine* line = GetPathLine())
        line->points.clear();
    DeletePathLine();
}

void NavalBasic::SendToCarrier()
{
    NavalMapSession* session = NavalMapSession::Get();
    UnitOwner* owner = GetPlayer();
    EntityBasic* carrier = owner ? owner->GetCarrierBasic() : nullptr;
    if (!session || !carrier || !GetMapObject())
        return;
    const qlr::Vector3 c = carrier->GetCenter();
    NavalMapSession::Island island;
    const qlr::Vector3 i = session->GetIsland(carrier->GetIsland(), island) ? island.position : c;
    float dx = c.x - i.x, dy = c.y - i.y, dz = c.z - i.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
        dx /= length;
        dy /= length;
        dz /= length;
    } else {
        dx = dy = dz = 0.0f;
    }
    const qlr::Vector3 target(c.x - 75.0f * dx, c.y - 75.0f * dy, c.z - 75.0f * dz);
    if (PathLine* line = GetPathLine())
        line->points.clear();
    LogCenter();
    qlr::LogSeamF(0, "::SendToCarrier carrierPos(%f,%f) carrierAngle(%f) islandPos(%f,%f)", double(target.x),
                  double(target.y), double(carrier->m_mapHeading), double(i.x), double(i.y));
    session->PlanNavalPath(*this, target, false, false);
}

void NavalBasic::SendToIsland(std::int32_t area)
{
    NavalMapSession* session = NavalMapSession::Get();
    if (!session || !GetMapObject())
        return;
    const qlr::Vector3 from = GetMapPosition();
    NavalMapSession::DockPoint dock;
    if (!session->FindNearestDockPoint(area, from, dock))
        return;
    if (PathLine* line = GetPathLine())
        line->points.clear();
    LogCenter();
    qlr::LogSeamF(0, "::SendToIsland src(%f,%f) dst(%f,%f)", double(from.x), double(from.y), double(dock.position.x),
                  double(dock.position.y));
    session->PlanNavalPath(*this, dock.position, false, true);
}

void NavalBasic::SendToStockpile()
{
    NavalMapSession* session = NavalMapSession::Get();
    const int stockpile = session ? session->GetStockpileIsland(GetPlayer()) : -1;
    if (stockpile >= 0)
        SendToIsland(stockpile);
}

float NavalBasic::EstimateTravelTime(float distance) const
{
    const NavalRecordHost* host = GetHost();
    const float speed = host ? host->GetTemplateSpeed() : 0.0f;
    if (!(speed > 0.0f) || !std::isfinite(speed))
        return 0.0f;
    const float timeScale = GetGameConstants().Get(TimeScaleConstant, 0.0f);
    return (distance / 32.0f) * WorldScale * 0.001f / speed * 3600.0f * timeScale;
}

float NavalBasic::EstimateTravelTimeTo(const qlr::Vector2& point) const
{
    const qlr::Vector3 c = GetCenter();
    const float dx = point.x - c.x, dy = point.y - c.y;
    return EstimateTravelTime(std::sqrt(dx * dx + dy * dy));
}

void NavalBasic::StartPath(float value)
{
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->HasNetworkHost())
        return;
    if (PathFollower* follower = EnsurePathFollower())
        follower->Start(value);
    if (StrategyMapObject* object = GetMapObject())
        object->AddFlags(MapFollowing);
}

float NavalBasic::GetPathTime() const
{
    return m_follower ? m_follower->GetTimeEstimate() : 0.0f;
}

void NavalBasic::PlaceAt(const qlr::Vector3& position, float heading)
{
    MoveOnMap(position);
    SetMapHeading(heading);
    if (StrategyMapObject* object = GetMapObject())
        object->SetHeading(GetMapHeading());
    if (!m_entity)
        return;
    qlr::Vector3 world = MapPointToAction(position);
    world.z = 0.0f;
    m_entity->Teleport(world, GetMapHeading());
    ResetSail();
    InteractiveSession* session = InteractiveSession::Get();
    if (IsOwnerLocal() && session)
        session->FollowWithCamera(m_entity);
}

float NavalBasic::GetPathTolerance() const
{
    return GetGameConstants().Get(PathToleranceConstant, 0.0f);
}

bool NavalBasic::IsNearPath(const qlr::Vector2& point) const
{
    const PathLine* line = GetPathLine();
    if (!line || line->points.empty())
        return true;
    const float tolerance = GetPathTolerance();
    const float reach = tolerance * tolerance;
    if (line->points.size() == 1)
        return NavalSegmentDistanceSquared(point, line->points[0], line->points[0]) < reach;
    for (std::size_t i = 1; i < line->points.size(); ++i)
        if (NavalSegmentDistanceSquared(point, line->points[i - 1], line->points[i]) < reach)
            return true;
    return false;
}

float NavalBasic::GetSpawnAngle() const
{
    NavalMapSession* session = NavalMapSession::Get();
    const int players = session ? session->GetPlayerCount() : 0;
    const UnitOwner* owner = GetPlayer();
    if (players <= 0 || !owner)
        return 0.0f;
    return float(owner->GetOwnerId()) * 3.1415927f / float(players);
}

qlr::Vector2 NavalBasic::GetSpawnOffset(float angle, float scale)
{
    return qlr::Vector2(std::sin(angle) * scale * SpawnDistance, std::cos(angle) * scale * SpawnDistance);
}

InteractiveEntity* NavalBasic::SpawnNaval(const qlr::Matrix43& at, bool a, bool b, bool c, bool d)
{
    InteractiveSession* session = InteractiveSession::Get();
    NavalMapSession* map = NavalMapSession::Get();
    if (GetIsland() < 0 && session)
        SetIsland(session->GetCurrentIslandNumber());
    if (!m_entity)
        m_shown = ShownUndecided;
    const bool placeAnew = IsDestroyed() || !GetMapObject();
    qlr::Matrix43 turned = at;
    turned.SetRotationZ(GetMapHeading());
    InteractiveEntity* entity = VehicleBasic::SpawnEntity(turned, a, b, c, d);
    if (!entity)
        return nullptr;
    NavalMapSession::Island island;
    if (m_follower && m_follower->IsMoving()) {
        Process();
    } else if (map && map->GetIsland(GetIsland(), island)) {
        const qlr::Vector2 offset = GetSpawnOffset(GetSpawnAngle(), island.spawnScale);
        const qlr::Vector3 point(island.position.x + offset.x, island.position.y + offset.y, island.position.z);
        if (placeAnew) {
            const float towards = std::atan2(island.position.y - point.y, island.position.x - point.x);
            SetMapHeading(towards * 180.0f / 3.1415927f);
            MoveOnMap(point);
            if (StrategyMapObject* object = GetMapObject()) {
                object->SetHeading(GetMapHeading());
                object->AddFlags(MapPlaced);
            }
        }
        if (NavalRecordHost* host = GetHost())
            host->SetSailAngles(m_sailA, m_sailB);
        if (m_entity) {
            qlr::Vector3 world = MapPointToAction(GetMapPosition());
            world.z = 0.0f;
            m_entity->Teleport(world, GetMapHeading());
        }
    }
    if (StrategyMapObject* object = GetMapObject())
        object->AddFlags(MapSpawned);
    ClearFlags(Destroyed);
    SetFlags(Active);
    return m_entity;
}

void NavalBasic::FollowRoute()
{
    if (m_entity)
        UpdatePathSearch();
    if (m_entity && m_pathState != PathIdle) {
        for (int pass = 0; pass < MaxPassesPerStep; ++pass) {
            const bool fromPath = !m_path.empty();
            qlr::Vector3 target;
            if (fromPath)
                target = ActionPointToMap(m_path.front());
            else if (!m_route.empty())
                target = m_route.front().position;
            else
                break;
            if (!IsNavalZero(target)) {
                const float dist = NavalDistance(GetCenter(), target);
                if (m_bestDistance < 0.0f)
                    m_bestDistance = dist;
                if (m_bestDistance >= dist) {
                    m_bestDistance = dist;
                    break;
                }
            }
            if (fromPath) {
                m_path.erase(m_path.begin());
            } else {
                m_route.front().position = GetCenter();
                ProcessRoute();
            }
            m_bestDistance = -1.0f;
        }
    }
    UpdateShown(false);
}

void NavalBasic::AdvanceFollower(float dt)
{
    PathFollower* follower = m_follower.get();
    if (!follower || !follower->IsMoving())
        return;
    const float timeScale = GetGameConstants().Get(TimeScaleConstant, 0.0f);
    // Without a time scale the strategic step is taken as it is.
    follower->Advance(timeScale > 0.0f ? dt / timeScale : dt, GetSailEfficiency());
    MakePathLine();
    StrategyMapObject* object = GetMapObject();
    if (!follower->IsMoving()) {
        // At the route's front kept for a search the route goes on from
        // there, the record standing at the front: the sails stay set.
        MoveOnMap(follower->GetPosition());
        if (ContinueRouteFromFront()) {
            if (object)
                object->SetHeading(GetMapHeading());
            return;
        }
        if (object)
            object->RemoveFlags(MapFollowing);
        DeletePathLine();
        if (NavalMapHost* host = GetMapHost())
            host->StopSail();
    }
    if (object)
        object->SetHeading(GetMapHeading());
    MoveOnMap(follower->GetPosition());
}

void NavalBasic::FollowEntity()
{
    if (!m_entity)
        return;
    MoveOnMap(ActionPointToMap(m_entity->GetOrigin()));
    if (StrategyMapObject* object = GetMapObject())
        object->SetHeading(GetMapHeading());
}

} // namespace game
