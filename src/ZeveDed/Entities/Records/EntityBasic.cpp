#include "ZeveDed/Entities/Records/EntityBasic.h"

#include <cmath>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Records/NavalRecordServices.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "core/qlr_serializerun.h"
#include "math/qlr_matrix.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_entity.h"

namespace game {

namespace {

constexpr qlr::uint RecordEntityTag = qlr::Entity::INSTANCE_TAG;

bool IsNumber(float value)
{
    return std::isfinite(value);
}

// The session's player with that identifier.
UnitOwner* SessionOwner(void*, unsigned id)
{
    InteractiveSession* session = InteractiveSession::Get();
    return session ? session->FindPlayerById(id) : nullptr;
}

} // namespace

EntityBasic::EntityBasic(int kind, int item) : m_flags(kind == KindCarrier || kind == KindBarque ? NavalStart : AssemblyStart), m_kind(kind), m_item(item)
{
}

EntityBasic::~EntityBasic()
{
    if (m_instanceRefs != 0)
        qlr::LogSeamF(3, "!!! EntityBasic (slot %d, kind %d) deleted with %d script references held", m_slot, m_kind,
                      m_instanceRefs);
    TakeMapObjectBack();
    if (m_entity && m_entity->GetOwner() == this)
        m_entity->SetOwner(nullptr);
    if (m_mapObject)
        if (NavalRecordServices* services = NavalRecordServices::Get())
            services->ReleaseMapObject(m_mapObject);
}

int EntityBasic::AddInstanceRef()
{
    return ++m_instanceRefs;
}

int EntityBasic::ReleaseInstance()
{
    if (m_instanceRefs == 0) {
        qlr::LogSeamF(3, "!!! EntityBasic (slot %d, kind %d) released without a reference", m_slot, m_kind);
        return 0;
    }
    return --m_instanceRefs;
}

void EntityBasic::DetachEntity()
{
    TakeMapObjectBack();
    if (m_entity && m_entity->GetOwner() == this)
        m_entity->SetOwner(nullptr);
    m_entity = nullptr;
}

void EntityBasic::SetEntity(InteractiveEntity* entity)
{
    if (m_entity && m_entity != entity) {
        TakeMapObjectBack();
        if (m_entity->GetOwner() == this)
            m_entity->SetOwner(nullptr);
    }
    Adopt(entity);
}

void EntityBasic::CopyFrom(const EntityBasic& other)
{
    m_descriptor = other.m_descriptor;
    m_flags = other.m_flags | (IsDummy() ? 0u : std::uint32_t(Launched));
    m_flags2 = other.m_flags2;
    m_upgradeFlags = other.m_upgradeFlags;
    m_entity = other.m_entity;
    m_player = other.m_player;
    m_styleId = other.m_styleId;
    m_kind = other.m_kind;
    m_spareA = other.m_spareA;
    m_health = other.m_health;
    m_fuel = other.m_fuel;
    m_fuelCapacity = other.m_fuelCapacity;
    m_fuelClock = other.m_fuelClock;
    m_position = other.m_position;
    m_spareB = other.m_spareB;
}

void EntityBasic::SetStyle(int styleId)
{
    m_equip.SetStyle(*this, styleId);
}

bool EntityBasic::IsNearPath(const qlr::Vector2&) const
{
    return false;
}

void EntityBasic::SetKind(int kind)
{
    m_kind = kind;
    m_equip.SetDefinitions(TemplateOfKind(kind));
}

void EntityBasic::SetDescriptorByKind()
{
    if (m_kind == KindNone)
        return;
    m_descriptor = GetTemplateDescriptor(TemplateOfKind(m_kind));
    InitFuel();
}

int EntityBasic::TemplateOfKind(int kind)
{
    switch (kind) {
    case KindCarrier:
        return 3;
    case KindBarque:
        return 10931;
    case KindRizir:
        return 2;
    case KindRoridu:
        return 1;
    case KindCharacter:
        return 108;
    default:
        return -1;
    }
}

bool EntityBasic::CanTransport(const EntityBasic* other) const
{
    if (!other)
        return false;
    if (m_kind == KindRoridu && other->m_kind == KindRoridu)
        return true;
    return m_kind == KindRizir && other->IsRizirOrRoridu();
}

bool EntityBasic::IsOwnerLocal() const
{
    return m_player && m_player->IsLocalOwner();
}

int EntityBasic::GetTelemetryIcon() const
{
    if (m_health <= 0.0f)
        return 1;
    return m_slot <= 0 ? 0 : 2;
}

void EntityBasic::SetPlayer(UnitOwner* player)
{
    m_player = player;
    m_upgradeFlags = player ? player->GetUpgradeFlags() : 0;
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

} // namespace game

namespace game {

EntityBasic::NetBlock EntityBasic::GetNetBlock() const
{
    NetBlock block;
    block.style = m_styleId;
    block.flags = m_flags;
    block.flags2 = m_flags2;
    block.upgradeFlags = m_upgradeFlags;
    block.health = m_health;
    block.spareA = m_spareA;
    block.fuelCapacity = m_fuelCapacity;
    block.fuel = m_fuel;
    block.fuelClock = m_fuelClock;
    block.owner = m_player && m_player->GetOwnerId() < NoOwner ? std::uint8_t(m_player->GetOwnerId()) : NoOwner;
    return block;
}

void EntityBasic::WriteNet(qlr::PacketSerializeOutputAdapter& out) const
{
    const NetBlock block = GetNetBlock();
    out.WriteUInt32(std::uint32_t(block.style));
    out.WriteUInt32(block.flags);
    out.WriteUInt32(block.flags2);
    out.WriteUInt32(block.upgradeFlags);
    out.WriteFloat(block.health);
    out.WriteFloat(block.spareA);
    out.WriteFloat(block.fuelCapacity);
    out.WriteFloat(block.fuel);
    out.WriteFloat(block.fuelClock);
    out.WriteByte(char(block.owner));
}

bool EntityBasic::ReadNet(qlr::PacketSerializeInputAdapter& in, NetBlock& block)
{
    NetBlock read;
    read.style = std::int32_t(in.ReadUInt32());
    read.flags = in.ReadUInt32();
    read.flags2 = in.ReadUInt32();
    read.upgradeFlags = in.ReadUInt32();
    read.health = in.ReadFloat();
    read.spareA = in.ReadFloat();
    read.fuelCapacity = in.ReadFloat();
    read.fuel = in.ReadFloat();
    read.fuelClock = in.ReadFloat();
    read.owner = std::uint8_t(in.ReadByte());
    if (in.HasError())
        return false;
    for (float value : {read.health, read.spareA, read.fuelCapacity, read.fuel, read.fuelClock})
        if (!IsNumber(value))
            return false;
    block = read;
    return true;
}

void EntityBasic::TakeNet(const NetBlock& block, OwnerLookup owners, void* context)
{
    m_styleId = block.style;
    m_flags = block.flags;
    m_flags2 = block.flags2;
    m_upgradeFlags = block.upgradeFlags;
    m_health = block.health;
    m_spareA = block.spareA;
    m_fuelCapacity = block.fuelCapacity;
    m_fuel = block.fuel;
    m_fuelClock = block.fuelClock;
    if (!owners)
        owners = SessionOwner;
    m_player = block.owner == NoOwner ? nullptr : owners(context, block.owner);
}

} // namespace game

namespace game {

void EntityBasic::Serialize(qlr::SerializeOutputAdapter& out)
{
    WriteBlock(out);
}

void EntityBasic::Serialize(qlr::SerializeInputAdapter& in)
{
    ReadBlock(in, SessionOwner, nullptr);
}

void EntityBasic::WriteCommon(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt8(m_slot < 0 ? qlr::uchar(NoSlot) : qlr::uchar(m_slot));
    out.WriteReference(RecordEntityTag, m_entity ? static_cast<const qlr::Instance*>(m_entity) : nullptr);
    out.WriteUInt32(std::uint32_t(m_kind));
    out.WriteUInt32(m_flags);
    out.WriteUInt32(m_flags2);
    out.WriteUInt32(m_upgradeFlags);
    out.WriteUInt32(std::uint32_t(m_styleId));
    out.WriteUInt32(std::uint32_t(m_kind));
    for (float value : {m_health, m_spareA, m_fuelCapacity, m_fuel, m_fuelClock, m_spareB})
        out.WriteFloat(value);
    out.WriteVector3(m_position);
    // An ownerless record keeps 255, so that it loads without an owner.
    const unsigned owner = m_player ? m_player->GetOwnerId() : NoOwner;
    out.WriteUInt8(qlr::uchar(owner < NoOwner ? owner : NoOwner));
}

void EntityBasic::ReadCommon(qlr::SerializeInputAdapter& in, Block& block)
{
    const qlr::uchar slot = in.ReadUInt8();
    block.slot = slot == NoSlot ? -1 : int(slot);
    block.entity = in.ReadReference(RecordEntityTag);
    block.kind = int(in.ReadUInt32());
    block.flags = in.ReadUInt32();
    block.flags2 = in.ReadUInt32();
    block.upgradeFlags = in.ReadUInt32();
    block.style = int(in.ReadUInt32());
    // The kind is written twice; the second one counts.
    block.kind = int(in.ReadUInt32());
    block.health = in.ReadFloat();
    block.spareA = in.ReadFloat();
    block.fuelCapacity = in.ReadFloat();
    block.fuel = in.ReadFloat();
    block.fuelClock = in.ReadFloat();
    block.spareB = in.ReadFloat();
    in.ReadVector3(block.position);
    block.owner = in.ReadUInt8();
}

const char* EntityBasic::CheckBlock(const Block& block)
{
    if (block.kind < KindNone || block.kind > KindCharacter)
        return "unknown kind";
    for (float value : {block.health, block.spareA, block.fuelCapacity, block.fuel, block.fuelClock, block.spareB,
                        block.position.x, block.position.y, block.position.z})
        if (!IsNumber(value))
            return "a value is not a number";
    if (!(block.health >= 0.0f && block.health <= 1.0f))
        return "health outside 0..1";
    if (!(block.fuel >= 0.0f && block.fuel <= 1.0f) || block.fuelCapacity < 0.0f)
        return "fuel outside 0..1";
    return nullptr;
}

void EntityBasic::TakeBlock(const Block& block, bool equipment, OwnerLookup owners, void* context)
{
    m_slot = block.slot;
    // The slot definitions come back from the kind read.
    SetKind(block.kind);
    m_flags = block.flags;
    m_flags2 = block.flags2;
    m_upgradeFlags = block.upgradeFlags;
    m_styleId = block.style;
    m_health = block.health;
    m_spareA = block.spareA;
    m_fuelCapacity = block.fuelCapacity;
    m_fuel = block.fuel;
    m_fuelClock = block.fuelClock;
    m_spareB = block.spareB;
    m_position = block.position;
    m_player = block.owner == NoOwner || !owners ? nullptr : owners(context, block.owner);
    if (equipment)
        for (int slot = 0; slot < ItemEquip::SlotCount; ++slot) {
            m_equip.equipped[slot] = block.equip.equipped[slot];
            m_equip.itemClass[slot] = block.equip.itemClass[slot];
        }
    auto* instance = static_cast<qlr::Instance*>(block.entity);
    auto* entity = instance && qlr::ScriptContext::IsRegisteredInstance(instance)
                       ? dynamic_cast<InteractiveEntity*>(instance)
                       : nullptr;
    if (entity)
        SetEntity(entity);
}

void EntityBasic::LogRefusedBlock(const char* why) const
{
    qlr::LogSeamF(3, "!!! EntityBasic (slot %d, kind %d) not loaded: %s", m_slot, m_kind, why);
}

void EntityBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    WriteCommon(out);
    m_equip.Write(out);
}

bool EntityBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    Block block;
    ReadCommon(in, block);
    block.equip = m_equip;
    const bool equipped = block.equip.Read(in);
    const char* why = in.HasReadError() || !equipped ? "the block ends early" : CheckBlock(block);
    if (why) {
        LogRefusedBlock(why);
        return false;
    }
    TakeBlock(block, true, owners, context);
    return true;
}

} // namespace game
