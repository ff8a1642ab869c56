#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/RepairBook.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_baseworld.h"
#include "sound/qlr_xsoundsystem.h"

namespace game {

namespace {

// The zone kind each of the ten repair-zone indices takes from the repair
// system (its first zone of that kind).
constexpr int kCarrierZoneKinds[Carrier::RepairZoneCount] = {10, 1, 4, 5, 6, 7, 8, 2, 3, 9};
// The repair-zone index whose health scales the engines, and the one that
// takes collision damage.
constexpr unsigned kEngineZone = 1;
constexpr unsigned kHullZone = 0;
// The entity flags of a running carrier, and those of an activated one.
constexpr qlr::uint kFrameFlags = 0x40000000;
constexpr qlr::uint kActiveFlags = 0x40000003;

bool ClassInherits(qlr::Entity* entity, const char* name)
{
    const qlr::Class* cls = entity ? entity->GetClass() : nullptr;
    return cls && cls->IsInherited(name);
}

} // namespace

Carrier::Carrier(const qlr::Class* cls, const qlr::EntitySource* source) : NavalVehicle(cls, source)
{
    m_wakePoints.fill(qlr::Vector3(-1000000.0f, -1000000.0f, -1000000.0f));
    m_zoneFactors.fill(1.0f);
    SetEventMask(MadeEventMask);
    LoadHullShaders();
}

Carrier::~Carrier()
{
    // The AI's registry must not keep the area obstacle past its carrier.
    WithdrawAreaObstacle();
    if (m_sailEffectsOn)
        StopSailEffects(true);
    ReleaseMountComponents();
}

const CNavalVehicleTemplate* Carrier::GetNavalRow() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CVehicleTemplate* vehicle = style && style->row ? style->row->IDVehicleRef : nullptr;
    const CNavalVehicleTemplate* row = vehicle ? vehicle->NavalVehicle_idRef : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

float Carrier::GetElevation() const
{
    const CNavalVehicleTemplate* row = GetNavalRow();
    return row && std::isfinite(row->Elevation) ? row->Elevation : 0.0f;
}

void Carrier::LoadHullShaders()
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds)
        return;
    m_collisionShader = sounds->GetShader(qlr::CStr("vehicles/carrier_collision"), 0);
    m_groundedShader = sounds->GetShader(qlr::CStr("vehicles/carrier_grounded"), 0);
    m_scrapingShader = sounds->GetShader(qlr::CStr("vehicles/carrier_scraping"), 0);
}

// ---------------------------------------------------------------------------
// The bays

HangarBays* Carrier::MakeBays()
{
    return dynamic_cast<HangarBays*>(MakeBaySet(true, this));
}

qlr::Vector3 Carrier::GetBayLaunchPoint(int index, bool raised)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(GetBaySet());
    return bays ? bays->GetLaunchPoint(index, raised) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 Carrier::GetBayApproachPoint(int index)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(GetBaySet());
    if (!bays || !bays->IsBayEnabled(index))
        return GetOrigin() + qlr::Vector3(0.0f, 0.0f, HangarBays::DisabledBayRaise);
    return bays->GetApproachPoint(index);
}

void Carrier::TickBays(float dt)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(GetBaySet());
    if (!bays)
        return;
    bays->AdvanceDoors(dt);
    bays->Update(GetHeading(), dt);
}

void Carrier::TakeUnitIntoBay(int slot, InteractiveEntity* unit)
{
    if (slot < 0 || !unit || unit == this)
        return;
    const EntityBasic* record = unit->GetOwner();
    if (record && (record->GetKind() == EntityBasic::KindCarrier || record->GetKind() == EntityBasic::KindBarque))
        return;
    for (auto it = m_baySlots.begin(); it != m_baySlots.end();) {
        if (it->first != slot && it->second.Get() == unit)
            it = m_baySlots.erase(it);
        else
            ++it;
    }
    m_baySlots[slot].Set(unit);
    const GameSession* game = GetGame();
    if (game && (game->IsLoadingGame() || game->IsActivating()))
        return;
    if (InteractiveSession* session = InteractiveSession::Get())
        session->RaiseCarrierUnitEvent(unit, "created");
}

