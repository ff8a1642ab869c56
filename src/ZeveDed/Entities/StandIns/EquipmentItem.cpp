#include "ZeveDed/Entities/StandIns/EquipmentItem.h"

namespace game {

EquipmentItem::EquipmentItem(const qlr::Class* cls, const qlr::EntitySource* source) : GearAncestor(cls, source) {}

} // namespace game
