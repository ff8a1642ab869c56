#include "ZeveDed/Entities/Projectiles/Projectile.h"

#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/HitProcessing.h"
#include "ZeveDed/Entities/Projectiles/ProjectileClass.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "physicsapi/qlr_physics.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"

namespace game {

namespace {

// The entity a saved reference names while it lives; null otherwise.
qlr::Entity* LiveSavedEntity(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<qlr::Entity*>(instance);
}

int ProjectileStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

// A network reader a client's host made: what arrived over its one
// connection, the one to the host of the game.
bool ReadFromHost(const qlr::PacketSerializeInputAdapter* reader)
{
    const qlr::NetHost* host = reader ? reader->GetHost() : nullptr;
    return host && !host->IsServer();
}

} // namespace

Projectile::Projectile(const qlr::Class* cls, const qlr::EntitySource* source) : NonInteractiveEntity(cls, source) {}

Projectile::~Projectile() = default;

// ---------------------------------------------------------------------------
// Coming into being

Projectile* Projectile::SpawnProjectile(GameEntity* owner, GameEntity* weapon, GameEntity* target, int projectileId,
                                        const LaunchRecord& launch)
{
    ImpactManager* impacts = GetImpactManager();
    const ProjectileImpactInfo* info = impacts ? impacts->GetProjectileInfo(projectileId) : nullptr;
    if (!info)
        return nullptr;
    auto* spawner = dynamic_cast<ProjectileClass*>(info->scriptClass);
    if (!spawner)
        return nullptr;
    return spawner->Spawn(owner, weapon, target, launch, info);
}

Projectile* Projectile::NewInstance(qlr::Class* cls)
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module = framework && framework->m_gameModule ? framework->m_gameModule
                                                                      : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    if (!cls || !module)
        return nullptr;
    qlr::Instance* made = module->New(cls, false, nullptr);
    auto* projectile = dynamic_cast<Projectile*>(made);
    if (!projectile && made)
        made->Delete();
    return projectile;
}

Projectile* Projectile::SpawnAs(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                                const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    Projectile* projectile = NewInstance(cls);
    if (!projectile)
        return nullptr;
    projectile->SetOwner(owner);
    projectile->SetWeapon(weapon);
    projectile->SetTarget(target);
    projectile->Launch(launch, info);
    // Launching may have moved the target onto the owner's side.
    projectile->CheckTarget();
    projectile->OnLaunched();
    return projectile;
}