InteractiveEntity* Carrier::GetBayUnit(int slot) const
{
    const auto it = m_baySlots.find(slot);
    return it == m_baySlots.end() ? nullptr : it->second.Get();
}

Door2* Carrier::GetUavDoor() const
{
    const HangarBays* bays = dynamic_cast<const HangarBays*>(const_cast<Carrier*>(this)->GetBaySet());
    return bays ? bays->FindDoorByDoorId(UavDoorPart) : nullptr;
}

Door2* Carrier::GetDroneDoor() const
{
    const HangarBays* bays = dynamic_cast<const HangarBays*>(const_cast<Carrier*>(this)->GetBaySet());
    return bays ? bays->FindDoorByDoorId(DroneDoorPart) : nullptr;
}

// ---------------------------------------------------------------------------
// The frame

void Carrier::EOnFrame(qlr::Entity*, int)
{
    const qlr::BaseWorld* world = GetWorld();
    const auto start = std::chrono::steady_clock::now();
    UpdateFrame(world ? float(world->GetTimeSlice()) : 0.0f);
    m_frameSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++m_frameCount;
}

void Carrier::UpdateFrame(float dt)
{
    if (m_removed) {
        UpdateRemoval();
        return;
    }
    EnsureRepairSystem();
    if (RepairSystem* repairs = GetZoneSystem()) {
        if (!IsOnClient() && GetHealth() > 0.0f)
            repairs->StepFrame(dt);
        // The bay doors' speeds follow the zones' health. The system's own
        // recompute clears its change flag in the step, so they are set
        // every frame (three zones, their doors only).
        SetBayDoorSpeeds();
        repairs->RefreshDamageEffects(dt);
    }
    // The engine level follows the speed, and the follower's while it
    // holds a path on the strategic map.
    const CNavalVehicleTemplate* row = GetNavalRow();
    if (row && row->Speed > 0.0f) {
        m_engineLevel = std::clamp(GetSpeed(), 0.0f, row->Speed) / row->Speed;
        const EntityBasic* record = GetOwner();
        const PathFollower* follower = record ? record->GetPathFollower() : nullptr;
        if (follower && follower->HasPath() && std::isfinite(follower->GetSpeed()))
            m_engineLevel = follower->GetSpeed() / row->Speed;
    }
    if (!IsOnClient())
        UpdateEngineAndWake();
    UpdateLaunches();
    UpdateEngineSounds();
    if (!IsOnClient()) {
        AimMounts(dt);
        UpdateHUDTarget();
    }
    SimulateItems();
    SendNetworkUpdate();
    ProcessPendingDeploys();
    CheckDepth();
    SampleSpeed(dt);
    SetFlags(kFrameFlags);
    if (m_collisionDamage > 0.0f)
        ApplyCollisionDamage();
    if (IsControlled())
        SteerWeapon(dynamic_cast<Weapon*>(GetCurrentItem()));
    UpdateHammerView();
}

void Carrier::EOnPostFrame(qlr::Entity*, int)
{
    const qlr::BaseWorld* world = GetWorld();
    TickBays(world ? float(world->GetTimeSlice()) : 0.0f);
}

void Carrier::EOnSimulate(qlr::Entity* other, float dt)
{
    NavalVehicle::EOnSimulate(other, dt);
    SimulateDrive(dt);
}

void Carrier::EOnPhysicsMove(qlr::Entity*, int)
{
    UpdateHUDTarget();
}

void Carrier::EOnContact(qlr::Entity* other, const qlr::Contact* contact)
{
    if (contact)
        HandleContact(other, *contact, GetWorldTimeNow());
}

