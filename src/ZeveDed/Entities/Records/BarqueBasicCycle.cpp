// The supply barque's shuttle: to the carrier (loaded first when it sets
// off from the stockpile island), unloading there, to the owner's
// stockpile island, loading there, idle again.
#include <cmath>

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/NavalMapSession.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

float BarqueDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

const char* BarqueStateName(std::uint32_t state)
{
    switch (state) {
    case BarqueBasic::ToCarrier:
        return "to the carrier";
    case BarqueBasic::ToStockpile:
        return "to the stockpile";
    case BarqueBasic::Unloading:
        return "unloading";
    default:
        return "idle";
    }
}

} // namespace

InteractiveEntity* BarqueBasic::SpawnEntity(const qlr::Matrix43& at, bool a, bool b, bool c, bool d)
{
    const bool newToMap = !GetMapObject();
    InteractiveEntity* entity = SpawnNaval(at, a, b, c, d);
    if (!entity)
        return nullptr;
    if (newToMap) {
        InitFuel();
        SetFuel(1.0f);
    }
    UpdateShown(true);
    if (StrategyMapObject* object = GetMapObject())
        object->AddFlags(MapBarqueSpawned);
    if (m_state == ToCarrier)
        m_replan = true;
    return entity;
}

void BarqueBasic::EnterState(std::uint32_t state)
{
    if (state != m_state)
        qlr::LogSeamF(0, "Barque state %u -> %u (%s)", unsigned(m_state), unsigned(state), BarqueStateName(state));
    m_state = state;
}

void BarqueBasic::SendToCarrier()
{
    // Setting out from the stockpile, the barque takes its cargo there
    // first: at the owner's stockpile island, or anywhere while the owner
    // has none (where its return loads it too). Later re-plans on the way
    // load nothing.
    NavalMapSession* map = NavalMapSession::Get();
    const int stockpile = map ? map->GetStockpileIsland(GetPlayer()) : -1;
    if (m_state == Idle && map && (stockpile < 0 || GetIsland() == stockpile))
        map->LoadBarque(*this);
    EnterState(ToCarrier);
    NavalBasic::SendToCarrier();
}

void BarqueBasic::SendToStockpile()
{
    EnterState(ToStockpile);
    NavalBasic::SendToStockpile();
}

void BarqueBasic::BeginUnloading()
{
    EnterState(Unloading);
    m_unloadTimer = UnloadTime;
}

float BarqueBasic::GetRemainingTravelTime() const
{
    NavalMapSession* map = NavalMapSession::Get();
    const int stockpile = map ? map->GetStockpileIsland(GetPlayer()) : -1;
    NavalMapSession::Island island;
    if (stockpile < 0 || m_state == Unloading || !map->GetIsland(stockpile, island))
        return 0.0f;
    const UnitOwner* owner = GetPlayer();
    const EntityBasic* carrier = owner ? const_cast<UnitOwner*>(owner)->GetCarrierBasic() : nullptr;
    const qlr::Vector3 from = m_state == Idle ? island.position : GetCenter();
    qlr::Vector3 to = island.position;
    if (m_state != ToStockpile) {
        if (!carrier)
            return 0.0f;
        to = carrier->GetCenter();
    }
    return EstimateTravelTime(BarqueDistance(from, to));
}

void BarqueBasic::Process()
{
    InteractiveSession* session = InteractiveSession::Get();
    NavalMapSession* map = NavalMapSession::Get();
    const float dt = session ? session->GetStrategicTimeStep() : 0.0f;
    const float slice = map ? map->GetWorldTimeSlice() : 0.0f;

    // 1. The route following, and the follower moves the barque.
    NavalBasic::Process();
    PathFollower* follower = GetPathFollower();
    if (m_entity)
        AdvanceFollower(dt);
    const bool following = follower && follower->IsMoving();

    UnitOwner* owner = GetPlayer();
    EntityBasic* carrier = owner ? owner->GetCarrierBasic() : nullptr;

    // 2. Towards a carrier that moves (or a path that ended short of it)
    // the barque plans again every few seconds.
    if (m_state == ToCarrier && carrier &&
        (carrier->IsCruising() || carrier->GetIsland() == GetIsland() || !following || m_replan)) {
        m_replanTimer -= slice;
        if (m_replanTimer <= 0.0f || m_replan) {
            m_replan = false;
            m_replanTimer = ReplanDelay;
            SendToCarrier();
            return;
        }
    }

    // 3. Unloading at the carrier.
    if (m_state == Unloading) {
        m_unloadTimer -= slice;
        if (m_unloadTimer <= 0.0f) {
            m_unloadTimer = 0.0f;
            if (map)
                map->UnloadBarque(*this);
            if (carrier)
                SetIsland(carrier->GetIsland());
            SendToStockpile();
        }
    }

    // 4. The island the barque is at while it sails.
    if (IsCruising() && following && map && session && session->IsCampaignRunning()) {
        const int found = map->FindIslandAt(GetIsland(), GetCenter());
        if (found != -1)
            SetIsland(found);
    }

    // 5. Arrivals.
    bool arrived = false;
    if (following && m_state == ToCarrier && carrier && map) {
        NavalMapSession::Island island;
        if (map->GetIsland(GetIsland(), island))
            arrived = BarqueDistance(GetCenter(), island.position) < island.radius &&
                      BarqueDistance(carrier->GetCenter(), island.position) < island.radius;
    } else if (!following && GetPendingLegs().empty()) {
        if (m_state == ToCarrier && carrier) {
            const float reach = carrier->IsCruising() ? CruisingCarrierReach : CarrierReach;
            arrived = BarqueDistance(GetCenter(), carrier->GetCenter()) < reach;
            if (!arrived)
                m_replanTimer = 0.0f;
        } else if (m_state == ToStockpile) {
            EnterState(Idle);
            if (map)
                map->LoadBarque(*this);
        }
    }
    if (arrived) {
        EnterState(Idle);
        if (map)
            map->OnBarqueArrived(*this);
    }

    // 6. The path line ahead of the barque.
    if (m_entity)
        RefreshPathLine();
}

} // namespace game
