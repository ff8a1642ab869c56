// The Roridu's equipment actions (the cargo it uses at a building, the
// capsule it deploys at the command centre, the hack of a building), its
// return to the carrier, the check of its linked object, its bay steps and
// the wheels thrown off when it is destroyed.
#include <cmath>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "resources/qlr_vobject.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"

namespace game {

namespace {

// The order type of a hack.
constexpr int HackOrder = 7;

bool IsCargoKind(int templateId)
{
    if (templateId == Roridu::DeployingCapsule)
        return true;
    for (int id : Roridu::CapsuleItems)
        if (templateId == id)
            return true;
    return false;
}

} // namespace

Item* Roridu::FirstAliveCargoItem() const
{
    const EquipmentRack* rack = GetRack();
    if (!rack)
        return nullptr;
    for (Item* item : rack->GetItems())
        if (item && IsCargoKind(item->GetTemplateId()) && !EquipmentRack::IsSpent(item))
            return item;
    return nullptr;
}

bool Roridu::CanUseEquipmentHere()
{
    const Item* cargo = FirstAliveCargoItem();
    if (!cargo || cargo->GetTemplateId() == DeployingCapsule)
        return false;
    return GroundVehicleServices::Get().FindBuildingAt(GetOrigin(), false) != nullptr;
}

void Roridu::UseEquipmentHere(bool flag)
{
    if (!GroundVehicleServices::Get().FindBuildingAt(GetOrigin(), flag))
        return;
    // The cargo is used: its use operation (fire, not by the AI, not
    // forced).
    Item* cargo = FirstAliveCargoItem();
    if (cargo && cargo->GetTemplateId() != DeployingCapsule)
        cargo->SetTrigger(true, false, false);
}

bool Roridu::CanUseEquipmentAt(const qlr::Vector3& point, bool flag)
{
    const bool zero = point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
    GroundVehicleServices& services = GroundVehicleServices::Get();
    GameEntity* building = services.FindBuildingAt(zero ? GetOrigin() : point, flag);
    Item* cargo = FirstAliveCargoItem();
    if (!building || !cargo)
        return false;
    if (cargo->GetTemplateId() == DeployingCapsule)
        return true;
    return services.CaptureWithItem(building, this, cargo->GetTemplateId());
}

bool Roridu::CanUseCapsuleAtCommandCenter()
{
    const Item* cargo = FirstAliveCargoItem();
    if (!cargo || cargo->GetTemplateId() != DeployingCapsule)
        return false;
    GameEntity* centre = GroundVehicleServices::Get().GetCommandCenter();
    return centre && GroundVehicleServices::Get().IsStanding(centre);
}

bool Roridu::UseCapsuleAtCommandCenter()
{
    if (!CanUseCapsuleAtCommandCenter())
        return false;
    // The capsule's answer: whether the use set a closed capsule opening.
    Item* capsule = FirstAliveCargoItem();
    auto* opening = dynamic_cast<RoriduCapsule*>(capsule);
    const bool closed = opening && opening->GetCapsuleState() == RoriduCapsule::CLOSED;
    capsule->SetGearTarget(GroundVehicleServices::Get().GetCommandCenter());
    capsule->SetTrigger(true, false, false);
    return closed && opening->IsDeployed();
}

void Roridu::ToggleCargoHook(GameEntity*)
{
    // Whoever asks (the player's use key, a building), the Roridu acts for
    // itself: its cargo where it stands, else its capsule at the command
    // centre.
    if (IsWreckNow())
        return;
    if (CanUseEquipmentHere())
        UseEquipmentHere(false);
    else
        UseCapsuleAtCommandCenter();
}

int Roridu::InvokeHackOfBuilding(InteractiveEntity* building)
{
    if (!building)
        return 0;
    GroundVehicleServices& services = GroundVehicleServices::Get();
    if (services.IsCommandCenter(building) && !services.MayHackCommandCenter(building, this))
        return 0;
    IssueCommand(HackOrder, building, false, true, services.GetHackPoint(building), 0.0f, 0);
    return 1;
}

bool Roridu::UseItemOn(GameEntity* target, bool quiet, bool force)
{
    GroundVehicleServices& services = GroundVehicleServices::Get();
    const bool near = target && IsNearDockingBay(target);
    if (!near && quiet)
        return false;
    if (EntityBasic* record = GetOwner())
        record->DeletePathLine();
    if (near) {
        services.RequestDock(target, this);
        return true;
    }
    return ReturnToDock(nullptr, force);
}

void Roridu::CheckLink()
{
    InteractiveEntity* linked = m_linkedObject.Get();
    if (!linked)
        return;
    GameEntity* nearest = GroundVehicleServices::Get().FindNearestEntity(this, 512.0f);
    if (nearest != linked->GetActivator())
        UnlinkObject(false);
}

void Roridu::PrepareForBay()
{
    ClearEventMask(qlr::EV_CONTACT | qlr::EV_TICK);
    StopAllDust();
    GroundVehicle::StopContactEffects();
}

void Roridu::OnDocked()
{
    GroundVehicle::OnDocked();
    StopSounds();
}

void Roridu::OnUndocked()
{
    GroundVehicle::OnUndocked();
    CreatePhysics(32);
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetActive(IsSelected() ? 2 : 1);
    if (IsCarrierUnit())
        OnWaterLanding();
    SetDriveState(RoriduDriveState::Braked);
    SetEventMask(qlr::EV_CONTACT | qlr::EV_TICK);
    EnableComplex();
}

void Roridu::OnUnitDestroyed()
{
    GroundVehicle::OnUnitDestroyed();
    qlr::PhysicsController* body = GetPhysics();
    const qlr::Vector3 velocity = body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    // Each wheel is thrown off as a piece of its model at its place: 50
    // and 30 for the piece's effect and lifetime, the body's velocity and
    // the direction away from the body for its push.
    const CComponentTemplate* model = GetWheelModelRow();
    for (qlr::Entity* wheel : m_wheels) {
        auto* piece = dynamic_cast<GameEntity*>(wheel);
        if (!piece)
            continue;
        qlr::Vector3 direction = wheel->GetOrigin() - GetOrigin();
        const float length = direction.Length();
        direction = length > 0.0f ? direction * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 1.0f);
        piece->SpawnDebris(50.0f, 30.0f, model, velocity, direction);
    }
    DestroyWheelEntities();
}

bool Roridu::CanDeployCargo()
{
    return !m_hooker.Get() && InStorage();
}

bool Roridu::ApplyMaterialRemap(int from, int to)
{
    const bool changed = GroundVehicle::ApplyMaterialRemap(from, to);
    if (from == to || IsWreckNow())
        return changed;
    // One skin made from the first wheel's model serves all six.
    qlr::VObjectSkinDef skin;
    if (m_wheels[0] && RemappedSkinOf(m_wheels[0], skin))
        for (qlr::Entity* wheel : m_wheels)
            if (qlr::VObjectInstance* instance = wheel ? wheel->GetInstance() : nullptr)
                instance->SetSkin(skin);
    Item* item = GetUsableTypeOneItem();
    if (!item)
        item = GetUsableTypeTwoItem();
    if (item)
        ApplyMaterialRemapTo(item);
    return changed;
}

} // namespace game
