// The equipment block's changes of the unit: immediate, deferred and
// "safe" (recorded now, committed later) equipping, the commit with armour
// first, taking items off and back to the carrier storage, the conflict
// rules applied, the slots refilled from the entity, and the style's
// equipment rows.
#include <algorithm>
#include <vector>

#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/Records/ItemEquip.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// One deferred equipment change of a record. It does nothing once the
// record's block has gone.
class EquipChangeCall : public qlr::ActionBase {
public:
    enum What { SetNow, Commit, ClearAll };
    EquipChangeCall(EntityBasic& record, std::weak_ptr<char[]> life, What what, int item)
        : m_record(&record), m_life(std::move(life)), m_what(what), m_item(item)
    {
    }
    void Call() override
    {
        if (m_life.expired())
            return;
        ItemEquip& equip = m_record->GetEquip();
        switch (m_what) {
        case SetNow:
            equip.SetEquipmentNow(*m_record, m_item, false, true);
            break;
        case Commit:
            equip.CommitEquipment(*m_record, false);
            break;
        case ClearAll:
            equip.UnequipAll(*m_record, false);
            break;
        }
    }

private:
    EntityBasic* m_record;
    std::weak_ptr<char[]> m_life;
    What m_what;
    int m_item;
};

// Queues the call under one of the block's keys; false, the call dropped,
// when the game runs no deferred calls or refuses it.
bool PostEquipCall(EquipChangeCall* call, void* key, bool exclusive)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        delete call;
        qlr::LogSeamF(3, "!!! Equipment change of a unit record: no game runs deferred calls");
        return false;
    }
    return queue->AddCall(call, key, exclusive);
}

const EntityTemplateDescriptor* EquipDescriptorOf(const EntityBasic& record)
{
    if (const EntityTemplateDescriptor* descriptor = record.GetDescriptor())
        return descriptor;
    return GetTemplateDescriptor(EntityBasic::TemplateOfKind(record.GetKind()));
}

int EquipDefaultStyleOf(const EntityBasic& record)
{
    const EntityTemplateDescriptor* descriptor = EquipDescriptorOf(record);
    const CEntityStyleTemplate* style = descriptor ? descriptor->GetDefaultStyleRow() : nullptr;
    return style ? style->ID : -1;
}

void TakeEquipFromStorage(const EntityBasic& record, int item)
{
    if (EquipmentStorage* storage = ItemEquip::StorageOf(record))
        storage->RemoveItem(item, 1);
}

void ReturnEquipToStorage(const EntityBasic& record, int item)
{
    if (EquipmentStorage* storage = ItemEquip::StorageOf(record))
        storage->AddItem(ItemEquip::StorageSource, item, 1);
}

void MountEquipItem(EntityBasic& record, int item, bool flag)
{
    if (InteractiveEntity* entity = record.GetEntity())
        entity->AddEquipmentByTemplate(item, flag);
}

void UnmountEquipItem(EntityBasic& record, int item, bool flag)
{
    if (InteractiveEntity* entity = record.GetEntity())
        entity->Unequip(item, flag);
}

// The EntityStyle an armour item's Equipment row names; -1 for none.
int EquipArmourStyleOf(const CItemTemplate* item)
{
    const CEquipmentTemplate* equipment = item ? item->EquipmentRef : nullptr;
    const CEntityStyleTemplate* style = equipment ? equipment->EntityStyleRef : nullptr;
    return style ? style->ID : -1;
}