float Projectile::LaunchLifetime(const ProjectileImpactInfo& info, GameEntity* weapon, bool hasTarget,
                                 const qlr::Vector3& aimPoint)
{
    const bool aimed = hasTarget || !(aimPoint == qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto* launcher = dynamic_cast<ProjectileLauncher*>(weapon);
    if (!launcher || !aimed || (info.id != TIMED_ROW_A && info.id != TIMED_ROW_B))
        return info.timeLimit;
    float lifetime = launcher->GetTimeToHit(aimPoint);
    if (info.speed > 0.0f) {
        const float reach = TIMED_SPREAD / info.speed;
        lifetime += -reach + 2.0f * reach * static_cast<float>(RandomValue()) / 32768.0f;
    }
    return lifetime;
}

// ---------------------------------------------------------------------------
// The references

GameEntity* Projectile::GetOwner() const
{
    return dynamic_cast<GameEntity*>(m_owner.Get());
}

GameEntity* Projectile::GetWeapon() const
{
    return dynamic_cast<GameEntity*>(m_weapon.Get());
}

GameEntity* Projectile::GetTarget() const
{
    return dynamic_cast<GameEntity*>(m_target.Get());
}

void Projectile::SetOwner(GameEntity* owner)
{
    m_owner = qlr::EntityRef(owner);
    const bool flag = owner && owner->IsUnit() && !owner->IsHitFlagSet();
    m_flags = static_cast<std::uint8_t>(flag ? (m_flags | OWNER_FLAG) : (m_flags & ~OWNER_FLAG));
}

void Projectile::SetWeapon(GameEntity* weapon)
{
    m_weapon = qlr::EntityRef(weapon);
}

bool Projectile::SetTarget(GameEntity* target)
{
    m_target = qlr::EntityRef(target);
    CheckTarget();
    return GetTarget() != nullptr;
}

void Projectile::CheckTarget()
{
    GameEntity* target = GetTarget();
    GameEntity* owner = GetOwner();
    qlr::Instance* ownerPlayer = owner ? owner->GetPlayer() : nullptr;
    if (!target || target->GetPlayer() == ownerPlayer)
        m_target = qlr::EntityRef();
}

// ---------------------------------------------------------------------------
// What every kind shares

void Projectile::ImpactFromTrace(const qlr::Vector3& direction, const qlr::BaseTrace* trace)
{
    if (!trace) {
        Impact(nullptr, IGetTranslation(), direction, qlr::Vector3(0.0f, 0.0f, 1.0f), 0);
        return;
    }
    int surface = static_cast<int>(trace->surfaceFlags >> 24);
    if (surface >= SURFACE_KINDS)
        surface = 0;
    Impact(dynamic_cast<GameEntity*>(trace->hitEntity), trace->end, direction, trace->plane.normal, surface);
}

float Projectile::GetWeaponSpread()
{
    auto* launcher = dynamic_cast<ProjectileLauncher*>(GetWeapon());
    return launcher ? launcher->GetSpreadFor(GetTarget()) : 0.0f;
}

HitInfo Projectile::MakeHit(GameEntity* hit, const qlr::Vector3& position, const qlr::Vector3& direction,
                            const qlr::Vector3& normal, int surface, int slot) const
{
    HitInfo record(hit, GetOwner(), GetWeapon(), m_info, position, direction, normal, m_launchData.DamageValue,
                   m_info ? m_info->surfaceTable : nullptr, surface, m_info ? m_info->soundSet : nullptr, false,
                   false, slot);
    if (HasOwnerFlag())
        record.flags |= HitInfo::FLAG_OWNER;
    return record;
}

void Projectile::ProcessHit(HitInfo& hit)
{
    if (ImpactManager* impacts = GetImpactManager())
        HitProcessing(*impacts).ProcessHit(hit);
}

// ---------------------------------------------------------------------------
// The game entity's operations

void Projectile::CleanUp()
{
    NonInteractiveEntity::CleanUp();
    DestroyPhysics();
}

void Projectile::OnDelete()
{
    CleanUp();
    NonInteractiveEntity::OnDelete();
}

void Projectile::DestroyPhysics()
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (physics && GetPhysics())
        physics->DestroyBody(this);
}

const CPerishTemplate* Projectile::GetPerish() const
{
    const CComponentTemplate* object = m_info ? m_info->object : nullptr;
    const CPerishTemplate* perish = object ? object->PerishRef : nullptr;
    return perish && perish->ID != -1 ? perish : nullptr;
}

void Projectile::Remove()
{
    Delete();
}

// ---------------------------------------------------------------------------
// The save block

void Projectile::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(GetOwner()));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Entity*>(GetWeapon()));
    NonInteractiveEntity::Serialize(out);
    out.WriteUInt32(static_cast<std::uint32_t>(m_info ? m_info->id : -1));
    out.WriteUInt8(m_kind);
    out.WriteVector3(m_launchData.Origin);
    out.WriteVector3(m_launchData.EndPoint);
    out.WriteVector3(m_launchData.Direction);
    out.WriteVector3(m_launchData.Extra);
    out.WriteFloat(m_launchData.DamageValue);
    out.WriteBool(HasOwnerFlag());
    out.WriteBool(IsDetonatePending());
    out.WriteBool(IsWaterEntryPending());
}

