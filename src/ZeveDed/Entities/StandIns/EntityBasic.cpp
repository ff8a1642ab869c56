#include "ZeveDed/Entities/StandIns/EntityBasic.h"

#include "ZeveDed/Entities/StandIns/InteractiveEntity.h"
#include "core/qlr_serialize.h"

namespace game {

EntityBasic::EntityBasic(int kind, int item) : m_kind(kind), m_item(item)
{
    if (kind == KindCarrier || kind == KindBarque)
        m_flags = NavalStart;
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
