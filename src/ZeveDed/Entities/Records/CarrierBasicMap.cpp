// The carrier's record on the strategic map: its strategic step (repair
// system, route following, path follower, island, radar and fuel ranges,
// the enemy carrier), its arrival at an island and its stop.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/NavalMapSession.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameConstants.h"

namespace game {

namespace {

// The game constants the carrier reads, in map units where they are
// lengths: the range floor, the default radar range, the enemy distance,
// the carrier's path tolerance and the arrival distance.
constexpr int RangeFloorConstant = 12710;
constexpr int EnemyDistanceConstant = 13922;
constexpr int CarrierPathToleranceConstant = 14025;
constexpr int ArrivalDistanceConstant = 10989;
// The view flags of an accepted arrival.
constexpr unsigned ArrivalViewFlags = 0x30060;

float CarrierConstant(int id)
{
    return GetGameConstants().Get(id, 0.0f);
}

float CarrierDistanceSquared(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

bool IsCarrierZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsNeutralOwner(const UnitOwner* owner)
{
    return !owner || owner->GetOwnerId() == 0;
}

} // namespace

float CarrierBasic::GetPathTolerance() const
{
    return CarrierConstant(CarrierPathToleranceConstant);
}

EntityBasic* CarrierBasic::GetOtherCarrier() const
{
    InteractiveSession* session = InteractiveSession::Get();
    if (!session)
        return nullptr;
    const UnitOwner* owner = GetPlayer();
    UnitOwner* other = owner && owner->IsLocalOwner() ? session->GetEnemyOwner() : session->GetControlledOwner();
    return other && other != owner ? other->GetCarrierBasic() : nullptr;
}

bool CarrierBasic::IsEnemyNear() const
{
    const EntityBasic* other = GetOtherCarrier();
    if (!other || other == this || !(other->GetHealth() > 0.0f) || other->IsDestroyed())
        return false;
    const float reach = CarrierConstant(EnemyDistanceConstant) * UnitScale;
    return CarrierDistanceSquared(GetCenter(), other->GetCenter()) < reach * reach;
}

void CarrierBasic::SetRadarRange(float range, bool force)
{
    if (range == m_radarRange && !force)
        return;
    m_radarRange = std::max(range, CarrierConstant(RangeFloorConstant) * UnitScale);
    if (StrategyMapObject* object = GetMapObject())
        object->SetRadarCircle(m_radarRange);
}

void CarrierBasic::SetFuelRange(float range, bool force)
{
    if (range == m_fuelRange && !force)
        return;
    NavalMapSession* map = NavalMapSession::Get();
    const float slice = std::clamp(map ? map->GetWorldTimeSlice() : 0.0f, 0.0f, 1.0f);
    const float moved = m_fuelRange + (range - m_fuelRange) * slice;
    m_fuelRange = std::max(std::isfinite(moved) ? moved : m_fuelRange, CarrierConstant(RangeFloorConstant) * UnitScale);
    if (StrategyMapObject* object = GetMapObject())
        object->SetRangeCircle(m_fuelRange);
}

float CarrierBasic::GetRemainingTravelTime() const
{
    const PathFollower* follower = GetPathFollower();
    if (!follower || !follower->IsMoving())
        return 0.0f;
    return EstimateTravelTime(follower->GetLength() * (1.0f - follower->GetProgress()));
}

void CarrierBasic::Stop(bool force)
{
    NavalBasic::Stop(force);
    m_engineVector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!force)
        return;
    GetPendingLegs().clear();
    m_strategyTarget = -1;
    m_destination = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool CarrierBasic::IsDockedAt(std::int32_t area) const
{
    NavalMapSession* map = NavalMapSession::Get();
    NavalMapSession::Island island;
    if (IsCruising() || !map || !map->GetIsland(area, island))
        return false;
    const float reach = 5.0f * island.radius;
    return CarrierDistanceSquared(GetCenter(), island.position) < reach * reach;
}

void CarrierBasic::ArriveAtIsland()
{
    NavalMapSession* map = NavalMapSession::Get();
    if (!map || !GetMapObject() || !m_entity)
        return;
    const qlr::Vector3 position = GetMapPosition();
    if (!IsCarrierZero(m_destination) && CarrierDistanceSquared(position, m_destination) <= 1.0f) {
        const EntityBasic* other = GetOtherCarrier();
        if (!other || other->GetIsland() != m_strategyTarget) {
            m_destination = qlr::Vector3(0.0f, 0.0f, 0.0f);
            m_strategyTarget = -1;
            return;
        }
    }
    if (PathLine* line = GetPathLine())
        line->points.clear();
    map->OnCarrierArrived(*this, position, GetIsland());
    // The arrival is raised once: a target kept after it would be reached
    // again in every step that follows.
    m_strategyTarget = -1;
}

void CarrierBasic::CheckIslandArrival(bool moving)
{
    NavalMapSession* map = NavalMapSession::Get();
    InteractiveSession* session = InteractiveSession::Get();
    if (!map || !session)
        return;
    const int current = session->GetCurrentIslandNumber();
    const int island = GetIsland();
    const NavalMapSession::TimeWarp warp = map->GetTimeWarp();
    if (island < 0 || island == current) {
        if (warp.running && !warp.stopping && warp.target == current && IsDockedAt(current))
            map->StopTimeWarp(false);
        return;
    }
    // One prompt for each island the carrier comes to.
    if (IsDockingPrompted())
        return;
    NavalMapSession::Island place;
    const bool known = map->GetIsland(island, place);
    const qlr::Vector3 position = GetMapPosition();
    const float reach = CarrierConstant(ArrivalDistanceConstant);
    bool arrived = false;
    if ((moving || (m_strategyTarget == island && !warp.running)) && known &&
        CarrierDistanceSquared(position, place.position) < reach * reach)
        arrived = true;
    else if (IsEnemyNear())
        arrived = true;
    else if (!moving)
        arrived = IsCarrierZero(m_destination) || CarrierDistanceSquared(position, m_destination) <= 1.0f;
    if (!arrived)
        return;
    if (warp.running && !warp.stopping) {
        if (warp.target != island || !IsDockedAt(island))
            return;
        map->StopTimeWarp(true);
    }
    SetDockingPrompted(true);
    const bool accepted = !session->IsCampaignRunning() || map->AcceptCarrierArrival(current, island);
    if (!accepted)
        SetTargetIsland(island);
    map->ShowArrival(island, accepted, warp.stopping, ArrivalViewFlags);
    if (m_enemyDetected)
        Stop(true);
    if (m_strategyTarget != -1)
        ArriveAtIsland();
}

void CarrierBasic::Process()
{
    InteractiveSession* session = InteractiveSession::Get();
    NavalMapSession* map = NavalMapSession::Get();
    const float dt = session ? session->GetStrategicTimeStep() : 0.0f;

    // 1. The repair system; its first change concerns the bays' doors,
    // which the carrier entity reads from the zones itself.
    // A carrier entity steps its record's repair system itself.
    if (m_repairSystem && !GetEntity()) {
        m_repairSystem->Update(dt);
        m_repairSystem->TakeChange(0);
    }

    // 2. The common step and the route following.
    NavalBasic::Process();

    // 3. The path follower moves the map object, or the map object follows
    // a carrier the player steers at its island.
    if (!GetMapObject())
        return;
    const UnitOwner* owner = GetPlayer();
    const bool local = owner && owner->IsLocalOwner();
    const int current = session ? session->GetCurrentIslandNumber() : -1;
    const bool steered = !IsCarrierZero(m_engineVector);
    PathFollower* follower = GetPathFollower();
    if (!follower) {
        ResetEngineLevel();
    } else if (m_entity) {
        if (follower->IsMoving()) {
            if (m_strategyTarget != -1 && m_strategyTarget == GetIsland() && !IsNeutralOwner(owner) && !local &&
                current == GetIsland()) {
                ArriveAtIsland();
            } else {
                // The sails taken in at the end of the path stop the record
                // with its target: the target it sailed for stays, so that
                // the arrival below still comes when it was the island.
                const std::int32_t target = m_strategyTarget;
                AdvanceFollower(dt);
                if (!follower->IsMoving())
                    m_strategyTarget = target;
            }
        } else if (IsShown() && ((current >= 0 && current == GetIsland()) || steered)) {
            FollowEntity();
        }
    }

    // 4. The follower came to the end of the path at the target island.
    if (follower && !follower->IsMoving() && GetPendingLegs().empty() && m_strategyTarget != -1 &&
        m_strategyTarget == GetIsland())
        ArriveAtIsland();

    // 5. The island the carrier is at.
    const bool campaign = session && session->IsCampaignRunning();
    if (campaign && map) {
        const int found = map->FindIslandAt(GetIsland(), GetCenter());
        if (found != -1 && ((follower && follower->IsMoving()) || steered) && found != GetIsland()) {
            SetIsland(found);
            SetDockingPrompted(false);
        }
        if (local && !map->IsGameState1())
            CheckIslandArrival(steered);
    }

    // 6. The radar range.
    const float defaultRange = CarrierConstant(DefaultRadarConstant);
    float radar = defaultRange;
    float visible = 0.0f;
    if (m_entity && map && map->GetVisibilityRange(owner, m_entity->GetOrigin(), visible))
        radar = visible;
    radar = std::min(radar, defaultRange) * UnitScale;
    if (!campaign)
        radar *= 2.0f;
    const bool rangeChanged = m_repairSystem && m_repairSystem->TakeChange(1);
    if (radar != m_radarRange || m_refresh)
        SetRadarRange(radar, m_refresh);
    if (m_refresh || rangeChanged)
        ConsumeFuel(0.0f);

    // 7. The fuel range.
    const float fuel = CalculateTravelDistance() * UnitScale;
    if (fuel != m_fuelRange || m_refresh)
        SetFuelRange(fuel, m_refresh);
    m_refresh = false;

    // 8. The enemy carrier comes and goes.
    if (local) {
        const bool detected = IsEnemyNear();
        if (detected != m_enemyDetected) {
            if (map)
                map->RaiseGameEvent(detected ? "carrierenemydetected" : "carrierenemyleaved");
            m_enemyDetected = detected;
        }
        if (detected && map) {
            const NavalMapSession::TimeWarp warp = map->GetTimeWarp();
            if (warp.running && !warp.stopping)
                map->StopTimeWarp(false);
        }
    }

    // 9. The path line ahead of the carrier.
    if (m_entity)
        RefreshPathLine();
}

} // namespace game
