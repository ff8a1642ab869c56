#include "ZeveDed/Entities/Projectiles/ProjectileDecoy.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "net/qlr_netserver.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_entitymanager.h"

namespace game {

namespace {

// Uniform in [low, high) from the game's generator.
float DecoyUniform(float low, float high)
{
    return low + (high - low) * static_cast<float>(RandomValue()) / 32768.0f;
}

// The net server of the entity's game while the entity is on the server.
qlr::NetServer* DecoyNetServer(const GameEntity& entity)
{
    return entity.IsOnServer() ? dynamic_cast<qlr::NetServer*>(entity.GetNetServer()) : nullptr;
}

} // namespace

ProjectileDecoy::ProjectileDecoy(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    ClearFlags(qlr::TFL_SOLID);
    SetEventMask(qlr::EV_CONTACT | qlr::EV_FRAME | qlr::EV_INIT);
    InitFromSource(source);
}

ProjectileDecoy::~ProjectileDecoy()
{
    // A decoy freed without its release still leaves the server's table.
    if (m_netObjectId != qlr::NetHost::NO_OBJECT)
        if (qlr::NetServer* server = DecoyNetServer(*this))
            server->DestroyNetObject(m_netObjectId, this);
}

GameEntity* ProjectileDecoy::GetTrail() const
{
    return dynamic_cast<GameEntity*>(m_trail.Get());
}

// ---------------------------------------------------------------------------
// Registration and release

void ProjectileDecoy::InitFromSource(const qlr::EntitySource*)
{
    if (qlr::NetServer* server = DecoyNetServer(*this)) {
        const qlr::Class* cls = GetClass();
        m_netObjectId = server->CreateNetObject(this, static_cast<unsigned short>(cls ? cls->GetIndex() : 0));
    }
    if (ImpactManager* impacts = GetImpactManager())
        impacts->AddDecoy(this);
}

void ProjectileDecoy::CleanUp()
{
    // Whatever state the game is in, no listed decoy outlives its release.
    if (ImpactManager* impacts = GetImpactManager())
        impacts->RemoveDecoy(this);
    Projectile::CleanUp();
    if (GameEntity* trail = GetTrail()) {
        RemoveChild(trail, true);
        trail->SetFlags(TRAIL_STOP_FLAGS);
    }
    m_trail = qlr::EntityRef();
    if (m_netObjectId != qlr::NetHost::NO_OBJECT) {
        if (qlr::NetServer* server = DecoyNetServer(*this))
            server->DestroyNetObject(m_netObjectId, this);
        m_netObjectId = qlr::NetHost::NO_OBJECT;
    }
}

qlr::Instance* ProjectileDecoy::GetPlayer()
{
    return m_ownerPlayer ? m_ownerPlayer->GetOwnerObject() : nullptr;
}

void ProjectileDecoy::SetPlayer(qlr::Instance* player)
{
    InteractiveSession* session = InteractiveSession::Get();
    m_ownerPlayer = session && player ? session->FindPlayerByObject(player) : nullptr;
}

// ---------------------------------------------------------------------------
// Launch

void ProjectileDecoy::Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    m_launchData.AssignLaunch(launch);
    SetWeapon(nullptr);
    m_info = info;
    m_kind = info ? static_cast<std::uint8_t>(info->kind) : 0;
    qlr::Matrix43 placement;
    LookAtMatrix(placement, launch.Direction, launch.Origin + launch.Direction, 0.0f);
    SetMatrix(placement);
    ShowModel();
    Update();
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    Throw();
}

qlr::PhysicsController* ProjectileDecoy::Throw()
{
    DestroyPhysics();
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    qlr::PhysicsController* body =
        physics ? physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), BODY_MASS, BODY_LAYERS) : nullptr;
    if (!body)
        return nullptr;
    body->SetActive(qlr::AS_ACTIVATE);
    const float spread = m_info ? m_info->spread : 0.0f;
    const float impulse = m_info ? m_info->impulse : 0.0f;
    const float r1 = DecoyUniform(0.0f, spread);
    const float r2 = DecoyUniform(0.0f, spread);
    body->ApplyImpulse(qlr::Vector3((r1 - spread * 0.5f) * impulse, (r2 - spread * 0.5f) * impulse, impulse));
    return body;
}