void Carrier::EOnVisible(qlr::Entity*, int)
{
    if (EquipmentRack* rack = GetRack())
        rack->m_flags |= EquipmentRack::RefreshPending;
}

void Carrier::SampleSpeed(float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
        return;
    m_speedClock += dt;
    if (m_speedClock < SpeedSamplePeriod)
        return;
    const qlr::Vector3 position = GetOrigin();
    m_measuredSpeed = (position - m_lastPosition).Length() / m_speedClock;
    m_speedClock -= SpeedSamplePeriod;
    m_lastPosition = position;
}

float Carrier::GetSpeed()
{
    // A cruising record sails at its follower's speed, whatever the body
    // does in the action world.
    if (const EntityBasic* record = GetOwner(); record && record->IsCruising())
        if (const PathFollower* follower = record->GetPathFollower())
            return follower->GetSpeed();
    return NavalVehicle::GetSpeed();
}

qlr::Vector3 Carrier::GetVelocity()
{
    const EntityBasic* record = GetOwner();
    if (!record)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (const PathFollower* follower = record->GetPathFollower(); follower && follower->HasPath())
        return IGetMatrix().m[0] * follower->GetSpeed();
    return NavalVehicle::GetVelocity();
}

// ---------------------------------------------------------------------------
// Life

void Carrier::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    SetEventMask(SpawnedEventMask);
    Update();
    NavalVehicle::ApplyModel(model, flags);
    m_elevation = GetElevation();
    const qlr::Vector3 origin = GetOrigin();
    SetOrigin(qlr::Vector3(origin.x, origin.y, m_elevation));
    m_lastPosition = GetOrigin();
    m_measuredSpeed = 0.0f;
    m_speedClock = 0.0f;
    const GameSession* game = GetGame();
    if (EntityBasic* record = GetOwner(); record && !(game && game->IsLoadingGame())) {
        record->ClearFlags(EntityBasic::FlagDestroyed);
        record->SetFlags(EntityBasic::FlagActive);
    }
    EnsureRepairSystem();
}

void Carrier::Activate()
{
    if (EntityBasic* record = GetOwner())
        if (record->IsShown())
            record->SetFlags2(record->GetFlags2() | ActivatedShown);
    NavalVehicle::Activate();
    SetFlags(kActiveFlags);
}

void Carrier::Deactivate()
{
    StopSailEffects(true);
    NavalVehicle::Deactivate();
    ClearFlags(kActiveFlags);
}

void Carrier::SetVisible(bool visible)
{
    NavalVehicle::SetVisible(visible);
    if (RepairSystem* repairs = GetZoneSystem())
        repairs->ShowParts(visible);
}

void Carrier::OnKilled(float health)
{
    CarrierServices& services = CarrierServices::Get();
    if (RepairSystem* repairs = GetZoneSystem())
        repairs->DestroyZones();
    else if (services.HasRepairSystem(this))
        services.DestroyZones(this);
    if (EntityBasic* record = GetOwner())
        record->SetFlags(EntityBasic::FlagDestroyed);
    NavalVehicle::OnKilled(health);
}

void Carrier::UpdateRemoval()
{
    if (!m_removed || m_removalPosted)
        return;
    if (EntityBasic* record = GetOwner())
        record->SetFlags(EntityBasic::FlagDestroyed);
    // Its hit zones' parts go with it.
    if (RepairSystem* repairs = GetZoneSystem())
        repairs->ReleaseParts();
    m_removalPosted = true;
    Destroy();
}

// ---------------------------------------------------------------------------
// Placement

void Carrier::Teleport(const qlr::Vector3& position, float heading)
{
    NavalVehicle::Teleport(qlr::Vector3(position.x, position.y, m_elevation), heading);
    if (auto* record = dynamic_cast<NavalBasic*>(GetOwner()))
        record->SetMapHeading(WrapAngle360(heading));
    ResetSail();
}

