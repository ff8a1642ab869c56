// The life of a unit record: its entity spawned and bound, launched from and
// docked into the carrier's bays, maintained in storage, burning fuel, shown
// on the radar by its distance from the carrier, lost, destroyed and
// resurrected from a spare unit item of the carrier storage.
#include <cmath>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/Records/NavalRecordServices.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"

namespace game {

namespace {

constexpr std::uint32_t MaintenanceBits = EntityBasic::Rearming | EntityBasic::Refuelling | EntityBasic::Repairing;
constexpr std::uint32_t CarrierKindSpawn = EntityBasic::Active;
constexpr std::uint32_t UnitSpawn = EntityBasic::Active | EntityBasic::Parked;
// The unit entity's trait bit that keeps it off the radar test.
constexpr unsigned RadarExempt = 0x2;

bool MaintenanceEnabled(const EntityBasic& record)
{
    return record.GetPlayer() && record.GetPlayer()->IsMaintenanceEnabled();
}

Carrier* OwnerCarrier(const EntityBasic& record)
{
    return record.GetPlayer() ? dynamic_cast<Carrier*>(record.GetPlayer()->GetCarrierEntity()) : nullptr;
}

// The unit's radio message (the unit decides whether it is heard).
void UnitRadio(InteractiveEntity* entity, int message)
{
    if (auto* unit = dynamic_cast<Unit*>(entity))
        unit->AnnounceSlot(message);
}

const CVehicleTemplate* VehicleRowOf(const InteractiveEntity* entity)
{
    const EntityStyleInfo* style = entity ? entity->GetStyleInfo() : nullptr;
    return style && style->row ? style->row->IDVehicleRef : nullptr;
}

// The destruction queued for later; it does nothing once the record went.
class DestroyCall : public qlr::ActionBase {
public:
    DestroyCall(EntityBasic& record, std::weak_ptr<char> life) : m_record(&record), m_life(std::move(life)) {}
    void Call() override
    {
        if (!m_life.expired())
            m_record->DestroyNow();
    }

private:
    EntityBasic* m_record;
    std::weak_ptr<char> m_life;
};

// The launched unit attached to its carrying unit, later; nothing when
// either went meanwhile.
class AttachCall : public qlr::ActionBase {
public:
    AttachCall(Unit& carried, Unit& carrier)
    {
        m_carried.Set(&carried);
        m_carrier.Set(&carrier);
    }
    void Call() override
    {
        auto* carried = dynamic_cast<Unit*>(m_carried.Get());
        auto* carrier = dynamic_cast<Unit*>(m_carrier.Get());
        if (carried && carrier)
            carried->AttachToCarryingUnit(carrier);
    }

private:
    TrackingRef<InteractiveEntity> m_carried;
    TrackingRef<InteractiveEntity> m_carrier;
};

} // namespace

// ---------------------------------------------------------------------------
// Spawning

InteractiveEntity* EntityBasic::SpawnEntity(const qlr::Matrix43& at, bool a, bool b, bool c, bool d)
{
    if (InteractiveEntity* old = m_entity) {
        DetachEntity();
        old->Delete();
    }
    ClearFlags(Destroyed);
    SetDummy(c);
    if (a)
        m_flags2 &= ~std::uint32_t(0x40);
    UnitRecordSession* session = UnitRecordSession::Get();
    const unsigned flags = SpawnFlagRecord | (b ? SpawnFlagCommit : 0u) | (d ? SpawnFlagExtra : 0u);
    qlr::Entity* spawnObject = m_spawnObject.Get();
    const qlr::Matrix43 place = spawnObject ? spawnObject->IGetMatrix() : at;
    InteractiveEntity* entity = session ? session->SpawnUnit(*this, place, a, flags, SpawnTraits) : nullptr;
    if (!entity)
        return nullptr;
    m_spawnObject = qlr::EntityRef();
    SetEntity(entity);
    SetDummy(c);
    if (b) {
        m_equip.CommitEquipment(*this, false);
        entity->EnableItems();
    }
    if (c)
        SetFlags(Parked);
    else
        SetFlags(IsCarrier() ? CarrierKindSpawn : UnitSpawn);
    if (!c && !m_mapObject)
        CreateMapObject(-1);
    m_equip.CommitEquipment(*this, false);
    if (IsCarrier() && m_player && m_entity)
        m_player->OnCarrierSpawned(m_entity);
    return m_entity;
}

// ---------------------------------------------------------------------------
// The bays' calls

void EntityBasic::OnLaunchStarted()
{
    ClearFlags(MaintenanceBits);
    SetFlags(InBay | Launching);
    // The entity is unparked for its launch.
    ClearFlags(Parked);
}

void EntityBasic::OnLaunched()
{
    if (m_entity)
        m_entity->EnableItems();
    m_fuelClock = 0.0f;
    SetFlags(Active | Launched);
    ClearFlags(Restored | Launching | InBay);
    SetDummy(false);
    // Switched on: the game, which forgot the unit as it docked, follows
    // it again.
    if (InteractiveSession* session = m_entity ? InteractiveSession::Get() : nullptr)
        session->RegisterEntity(m_entity, m_entityFlags);
    CreateMapObject(-1);
    if (m_entity && m_entity->IsWingman() && m_mapObject)
        m_mapObject->AddFlags(MapObjectWingman);
    // The unit that carries this one out takes it along.
    if (const int index = GetCarrierIndex(); index != 0) {
        EntityBasic* carrying = m_player ? m_player->GetStorageRecord(unsigned(index)) : nullptr;
        auto* carrier = carrying ? dynamic_cast<Unit*>(carrying->GetEntity()) : nullptr;
        auto* carried = dynamic_cast<Unit*>(m_entity);
        GameSession* game = GetGame();
        qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
        if (carrier && carried && carrier != carried && queue)
            queue->AddCall(new AttachCall(*carried, *carrier), m_attachKey.get(), false);
        SetCarrierIndex(0);
    }
}

void EntityBasic::OnDockStarted()
{
    SetDummy(true);
    SetFlags(InBay | Docking);
    ClearFlags(Launched);
}

void EntityBasic::OnDocked()
{
    m_fuelClock = 0.0f;
    ClearFlags(DockedClears);
    ReleaseMapObjectNow();
    m_equip.RebuildFromEntity(*this);
    // The entity's parts report no ammunition of their own yet: they are
    // all armed, and no rearming starts here.
    if (GetFuelLevel() < 1.0f)
        StartRefuel(false);
    if (m_health < 1.0f)
        StartRepair();
}

void EntityBasic::SetDummy(bool on)
{
    on ? SetFlags(Dummy) : ClearFlags(Dummy);
    if (!m_entity)
        return;
    InteractiveSession* session = InteractiveSession::Get();
    if (m_player && session && session->GetLocalCurrentUnit() == m_entity)
        m_player->SetDummyFlag(on);
}

void EntityBasic::InstantDeploy(const qlr::Vector3& point, float heading)
{
    if (HangarBay* bay = m_entity ? BayUnitCalls::GetCurrentBay(m_entity) : nullptr)
        bay->DeployInstantly(point, heading);
}

void EntityBasic::InstantDock()
{
    Carrier* carrier = OwnerCarrier(*this);
    if (!carrier || !m_entity || IsInBay() || m_slot < 0)
        return;
    carrier->DockAtOnce(m_slot, m_entity);
}

// ---------------------------------------------------------------------------
// Maintenance

bool EntityBasic::StartRepair()
{
    if (!MaintenanceEnabled(*this) || !IsInStorage())
        return false;
    if (m_health < 1.0f)
        SetFlags(Repairing);
    return true;
}

bool EntityBasic::StartRefuel(bool force)
{
    if (GetFuelAmount() >= m_fuelCapacity || !MaintenanceEnabled(*this))
        return true;
    if (force || IsInStorage()) {
        SetFlags(Refuelling);
        return true;
    }
    return false;
}

bool EntityBasic::StartRearm()
{
    if (!MaintenanceEnabled(*this) || !IsInStorage())
        return false;
    SetFlags(Rearming);
    return true;
}

void EntityBasic::Revive()
{
    ClearFlags(Destroyed);
    m_fuelClock = 0.0f;
    m_health = 1.0f;
    StartRefuel(true);
}

const CEntityStyleTemplate* EntityBasic::GetEffectiveStyle() const
{
    // The unit entities name no body item yet: the default style counts.
    return m_descriptor ? m_descriptor->GetDefaultStyleRow() : nullptr;
}

float EntityBasic::GetRepairRate() const
{
    // Without a body item of the entity there is no rate.
    return 0.0f;
}

float EntityBasic::GetRefuelRate() const
{
    return 0.0f;
}

// ---------------------------------------------------------------------------
// Fuel

void EntityBasic::InitFuel()
{
    UnitRecordSession* session = UnitRecordSession::Get();
    if (session && session->IsLoadingGame())
        return;
    m_fuelCapacity = 0.0f;
    const CEntityStyleTemplate* style = m_descriptor ? m_descriptor->GetDefaultStyleRow() : nullptr;
    if (m_player && style)
        m_fuelCapacity = m_player->IsLocalOwner() ? style->BaseFuel : style->PlayerFuel;
    if (!HasEquipmentSlots())
        m_fuel = 1.0f;
}

bool EntityBasic::ConsumeFuel(float dt)
{
    // A tank of no capacity holds nothing to burn: the fuel stays as it is.
    if (m_fuel <= 0.0f || IsDummy() || !m_descriptor || !(m_fuelCapacity > 0.0f))
        return false;
    m_fuelClock += dt;
    const CEntityStyleTemplate* style = GetEffectiveStyle();
    const float update = style ? style->FuelUpdate : 0.0f;
    if (m_fuelClock < 32.0f * update)
        return true;
    const float old = GetFuelLevel();
    const float consumption = style ? style->FuelConsumption : 0.0f;
    const float used = consumption * (m_fuelClock * 0.03125f) * 0.01f * 0.001f;
    const float left = GetFuelAmount() - used;
    m_fuel = (left > 0.0f ? left : 0.0f) / m_fuelCapacity;
    if (m_slot >= 0 && m_entity) {
        const CVehicleTemplate* vehicle = VehicleRowOf(m_entity);
        const float warning = vehicle ? vehicle->FuelWarning * 0.01f : 0.0f;
        if (warning >= m_fuel && warning < old) {
            UnitRadio(m_entity, RadioLowFuel);
            if (InteractiveSession* session = InteractiveSession::Get())
                session->RaiseCarrierUnitEvent(m_entity, "lowfuel");
        } else if (m_fuel <= 0.0f && old > 0.0f) {
            UnitRadio(m_entity, RadioNoFuel);
            if (InteractiveSession* session = InteractiveSession::Get())
                session->RaiseCarrierUnitEvent(m_entity, "nofuel");
        }
    }
    m_fuelClock = 0.0f;
    return true;
}

float EntityBasic::CalculateTravelDistance() const
{
    const CEntityStyleTemplate* style = GetEffectiveStyle();
    const float consumption = style ? style->FuelConsumption * 0.01f : 0.0f;
    if (!m_descriptor || consumption == 0.0f)
        return 0.0f;
    return 32.0f * (GetFuelAmount() * 1000.0f / consumption);
}

// ---------------------------------------------------------------------------
// The frame

void EntityBasic::Process()
{
    ++m_updates;
    InteractiveSession* session = InteractiveSession::Get();
    const float dt = session ? session->GetStrategicTimeStep() : 0.0f;
    if (m_flags & Refuelling) {
        const float fuel = m_fuel + dt * GetRefuelRate();
        m_fuel = fuel < 1.0f ? fuel : 1.0f;
        if (m_fuel >= 1.0f)
            ClearFlags(Refuelling);
    }
    if (m_flags & Repairing) {
        if (m_entity)
            m_entity->Heal(dt * GetRepairRate());
        if (m_health >= 1.0f)
            ClearFlags(Repairing);
    }
    // The entity's parts keep no ammunition count of their own yet, so no
    // rearm step of theirs ends: only a record without an entity, which
    // has nothing to arm, is done.
    if ((m_flags & Rearming) && !m_entity)
        ClearFlags(Rearming);
    Carrier* carrier = OwnerCarrier(*this);
    const bool hasCarrier = m_player && m_player->GetCarrierEntity();
    if (HasEquipmentSlots() && hasCarrier && IsDestroyed() && !(m_flags & NoResurrect) && GetResurrectItemId() != -1 &&
        m_player->GetEffectiveUnit() != this)
        TryResurrectFromStorage(false);
    if (m_entity && !(m_entity->GetTraits() & RadarExempt) && !IsDummy() && TracksRadar())
        UpdateRadarVisibility();
    if (!IsRizirOrRoridu())
        return;
    PassOnAssist();
    if (m_flags & DeployRequested) {
        if (carrier)
            carrier->AssemblyDeploy(m_slot);
    } else if (m_flags & DockRequested) {
        OnDocked();
    } else {
        return;
    }
    ClearFlags(DeployRequested | DockRequested);
}

void EntityBasic::PassOnAssist()
{
    if (m_assistSlot < 0 || !m_entity || IsInBayOrDummy() || !m_entity->GetAI())
        return;
    const EntityBasic* leader = m_player ? m_player->GetStorageRecord(unsigned(m_assistSlot)) : nullptr;
    InteractiveEntity* target = leader ? leader->GetEntity() : nullptr;
    m_assistSlot = -1;
    if (auto* unit = dynamic_cast<Unit*>(m_entity); unit && target && target != m_entity)
        unit->Assist(target, 0);
}

// ---------------------------------------------------------------------------
// The radar

void EntityBasic::UpdateRadarVisibility()
{
    if (!m_entity)
        return;
    const qlr::Entity* carrier = m_player ? m_player->GetCarrierEntity() : nullptr;
    float d2 = NoCarrierDistance;
    if (carrier) {
        const qlr::Vector3 a = m_entity->GetOrigin();
        const qlr::Vector3 b = carrier->GetOrigin();
        d2 = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
    }
    EntityMarker* marker = m_entity->MakeRadarMarker();
    const bool shown = marker && (marker->GetFlags() & EntityMarker::RADAR_ICON) != 0;
    if (!(d2 == m_lastRadarDistance && shown)) {
        bool visible = true;
        const float range = (m_player ? m_player->GetCarrierTelemetryRange() : 0.0f) * RadarWorldScale;
        const CVehicleTemplate* vehicle = VehicleRowOf(m_entity);
        const float ring1 = range - 32.0f * (vehicle ? vehicle->TRangeWarning1 : 0.0f);
        const float ring2 = range - 32.0f * (vehicle ? vehicle->TRangeWarning2 : 0.0f);
        const bool out1 = d2 > ring1 * ring1 && m_lastRadarDistance < ring1 * ring1;
        const bool out2 = d2 > ring2 * ring2 && m_lastRadarDistance < ring2 * ring2;
        if (out1 || out2) {
            if (IsOwnerLocal())
                UnitRadio(m_entity, RadioRadarRing);
        } else if (d2 > range * range) {
            visible = false;
        }
        if (marker && visible != shown)
            marker->SetFlag(EntityMarker::RADAR_ICON, visible);
    }
    m_lastRadarDistance = d2;
}

// ---------------------------------------------------------------------------
// Loss, destruction, resurrection

void EntityBasic::OnEntityLost(InteractiveEntity* entity)
{
    if (!entity || entity != m_entity)
        return;
    if (m_mapObject)
        m_position = m_mapObject->GetPosition();
    ReleaseMapObject(false);
    DetachEntity();
    InteractiveSession* session = InteractiveSession::Get();
    const bool tearingDown = session && session->IsWorldTearingDown();
    if (!(m_flags & Active) || tearingDown)
        return;
    if (!(m_flags & Kept)) {
        SetFlags(Destroyed);
        ResetEquipmentState();
        ForgetMapObject();
    }
    ClearFlags(LostClears);
}

void EntityBasic::ResetEquipmentState()
{
    for (int slot = 0; slot < ItemEquip::SlotCount; ++slot) {
        m_equip.equipped[slot] = -1;
        m_equip.itemClass[slot] = 0;
    }
    const CEntityStyleTemplate* style = m_descriptor ? m_descriptor->GetDefaultStyleRow() : nullptr;
    m_styleId = style ? style->ID : -1;
}

void EntityBasic::Destroy()
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! Destroy of unit record (slot %d): no game runs deferred calls", m_slot);
        return;
    }
    queue->AddCall(new DestroyCall(*this, m_destroyKey), m_destroyKey.get(), true);
}