bool EquipListHas(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

EquipmentStorage* ItemEquip::StorageOf(const EntityBasic& record)
{
    const UnitOwner* owner = record.GetPlayer();
    return owner ? owner->GetEquipmentStorage() : nullptr;
}

int ItemEquip::SetEquipmentNow(EntityBasic& record, int item, bool flag, bool commit)
{
    InteractiveEntity* entity = record.GetEntity();
    if (!entity)
        return 0;
    // A unit body never goes into a slot (bringing a destroyed unit back
    // from it belongs to the record's life cycle).
    if (IsUnitItem(LookupItem(item)))
        return 0;
    if (!entity->CanMountItem(item))
        return 0;
    const int slot = GetEquipmentSlot(item);
    if (slot < 0)
        return -1;
    if (commit && equipped[slot] != -1)
        Unequip(record, slot, flag);
    equipped[slot] = item;
    itemClass[slot] = ClassifyItem(item);
    if (!commit)
        return itemClass[slot];
    if (record.HasEquipmentSlots() && item != -1)
        TakeEquipFromStorage(record, item);
    CommitEquipment(record, flag);
    return itemClass[slot];
}

void ItemEquip::PostSetEquipment(EntityBasic& record, int item)
{
    PostEquipCall(new EquipChangeCall(record, m_life.token, EquipChangeCall::SetNow, item), m_life.SharedKey(),
                  false);
}

void ItemEquip::SafeSetEquipment(EntityBasic& record, int item)
{
    if (!record.GetEntity() || IsUnitItem(LookupItem(item)))
        return;
    const int slot = GetEquipmentSlot(item);
    if (slot < 0)
        return;
    if (equipped[slot] != -1) {
        // An item recorded by an earlier safe change was only taken from
        // the storage, never mounted: it goes back there, and the slot keeps
        // the outgoing item that is still on the unit.
        if (outgoing[slot] != -1 && outgoing[slot] != equipped[slot]) {
            if (record.HasEquipmentSlots())
                ReturnEquipToStorage(record, equipped[slot]);
        } else {
            outgoing[slot] = equipped[slot];
        }
    }
    equipped[slot] = item;
    itemClass[slot] = ClassifyItem(item);
    if (record.HasEquipmentSlots() && item != -1)
        TakeEquipFromStorage(record, item);
}

void ItemEquip::SafeClearEquipment()
{
    for (int slot = 0; slot < SlotCount; ++slot)
        if (equipped[slot] != -1)
            outgoing[slot] = equipped[slot];
}

void ItemEquip::PostSafeCommit(EntityBasic& record)
{
    record.SetFlags(EntityBasic::CommitPending);
    if (!PostEquipCall(new EquipChangeCall(record, m_life.token, EquipChangeCall::Commit, -1), m_life.SharedKey(),
                       false))
        record.ClearFlags(EntityBasic::CommitPending);
}

void ItemEquip::PostClearAll(EntityBasic& record)
{
    PostEquipCall(new EquipChangeCall(record, m_life.token, EquipChangeCall::ClearAll, -1), m_life.ExclusiveKey(),
                  true);
}

void ItemEquip::RemoveOutgoing(EntityBasic& record, int slot, bool flag)
{
    if (!record.HasEquipmentSlots() || !IsValidSlot(slot) || outgoing[slot] == -1)
        return;
    if (itemClass[slot] == ClassArmour)
        record.SetStyle(EquipDefaultStyleOf(record));
    const int item = outgoing[slot];
    ReturnEquipToStorage(record, item);
    UnmountEquipItem(record, item, flag);
    outgoing[slot] = -1;
}

void ItemEquip::Unequip(EntityBasic& record, int slot, bool flag)
{
    if (!record.HasEquipmentSlots() || !IsValidSlot(slot) || equipped[slot] == -1)
        return;
    // An item a safe change has not taken off yet goes too: the slot would
    // no longer name it, and it would stay on the unit out of the storage's
    // count.
    if (outgoing[slot] != -1 && outgoing[slot] != equipped[slot])
        RemoveOutgoing(record, slot, flag);
    if (itemClass[slot] == ClassArmour)
        record.SetStyle(EquipDefaultStyleOf(record));
    const int item = equipped[slot];
    ReturnEquipToStorage(record, item);
    UnmountEquipItem(record, item, flag);
    outgoing[slot] = -1;
    equipped[slot] = -1;
    itemClass[slot] = ClassNone;
}

void ItemEquip::UnequipAll(EntityBasic& record, bool flag)
{
    for (int slot = 0; slot < SlotCount; ++slot)
        Unequip(record, slot, flag);
}

void ItemEquip::CommitEquipment(EntityBasic& record, bool flag)
{
    if (!record.GetEntity())
        return;
    // A slot whose item was given up and still names it (a safe clear
    // without a new item) gets the same item back: it is returned and taken
    // off, then mounted again, and taken from the storage again so that the
    // storage does not gain a copy of it.
    bool remounted[SlotCount] = {};
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (outgoing[slot] == -1)
            continue;
        remounted[slot] = record.HasEquipmentSlots() && outgoing[slot] == equipped[slot];
        RemoveOutgoing(record, slot, flag);
    }
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (itemClass[slot] != ClassArmour || equipped[slot] == -1)
            continue;
        const CItemTemplate* item = LookupItem(equipped[slot]);
        const int style = EquipArmourStyleOf(item);
        if (style == -1)
            qlr::LogSeamF(3, "!!! Trying to set armor \"%s\" with no defined EntityStyle!",
                          item ? item->Name.c_str() : "");
        if (style != record.GetStyleId())
            record.SetStyle(style);
        MountEquipItem(record, equipped[slot], flag);
    }
    for (int slot = 0; slot < SlotCount; ++slot)
        if (itemClass[slot] != ClassArmour && equipped[slot] != -1)
            MountEquipItem(record, equipped[slot], flag);
    for (int slot = 0; slot < SlotCount; ++slot)
        if (remounted[slot] && equipped[slot] != -1)
            TakeEquipFromStorage(record, equipped[slot]);
    record.ClearFlags(EntityBasic::CommitPending);
}

