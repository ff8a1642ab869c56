#include "ZeveDed/Entities/Interactive/EquipmentRack.h"

#include <algorithm>

#include "ZeveDed/Entities/Interactive/HeldItemLink.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/Shield.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

namespace game {

EquipmentRack::EquipmentRack(InteractiveEntity* owner, std::size_t slotCount)
    : m_owner(owner), m_slots(slotCount, nullptr)
{
}

EquipmentRack::~EquipmentRack()
{
    // The links go first: deleting an item then tells no one.
    std::vector<Item*> items = std::move(m_items);
    m_links.clear();
    m_items.clear();
    for (Item* item : items)
        DeleteItem(item);
}

void EquipmentRack::DeleteItem(Item* item)
{
    if (!item)
        return;
    if (item->GetClass()) {
        item->Delete();
        return;
    }
    item->BeforeDelete();
    delete item;
}

// ---------------------------------------------------------------------------
// What the rack reads of an item

int EquipmentRack::TypeOf(const Item* item)
{
    const CItemTemplate* row = item ? item->GetItemTemplate() : nullptr;
    return row ? row->Category : 0;
}

int EquipmentRack::ClassRecordOf(const Item* item)
{
    const CItemTemplate* row = item ? item->GetItemTemplate() : nullptr;
    return row ? row->Equip : 0;
}

int EquipmentRack::OrderOf(const Item* item)
{
    const int order = item ? item->GetTemplateIndex() : -1;
    return order >= 0 ? order : -1;
}

bool EquipmentRack::IsSelectable(const Item* item)
{
    const CItemTemplate* row = item ? item->GetItemTemplate() : nullptr;
    return row && row->Selectable;
}

bool EquipmentRack::CanDuplicate(const Item* item)
{
    const CItemTemplate* row = item ? item->GetItemTemplate() : nullptr;
    return row && row->CanDuplicate;
}

bool EquipmentRack::IsShield(const Item* item)
{
    return dynamic_cast<const Shield*>(item) != nullptr;
}

bool EquipmentRack::IsActive(const Item* item)
{
    const auto* weapon = dynamic_cast<const Weapon*>(item);
    return weapon && weapon->HasState(Weapon::WEAPON_ACTIVE);
}

void EquipmentRack::SetActive(Item* item, bool on)
{
    if (!item)
        return;
    item->SetActive(on);
}

bool EquipmentRack::IsSpent(Item* item)
{
    return item && item->IsUsedUp();
}

bool EquipmentRack::IsHealer(const Item* item)
{
    return ClassRecordOf(item) == HealerRecord;
}

const CItemDataTemplate* EquipmentRack::DataOf(const Item* item)
{
    return item ? item->GetItemData() : nullptr;
}

// ---------------------------------------------------------------------------
// The list

Item* EquipmentRack::Find(int templateId) const
{
    for (Item* item : m_items)
        if (item->GetTemplateId() == templateId)
            return item;
    return nullptr;
}

int EquipmentRack::IndexOf(const Item* item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return int(i);
    return -1;
}

HeldItemLink* EquipmentRack::LinkOf(const Item* item) const
{
    const int index = IndexOf(item);
    return index < 0 ? nullptr : m_links[std::size_t(index)].get();
}

int EquipmentRack::SlotOf(const Item* item) const
{
    const HeldItemLink* link = LinkOf(item);
    return link ? link->slot : -1;
}

bool EquipmentRack::IsEnabled(const Item* item) const
{
    const HeldItemLink* link = LinkOf(item);
    return link && link->enabled;
}

void EquipmentRack::RecomputeMaxOrder()
{
    m_maxOrder = 0;
    for (const Item* other : m_items)
        m_maxOrder = std::max(m_maxOrder, OrderOf(other));
}

void EquipmentRack::RackAdd(int slot, Item* item, bool select, bool quiet)
{
    if (!item || IndexOf(item) >= 0)
        return;
    // A template that may not be held twice: the newcomer inherits the old
    // item's ammunition and health, and the old one goes (deleted once).
    if (!CanDuplicate(item)) {
        for (std::size_t i = m_items.size(); i-- > 0;) {
            if (i >= m_items.size() || m_items[i]->GetTemplateId() != item->GetTemplateId())
                continue;
            item->SetAmmo(m_items[i]->GetAmmo());
            item->SetHealth(m_items[i]->GetHealth());
            RackRemove(m_items[i]->GetTemplateId());
        }
    }
    m_items.push_back(item);
    m_links.push_back(std::make_unique<HeldItemLink>(*this, item));
    HeldItemLink& link = *m_links.back();
    m_maxOrder = std::max(m_maxOrder, OrderOf(item));
    if (slot >= 0 && std::size_t(slot) < m_slots.size())
        m_slots[std::size_t(slot)] = item;
    link.slot = slot;
    if (select && IsSelectable(item) && (!m_current || (!IsActive(m_current) && IsActive(item))))
        m_current = item;
    const int type = TypeOf(item);
    if (type == 1)
        m_typeOneItem = item;
    else if (type == 2)
        m_typeTwoItem = item;
    else if (IsShield(item))
        m_shield = item;
    else if (ClassRecordOf(item) == HookRecord)
        m_hookItem = item;
    else if (ClassRecordOf(item) == CapsuleRecord)
        m_capsuleItem = item;
    link.enabled = (m_flags & ItemsEnabled) != 0;
    link.loud = !quiet;
}

void EquipmentRack::ForgetKinds(const Item* item)
{
    for (Item** kind : {&m_current, &m_typeOneItem, &m_typeTwoItem, &m_shield, &m_hookItem, &m_capsuleItem})
        if (*kind == item)
            *kind = nullptr;
}

void EquipmentRack::Forget(Item* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return;
    ForgetKinds(item);
    for (Item*& slot : m_slots)
        if (slot == item)
            slot = nullptr;
    // The last item takes the freed place.
    m_items[std::size_t(index)] = m_items.back();
    m_items.pop_back();
    m_links[std::size_t(index)] = std::move(m_links.back());
    m_links.pop_back();
    if (OrderOf(item) >= 0)
        RecomputeMaxOrder();
}

void EquipmentRack::OnItemGone(Item* item)
{
    Forget(item);
    if (!m_current && !m_items.empty())
        NextItem();
}

Item* EquipmentRack::RackRemove(int templateId)
{
    Item* item = Find(templateId);
    if (!item)
        return nullptr;
    SetActive(item, false);
    Forget(item);
    if (!m_current && !m_items.empty())
        NextItem();
    // Equipment changes the scripts ask for run as deferred calls, so no
    // script call is inside the item here: it goes now.
    DeleteItem(item);
    return item;
}

// ---------------------------------------------------------------------------
// Selection

void EquipmentRack::SelectByIndex(std::size_t index)
{
    if (index < m_items.size() && (!m_owner || m_owner->PermitsSelection()))
        m_current = m_items[index];
    else
        m_current = nullptr;
    m_flags |= SelectionChanged;
    if (m_current)
        m_current->SetTrigger(false, false, false);
}

void EquipmentRack::SelectByOrder(bool forward)
{
    int order = OrderOf(m_current);
    const int turns = std::max(m_maxOrder, int(m_items.size()));
    for (int turn = 0; turn < turns; ++turn) {
        if (forward)
            order = order + 1 > m_maxOrder ? 0 : order + 1;
        else
            order = order - 1 < 0 ? m_maxOrder : order - 1;
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (OrderOf(m_items[i]) == order && IsSelectable(m_items[i])) {
                SelectByIndex(i);
                return;
            }
    }
}

void EquipmentRack::SelectStepping(bool forward)
{
    const std::size_t count = m_items.size();
    const int at = IndexOf(m_current);
    std::size_t position = at < 0 ? 0 : std::size_t(at);
    for (std::size_t step = 0; step < count; ++step) {
        position = forward ? (position + 1) % count : (position + count - 1) % count;
        if (IsSelectable(m_items[position])) {
            SelectByIndex(position);
            return;
        }
    }
}

void EquipmentRack::NextItem()
{
    StepItem(true);
}

void EquipmentRack::PreviousItem()
{
    StepItem(false);
}

// Without a current item the first one is taken when it can be selected;
// otherwise the rack steps by order when items have orders, else by place.
void EquipmentRack::StepItem(bool forward)
{
    if (!m_current) {
        if (!m_items.empty() && IsSelectable(m_items[0]))
            SelectByIndex(0);
        return;
    }
    if (m_items.size() <= 1)
        return;
    if (m_maxOrder > 0)
        SelectByOrder(forward);
    else
        SelectStepping(forward);
}

// ---------------------------------------------------------------------------
// Readiness, the trigger and switching on

bool EquipmentRack::IsReady() const
{
    return std::none_of(m_items.begin(), m_items.end(), [](Item* item) { return IsSpent(item); });
}

bool EquipmentRack::ResetReady()
{
    // A spent item takes its full charges again.
    for (Item* item : m_items)
        if (IsSpent(item))
            item->SetAmmo(item->GetAmmoCapacity());
    return IsReady();
}

bool EquipmentRack::SetTrigger(float value)
{
    // An expiring wreck does not fire.
    if (value != 0.0f && m_owner && m_owner->m_wreckTime > 0.0f)
        value = 0.0f;
    if (value == m_trigger)
        return false;
    if (m_current)
        m_current->SetTrigger(value != 0.0f, false, true);
    m_trigger = value;
    return true;
}

void EquipmentRack::SimulateItems(bool byPlayer)
{
    // An item may leave the rack in its frame: the list is walked by
    // index.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item* item = m_items[i];
        item->Simulate(byPlayer);
        if (i < m_items.size() && m_items[i] == item)
            item->AnimateBarrels();
    }
}