void ProjectileDecoy::ShowModel()
{
    const CComponentTemplate* row = m_info ? m_info->object : nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    qlr::VObject* model = session && row && row->ID != -1 ? session->GetPreloadedModel(row, false) : nullptr;
    if (!model)
        return;
    // The instance keeps a reference of its own.
    SetObject(model, nullptr);
    model->Release();
}

void ProjectileDecoy::OnLaunched()
{
    const float x = DecoyUniform(-TARGET_SCATTER, TARGET_SCATTER);
    const float y = DecoyUniform(-TARGET_SCATTER, TARGET_SCATTER);
    m_targetOffset = qlr::Vector3(x, y, 0.0f);
    m_launchData.EndPoint = m_launchData.EndPoint + (m_launchData.EndPoint - m_launchData.Origin) * 2.0f;
    if (GameEntity* owner = GetOwner())
        SetPlayer(owner->GetPlayer());
}

void ProjectileDecoy::Impact(GameEntity*, qlr::Vector3, qlr::Vector3, qlr::Vector3, int)
{
    Delete();
}

// ---------------------------------------------------------------------------
// Flight

void ProjectileDecoy::EOnContact(qlr::Entity*, const qlr::Contact*)
{
    m_flags |= DETONATE_PENDING;
}

void ProjectileDecoy::EOnFrame(qlr::Entity*, int)
{
    if (IsDetonatePending()) {
        ImpactFromTrace(IGetMatrix().m[0], nullptr);
        return;
    }
    qlr::BaseWorld* world = GetWorld();
    const float dt = world ? world->GetTimeSlice() : 0.0f;
    m_age += dt;

    GameEntity* target = GetTarget();
    const qlr::Vector3 guide = target ? target->IGetTranslation() + m_targetOffset : m_launchData.EndPoint;
    qlr::Vector3 ahead = m_launchData.EndPoint - m_launchData.Origin;
    ahead.Normalize();
    const qlr::Vector3 position = IGetTranslation();
    const float speed = m_info ? m_info->speed : 0.0f;
    qlr::MTrace trace;
    trace.entity = this;
    trace.flags = TRACE_FLAGS;
    trace.entityMask = TRACE_LAYER;
    trace.value = TRACE_OPTION;
    if (world)
        world->TraceMove(nullptr, position, position + ahead * (speed * dt * 1.1f), &trace);
    const float dist = qlr::Vector3::Distance(position, guide);

    auto* met = dynamic_cast<GameEntity*>(trace.hitEntity);
    const bool metOther = trace.fraction < 1.0f && met && met->GetOwnerEntity() != GetOwner();
    const bool closing = dist >= m_lastTargetDistance && dist < PROXIMITY && target;
    const float timeLimit = m_info ? m_info->timeLimit : 0.0f;
    if (metOther || closing || m_age > timeLimit || dist == 0.0f) {
        int surface = static_cast<int>(trace.surfaceFlags >> 24);
        if (surface >= SURFACE_KINDS)
            surface = 0;
        HitInfo hit = MakeHit(met, trace.end, trace.direction, trace.plane.normal, surface);
        ProcessHit(hit);
        Delete();
        return;
    }

    m_lastTargetDistance = dist;
    if (m_steering) {
        const float flown = qlr::Vector3::Distance(m_launchData.Origin, position) * 3.33f;
        const float reach = std::max(qlr::Vector3::Distance(m_launchData.Origin, guide), 1024.0f);
        const float share = std::clamp(std::min(flown, reach) / reach, 0.33f, 1.33f) - 0.33f;
        const float homing = m_info ? m_info->homing : 0.0f;
        if (homing < share) {
            m_launchData.Origin = position;
            m_launchData.EndPoint = m_launchData.Origin + IGetMatrix().m[0] * 32000.0f;
            m_steering = 0;
        }
    }
    UpdateTrail();
}

