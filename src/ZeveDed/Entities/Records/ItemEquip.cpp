#include "ZeveDed/Entities/Records/ItemEquip.h"

#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The identifier of a linked row; -1 for an absent link.
template <class T> int EquipLinkedId(const T* row)
{
    return row ? row->ID : -1;
}

int EquipIdOf(const CItemTemplate* item)
{
    return item ? EquipLinkedId(item->EquipRef) : -1;
}

int EquipLimiterOf(const CItemTemplate* item)
{
    return item ? EquipLinkedId(item->LimiterDefRef) : -1;
}

// Whether the limiter is one of the two ids (an absent id matches none).
bool EquipLimiterIsOneOf(int limiter, int first, int second)
{
    return limiter != -1 && (limiter == first || limiter == second);
}

} // namespace

ItemEquip::ItemEquip()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        outgoing[slot] = -1;
        equipped[slot] = -1;
        itemClass[slot] = ClassNone;
        marks[slot] = MarkNone;
        definitions[slot] = nullptr;
    }
}

void ItemEquip::SetDefinitions(int entityTemplateId)
{
    for (const CItemEquipTemplate*& definition : definitions)
        definition = nullptr;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CEntityItemEquipTemplateList* rows = store ? store->GetEntityItemEquipList() : nullptr;
    if (!rows || entityTemplateId < 0)
        return;
    int next = 0;
    for (const CEntityItemEquipTemplate* row : rows->GetRecords()) {
        if (!row || EquipLinkedId(row->EntityRef) != entityTemplateId)
            continue;
        // An entity is meant to have at most five rows; further rows have
        // no slot to go to.
        if (next == SlotCount)
            break;
        definitions[next++] = row->ItemEquipRef;
    }
}

const CItemTemplate* ItemEquip::LookupItem(int itemId)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* items = store ? store->GetItemList() : nullptr;
    return items ? items->Get(itemId) : nullptr;
}

int ItemEquip::ClassifyItem(int itemId)
{
    return ClassifyItem(LookupItem(itemId));
}

int ItemEquip::ClassifyItem(const CItemTemplate* item)
{
    switch (item ? EquipLinkedId(item->SortRef) : -1) {
    case 1:
    case 4107:
    case 4108:
    case 4109:
    case 5313:
        return ClassArmour;
    case 2:
        return 2;
    case 3:
    case 5918:
        return 3;
    case 4:
    case 5917:
    case 6021:
        return 4;
    default:
        return ClassNone;
    }
}

bool ItemEquip::IsUnitItem(const CItemTemplate* item)
{
    return item && EquipLinkedId(item->SortRef) == UnitItemSort;
}

int ItemEquip::FindEquipmentSlot(int itemId) const
{
    const int equipId = EquipIdOf(LookupItem(itemId));
    // An item without a slot type fits no slot, not even one whose
    // definition row names none.
    if (equipId == -1)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (definitions[slot] && definitions[slot]->ID == equipId)
            return slot;
    return -1;
}

int ItemEquip::GetEquipmentSlot(int itemId) const
{
    const int slot = FindEquipmentSlot(itemId);
    if (slot < 0) {
        const CItemTemplate* item = LookupItem(itemId);
        qlr::LogSeamF(3, "!!! GetEquipmentSlot() :: Cannot equip \"%s\", it is not properly defined.",
                      item ? item->Name.c_str() : "");
    }
    return slot;
}

void ItemEquip::ClearMarks()
{
    for (std::int32_t& mark : marks)
        mark = MarkNone;
}

