#include "ZeveDed/Strategy/CarrierRepairSystem.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "datalib/generated/TemplateRecords.h"

CarrierRepairSystem::CarrierRepairSystem() : RepairSystem(nullptr)
{
    SetOwner(this);
}

CarrierRepairSystem::~CarrierRepairSystem()
{
    ReleaseAll();
}

void CarrierRepairSystem::BuildZones(int templateId)
{
    const game::EntityTemplateDescriptor descriptor(templateId);
    for (const CRepairZoneTemplate* row : descriptor.GetRepairZones())
        GetOrCreateZone(row);
    for (const CHitZoneTemplate* row : descriptor.GetHitZones()) {
        InteractiveRepairZone* zone = row->RepairZoneRef ? FindZone(row->RepairZoneRef->ID) : nullptr;
        if (zone && !zone->FindHitZone(row))
            RegisterHitZone(zone, row, 1.0f);
    }
}

game::Carrier* CarrierRepairSystem::GetCarrier() const
{
    return m_record ? dynamic_cast<game::Carrier*>(m_record->GetEntity()) : nullptr;
}

qlr::Instance* CarrierRepairSystem::GetRepairInstance()
{
    return GetCarrier();
}

bool CarrierRepairSystem::IsLocalSide() const
{
    const game::UnitOwner* player = m_record ? m_record->GetPlayer() : nullptr;
    return player && player->IsLocalOwner();
}

float CarrierRepairSystem::GetCarrierHealth() const
{
    game::Carrier* carrier = GetCarrier();
    return carrier ? carrier->GetHealth() : 1.0f;
}

void CarrierRepairSystem::SetCarrierHealth(float health)
{
    game::Carrier* carrier = GetCarrier();
    if (carrier && std::isfinite(health) && carrier->GetHealth() > 0.0f)
        carrier->SetHealth(std::clamp(health, 0.0f, 1.0f));
}

bool CarrierRepairSystem::PayFuel(float amount)
{
    // A side's equipment storage is its carrier storage.
    const game::UnitOwner* player = m_record ? m_record->GetPlayer() : nullptr;
    auto* storage = player ? dynamic_cast<CarrierStorage*>(player->GetEquipmentStorage()) : nullptr;
    return storage && storage->ConsumeFuel(amount, false);
}

InteractiveRepairZone* CarrierRepairSystem::GetLocalRepairZone(int index)
{
    return index >= 0 ? FindZone(game::Carrier::RepairZoneKind(unsigned(index))) : nullptr;
}

void CarrierRepairSystem::Announce(int code, const InteractiveRepairZone& zone)
{
    if (IsLocalSide())
        game::CarrierViewServices::Get().QueueRadio(code, IndexOf(&zone));
}

void CarrierRepairSystem::OnZoneDestroyed(const InteractiveRepairZone&)
{
    if (game::Carrier* carrier = GetCarrier(); carrier && !carrier->IsOnClient())
        carrier->DefenseDronesUndock();
}

bool CarrierRepairSystem::IsClient() const
{
    const game::Carrier* carrier = GetCarrier();
    return carrier && carrier->IsOnClient();
}

bool CarrierRepairSystem::IsLoadingGame() const
{
    const GameSession* game = GetGame();
    return game && game->IsLoadingGame();
}

qlr::Entity* CarrierRepairSystem::CreateComponent(int)
{
    return nullptr;
}

void CarrierRepairSystem::DeleteComponent(qlr::Entity* component)
{
    if (auto* entity = dynamic_cast<game::GameEntity*>(component))
        entity->Destroy();
}

void CarrierRepairSystem::SetComponentHealth(qlr::Entity* component, float health)
{
    if (auto* entity = dynamic_cast<game::GameEntity*>(component); entity && std::isfinite(health))
        entity->SetHealth(std::clamp(health, 0.0f, 1.0f));
}

void CarrierRepairSystem::DropComponent(qlr::Entity* component, const qlr::Vector3& at)
{
    game::Carrier* carrier = GetCarrier();
    if (!component || !carrier)
        return;
    if (component->GetParent() == carrier)
        carrier->RemoveChild(component, true);
    component->SetOrigin(ToWorld(at));
}

void CarrierRepairSystem::RestoreComponent(qlr::Entity* component)
{
    game::Carrier* carrier = GetCarrier();
    if (component && carrier && !component->GetParent())
        carrier->AddChild(component, 0);
}

bool CarrierRepairSystem::MeasureHitVolume(const RepairHitZone& hitZone, qlr::Vector3& origin, float& radius)
{
    const game::Carrier* carrier = GetCarrier();
    const qlr::Entity* component = hitZone.GetComponent();
    if (!carrier || !component)
        return false;
    const qlr::AAB& box = component->GetBBox();
    const qlr::Vector3 half = (box.max - box.min) * 0.5f;
    const float r = half.Length();
    if (!(r > 0.0f) || !std::isfinite(r))
        return false;
    origin = carrier->CoordToLocal(component->CoordToParent(box.min + half));
    radius = r;
    return true;
}

qlr::Vector3 CarrierRepairSystem::ToWorld(const qlr::Vector3& local) const
{
    const game::Carrier* carrier = GetCarrier();
    return carrier ? carrier->CoordToParent(local) : local;
}

qlr::Vector3 CarrierRepairSystem::TurnToCarrier(const qlr::Vector3& offset) const
{
    const game::Carrier* carrier = GetCarrier();
    return carrier ? carrier->VectorToParent(offset) : offset;
}

bool CarrierRepairSystem::FindBone(const char*, qlr::Vector3&) const
{
    return false;
}
