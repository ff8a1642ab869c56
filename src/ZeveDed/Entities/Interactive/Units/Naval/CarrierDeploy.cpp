// The carrier's side of launching and recovering its Roridu and Rizir
// units: whether units may leave now, which bay slots are served, the
// player's deploy orders collected for the next frame and carried out, the
// refusals told by radio, and the bays kept in step with the units made for
// them.
#include <algorithm>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RepairSystem.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

namespace game {

namespace {

UnitOwner* OwnerOf(const Carrier& carrier)
{
    const EntityBasic* record = carrier.GetOwner();
    return record ? record->GetPlayer() : nullptr;
}

bool LocalOwner(const Carrier& carrier)
{
    const UnitOwner* owner = OwnerOf(carrier);
    return owner && owner->IsLocalOwner();
}

// The refusal's radio message, for the local player only.
void TellRefusal(const Carrier& carrier, int message)
{
    if (!LocalOwner(carrier))
        return;
    if (UnitRecordSession* session = UnitRecordSession::Get())
        session->QueueRadio(message);
}

HangarBays* BaysOf(Carrier& carrier)
{
    return carrier.SetUpBays();
}

} // namespace

HangarBays* Carrier::SetUpBays()
{
    if (auto* bays = dynamic_cast<HangarBays*>(GetBaySet()))
        return bays;
    const EntityStyleInfo* style = GetStyleInfo();
    const CContentTemplate* content = style && style->row ? style->row->ContentRef : nullptr;
    qlr::BaseWorld* world = GetWorld();
    const GameSession* game = GetGame();
    if (!content || content->ID == -1 || (world && world->IsEditMode()) || (game && game->IsLoadingGame()))
        return nullptr;
    HangarBays* bays = MakeBays();
    if (!bays)
        return nullptr;
    for (const CEntityDoorTemplate* row : Door2::RowsOfContent(content->ID)) {
        Door2* door = Door2::MakeForRow(*this, *row, "Carrier");
        if (!door)
            continue;
        door->SetEntityDoorRow(row);
        bays->AddDoor(door);
    }
    bays->BuildFromTemplates(content->ID);
    TeachRepairParts();
    return bays;
}

void Carrier::AssemblyDeploy(int slot)
{
    if (std::find(m_pendingDeploys.begin(), m_pendingDeploys.end(), slot) == m_pendingDeploys.end())
        m_pendingDeploys.push_back(slot);
}

void Carrier::ProcessPendingDeploys()
{
    // An order may queue another: this frame's list is taken first.
    std::vector<int> pending;
    pending.swap(m_pendingDeploys);
    for (int slot : pending)
        DeployUnit(slot);
}

bool Carrier::IsBaySlotReady(int slot)
{
    HangarBays* bays = BaysOf(*this);
    const int index = slot == -1 ? 0 : slot;
    const HangarBay* bay = bays ? bays->GetBay(index) : nullptr;
    return bay && bay->IsEnabled() && !bay->IsBusy();
}

bool Carrier::IsTooFastForSlot(int slot)
{
    HangarBays* bays = BaysOf(*this);
    return GetSpeed() > (bays ? bays->GetSpeedLimit(slot) : 0.0f);
}

bool Carrier::IsSlowEnoughForAnyBay()
{
    HangarBays* bays = BaysOf(*this);
    return GetSpeed() < (bays ? bays->GetMaxSpeedLimit() : 0.0f);
}

bool Carrier::CanDeployUnits()
{
    const UnitOwner* owner = OwnerOf(*this);
    if (!owner || !owner->AllowsCarrierUnits())
        return false;
    if (GetPhysics() && BaysOf(*this))
        return IsSlowEnoughForAnyBay();
    const CarrierBasic* record = GetCarrierRecord();
    const qlr::Vector3 engines = record ? record->GetEngineVector() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    return engines.x == 0.0f && engines.y == 0.0f && engines.z == 0.0f;
}

bool Carrier::GetDockedUnitCnt(int kind)
{
    int first = 0;
    if (kind == EntityBasic::KindRoridu)
        first = 1;
    else if (kind == EntityBasic::KindRizir)
        first = 5;
    else
        return false;
    const UnitOwner* owner = OwnerOf(*this);
    for (int slot = first; owner && slot < first + 4; ++slot) {
        const EntityBasic* record = owner->GetStorageRecord(unsigned(slot));
        if (record && !(record->GetFlags() & (EntityBasic::Active | EntityBasic::Destroyed)))
            return true;
    }
    return false;
}

bool Carrier::MayDeploy(int slot)
{
    const UnitOwner* owner = OwnerOf(*this);
    UnitRecordSession* session = UnitRecordSession::Get();
    if (LocalOwner(*this) && session && session->IsTimeWarp())
        return false;
    if (!owner || !owner->AllowsCarrierUnits())
        return false;
    const EntityBasic* record = slot >= 0 ? owner->GetStorageRecord(unsigned(slot)) : nullptr;
    if (!record || (!(record->GetFlags() & EntityBasic::Restored) && !record->IsDeployable()))
        return false;
    if (IsTooFastForSlot(slot))
        return false;
    return IsBaySlotReady(slot);
}

void Carrier::DeployUnit(int slot)
{
    if (MayDeploy(slot)) {
        const UnitOwner* owner = OwnerOf(*this);
        EntityBasic* record = owner ? owner->GetStorageRecord(unsigned(slot)) : nullptr;
        if (InteractiveEntity* unit = record ? record->GetEntity() : nullptr)
            if (HangarBays* bays = BaysOf(*this))
                bays->BeginDeploy(slot, unit);
        return;
    }
    if (IsBaySlotReady(slot)) {
        if (IsTooFastForSlot(slot))
            TellRefusal(*this, RadioTooFast);
        return;
    }
    TellRefusal(*this, RadioBayNotReady);
}

bool Carrier::RequestUnitDeploy(InteractiveEntity* unit)
{
    EntityBasic* record = unit ? unit->GetOwner() : nullptr;
    if (!record)
        return false;
    const int slot = record->GetSlotIndex();
    if (!IsBaySlotReady(slot)) {
        TellRefusal(*this, RadioBayNotReady);
        return false;
    }
    UnitRecordSession* session = UnitRecordSession::Get();
    if (session && session->IsClient()) {
        session->SendUnitSwitch(unit);
        return true;
    }
    return DeployFromSlot(slot, unit);
}

bool Carrier::DeployFromSlot(int slot, InteractiveEntity* unit)
{
    EntityBasic* record = unit ? unit->GetOwner() : nullptr;
    HangarBays* bays = BaysOf(*this);
    if (!record || !bays || !IsBaySlotReady(slot))
        return false;
    // A unit carried by another one leaves with it, unless it was restored
    // from a save.
    const std::uint32_t flags = record->GetFlags();
    if ((flags & EntityBasic::Docking) && !(flags & EntityBasic::Restored))
        return false;
    bays->BeginDeploy(slot, unit);
    return true;
}

void Carrier::OnUnitCreated(int slot, InteractiveEntity* unit)
{
    if (slot == -1 || !unit)
        return;
    if (HangarBays* bays = BaysOf(*this))
        bays->PlaceDocked(slot, unit);
    TakeUnitIntoBay(slot, unit);
}

void Carrier::ResetUnitSlot(const EntityBasic& record)
{
    ResetBaySlot(record.GetSlotIndex());
}

void Carrier::ResetBaySlot(int index)
{
    HangarBays* bays = BaysOf(*this);
    if (bays && index >= 0 && index < bays->GetBayCount())
        bays->EmptyBay(index);
}

void Carrier::DockAtOnce(int slot, InteractiveEntity* unit)
{
    HangarBays* bays = BaysOf(*this);
    if (HangarBay* bay = bays ? bays->GetBay(slot) : nullptr)
        bay->DockInstantly(unit);
}

void Carrier::SetBayDoorSpeeds()
{
    HangarBays* bays = BaysOf(*this);
    if (!bays)
        return;
    const RepairSystem* repairs = GetZoneSystem();
    if (!repairs)
        return;
    for (unsigned index : {6u, 7u, 8u}) {
        const int kind = RepairZoneKind(index);
        float health = 1.0f, slowDown = 0.0f;
        if (!repairs->GetZoneHealth(kind, health) || !repairs->GetZoneSlowDown(kind, slowDown))
            continue;
        const float factor = slowDown * (1.0f - health) + 1.0f;
        for (qlr::Entity* part : repairs->GetZoneParts(kind))
            if (auto* door = dynamic_cast<Door2*>(part))
                bays->SetDoorTimeFactor(door, factor);
    }
}

} // namespace game