int ItemEquip::ForgetItem(const EntityBasic& record, int item)
{
    return ForgetItem(item, (record.GetFlags() & EntityBasic::CommitPending) != 0);
}

void ItemEquip::EquipAndMount(EntityBasic& record, int item)
{
    SetEquipmentNow(record, item, false, true);
    InteractiveEntity* entity = record.GetEntity();
    const EntityTemplateDescriptor* descriptor = entity ? entity->GetDescriptor() : nullptr;
    if (!descriptor || FindEquipmentSlot(item) < 0)
        return;
    for (const EntityTemplateDescriptor::Slot& slot : descriptor->GetSlots())
        if (slot.mount && EquipListHas(slot.allowedItems, item)) {
            entity->MountItemAt(slot.mount->ID, item, false);
            return;
        }
}

void ItemEquip::EquipWithConflicts(EntityBasic& record, int item, bool flag)
{
    if (!CheckConflicts(item))
        return;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (marks[slot] == MarkRemoved || marks[slot] == MarkReplaces)
            Unequip(record, slot, flag);
    SetEquipmentNow(record, item, flag, true);
    ClearMarks();
}

void ItemEquip::UnequipWithDependents(EntityBasic& record, int slot, bool flag)
{
    if (!IsValidSlot(slot) || equipped[slot] == -1)
        return;
    MarkDependents(slot);
    for (int other = 0; other < SlotCount; ++other)
        if (marks[other] == MarkRemoved)
            Unequip(record, other, flag);
    ClearMarks();
}

void ItemEquip::RebuildFromEntity(EntityBasic& record)
{
    InteractiveEntity* entity = record.GetEntity();
    if (!entity) {
        ForgetSlots();
        return;
    }
    // The items of the entity's parts: those its rack holds, then those
    // attached among its other parts, then its body item (the armour it
    // wears). They are gathered first: recording an item leaves the parts as
    // they are, but the walk must not depend on that.
    std::vector<int> items;
    if (const EquipmentRack* rack = entity->GetRack())
        for (const Item* part : rack->GetItems())
            items.push_back(part->GetTemplateId());
    if (const AttachedParts* parts = entity->GetParts())
        for (const AttachedParts::Pair& pair : parts->GetPairs())
            if (const Item* part = dynamic_cast<const Item*>(pair.part))
                items.push_back(part->GetTemplateId());
    for (int item : items) {
        const CItemTemplate* row = LookupItem(item);
        if (row && !row->IsDummy)
            SetEquipmentNow(record, item, false, false);
    }
    if (const int body = entity->GetArmour(); body != 0) {
        const CItemTemplate* row = LookupItem(body);
        if (row && !row->IsDummy)
            SetEquipmentNow(record, body, false, false);
    }
}

bool ItemEquip::ApplyStyleEquipment(EntityBasic& record, int style, bool mount, bool fromStorage)
{
    if (mount)
        UnequipAll(record, false);
    const EntityTemplateDescriptor* descriptor = EquipDescriptorOf(record);
    if (!descriptor)
        return true;
    EquipmentStorage* storage = StorageOf(record);
    InteractiveEntity* entity = record.GetEntity();
    bool anyRow = false;
    for (const CEntityEquipmentTemplate* row : descriptor->GetEquipment()) {
        if (!row || (row->EntityStyleRef ? row->EntityStyleRef->ID : -1) != style)
            continue;
        anyRow = true;
        const int item = row->ItemRef ? row->ItemRef->ID : -1;
        if (fromStorage && !(storage && storage->GetItemCount(item) >= 1))
            continue;
        if (mount && fromStorage)
            storage->RemoveItem(item, 1);
        const int mountPoint = row->MountPointRef ? row->MountPointRef->ID : -1;
        if (mount && entity && EquipListHas(descriptor->GetMountPointIds(), mountPoint) &&
            EquipListHas(descriptor->GetMountItemIds(), item))
            entity->MountItemAt(mountPoint, item, false);
    }
    return !(fromStorage && anyRow);
}

void ItemEquip::SetStyle(EntityBasic& record, int style)
{
    record.SetDescriptorByKind();
    GameSession* game = GetGame();
    if (game && game->IsLoadingGame())
        return;
    if (style == -1)
        style = EquipDefaultStyleOf(record);
    record.SetStyleId(style);
    InteractiveEntity* entity = record.GetEntity();
    ApplyStyleEquipment(record, style, false, !(entity && !entity->IsCarrierUnit()));
}

} // namespace game