void Projectile::Serialize(qlr::SerializeInputAdapter& in)
{
    const int start = ProjectileStreamOffset(in);
    auto refuse = [&]() {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Projectile record of %s at offset %d cannot be read; the projectile keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
    };
    void* owner = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    void* weapon = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    if (in.HasReadError()) {
        refuse();
        return;
    }
    // The game entity's record reports its own failure.
    SavedEntity entity;
    if (!ReadEntityRecord(in, entity))
        return;
    const auto rowId = static_cast<int>(in.ReadUInt32());
    const std::uint8_t kind = in.ReadUInt8();
    LaunchRecord launch;
    in.ReadVector3(launch.Origin);
    in.ReadVector3(launch.EndPoint);
    in.ReadVector3(launch.Direction);
    in.ReadVector3(launch.Extra);
    launch.DamageValue = in.ReadFloat();
    const bool ownerFlag = in.ReadBool();
    const bool detonate = in.ReadBool();
    const bool waterEntry = in.ReadBool();
    if (in.HasReadError() || !IsFinite(launch.Origin) || !IsFinite(launch.EndPoint) ||
        !IsFinite(launch.Direction) || !IsFinite(launch.Extra) || !std::isfinite(launch.DamageValue)) {
        refuse();
        return;
    }

    // The block is whole: it is taken.
    m_owner = qlr::EntityRef(LiveSavedEntity(owner));
    m_weapon = qlr::EntityRef(LiveSavedEntity(weapon));
    // A target is never saved.
    m_target = qlr::EntityRef();
    TakeEntityRecord(entity);
    ImpactManager* impacts = GetImpactManager();
    m_info = impacts ? impacts->GetProjectileInfo(rowId) : nullptr;
    m_kind = kind;
    m_launchData.AssignLaunch(launch);
    m_flags = static_cast<std::uint8_t>((ownerFlag ? OWNER_FLAG : 0) | (detonate ? DETONATE_PENDING : 0) |
                                        (waterEntry ? WATER_ENTRY_PENDING : 0));
    if (!m_info) {
        // No frame may step a projectile without its record: it stops its
        // events and goes.
        qlr::LogSeamF(3, "!!! Projectile %s: the saved Projectile row %d is unknown; the projectile deletes itself",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", rowId);
        ClearEventMask(qlr::EV_FRAME | qlr::EV_TICK | qlr::EV_CONTACT);
        Destroy();
    }
}

// ---------------------------------------------------------------------------
// The network object

void Projectile::OnCreate(unsigned short, qlr::PacketSerializeOutputAdapter* writer)
{
    if (writer)
        writer->WriteMatrix43AsQuaternionVector(IGetMatrix());
}

void Projectile::OnUpdate(unsigned short, qlr::PacketSerializeOutputAdapter* writer)
{
    if (writer)
        writer->WriteMatrix43AsQuaternionVector(IGetMatrix());
}

bool Projectile::ReadPlacement(qlr::PacketSerializeInputAdapter* reader, unsigned char next)
{
    qlr::Vector3 translation(0.0f, 0.0f, 0.0f);
    reader->ReadMatrix43AsQuaternionVector(translation);
    bool whole = !reader->HasError() && IsFinite(translation);
    // What follows one message is the next entry of its kind, the next
    // message or the packet's end: anything else was sent as part of it.
    const qlr::uint at = reader->GetLength();
    const ENetPacket* packet = reader->GetPacket();
    if (whole && at < reader->GetLimit() && packet) {
        const unsigned char tag = packet->data[at];
        whole = tag == next || tag == qlr::PACKET_TAG_UBYTE;
    }
    if (!whole)
        ++m_droppedMessages;
    return whole;
}

bool Projectile::OnCreate(unsigned short, qlr::PacketSerializeInputAdapter* reader)
{
    if (!ReadFromHost(reader)) {
        ++m_droppedMessages;
        return false;
    }
    // The next creation starts with its class id.
    return ReadPlacement(reader, qlr::PACKET_TAG_UINT16);
}

bool Projectile::OnMessage(qlr::uint peer, unsigned short, qlr::PacketSerializeInputAdapter* reader)
{
    if (peer != qlr::NetHost::SERVER_PEER || !ReadFromHost(reader)) {
        ++m_droppedMessages;
        return false;
    }
    // The next update starts with its object's id.
    return ReadPlacement(reader, qlr::PACKET_TAG_OBJECTID);
}

void Projectile::OnDestroy(unsigned short, qlr::PacketSerializeOutputAdapter*) {}

bool Projectile::OnDestroy(unsigned short, qlr::PacketSerializeInputAdapter* reader)
{
    if (!ReadFromHost(reader)) {
        ++m_droppedMessages;
        return false;
    }
    return true;
}

} // namespace game
