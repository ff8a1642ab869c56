#include "ZeveDed/Strategy/CarrierRepairSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/DamageParticleAnchor.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/InteractiveRepairZone.h"
#include "ZeveDed/Strategy/RepairHitZone.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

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
    // The carrier's damage particles that belong to a hit zone.
    std::vector<std::unique_ptr<game::DamageParticleAnchor>> effects;
    if (game::Carrier* carrier = GetCarrier())
        carrier->CreateDamageParticleAnchors(effects);
    for (const CHitZoneTemplate* row : descriptor.GetHitZones()) {
        InteractiveRepairZone* zone = row->RepairZoneRef ? FindZone(row->RepairZoneRef->ID) : nullptr;
        if (!zone || zone->FindHitZone(row))
            continue;
        std::unique_ptr<game::DamageParticleAnchor> effect;
        for (auto& each : effects)
            if (each && each->GetDefinition().zone == row->ID) {
                effect = std::move(each);
                break;
            }
        RegisterHitZone(zone, row, 1.0f, std::move(effect));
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

qlr::Entity* CarrierRepairSystem::CreateComponent(int componentId)
{
    game::Carrier* carrier = GetCarrier();
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    // The carrier's world, else the one being set up.
    qlr::BaseWorld* world = carrier && carrier->GetWorld() ? carrier->GetWorld() : qlr::BaseWorld::Current();
    if (!carrier || !manager || !world)
        return nullptr;
    qlr::Entity* made = manager->CreateEntity(world, nullptr, qlr::CStr("Component"));
    auto* part = dynamic_cast<game::CPart*>(made);
    if (!part) {
        qlr::LogSeamF(4, "Carrier '%s' cannot build the component %d of a hit zone: no Component is made",
                      carrier->GetName() ? carrier->GetName() : "", componentId);
        if (made)
            made->Delete();
        return nullptr;
    }
    carrier->AddChild(part, 0);
    part->InitFromComponent(componentId);
    part->SetVisible(true);
    return part;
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

qlr::Vector3 CarrierRepairSystem::ToCarrierFrame(const qlr::Entity& entity, const qlr::Vector3& point) const
{
    const game::Carrier* carrier = GetCarrier();
    qlr::Vector3 at = point;
    const qlr::Entity* step = &entity;
    while (step && step != carrier) {
        at = step->CoordToParent(at);
        step = step->GetParent();
    }
    // Not one of the carrier's: the point is in the world now.
    return step || !carrier ? at : carrier->CoordToLocal(at);
}

bool CarrierRepairSystem::MeasureHitVolume(const RepairHitZone& hitZone, qlr::Vector3& origin, float& radius)
{
    const game::Carrier* carrier = GetCarrier();
    const qlr::Entity* component = hitZone.GetComponent();
    if (!carrier || !component)
        return false;
    // The model's own box, in the component's frame (the entity's box is
    // its parent's and grown for the world's index).
    const qlr::VObject* model = component->GetVObject();
    if (!model)
        return false;
    const qlr::AAB& box = model->GetBoundingBox();
    const qlr::Vector3 half = (box.max - box.min) * 0.5f;
    const float r = half.Length();
    if (!(r > 0.0f) || !std::isfinite(r))
        return false;
    const CHitZoneTemplate* row = hitZone.GetRow();
    const qlr::Vector3 offset = row ? qlr::Vector3(row->OX, row->OY, row->OZ) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    origin = ToCarrierFrame(*component, box.min + half + offset);
    radius = r;
    return true;
}

void CarrierRepairSystem::SetComponentVisible(qlr::Entity* component, bool visible)
{
    if (auto* entity = dynamic_cast<game::GameEntity*>(component))
        entity->SetVisible(visible);
}

int CarrierRepairSystem::RegisterHitVolume(const char* name, const qlr::Vector3& origin, float radius)
{
    game::Carrier* carrier = GetCarrier();
    game::EntityAI* ai = carrier ? carrier->GetAI() : nullptr;
    if (!ai)
        return -1;
    game::EntityAI::HitZone zone;
    zone.point = origin;
    zone.name = name ? name : "";
    zone.reach = radius;
    return ai->AddZone(zone);
}

void CarrierRepairSystem::ArmHitVolume(int number, bool on)
{
    game::Carrier* carrier = GetCarrier();
    if (game::EntityAI* ai = carrier ? carrier->GetAI() : nullptr)
        ai->SetZoneActive(number, on);
}

void CarrierRepairSystem::ShowDamageEffect(game::DamageParticleAnchor& effect, bool fire, bool smoke)
{
    if (game::Carrier* carrier = GetCarrier())
        carrier->UpdateDamageParticle(effect, fire, smoke);
}

bool CarrierRepairSystem::GetEffectPosition(const game::DamageParticleAnchor& effect, qlr::Vector3& local) const
{
    const game::Carrier* carrier = GetCarrier();
    auto* instance = carrier ? qlr::MeshObjectAnimatedInstance::SafeCast(carrier->GetInstance()) : nullptr;
    if (!instance || effect.GetNodeIndex() >= instance->GetNumNodes())
        return false;
    local = instance->GetNodeTransform(effect.GetNodeIndex()).m[3];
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

bool CarrierRepairSystem::FindBone(const char* name, qlr::Vector3& world) const
{
    const game::Carrier* carrier = GetCarrier();
    auto* instance = carrier ? qlr::MeshObjectAnimatedInstance::SafeCast(carrier->GetInstance()) : nullptr;
    const qlr::MeshObject* mesh = instance ? instance->GetMeshObject() : nullptr;
    if (!mesh || !name || !*name)
        return false;
    const int node = mesh->GetSkeleton().FindNode(qlr::CStr(name));
    if (node < 0 || qlr::uint(node) >= instance->GetNumNodes())
        return false;
    world = carrier->CoordToParent(instance->GetNodeTransform(qlr::uint(node)).m[3]);
    return true;
}