void EquipmentRack::EnableAll(bool on, bool quiet)
{
    for (const std::unique_ptr<HeldItemLink>& link : m_links) {
        link->enabled = on;
        link->loud = !quiet;
    }
    m_flags = static_cast<std::uint8_t>(on ? (m_flags | ItemsEnabled) : (m_flags & ~ItemsEnabled));
}

void EquipmentRack::ReleaseItems()
{
    m_links.clear();
    m_items.clear();
    for (Item*& slot : m_slots)
        slot = nullptr;
    for (Item** kind : {&m_current, &m_typeOneItem, &m_typeTwoItem, &m_shield, &m_hookItem, &m_capsuleItem})
        *kind = nullptr;
}

// ---------------------------------------------------------------------------
// The save record

void EquipmentRack::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool((m_flags & SelectionChanged) != 0);
    out.WriteBool((m_flags & ItemsEnabled) != 0);
    out.WriteBool((m_flags & RefreshPending) != 0);
    out.WriteUInt8(static_cast<qlr::uchar>(std::clamp(m_maxOrder, 0, 255)));
    const std::size_t slots = std::min<std::size_t>(m_slots.size(), 255);
    out.WriteUInt8(static_cast<qlr::uchar>(slots));
    for (std::size_t i = 0; i < slots; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_slots[i]));
    const std::size_t items = std::min<std::size_t>(m_items.size(), 255);
    out.WriteUInt8(static_cast<qlr::uchar>(items));
    for (std::size_t i = 0; i < items; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_items[i]));
    for (Item* kind : {m_current, m_typeOneItem, m_typeTwoItem, m_shield, m_hookItem, m_capsuleItem})
        out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(kind));
}

