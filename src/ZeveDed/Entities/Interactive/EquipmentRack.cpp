#include "ZeveDed/Entities/Interactive/EquipmentRack.h"

#include <algorithm>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EquipmentItem.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entity.h"

namespace game {

namespace {

// The order of an item for the ring of orders: none counts as -1.
int OrderOf(const EquipmentItem* item)
{
    return item ? item->GetOrder() : -1;
}

} // namespace

EquipmentRack::EquipmentRack(InteractiveEntity* owner, std::size_t slotCount)
    : m_owner(owner), m_slots(slotCount, nullptr)
{
}

EquipmentRack::~EquipmentRack()
{
    for (EquipmentItem* item : m_items)
        delete item;
}

EquipmentItem* EquipmentRack::Find(int templateId) const
{
    for (EquipmentItem* item : m_items)
        if (item->GetTemplateId() == templateId)
            return item;
    return nullptr;
}

int EquipmentRack::IndexOf(const EquipmentItem* item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return int(i);
    return -1;
}

void EquipmentRack::RackAdd(int slot, EquipmentItem* item, bool select, bool quiet)
{
    // A template that may not be held twice: the newcomer inherits the old
    // item's ammunition and health, and the old one goes (freed once).
    if (!item->CanDuplicate()) {
        for (std::size_t i = m_items.size(); i-- > 0;) {
            if (i >= m_items.size() || m_items[i] == item || m_items[i]->GetTemplateId() != item->GetTemplateId())
                continue;
            item->m_ammo = m_items[i]->m_ammo;
            item->m_health = m_items[i]->m_health;
            RackRemove(m_items[i]->GetTemplateId(), false);
        }
    }
    m_items.push_back(item);
    item->m_holder = this;
    m_maxOrder = std::max(m_maxOrder, item->GetOrder());
    if (slot >= 0 && std::size_t(slot) < m_slots.size())
        m_slots[std::size_t(slot)] = item;
    item->m_slot = slot;
    if (select && item->IsSelectable() &&
        (!m_current || (!m_current->IsActive() && item->IsActive())))
        m_current = item;
    if (item->GetItemType() == 1)
        m_typeOneItem = item;
    else if (item->GetItemType() == 2)
        m_typeTwoItem = item;
    else if (item->IsShield())
        m_shield = item;
    else if (item->GetClassRecord() == HookRecord)
        m_hookItem = item;
    else if (item->GetClassRecord() == CapsuleRecord)
        m_capsuleItem = item;
    item->Enable((m_flags & ItemsEnabled) != 0, !quiet);
}

void EquipmentRack::ForgetKinds(const EquipmentItem* item)
{
    for (EquipmentItem** kind : {&m_current, &m_typeOneItem, &m_typeTwoItem, &m_shield, &m_hookItem, &m_capsuleItem})
        if (*kind == item)
            *kind = nullptr;
}

EquipmentItem* EquipmentRack::RackRemove(int templateId, bool notify)
{
    const int index = IndexOf(Find(templateId));
    if (index < 0)
        return nullptr;
    EquipmentItem* item = m_items[std::size_t(index)];
    item->Deactivate();
    ForgetKinds(item);
    for (EquipmentItem*& slot : m_slots)
        if (slot == item)
            slot = nullptr;
    // The last item takes the freed place.
    m_items[std::size_t(index)] = m_items.back();
    m_items.pop_back();
    if (item->GetOrder() >= 0) {
        m_maxOrder = 0;
        for (const EquipmentItem* other : m_items)
            m_maxOrder = std::max(m_maxOrder, other->GetOrder());
    }
    if (!m_current && !m_items.empty())
        NextItem();
    if (notify && m_owner && m_owner->GetOwner())
        m_owner->GetOwner()->RemoveEquipment(templateId);
    delete item;
    return item;
}

void EquipmentRack::SelectByIndex(std::size_t index)
{
    if (m_current)
        m_current->OnDeselect();
    if (index < m_items.size() && (!m_owner || m_owner->PermitsSelection())) {
        m_current = m_items[index];
        m_current->OnSelect();
    } else {
        m_current = nullptr;
    }
    m_flags |= SelectionChanged;
    if (m_current)
        m_current->SetTrigger(false, false);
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
            if (m_items[i]->GetOrder() == order && m_items[i]->IsSelectable()) {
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
        if (m_items[position]->IsSelectable()) {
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
        if (!m_items.empty() && m_items[0]->IsSelectable())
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

bool EquipmentRack::IsReady() const
{
    return std::none_of(m_items.begin(), m_items.end(), [](const EquipmentItem* item) { return item->IsSpent(); });
}

bool EquipmentRack::ResetReady()
{
    for (EquipmentItem* item : m_items)
        item->m_spent = false;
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
        m_current->SetTrigger(value != 0.0f, true);
    m_trigger = value;
    return true;
}

void EquipmentRack::EnableAll(bool on, bool quiet)
{
    for (EquipmentItem* item : m_items)
        item->Enable(on, !quiet);
    m_flags = static_cast<std::uint8_t>(on ? (m_flags | ItemsEnabled) : (m_flags & ~ItemsEnabled));
}

void EquipmentRack::ReleaseItems()
{
    for (EquipmentItem* item : m_items)
        item->m_holder = nullptr;
    m_items.clear();
    for (EquipmentItem*& slot : m_slots)
        slot = nullptr;
    for (EquipmentItem** kind : {&m_current, &m_typeOneItem, &m_typeTwoItem, &m_shield, &m_hookItem, &m_capsuleItem})
        *kind = nullptr;
}

void EquipmentRack::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool((m_flags & SelectionChanged) != 0);
    out.WriteBool((m_flags & ItemsEnabled) != 0);
    out.WriteBool((m_flags & RefreshPending) != 0);
    out.WriteUInt8(static_cast<qlr::uchar>(std::clamp(m_maxOrder, 0, 255)));
    const std::size_t slots = std::min<std::size_t>(m_slots.size(), 255);
    out.WriteUInt8(static_cast<qlr::uchar>(slots));
    for (std::size_t i = 0; i < slots; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, m_slots[i]);
    const std::size_t items = std::min<std::size_t>(m_items.size(), 255);
    out.WriteUInt8(static_cast<qlr::uchar>(items));
    for (std::size_t i = 0; i < items; ++i)
        out.WriteReference(qlr::Entity::INSTANCE_TAG, m_items[i]);
    for (const EquipmentItem* kind : {m_current, m_typeOneItem, m_typeTwoItem, m_shield, m_hookItem, m_capsuleItem})
        out.WriteReference(qlr::Entity::INSTANCE_TAG, kind);
}

bool EquipmentRack::Read(qlr::SerializeInputAdapter& in)
{
    const bool changed = in.ReadBool();
    const bool enabled = in.ReadBool();
    const bool refresh = in.ReadBool();
    const int maxOrder = in.ReadUInt8();
    auto item = [&in](bool& ok) -> EquipmentItem* {
        void* address = in.ReadReference(qlr::Entity::INSTANCE_TAG);
        if (address && !EquipmentItem::IsLive(address))
            ok = false;
        return ok ? static_cast<EquipmentItem*>(address) : nullptr;
    };
    bool ok = true;
    const unsigned slotCount = in.ReadUInt8();
    std::vector<EquipmentItem*> slots;
    for (unsigned i = 0; i < slotCount && ok && !in.HasReadError(); ++i)
        slots.push_back(item(ok));
    const unsigned itemCount = in.ReadUInt8();
    std::vector<EquipmentItem*> items;
    for (unsigned i = 0; i < itemCount && ok && !in.HasReadError(); ++i) {
        EquipmentItem* held = item(ok);
        // Every listed item is a distinct live item.
        if (!held || held->m_holder || std::find(items.begin(), items.end(), held) != items.end())
            ok = false;
        items.push_back(held);
    }
    EquipmentItem* kinds[6] = {};
    for (EquipmentItem*& kind : kinds)
        kind = ok ? item(ok) : nullptr;
    auto listed = [&items](const EquipmentItem* candidate) {
        return !candidate || std::find(items.begin(), items.end(), candidate) != items.end();
    };
    ok = ok && !in.HasReadError() && slots.size() == m_slots.size() && m_items.empty();
    for (const EquipmentItem* slot : slots)
        ok = ok && listed(slot);
    for (const EquipmentItem* kind : kinds)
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
    for (EquipmentItem* held : m_items)
        held->m_holder = this;
    m_current = kinds[0];
    m_typeOneItem = kinds[1];
    m_typeTwoItem = kinds[2];
    m_shield = kinds[3];
    m_hookItem = kinds[4];
    m_capsuleItem = kinds[5];
    return true;
}

} // namespace game