void EntityBasic::DestroyNow()
{
    ReleaseMapObject(false);
    const bool freeStanding = m_slot == -1;
    if (InteractiveEntity* entity = m_entity) {
        if (Carrier* carrier = OwnerCarrier(*this); carrier && !freeStanding)
            carrier->ResetBaySlot(m_slot);
        if (freeStanding) {
            // The entity's own record may go with it: nothing of this
            // record is touched after the deletion.
            entity->Delete();
            return;
        }
        DetachEntity();
        entity->Delete();
    }
    if (freeStanding)
        return;
    DetachEntity();
    SetFlags(Destroyed);
    ClearFlags(Active | Launched);
    ResetEquipmentState();
}

bool EntityBasic::TryRessurect(int itemId)
{
    if (!IsDestroyed())
        return false;
    if (!(m_player && m_player->GetCarrierEntity())) {
        qlr::LogSeamF(3, "!!! TryRessurect() Attempt to create unit on carrier which does not exist! ");
        return false;
    }
    if (!HasEquipmentSlots() || itemId == -1 || itemId != GetResurrectItemId())
        return false;
    Respawn();
    return true;
}

bool EntityBasic::TryResurrectFromStorage(bool announce)
{
    const int id = GetResurrectItemId();
    if (id == -1)
        return false;
    EquipmentStorage* storage = m_player ? m_player->GetEquipmentStorage() : nullptr;
    if (!storage || storage->GetItemCount(id) == 0 || !TryRessurect(id))
        return false;
    storage->RemoveItem(id, 1);
    if (announce)
        if (UnitRecordSession* session = UnitRecordSession::Get())
            session->RaiseAssemblyResurrect(*this);
    return true;
}

