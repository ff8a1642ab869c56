#include "ZeveDed/Entities/StandIns/EntityBasic.h"

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "core/qlr_serializerun.h"

namespace game {

EntityBasic::EntityBasic(int kind, int item) : m_kind(kind), m_item(item)
{
    if (kind == KindCarrier || kind == KindBarque)
        m_flags = NavalStart;
}

EntityBasic::~EntityBasic()
{
    if (m_entity && m_entity->GetOwner() == this)
        m_entity->SetOwner(nullptr);
}

void EntityBasic::Adopt(InteractiveEntity* entity)
{
    m_entity = entity;
    if (entity)
        entity->SetOwner(this);
}

void EntityBasic::SetHealth(float health)
{
    m_health = health < 0.0f ? 0.0f : (health > 1.0f ? 1.0f : health);
    if (!(m_health == m_health))
        m_health = 0.0f;
}

void EntityBasic::MarkDestroyed()
{
    m_flags |= FlagDestroyed;
    m_health = 0.0f;
}

void EntityBasic::Revive()
{
    m_flags &= ~FlagDestroyed;
    m_health = 1.0f;
}

void EntityBasic::SetFuel(float fuel)
{
    m_fuel = fuel < 0.0f ? 0.0f : (fuel > 1.0f ? 1.0f : fuel);
    if (!(m_fuel == m_fuel))
        m_fuel = 0.0f;
}

qlr::Instance* EntityBasic::GetPlayerScript() const
{
    return m_player ? m_player->GetOwnerObject() : nullptr;
}

bool EntityBasic::IsTurret() const
{
    const qlr::Class* cls = m_entity ? m_entity->GetClass() : nullptr;
    return cls && cls->IsInherited("Turret");
}

int EntityBasic::GetEquipmentScript(int index) const
{
    const EquipmentRack* rack = m_entity ? m_entity->GetRack() : nullptr;
    if (!rack || index < 0)
        return 0;
    int held = 0;
    for (std::size_t slot = 0; slot < rack->GetSlotCount(); ++slot)
        if (const Item* item = rack->GetSlot(slot))
            if (held++ == index)
                return item->GetTemplateId();
    return 0;
}

int EntityBasic::GetEquipmentCountScript() const
{
    const EquipmentRack* rack = m_entity ? m_entity->GetRack() : nullptr;
    int held = 0;
    for (std::size_t slot = 0; rack && slot < rack->GetSlotCount(); ++slot)
        held += rack->GetSlot(slot) ? 1 : 0;
    return held;
}

void EntityBasic::InstantDeploy(const qlr::Vector3& point, float heading)
{
    if (HangarBay* bay = m_entity ? BayUnitCalls::GetCurrentBay(m_entity) : nullptr)
        bay->DeployInstantly(point, heading);
}

bool EntityBasic::RemoveEquipment(int templateId)
{
    for (auto it = m_equipment.begin(); it != m_equipment.end(); ++it)
        if (*it == templateId) {
            m_equipment.erase(it);
            return true;
        }
    return false;
}

void EntityBasic::WriteOwn(qlr::SerializeOutputAdapter& out) const
{
    qlr::SerializeRun<48> run(out);
    run.UInt8(qlr::uchar(m_kind));
    run.Int32(m_item);
    run.UInt32(m_flags);
    run.UInt32(m_upgradeFlags);
    run.Float(m_health);
    run.Float(m_fuel);
    run.Int32(m_styleId);
    run.UInt32(m_entityFlags);
    run.UInt32(m_stateWord);
}

bool EntityBasic::ReadOwn(qlr::SerializeInputAdapter& in, Own& own)
{
    qlr::SerializeReadRun run(in);
    return ReadOwn(run, own);
}

bool EntityBasic::ReadOwn(qlr::SerializeReadRun& in, Own& own)
{
    own.saved.kind = in.UInt8();
    own.saved.item = in.Int32();
    own.saved.flags = in.UInt32();
    own.saved.upgradeFlags = in.UInt32();
    own.saved.health = in.Float();
    own.fuel = in.Float();
    own.styleId = in.Int32();
    own.entityFlags = in.UInt32();
    own.stateWord = in.UInt32();
    const bool ok = !in.HasReadError() && own.saved.kind <= KindCharacter && own.saved.health >= 0.0f &&
                    own.saved.health <= 1.0f && own.fuel >= 0.0f && own.fuel <= 1.0f;
    if (!ok)
        in.SetReadError();
    return ok;
}

void EntityBasic::TakeOwn(const Own& own)
{
    m_kind = own.saved.kind;
    m_item = own.saved.item;
    m_flags = own.saved.flags;
    m_upgradeFlags = own.saved.upgradeFlags;
    m_health = own.saved.health;
    m_fuel = own.fuel;
    m_styleId = own.styleId;
    m_entityFlags = own.entityFlags;
    m_stateWord = own.stateWord;
}

void EntityBasic::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt8(qlr::uchar(m_kind));
    out.WriteInt32(m_item);
    out.WriteUInt32(m_flags);
    out.WriteUInt32(m_upgradeFlags);
    out.WriteFloat(m_health);
}

bool EntityBasic::Read(qlr::SerializeInputAdapter& in, Saved& saved)
{
    saved.kind = in.ReadUInt8();
    saved.item = in.ReadInt32();
    saved.flags = in.ReadUInt32();
    saved.upgradeFlags = in.ReadUInt32();
    saved.health = in.ReadFloat();
    if (!(saved.health >= 0.0f && saved.health <= 1.0f))
        return false;
    return saved.kind >= KindCarrier && saved.kind <= KindRoridu && !in.HasReadError();
}

bool EntityBasic::Take(const Saved& saved)
{
    if (saved.kind != m_kind)
        return false;
    m_item = saved.item;
    m_flags = saved.flags;
    m_upgradeFlags = saved.upgradeFlags;
    m_health = saved.health;
    return true;
}

void CarrierMirror::Mirror(EntityBasic* carrier)
{
    m_mirrored = carrier;
    m_flags = carrier ? carrier->GetFlags() : NavalStart;
    m_entity = carrier ? carrier->GetEntity() : nullptr;
}

} // namespace game
