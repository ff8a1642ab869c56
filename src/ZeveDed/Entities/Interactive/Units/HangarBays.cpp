#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"

#include <algorithm>
#include <string>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/LiftBay.h"
#include "ZeveDed/Entities/Interactive/Units/QuietRampBay.h"
#include "ZeveDed/Entities/Interactive/Units/RampBay.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

const qlr::Vector3 NoPoint(0.0f, 0.0f, 0.0f);

// The record flags that keep a unit out of a bay, unless the other is set.
constexpr std::uint32_t DockBlocked = 0x4000;
constexpr std::uint32_t DockBlockLifted = 0x80000;

int RowItem(const CEntityContentTemplate* row)
{
    return row->ItemRef && row->ItemRef->ID != -1 ? row->ItemRef->ID : row->Item;
}

int RowContent(const CEntityContentTemplate* row)
{
    return row->ContentRef && row->ContentRef->ID != -1 ? row->ContentRef->ID : row->Content;
}

} // namespace

HangarBays::HangarBays(bool isCarrier, GameEntity* owner) : m_isCarrier(isCarrier), m_owner(owner) {}

HangarBays* HangarBays::Of(GameEntity& owner)
{
    return dynamic_cast<HangarBays*>(owner.GetHangarBays());
}

HangarBays::~HangarBays()
{
    // The doors and units may already be gone with the world: the bays only
    // let their units go (what Destroy does with the doors is the owner's
    // to ask for while they stand).
    m_doors.clear();
    m_bays.clear();
}

// ---------------------------------------------------------------------------
// Building

std::vector<const CEntityContentTemplate*> HangarBays::RowsOf(int contentId)
{
    std::vector<const CEntityContentTemplate*> rows;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityContentTemplateList* list = store ? store->GetEntityContentList() : nullptr;
    if (!list)
        return rows;
    for (const CEntityContentTemplate* row : list->GetRecords())
        if (row && row->ID != -1 && RowContent(row) == contentId)
            rows.push_back(row);
    return rows;
}

std::unique_ptr<HangarBay> HangarBays::MakeBay(const CEntityContentTemplate* row)
{
    Door2* door = FindDoorByContentId(row->ID);
    qlr::Instance* player = m_owner ? m_owner->GetPlayer() : nullptr;
    switch (RowItem(row)) {
    case HangarBay::ItemPlain:
        return std::make_unique<HangarBay>(nullptr, nullptr, nullptr, door);
    case HangarBay::ItemLift:
        return std::make_unique<LiftBay>(row, this, player, door);
    case HangarBay::ItemRamp:
    case HangarBay::ItemRampB:
        return std::make_unique<RampBay>(row, this, player, door);
    case HangarBay::ItemQuietRamp:
        return std::make_unique<QuietRampBay>(row, this, player, door);
    default:
        return nullptr;
    }
}

void HangarBays::BuildFromTemplates(int contentId)
{
    m_bays.clear();
    m_contentId = contentId;
    for (const CEntityContentTemplate* row : RowsOf(contentId))
        if (std::unique_ptr<HangarBay> bay = MakeBay(row))
            if (AddSlot(std::move(bay)) < 0)
                qlr::LogSeamF(3, "!!! Bays of content %d: more than %d bays, the rest are left out", contentId,
                              MaxSlots);
}

int HangarBays::AddSlot(std::unique_ptr<HangarBay> bay)
{
    if (!bay || m_bays.size() >= size_t(MaxSlots))
        return -1;
    m_bays.push_back(std::move(bay));
    return int(m_bays.size()) - 1;
}

void HangarBays::AddDoor(Door2* door)
{
    if (!door)
        return;
    door->SetOwnerDriven(true);
    m_doors.push_back(door);
}

Door2* HangarBays::FindDoorByContentId(int id) const
{
    for (Door2* door : m_doors)
        if (door->GetEntityContentId() == id)
            return door;
    return nullptr;
}