// ---------------------------------------------------------------------------
// The map object

void EntityBasic::HoldMapObject(StrategyMapObject* object)
{
    NavalRecordServices* services = NavalRecordServices::Get();
    if (m_mapObject && m_mapObject != object && services) {
        TakeMapObjectBack();
        services->ReleaseMapObject(m_mapObject);
    }
    m_mapObject = object;
    if (!object)
        return;
    object->SetOwnerRecord(&GetMapObjectOwner());
    if (services)
        services->RegisterMapObject(object, m_player);
}

void EntityBasic::TakeMapObjectBack()
{
    if (!m_entity || !m_mapObject || m_entity->GetOwnMapObject() != m_mapObject)
        return;
    m_entity->GetMapObjectOwner().SetMapObject(nullptr);
    m_mapObject->SetOwnerRecord(&GetMapObjectOwner());
}

void EntityBasic::CreateMapObject(int type)
{
    NavalRecordServices* services = NavalRecordServices::Get();
    if (m_mapObject) {
        if (!m_entity)
            return;
        // The entity takes the record's object over.
        m_entity->GetMapObjectOwner().SetMapObject(m_mapObject);
    } else if (StrategyMapObject* own = m_entity ? m_entity->GetOwnMapObject() : nullptr) {
        m_mapObject = own;
    } else if (services) {
        MapObjectOwner& owner = m_entity ? m_entity->GetMapObjectOwner() : GetMapObjectOwner();
        StrategyMapObject* made = services->CreateMapObject(owner, type, GetTelemetryIcon());
        if (m_entity)
            m_mapObject = made;
    }
    // Filed under the owner of the entity, which is this record's player.
    if (m_mapObject && services)
        services->RegisterMapObject(m_mapObject, m_player);
}