void ProjectileDecoy::UpdateTrail()
{
    if (GameEntity* trail = GetTrail()) {
        trail->Update();
        return;
    }
    qlr::BaseWorld* world = GetWorld();
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!world || !manager)
        return;
    qlr::Entity* made = manager->CreateEntity(world, nullptr, qlr::CStr("ParticleEffect"));
    auto* trail = dynamic_cast<GameEntity*>(made);
    if (!trail) {
        if (made)
            made->Delete();
        return;
    }
    AddChild(trail, 0);
    // The decoy drives the trail's frames.
    trail->ClearEventMask(qlr::EV_FRAME);
    m_trail = qlr::EntityRef(trail);
}

// ---------------------------------------------------------------------------
// The save block

void ProjectileDecoy::Serialize(qlr::SerializeOutputAdapter& out)
{
    Projectile::Serialize(out);
    out.WriteUInt8(m_ownerPlayer ? static_cast<std::uint8_t>(m_ownerPlayer->GetOwnerId() & 0xFFu) : NO_PLAYER);
    out.WriteBool(m_steering != 0);
    out.WriteFloat(m_age);
    out.WriteFloat(m_lastTargetDistance);
    out.WriteFloat(m_strength);
    out.WriteVector3(m_targetOffset);
    qlr::PhysicsController* body = GetPhysics();
    out.WriteBool(body != nullptr);
    if (body) {
        out.WriteVector3(body->GetVelocity());
        out.WriteVector3(body->GetAngularVelocity());
    }
}

void ProjectileDecoy::Serialize(qlr::SerializeInputAdapter& in)
{
    Projectile::Serialize(in);
    if (in.HasReadError() || IsDeleted())
        return;
    // Each value is taken only when the next one in the stream is of its
    // kind: a block cut short or out of step reads as a failure, not as
    // whatever follows it.
    auto next = [&in](qlr::SerializeTag tag) {
        if (!in.HasReadError() && in.PeekTag() != tag)
            in.SetReadError();
        return !in.HasReadError();
    };
    std::uint8_t player = NO_PLAYER;
    bool steering = true;
    float age = 0.0f;
    float lastDistance = 0.0f;
    float strength = 0.0f;
    qlr::Vector3 offset(0.0f, 0.0f, 0.0f);
    bool hadBody = false;
    qlr::Vector3 velocity(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin(0.0f, 0.0f, 0.0f);
    if (next(qlr::ST_UINT8))
        player = in.ReadUInt8();
    if (next(qlr::ST_BOOL))
        steering = in.ReadBool();
    if (next(qlr::ST_FLOAT))
        age = in.ReadFloat();
    if (next(qlr::ST_FLOAT))
        lastDistance = in.ReadFloat();
    if (next(qlr::ST_FLOAT))
        strength = in.ReadFloat();
    if (next(qlr::ST_VECTOR3))
        in.ReadVector3(offset);
    if (next(qlr::ST_BOOL))
        hadBody = in.ReadBool();
    if (hadBody && next(qlr::ST_VECTOR3))
        in.ReadVector3(velocity);
    if (hadBody && next(qlr::ST_VECTOR3))
        in.ReadVector3(spin);
    // The float maximum is the distance of a decoy that never measured one.
    if (in.HasReadError() || !std::isfinite(age) || std::isnan(lastDistance) || !std::isfinite(strength) ||
        !IsFinite(offset) || !IsFinite(velocity) || !IsFinite(spin)) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Decoy record of %s cannot be read; the decoy keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "");
        return;
    }

    InteractiveSession* session = InteractiveSession::Get();
    m_ownerPlayer = player != NO_PLAYER && session ? session->FindPlayerById(player) : nullptr;
    m_steering = steering ? 1 : 0;
    m_age = age;
    m_lastTargetDistance = lastDistance;
    m_strength = strength;
    m_targetOffset = offset;
    ShowModel();
    if (hadBody) {
        if (qlr::PhysicsController* body = Throw()) {
            body->SetVelocity(velocity);
            body->SetAngularVelocity(spin);
        }
    } else {
        DestroyPhysics();
    }
}

} // namespace game
