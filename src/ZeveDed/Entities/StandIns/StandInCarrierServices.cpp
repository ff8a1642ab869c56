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

void StandInCarrierServices::LearnPart(GameEntity* carrier, GameEntity* part)
{
    if (carrier && part)
        learnedParts[carrier->GetSerial()].insert(part->GetSerial());
}

void StandInCarrierServices::ForgetPart(GameEntity* carrier, GameEntity* part)
{
    if (!carrier || !part)
        return;
    const auto known = learnedParts.find(carrier->GetSerial());
    if (known != learnedParts.end())
        known->second.erase(part->GetSerial());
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

bool StandInCarrierServices::GetZoneSlowDown(const GameEntity* carrier, int kind, float& slowDown)
{
    float health = 0.0f;
    if (!GetZoneHealth(carrier, kind, health))
        return false;
    const RepairSystem& system = repairSystems.at(carrier->GetSerial());
    const auto layout = system.layouts.find(kind);
    slowDown = layout == system.layouts.end() ? 0.0f : layout->second.slowDown;
    return true;
}

std::vector<CPart*> StandInCarrierServices::GetZoneParts(const GameEntity* carrier, int kind)
{
    std::vector<CPart*> parts;
    float health = 0.0f;
    if (!GetZoneHealth(carrier, kind, health))
        return parts;
    const RepairSystem& system = repairSystems.at(carrier->GetSerial());
    const auto layout = system.layouts.find(kind);
    if (layout != system.layouts.end())
        for (const auto& part : layout->second.parts)
            if (CPart* alive = part->Get())
                parts.push_back(alive);
    return parts;
}

void StandInCarrierServices::SetZoneSlowDown(const GameEntity* carrier, int kind, float slowDown)
{
    if (carrier)
        repairSystems[carrier->GetSerial()].layouts[kind].slowDown = slowDown;
}

void StandInCarrierServices::AddZonePart(const GameEntity* carrier, int kind, CPart* part)
{
    if (!carrier || !part)
        return;
    auto link = std::make_shared<TrackingRef<CPart>>();
    link->Set(part);
    repairSystems[carrier->GetSerial()].layouts[kind].parts.push_back(std::move(link));
}

} // namespace game
