#include "ZeveDed/Entities/StandIns/StandInCarrierServices.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/InputManager.h"

namespace game {

unsigned StandInCarrierServices::GetMovementBits(const UnitOwner* owner)
{
    if (movementOverride)
        return movementBits;
    if (!owner || !owner->IsLocalOwner())
        return 0;
    const InputManager* input = GetInputManager();
    return input ? input->GetMovementBits() : 0;
}

bool StandInCarrierServices::IsCurrentUnit(const UnitOwner* owner, const GameEntity* entity)
{
    if (!owner || !entity)
        return false;
    InteractiveSession* session = InteractiveSession::Get();
    return session && owner->IsLocalOwner() && session->GetLocalCurrentUnit() == entity;
}

void StandInCarrierServices::ShakeCamera(float strength, float duration, float frequency, float strength2, int kind)
{
    shakes.push_back({strength, duration, frequency, strength2, kind});
}

bool StandInCarrierServices::HasRepairSystem(const GameEntity* carrier)
{
    return carrier && repairSystems.count(carrier->GetSerial()) != 0;
}

bool StandInCarrierServices::GetZoneHealth(const GameEntity* carrier, int kind, float& health)
{
    if (!carrier)
        return false;
    const auto system = repairSystems.find(carrier->GetSerial());
    if (system == repairSystems.end())
        return false;
    const auto zone = system->second.zones.find(kind);
    if (zone == system->second.zones.end())
        return false;
    health = zone->second;
    return true;
}

void StandInCarrierServices::HitZone(GameEntity* carrier, int kind, const qlr::Vector3& localPoint, float damage)
{
    if (carrier)
        hits.push_back({carrier->GetSerial(), kind, localPoint, damage});
}

void StandInCarrierServices::DestroyZones(GameEntity* carrier)
{
    if (!carrier)
        return;
    const auto system = repairSystems.find(carrier->GetSerial());
    if (system == repairSystems.end())
        return;
    system->second.repairsEnabled = false;
    for (auto& zone : system->second.zones)
        zone.second = 0.0f;
}

void StandInCarrierServices::RefreshCurrentUnit(UnitOwner* owner)
{
    if (owner)
        currentUnitRefreshes.push_back(owner->GetOwnerSerial());
}

void StandInCarrierServices::Reset()
{
    *this = StandInCarrierServices();
}

void StandInCarrierServices::SetZone(const GameEntity* carrier, int kind, float health)
{
    if (carrier)
        repairSystems[carrier->GetSerial()].zones[kind] = health;
}

} // namespace game
