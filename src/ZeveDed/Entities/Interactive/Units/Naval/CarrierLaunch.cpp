// The carrier's special equipment: the hammerhead missile, the decoy flare,
// the UAV from its own bay and the defence drones that fly in formation
// around it. Each launch takes its item from the owner's carrier storage.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

// The drone slots in the carrier's frame (x ahead, y to the side, z up).
const qlr::Vector3 kDroneSlots[Carrier::MaxDefenceDrones] = {
    qlr::Vector3(3000.0f, 0.0f, 160.0f),
    qlr::Vector3(-3000.0f, 0.0f, 160.0f),
    qlr::Vector3(0.0f, -1600.0f, 160.0f),
    qlr::Vector3(0.0f, 1600.0f, 160.0f),
};

// The source the storage books the drones a recall returns under (every
// addition to a side's storage comes from it).
constexpr int kStorageSource = 5;

UnitOwner* CarrierOwnerOf(const InteractiveEntity& entity)
{
    const EntityBasic* record = entity.GetOwner();
    return record ? record->GetPlayer() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The storage and the events

EquipmentStorage* Carrier::GetLaunchStorage() const
{
    const UnitOwner* owner = CarrierOwnerOf(*this);
    return owner ? owner->GetEquipmentStorage() : nullptr;
}

std::uint32_t Carrier::StorageCount(int itemId) const
{
    const EquipmentStorage* storage = GetLaunchStorage();
    return storage ? storage->GetItemCount(itemId) : 0;
}

void Carrier::RaiseLaunchEvent(const char* name, bool toGame)
{
    CallOnGameEvent(name);
    const UnitOwner* owner = CarrierOwnerOf(*this);
    if (!toGame || !owner || !owner->IsLocalOwner())
        return;
    if (GameSession* game = GetGame())
        game->OnGameEvent(name);
}

Item* Carrier::FindLauncher(int itemId) const
{
    const EquipmentRack* rack = GetRack();
    return rack ? rack->Find(itemId) : nullptr;
}

// ---------------------------------------------------------------------------
// The hammerhead and the decoy flare

void Carrier::LaunchHammerHead()
{
    if (!GetRack())
        return;
    float health = 1.0f;
    if (GetRepairZoneHealth(HammerheadZone, health) && health <= 0.0f) {
        RaiseLaunchEvent("hammerdestroyed", true);
        return;
    }
    UnitOwner* islandOwner = nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->GetCurrentIslandOwner(islandOwner) && islandOwner && islandOwner == CarrierOwnerOf(*this)) {
        RaiseLaunchEvent("hammeronplayersisland", true);
        return;
    }
    if (StorageCount(HammerheadItem) == 0)
        return;
    if (Item* launcher = FindLauncher(HammerheadItem)) {
        launcher->SetAmmo(1);
        launcher->SetTrigger(true, false, false);
        launcher->SetTrigger(false, false, false);
        if (EquipmentStorage* storage = GetLaunchStorage())
            storage->RemoveItem(HammerheadItem, 1);
    }
    RaiseLaunchEvent("hammerlaunch", true);
    // Only the local player's view follows the launch: another side's
    // carrier switches no camera of this player.
    if (IsControlled())
        SelectCamera(true);
    m_hammerViewPending = GetCurrentViewState() == ViewHammerhead;
}

void Carrier::LaunchDecoyFlare()
{
    Item* launcher = GetRack() ? FindLauncher(DecoyFlareItem) : nullptr;
    if (!launcher)
        return;
    launcher->SetTrigger(true, false, false);
    launcher->SetTrigger(false, false, false);
}

// ---------------------------------------------------------------------------
// The UAV

void Carrier::LaunchUAV()
{
    if (IsOnClient())
        return;
    Door2* door = GetUavDoor();
    if (!door)
        return;
    door->Open();
    CallOnGameEvent("uavlaunch");
}