void EntityBasic::ReleaseMapObject(bool force)
{
    NavalRecordServices* services = NavalRecordServices::Get();
    if (!m_mapObject || !services)
        return;
    TakeMapObjectBack();
    if (!(m_mapObject->GetFlags() & MapObjectKeep) || force) {
        StrategyMapObject* object = m_mapObject;
        m_mapObject = nullptr;
        services->ReleaseMapObject(object);
    } else {
        services->UnlistMapObject(m_mapObject);
    }
}

void EntityBasic::ReleaseMapObjectNow()
{
    NavalRecordServices* services = NavalRecordServices::Get();
    if (!m_mapObject || !services)
        return;
    TakeMapObjectBack();
    StrategyMapObject* object = m_mapObject;
    m_mapObject = nullptr;
    services->UnlistMapObject(object);
    services->ReleaseMapObject(object);
}

void EntityBasic::SetupTelemetry(float value)
{
    if (!m_mapObject)
        return;
    m_mapObject->SetTelemetry(value, m_player ? m_player->GetFirstStatistic() : 0, GetTelemetryIcon());
    m_mapObject->SwitchOn();
}

bool EntityBasic::IsDocked(qlr::Instance* island) const
{
    if (IsCruising())
        return false;
    UnitRecordSession* session = UnitRecordSession::Get();
    qlr::Vector3 centre;
    float radius = 0.0f;
    if (!session || !session->GetIslandCircle(island, m_center, centre, radius))
        return false;
    const float dx = m_center.x - centre.x, dy = m_center.y - centre.y, dz = m_center.z - centre.z;
    const float reach = 5.0f * radius;
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

} // namespace game