void Carrier::ResetSail()
{
    if (EntityBasic* record = GetOwner())
        record->ResetSail();
}

void Carrier::TeleportTo(const qlr::Matrix43& matrix, bool)
{
    SetMatrix(matrix);
    Update();
}

// ---------------------------------------------------------------------------
// Zones, views, storage

int Carrier::RepairZoneKind(unsigned index)
{
    return index < RepairZoneCount ? kCarrierZoneKinds[index] : -1;
}

bool Carrier::GetRepairZoneHealth(unsigned index, float& health) const
{
    const int kind = RepairZoneKind(index);
    if (kind < 0)
        return false;
    if (const RepairSystem* repairs = GetZoneSystem())
        return repairs->GetZoneHealth(kind, health);
    return CarrierServices::Get().GetZoneHealth(this, kind, health);
}

RepairSystem* Carrier::GetZoneSystem() const
{
    const CarrierBasic* record = GetCarrierRecord();
    RepairSystem* repairs = record ? record->GetRepairSystem() : nullptr;
    return repairs && repairs->HasZones() ? repairs : nullptr;
}

void Carrier::EnsureRepairSystem()
{
    CarrierBasic* record = GetCarrierRecord();
    if (!record || record->GetRepairSystem() || record->GetEntity() != this)
        return;
    if (const GameSession* game = GetGame(); game && game->IsLoadingGame())
        return;
    record->CreateRepairSystem();
    TeachRepairParts();
}

void Carrier::TeachRepairPart(GameEntity* part)
{
    RepairSystem* repairs = GetZoneSystem();
    if (!repairs || !part)
        return;
    if (const auto* door = dynamic_cast<const Door2*>(part)) {
        if (const CHitZoneTemplate* row = door->GetHitZoneRow(); row && row->ID >= 0)
            repairs->LearnPart(part, row->ID, -1);
    } else if (const auto* item = dynamic_cast<const Item*>(part)) {
        if (const CMountPointTemplate* point = item->GetMountPoint(); point && point->ID >= 0)
            repairs->LearnPart(part, -1, point->ID);
    }
}

void Carrier::TeachRepairParts()
{
    if (!GetZoneSystem())
        return;
    if (const auto* bays = dynamic_cast<const HangarBays*>(GetBaySet()))
        for (Door2* door : bays->GetDoors())
            TeachRepairPart(door);
    if (const EquipmentRack* rack = GetRack())
        for (Item* item : rack->GetItems())
            TeachRepairPart(item);
}

RepairBook* Carrier::GetRepairBook()
{
    return dynamic_cast<RepairBook*>(GetZoneSystem());
}

qlr::Instance* Carrier::GetRepairSystem()
{
    const CarrierBasic* record = GetCarrierRecord();
    return record ? dynamic_cast<qlr::Instance*>(record->GetRepairSystem()) : nullptr;
}

float Carrier::GetRepairZoneHealth(int index) const
{
    float health = 1.0f;
    return index >= 0 && GetRepairZoneHealth(unsigned(index), health) ? health : 1.0f;
}

float Carrier::GetEnginePowerRatio() const
{
    float health = 1.0f;
    if (!GetRepairZoneHealth(kEngineZone, health))
        health = 1.0f;
    return std::max(m_minimalEngineRatio, health);
}

float Carrier::UpdateZoneFactor(int templateIndex, bool partAlive, float dt)
{
    if (templateIndex < 0 || templateIndex >= int(MountCount))
        return 1.0f;
    float& factor = m_zoneFactors[unsigned(templateIndex)];
    factor = LerpClamped(factor, partAlive ? 1.0f : 0.0f, dt);
    return factor;
}

Item* Carrier::GetHammerheadLauncher() const
{
    return FindLauncher(HammerheadItem);
}

bool Carrier::IsHammerheadFlying() const
{
    if (!GetHammerheadLauncher())
        return false;
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    return owner && owner->GetHammerhead();
}