// The marks say what equipping the item would do: 2 or 3 on its slot
// (empty, or replaced), 1 on the slots whose items it excludes, or 4 to 6
// on its slot when an item it requires is missing (nothing is equipped
// then, and the answer is false).
bool ItemEquip::CheckConflicts(int itemId)
{
    const CItemTemplate* item = itemId == -1 ? nullptr : LookupItem(itemId);
    if (!item || item->ID == -1) {
        ClearMarks();
        return false;
    }
    const int target = FindEquipmentSlot(itemId);
    if (target < 0)
        return false;
    const int need1 = EquipLinkedId(item->LimitReq1Ref);
    const int need2 = EquipLinkedId(item->LimitReq2Ref);
    if (need1 != -1 || need2 != -1) {
        bool met = false;
        for (int slot = 0; slot < SlotCount && !met; ++slot)
            met = equipped[slot] != -1 &&
                  EquipLimiterIsOneOf(EquipLimiterOf(LookupItem(equipped[slot])), need1, need2);
        if (!met) {
            marks[target] = (need1 == 2 || need2 == 2)   ? MarkNeedsTwo
                            : (need1 == 3 || need2 == 3) ? MarkNeedsThree
                                                         : MarkNeeds;
            return false;
        }
    }
    const bool occupied = equipped[target] != -1;
    if (!occupied) {
        ClearMarks();
        marks[target] = MarkEmpty;
    }
    const int ex1 = EquipLinkedId(item->LimitEx1Ref);
    const int ex2 = EquipLinkedId(item->LimitEx2Ref);
    if (ex1 != -1 || ex2 != -1)
        for (int slot = 0; slot < SlotCount; ++slot)
            if (slot != target && equipped[slot] != -1 &&
                EquipLimiterIsOneOf(EquipLimiterOf(LookupItem(equipped[slot])), ex1, ex2))
                marks[slot] = MarkRemoved;
    if (occupied)
        marks[target] = MarkReplaces;
    return true;
}

// The slot's item and every item that requires its limiter are marked to
// go.
void ItemEquip::MarkDependents(int slot)
{
    if (!IsValidSlot(slot) || equipped[slot] == -1) {
        ClearMarks();
        return;
    }
    marks[slot] = MarkRemoved;
    const int limiter = EquipLimiterOf(LookupItem(equipped[slot]));
    if (limiter == -1)
        return;
    for (int other = 0; other < SlotCount; ++other) {
        if (other == slot || equipped[other] == -1)
            continue;
        const CItemTemplate* item = LookupItem(equipped[other]);
        if (item &&
            EquipLimiterIsOneOf(limiter, EquipLinkedId(item->LimitReq1Ref), EquipLinkedId(item->LimitReq2Ref)))
            marks[other] = MarkRemoved;
    }
}

int ItemEquip::ForgetItem(int itemId, bool commitPending)
{
    if (commitPending)
        return -1;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (equipped[slot] == itemId) {
            equipped[slot] = -1;
            itemClass[slot] = ClassNone;
            return slot;
        }
    return -1;
}

void ItemEquip::ForgetSlots()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        outgoing[slot] = -1;
        equipped[slot] = -1;
        marks[slot] = MarkNone;
    }
}

void ItemEquip::GetEquipCombatStats(bool rizir, bool roridu, float out[6]) const
{
    float sum[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (equipped[slot] == -1)
            continue;
        const CItemTemplate* item = LookupItem(equipped[slot]);
        const CItemDataTemplate* data = item && item->ID >= 0 ? item->DataRef : nullptr;
        if (!data || data->ID < 0)
            continue;
        sum[0] += data->FAttackAA;
        sum[1] += data->FAttackAT;
        if (data->FAttackAL > 0.0f) {
            sum[0] += data->FAttackAL / 2.0f + 1.0f;
            sum[1] += data->FAttackAL / 2.0f + 1.0f;
        }
        if (data->FDefense > 0.0f)
            sum[rizir ? 2 : 3] += data->FDefense;
        sum[4] += data->FSupport;
        sum[5] += data->FHeal;
    }
    if (rizir) {
        if (sum[2] < 1.0f)
            sum[2] = 1.0f;
    } else if (roridu && sum[3] < 1.0f) {
        sum[3] = 1.0f;
    }
    for (int i = 0; i < 6; ++i)
        out[i] = sum[i];
}

void ItemEquip::Write(qlr::SerializeOutputAdapter& out) const
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        out.WriteUInt32(static_cast<std::uint32_t>(equipped[slot]));
        out.WriteUInt32(static_cast<std::uint32_t>(itemClass[slot]));
    }
}

bool ItemEquip::Read(qlr::SerializeInputAdapter& in)
{
    std::int32_t items[SlotCount];
    std::int32_t classes[SlotCount];
    for (int slot = 0; slot < SlotCount; ++slot) {
        items[slot] = in.ReadInt32();
        classes[slot] = in.ReadInt32();
    }
    if (in.HasReadError())
        return false;
    for (int slot = 0; slot < SlotCount; ++slot) {
        equipped[slot] = items[slot];
        itemClass[slot] = classes[slot];
    }
    return true;
}

} // namespace game