Door2* HangarBays::FindDoorByDoorId(int id) const
{
    for (Door2* door : m_doors)
        if (door->GetEntityDoorRowId() == id)
            return door;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The tick and the events

void HangarBays::Update(float heading, float dt)
{
    bool raised = false;
    for (auto& bay : m_bays) {
        bay->Update(heading, dt);
        raised = raised || bay->GetEventFlags() != 0;
    }
    if (raised)
        PostEvents();
}

void HangarBays::PostEvents()
{
    unsigned aircraftDeploying = 0;
    unsigned vehicleDeploying = 0;
    unsigned aircraftDocked = 0;
    unsigned vehicleDocked = 0;
    for (auto& bay : m_bays) {
        const std::uint32_t flags = bay->TakeEventFlags();
        aircraftDeploying += (flags & HangarBay::EventAircraftDeploying) != 0;
        vehicleDeploying += (flags & HangarBay::EventVehicleDeploying) != 0;
        aircraftDocked += (flags & HangarBay::EventAircraftDocked) != 0;
        vehicleDocked += (flags & HangarBay::EventVehicleDocked) != 0;
    }
    if (!m_owner)
        return;
    if (aircraftDeploying)
        m_owner->CallOnGameEvent("rizirdeploy");
    if (vehicleDeploying)
        m_owner->CallOnGameEvent("roridudeploy");
    if (aircraftDocked)
        m_owner->CallOnGameEvent("rizirdock");
    if (vehicleDocked)
        m_owner->CallOnGameEvent("roridudock");
}

// ---------------------------------------------------------------------------
// Queries and requests

HangarBay* HangarBays::At(int i) const
{
    return i >= 0 && i < int(m_bays.size()) ? m_bays[size_t(i)].get() : nullptr;
}

HangarBay* HangarBays::GetBay(int i) const
{
    return i <= MaxBayIndex ? At(i) : nullptr;
}

bool HangarBays::IsBayEnabled(int i) const
{
    const HangarBay* bay = At(i == -1 ? 0 : i);
    return bay && bay->IsEnabled();
}

bool HangarBays::IsWorking() const
{
    return std::any_of(m_bays.begin(), m_bays.end(), [](const auto& bay) { return bay->IsBusy(); });
}

void HangarBays::SetRequestedItem(int i, int item)
{
    if (HangarBay* bay = At(i))
        bay->SetRequestedItem(item);
}

int HangarBays::GetRequestedItem(int i) const
{
    const HangarBay* bay = At(i);
    return bay ? bay->GetRequestedItem() : -1;
}

bool HangarBays::IsReadyToProduce(int i) const
{
    const HangarBay* bay = At(i);
    return bay && bay->GetState() == HangarBay::StateEmpty && bay->GetRequestedItem() != -1;
}

void HangarBays::RequestEmpty(int i)
{
    if (HangarBay* bay = At(i))
        bay->RequestDeploy();
}

void HangarBays::RequestDeploy(int i, int item)
{
    SetRequestedItem(i, item);
    RequestEmpty(i);
}

bool HangarBays::IsDeploying(int i) const
{
    const HangarBay* bay = At(i);
    return bay && bay->IsLaunching();
}

GameEntity* HangarBays::SpawnInto(int i, GameEntity& producer, qlr::Instance* player)
{
    if (!At(i))
        return nullptr;
    InteractiveEntity* unit = BayServices::Get().ProduceUnit(&producer, player, GetRequestedItem(i));
    if (unit)
        BeginDeploy(i, unit);
    return unit;
}

void HangarBays::AnnounceDock(int i)
{
    HangarBay* bay = At(i);
    if (bay && bay->GetState() != HangarBay::StateDeployOpening)
        bay->SetPending(HangarBay::PendingDock);
}

void HangarBays::BeginDeploy(int i, InteractiveEntity* unit)
{
    if (HangarBay* bay = At(i))
        bay->BeginDeploy(unit);
}

bool HangarBays::BeginDock(int i, InteractiveEntity* unit)
{
    HangarBay* bay = At(i == -1 ? 0 : i);
    if (!bay || !unit)
        return false;
    EntityBasic* record = unit->GetOwner();
    if (record) {
        const std::uint32_t flags = record->GetFlags();
        if ((flags & DockBlocked) && !(flags & DockBlockLifted))
            return false;
        record->DeletePathLine();
    }
    bay->StartDock(unit);
    return true;
}

void HangarBays::PlaceDocked(int i, InteractiveEntity* unit)
{
    HangarBay* bay = At(i);
    if (!bay || !unit)
        return;
    bay->Settle(unit);
    unit->SetVisible(false);
}

void HangarBays::EmptyBay(int i)
{
    if (HangarBay* bay = At(i))
        bay->Empty(false);
}

void HangarBays::EmptyAll()
{
    for (auto& bay : m_bays)
        bay->Empty(true);
}

qlr::Vector3 HangarBays::GetLaunchPoint(int i, bool raised) const
{
    const HangarBay* bay = At(i);
    if (!bay)
        return NoPoint;
    Door2* door = bay->GetDoor();
    qlr::Vector3 point = m_owner ? m_owner->GetOrigin() : NoPoint;
    if (door)
        door->GetAttachPosition(point, NoPoint);
    if (raised && bay->IsLift())
        point.z += LiftRaise;
    return point;
}

qlr::Vector3 HangarBays::GetApproachPoint(int i) const
{
    HangarBay* bay = At(i);
    return bay ? bay->GetApproachPoint() : NoPoint;
}

float HangarBays::GetDoorHeading(int i) const
{
    if (m_doors.empty())
        return 0.0f;
    const size_t at = i >= 0 && size_t(i) < m_doors.size() ? size_t(i) : 0;
    return m_doors[at]->GetHeading();
}

float HangarBays::GetSpeedLimit(int i) const
{
    const HangarBay* bay = At(i);
    return bay ? bay->GetSpeedLimit() : 0.0f;
}

float HangarBays::GetHighSpeed(int i) const
{
    const HangarBay* bay = At(i);
    return bay ? bay->GetHighSpeed() : 0.0f;
}

float HangarBays::GetMaxSpeedLimit() const
{
    float limit = 0.0f;
    for (size_t i = 1; i < m_bays.size(); ++i)
        limit = std::max(limit, m_bays[i]->GetSpeedLimit());
    return limit;
}

// ---------------------------------------------------------------------------
// Switches

void HangarBays::SetDoorTimeFactor(Door2* door, float factor)
{
    for (auto& bay : m_bays)
        if (bay->GetDoor() == door)
            bay->SetDoorTimeFactor(factor);
}

void HangarBays::SetPlayer(qlr::Instance* player)
{
    for (auto& bay : m_bays)
        bay->SetOwner(player);
}

void HangarBays::SetDoorsPhysicsActive(bool on)
{
    for (Door2* door : m_doors)
        door->SetPhysicsEnabled(on);
}

void HangarBays::UpdateDoors()
{
    for (Door2* door : m_doors)
        door->Update();
}

void HangarBays::AdvanceDoors(float dt)
{
    for (Door2* door : m_doors)
        door->Advance(dt);
}

void HangarBays::SetActive(bool on)
{
    for (Door2* door : m_doors) {
        door->SetActive(on);
        door->SetSolid(on);
        on ? door->ClearFlags(qlr::TFL_USER2) : door->SetFlags(qlr::TFL_USER2);
    }
    for (auto& bay : m_bays) {
        if (InteractiveEntity* unit = bay->GetUnit()) {
            unit->SetActive(on);
            unit->SetVisible(on);
            unit->SetSolid(on);
        }
    }
}

void HangarBays::SetSolid(bool on)
{
    for (Door2* door : m_doors)
        door->SetSolid(on);
    for (auto& bay : m_bays)
        if (InteractiveEntity* unit = bay->GetUnit())
            unit->SetSolid(on);
}

void HangarBays::Destroy()
{
    m_doors.clear();
    for (auto& bay : m_bays)
        bay->Empty(false);
    m_bays.clear();
}

// ---------------------------------------------------------------------------
// The record

void HangarBays::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_isCarrier);
    out.WriteUInt32(static_cast<qlr::uint>(m_contentId));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(m_owner));
    out.WriteUInt32(static_cast<qlr::uint>(m_doors.size()));
    for (Door2* door : m_doors)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(door));
    out.WriteUInt32(static_cast<qlr::uint>(m_bays.size()));
    for (const auto& bay : m_bays)
        bay->Write(out);
}