int Carrier::GetCurrentViewState() const
{
    return IsHammerheadFlying() ? ViewHammerhead : m_viewState;
}

bool Carrier::CheckStorageItem13203() const
{
    const EntityBasic* record = GetOwner();
    return m_dronesOut || CarrierServices::Get().StorageHolds(record ? record->GetPlayer() : nullptr,
                                                              DefenceDroneItem);
}

bool Carrier::CheckStorageItem13204() const
{
    const EntityBasic* record = GetOwner();
    return CarrierServices::Get().StorageHolds(record ? record->GetPlayer() : nullptr, UavItem);
}

bool Carrier::CheckStorageItem6223() const
{
    const EntityBasic* record = GetOwner();
    return CarrierServices::Get().StorageHolds(record ? record->GetPlayer() : nullptr, HammerheadItem) &&
           !IsHammerheadFlying();
}

bool Carrier::HasDecoyFlares() const
{
    const EntityBasic* record = GetOwner();
    return CarrierServices::Get().StorageHolds(record ? record->GetPlayer() : nullptr, DecoyFlareItem);
}

// ---------------------------------------------------------------------------
// Collisions

float Carrier::GetWorldTimeNow() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world ? float(world->GetTime()) : 0.0f;
}

void Carrier::HandleContact(qlr::Entity* other, const qlr::Contact& contact, float now)
{
    qlr::Vector3 relative;
    contact.GetRelativeVelocityBefore(relative);
    const float r = relative.Length();
    qlr::XSoundShader* shader = nullptr;
    if (dynamic_cast<NavalVehicle*>(other) || ClassInherits(other, "NavalVehicle") ||
        ClassInherits(other, "Building")) {
        if (r > CollisionSoundSpeed)
            shader = m_collisionShader;
    } else if (ClassInherits(other, "func_terrain")) {
        if (r > CollisionSoundSpeed)
            shader = m_groundedShader;
    } else {
        return;
    }
    if (m_collided && now - m_lastCollisionSoundTime < CollisionDebounce)
        return;
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if ((owner && owner->IsLocalOwner()) || dynamic_cast<NavalVehicle*>(other) || ClassInherits(other, "NavalVehicle")) {
        m_contactPoint = CoordToLocal(contact.m_Position);
        m_collisionDamage = GetSpeed() * 0.1f + 10.0f;
    }
    m_lastCollisionSoundTime = now;
    m_collided = true;
    if (shader)
        PlayHullSound(shader, contact.m_Position);
    if (r > 8.0f && IsControlled()) {
        const float s = std::clamp((r - 9.0f) / 10.0f, 0.0f, 0.7f);
        CarrierServices::Get().ShakeCamera(s, 0.5f, 50.0f, s * 0.5f, 3);
    }
}

void Carrier::PlayHullSound(qlr::XSoundShader* shader, const qlr::Vector3& at)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !shader)
        return;
    m_hullSoundSource.SetPosition(at);
    const qlr::BaseWorld* world = GetWorld();
    const qlr::uint scene = world ? world->GetListenerScene() : 0;
    // A sound that cannot start is skipped.
    sounds->Play(scene, shader, 0x190000, &m_hullSoundSource, 0.0f);
}

void Carrier::ApplyCollisionDamage()
{
    CarrierServices& services = CarrierServices::Get();
    float health = 0.0f;
    if (RepairSystem* repairs = GetZoneSystem()) {
        if (GetRepairZoneHealth(kHullZone, health) && health > 0.0f)
            repairs->HitZone(RepairZoneKind(kHullZone), m_contactPoint, m_collisionDamage);
    } else if (services.HasRepairSystem(this) && GetRepairZoneHealth(kHullZone, health) && health > 0.0f)
        services.HitZone(this, RepairZoneKind(kHullZone), m_contactPoint, m_collisionDamage);
    m_collisionDamage = 0.0f;
}

} // namespace game