void Carrier::SpawnUav(const qlr::Matrix43& door)
{
    if (m_interceptor || StorageCount(UavItem) == 0)
        return;
    qlr::Matrix43 at = door;
    at.m[3].z += UavSpawnRaise;
    InteractiveEntity* uav = SpawnLaunched(UavTemplate, at);
    // A UAV the game did not make costs nothing.
    if (!uav)
        return;
    m_interceptor.Set(uav);
    if (EquipmentStorage* storage = GetLaunchStorage())
        storage->RemoveItem(UavItem, 1);
}

void Carrier::ControlUAV()
{
    InteractiveEntity* uav = m_interceptor.Get();
    UnitOwner* owner = CarrierOwnerOf(*this);
    if (uav && owner)
        owner->SelectCurrentObject(uav);
}

bool Carrier::IsInterceptorControlled() const
{
    const InteractiveEntity* uav = m_interceptor.Get();
    return uav && CarrierServices::Get().IsCurrentUnit(CarrierOwnerOf(*this), uav);
}

bool Carrier::IsUAVDoorOpening() const
{
    const Door2* door = GetUavDoor();
    return door && door->GetDoorState() == Door2::OPENING;
}

// ---------------------------------------------------------------------------
// The defence drones

qlr::Vector3 Carrier::DroneSlotOffset(unsigned slot)
{
    return slot < MaxDefenceDrones ? kDroneSlots[slot] : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 Carrier::GetDroneTarget(unsigned slot) const
{
    return IGetMatrix().TransformPoint(DroneSlotOffset(slot));
}

void Carrier::PruneDrones()
{
    m_defenceDrones.erase(std::remove_if(m_defenceDrones.begin(), m_defenceDrones.end(),
                                         [](const auto& ref) { return !ref || !*ref; }),
                          m_defenceDrones.end());
}

unsigned Carrier::GetDefenceDroneCount() const
{
    return unsigned(std::count_if(m_defenceDrones.begin(), m_defenceDrones.end(),
                                  [](const auto& ref) { return ref && *ref; }));
}

InteractiveEntity* Carrier::GetDefenceDrone(unsigned index) const
{
    return index < m_defenceDrones.size() && m_defenceDrones[index] ? m_defenceDrones[index]->Get() : nullptr;
}

bool Carrier::AdoptDefenceDrone(InteractiveEntity* drone)
{
    PruneDrones();
    if (!drone || m_defenceDrones.size() >= MaxDefenceDrones)
        return false;
    for (const auto& ref : m_defenceDrones)
        if (ref->Get() == drone)
            return false;
    auto ref = std::make_unique<TrackingRef<InteractiveEntity>>();
    ref->Set(drone);
    m_defenceDrones.push_back(std::move(ref));
    return true;
}

void Carrier::DefenseDronesUndock()
{
    Door2* door = GetDroneDoor();
    if (!door)
        return;
    door->Open();
    CallOnGameEvent("defenseundock");
}

void Carrier::LaunchDrones()
{
    m_dronesOut = true;
    SpawnDefenceDrones();
}

void Carrier::SpawnDefenceDrones()
{
    PruneDrones();
    const unsigned flying = unsigned(m_defenceDrones.size());
    if (flying >= MaxDefenceDrones)
        return;
    const std::uint32_t available = StorageCount(DefenceDroneItem);
    if (available == 0)
        return;
    const unsigned wanted = std::min<unsigned>(available, MaxDefenceDrones - flying);
    const qlr::Matrix43& frame = IGetMatrix();
    unsigned made = 0;
    for (unsigned i = 0; i < wanted; ++i) {
        const float behind = float(m_defenceDrones.size()) * DroneSpawnSpacing + DroneSpawnDistance;
        qlr::Matrix43 at = frame;
        at.m[3] = frame.m[3] - frame.m[0] * behind + qlr::Vector3(0.0f, 0.0f, DroneSpawnRaise);
        InteractiveEntity* drone = SpawnLaunched(DefenceDroneTemplate, at);
        // Only the drones made use up an item.
        if (!drone)
            break;
        auto ref = std::make_unique<TrackingRef<InteractiveEntity>>();
        ref->Set(drone);
        m_defenceDrones.push_back(std::move(ref));
        ++made;
        qlr::LogSeamF(0, "Carrier %s defence drone %u up %.0f behind it, %s", GetName(),
                      unsigned(m_defenceDrones.size()), double(behind),
                      (drone->GetTraits() & InteractiveEntity::FixedOwner) ? "keeping its side" : "free to change sides");
    }
    if (made > 0)
        if (EquipmentStorage* storage = GetLaunchStorage())
            storage->RemoveItem(DefenceDroneItem, made);
    UpdateDroneFormation(true);
}

void Carrier::UpdateDroneFormation(bool orders)
{
    PruneDrones();
    for (unsigned i = 0; i < m_defenceDrones.size(); ++i) {
        InteractiveEntity* drone = m_defenceDrones[i]->Get();
        const qlr::Vector3 target = GetDroneTarget(i);
        if (!orders || !drone)
            continue;
        EntityAI* ai = drone->GetAI();
        if (!ai || ai->HasActions())
            continue;
        qlr::Vector3 apart = target - drone->GetOrigin();
        apart.z = 0.0f;
        if (apart.Length() <= DroneOrderDistance)
            continue;
        drone->IssueCommand(1, nullptr, false, false, target, 0.0f, 0);
    }
}

void Carrier::RequestDronesDock()
{
    if (DronesOut())
        m_dronesDockRequested = true;
}

void Carrier::DefenseDronesDock()
{
    m_dronesDockRequested = false;
    m_dronesOut = false;
    PruneDrones();
    if (m_defenceDrones.empty())
        return;
    if (EquipmentStorage* storage = GetLaunchStorage())
        storage->AddItem(kStorageSource, DefenceDroneItem, std::uint32_t(m_defenceDrones.size()));
    std::vector<InteractiveEntity*> drones;
    for (const auto& ref : m_defenceDrones)
        drones.push_back(ref->Get());
    m_defenceDrones.clear();
    for (InteractiveEntity* drone : drones)
        DeleteLaunched(drone);
    CallOnGameEvent("defensedock");
}

void Carrier::OnEntityRemoved(const InteractiveEntity* entity)
{
    if (!entity)
        return;
    if (m_interceptor.Get() == entity)
        m_interceptor.Reset();
    for (std::size_t i = 0; i < m_defenceDrones.size(); ++i) {
        if (m_defenceDrones[i]->Get() != entity)
            continue;
        // The last entry takes its place.
        std::swap(m_defenceDrones[i], m_defenceDrones.back());
        m_defenceDrones.pop_back();
        return;
    }
}

void Carrier::EOnTick(qlr::Entity*, int)
{
    if (m_dronesOut && GetDefenceDroneCount() < MaxDefenceDrones)
        SpawnDefenceDrones();
}

// ---------------------------------------------------------------------------
// The frame's part

void Carrier::UpdateLaunches()
{
    if (m_dronesDockRequested)
        DefenseDronesDock();
    else
        UpdateDroneFormation(true);
    if (Door2* door = GetDroneDoor(); door && !door->IsClosed() && door->IsOpened()) {
        door->Close();
        LaunchDrones();
    }
    if (Door2* door = GetUavDoor(); door && !door->IsClosed() && door->IsOpened()) {
        door->Close();
        SpawnUav(door->IGetMatrix());
    }
}

// ---------------------------------------------------------------------------
// What the game does for the launches

InteractiveEntity* Carrier::SpawnLaunched(int templateId, const qlr::Matrix43& at)
{
    InteractiveSession* session = InteractiveSession::Get();
    const UnitOwner* owner = CarrierOwnerOf(*this);
    if (!session || !owner)
        return nullptr;
    // A launched unit stays its side's wherever it flies.
    return dynamic_cast<InteractiveEntity*>(
        session->SpawnUnitFor(owner->GetOwnerObject(), templateId, at, InteractiveEntity::FixedOwner));
}

void Carrier::DeleteLaunched(InteractiveEntity* entity)
{
    if (entity)
        entity->Destroy();
}

} // namespace game