bool EquipmentRack::Read(qlr::SerializeInputAdapter& in)
{
    const bool changed = in.ReadBool();
    const bool enabled = in.ReadBool();
    const bool refresh = in.ReadBool();
    const int maxOrder = in.ReadUInt8();
    // A reference is taken only when it names a live item.
    auto item = [&in](bool& ok) -> Item* {
        auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
        Item* named = instance && qlr::ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<Item*>(instance)
                                                                                     : nullptr;
        if (instance && !named)
            ok = false;
        return ok ? named : nullptr;
    };
    bool ok = true;
    const unsigned slotCount = in.ReadUInt8();
    std::vector<Item*> slots;
    for (unsigned i = 0; i < slotCount && ok && !in.HasReadError(); ++i)
        slots.push_back(item(ok));
    const unsigned itemCount = in.ReadUInt8();
    std::vector<Item*> items;
    for (unsigned i = 0; i < itemCount && ok && !in.HasReadError(); ++i) {
        Item* held = item(ok);
        // Every listed item is a distinct live item no other entity holds.
        const GameEntity* holder = held ? held->GetHolder() : nullptr;
        if (!held || (holder && holder != m_owner) || std::find(items.begin(), items.end(), held) != items.end())
            ok = false;
        items.push_back(held);
    }
    Item* kinds[6] = {};
    for (Item*& kind : kinds)
        kind = ok ? item(ok) : nullptr;
    auto listed = [&items](const Item* candidate) {
        return !candidate || std::find(items.begin(), items.end(), candidate) != items.end();
    };
    ok = ok && !in.HasReadError() && slots.size() == m_slots.size() && m_items.empty();
    for (const Item* slot : slots)
        ok = ok && listed(slot);
    for (const Item* kind : kinds)
        ok = ok && listed(kind);
    if (!ok) {
        in.SetReadError();
        return false;
    }
    m_flags = static_cast<std::uint8_t>((changed ? SelectionChanged : 0) | (enabled ? ItemsEnabled : 0) |
                                        (refresh ? RefreshPending : 0));
    m_maxOrder = maxOrder;
    m_slots = std::move(slots);
    m_items = std::move(items);
    m_links.clear();
    for (Item* held : m_items) {
        m_links.push_back(std::make_unique<HeldItemLink>(*this, held));
        m_links.back()->enabled = enabled;
        for (std::size_t s = 0; s < m_slots.size(); ++s)
            if (m_slots[s] == held)
                m_links.back()->slot = int(s);
    }
    m_current = kinds[0];
    m_typeOneItem = kinds[1];
    m_typeTwoItem = kinds[2];
    m_shield = kinds[3];
    m_hookItem = kinds[4];
    m_capsuleItem = kinds[5];
    return true;
}

} // namespace game
