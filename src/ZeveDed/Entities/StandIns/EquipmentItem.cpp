#include "ZeveDed/Entities/StandIns/EquipmentItem.h"

#include <set>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"

namespace game {

namespace {
std::set<const void*>& LiveItems()
{
    static std::set<const void*> items;
    return items;
}
} // namespace

bool EquipmentItem::IsLive(const void* address)
{
    return address && LiveItems().count(address) != 0;
}

bool EquipmentItem::IsLive(const EquipmentItem* item, unsigned serial)
{
    return IsLive(static_cast<const void*>(item)) && item->GetSerial() == serial;
}

EquipmentItem::~EquipmentItem()
{
    LiveItems().erase(this);
    if (m_scriptEntity)
        m_scriptEntity->Delete();
}

GameEntity* EquipmentItem::GetScriptEntity()
{
    if (m_scriptEntity)
        return m_scriptEntity;
    qlr::ScriptModule* module = qlr::g_pScript;
    if (!module)
        return nullptr;
    // Made with no world current: no world lists it or deletes it.
    CurrentWorldScope scope(nullptr);
    qlr::BaseWorld::MakeCurrent(nullptr);
    qlr::Instance* made = module->New(m_className.c_str(), true, nullptr);
    m_scriptEntity = dynamic_cast<GameEntity*>(made);
    if (!m_scriptEntity && made)
        made->Delete();
    return m_scriptEntity;
}

EquipmentItem::EquipmentItem(const CItemTemplate* itemTemplate, const char* className)
    : m_className(className ? className : "Gear")
{
    LiveItems().insert(this);
    if (!itemTemplate)
        return;
    m_templateId = itemTemplate->ID;
    m_itemType = itemTemplate->Category;
    m_classRecord = itemTemplate->Equip;
    m_order = itemTemplate->Order >= 0 ? itemTemplate->Order : -1;
    m_selectable = itemTemplate->Selectable;
    m_canDuplicate = itemTemplate->CanDuplicate;
    m_data = itemTemplate->DataRef;
    m_camera = itemTemplate->CameraRef;
    m_exteriorCamera = itemTemplate->CameraExteriorRef;
    if (const CEquipmentTemplate* equipment = itemTemplate->EquipmentRef)
        m_radius = equipment->Radius * 32.0f;
}

EquipmentItem::EquipmentItem(int templateId, int itemType, int classRecord, int order, bool selectable,
                             bool canDuplicate)
    : m_templateId(templateId), m_itemType(itemType), m_classRecord(classRecord), m_order(order),
      m_selectable(selectable), m_canDuplicate(canDuplicate), m_className("Gear")
{
    LiveItems().insert(this);
}

void EquipmentItem::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteInt32(m_templateId);
    out.WriteInt32(m_ammo);
    out.WriteFloat(m_health);
    out.WriteBool(m_active);
}

bool EquipmentItem::Read(qlr::SerializeInputAdapter& in)
{
    const int templateId = in.ReadInt32();
    const int ammo = in.ReadInt32();
    const float health = in.ReadFloat();
    const bool active = in.ReadBool();
    if (in.HasReadError() || !(health >= 0.0f && health <= 1.0f)) {
        in.SetReadError();
        return false;
    }
    m_templateId = templateId;
    m_ammo = ammo;
    m_health = health;
    m_active = active;
    return true;
}

} // namespace game
