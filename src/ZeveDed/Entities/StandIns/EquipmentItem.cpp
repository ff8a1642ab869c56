#include "ZeveDed/Entities/StandIns/EquipmentItem.h"

#include "datalib/generated/TemplateRecords.h"

namespace game {

EquipmentItem::EquipmentItem(const qlr::Class* cls, const qlr::EntitySource* source) : Item(cls, source) {}

void EquipmentItem::SetItem(int id, bool fill)
{
    Item::SetItem(id, fill);
    const CItemTemplate* row = GetItemTemplate();
    const CEquipmentTemplate* equipment = row ? row->EquipmentRef : nullptr;
    m_radius = equipment ? equipment->Radius * 32.0f : 0.0f;
}

} // namespace game