bool HangarBays::Read(qlr::SerializeInputAdapter& in)
{
    // The owner by its name, else its script class's (an owner with
    // neither, as one made in code, is unnamed).
    const char* source = m_owner ? m_owner->GetSourceName().cstr() : nullptr;
    const std::string ownerText = source ? source : (m_owner ? "(unnamed)" : "(no owner)");
    const char* ownerName = ownerText.c_str();
    const bool isCarrier = in.ReadBool();
    const int contentId = static_cast<int>(in.ReadUInt32());
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    const qlr::uint doorCount = in.ReadUInt32();
    std::vector<Door2*> doors;
    for (qlr::uint i = 0; i < doorCount && !in.HasReadError(); ++i) {
        auto* entity = static_cast<qlr::Entity*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        auto* door = dynamic_cast<Door2*>(entity);
        if (entity && !door) {
            qlr::LogSeamF(2, "!!! Bays of %s: door %u of the saved set is not a door", ownerName, i);
            in.SetReadError();
        }
        if (door)
            doors.push_back(door);
    }
    const qlr::uint bayCount = in.ReadUInt32();
    if (in.HasReadError())
        return false;
    m_isCarrier = isCarrier;
    m_doors = std::move(doors);
    for (Door2* door : m_doors)
        door->SetOwnerDriven(true);
    BuildFromTemplates(contentId);
    if (bayCount != m_bays.size()) {
        qlr::LogSeamF(2, "!!! Bays of %s: the save holds %u bays, content %d makes %u", ownerName, bayCount,
                      contentId, unsigned(m_bays.size()));
        in.SetReadError();
        return false;
    }
    // Every value of the record is tagged: a saved bay of another kind
    // than the rebuilt one (a record longer or shorter than this bay's)
    // shows as a value of the wrong type.
    for (size_t i = 0; i < m_bays.size(); ++i) {
        if (!m_bays[i]->Read(in)) {
            qlr::LogSeamF(2, "!!! Bays of %s: saved bay %u is not a bay of kind %d as content %d makes it", ownerName,
                          unsigned(i), m_bays[i]->GetKind(), contentId);
            return false;
        }
    }
    return true;
}

} // namespace game
