#include "ZeveDed/Entities/Interactive/HeldItemLink.h"

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/Item.h"

namespace game {

HeldItemLink::HeldItemLink(EquipmentRack& rack, Item* item) : m_rack(rack), m_item(item)
{
    Point(item);
}

void HeldItemLink::OnAnchorReset(ReferenceAnchor*)
{
    // The rack frees this link: nothing of it is read afterwards.
    EquipmentRack& rack = m_rack;
    Item* const item = m_item;
    rack.OnItemGone(item);
}

} // namespace game
