#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"

#include <cfloat>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Impacts/WakeEmitter.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Projectiles/MissileWarned.h"
#include "ZeveDed/Entities/Projectiles/RocketServices.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_worldrenderers.h"

namespace game {

namespace {

bool RocketFiniteMatrix(const qlr::Matrix43& m)
{
    return IsFinite(m.m[0]) && IsFinite(m.m[1]) && IsFinite(m.m[2]) && IsFinite(m.m[3]);
}

bool RocketSoundPlays(unsigned handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

// The game's world, which hits are processed in; null without a game.
qlr::BaseWorld* RocketGameWorld()
{
    GameSession* game = GetGame();
    return game ? game->GetGameWorld() : nullptr;
}

const CProjectileTemplate* RowOf(const ProjectileImpactInfo* info)
{
    const CProjectileTemplate* row = info ? info->templateRow : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

} // namespace

ProjectileRocket::ProjectileRocket(const qlr::Class* cls, const qlr::EntitySource* source)
    : Projectile(cls, source), m_lastTargetDistance(FLT_MAX), m_flightSound(qlr::SOUND_NOT_PLAYING)
{
    SetFlags(qlr::TFL_VISIBLE);
    ClearFlags(qlr::TFL_SOLID);
    SetEventMask(qlr::EV_TICK | qlr::EV_FRAME | qlr::EV_INIT);
}

ProjectileRocket::~ProjectileRocket()
{
    // A rocket deleted without its release lets go of what it holds.
    if (m_hammerheadPlayer) {
        if (RocketServices* services = RocketServices::Get())
            services->UnregisterHammerhead(m_hammerheadPlayer, this);
        m_hammerheadPlayer = nullptr;
    }
    ReleaseTrail();
    StopLoop();
}

// ---------------------------------------------------------------------------
// Launch

void ProjectileRocket::Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    m_launchData.AssignLaunch(launch);
    m_info = info;
    if (!info) {
        // A rocket of no row flies no law and expires at its first frame.
        m_kind = 0;
        return;
    }
    if (info->kind != 1 && info->kind != 9 && info->kind != 4)
        SetWeapon(nullptr);
    m_kind = static_cast<std::uint8_t>(info->kind == 12 ? 13 : info->kind);

    LookAtMatrix(m_launchMatrix, launch.Direction, launch.Origin + launch.Direction, 0.0f);
    SetMatrix(m_launchMatrix);
    m_extra = launch.Extra;
    ShowModel();
    CreateTrail();
    Update();
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);

    if (info->homing > 0.0f)
        m_rocketFlags |= HOMING;
    else
        m_rocketFlags &= static_cast<std::uint8_t>(~HOMING);
    if (!IsFlightSoundPlaying())
        PlayLoop("flight");

    const qlr::Vector3 aim = LifetimeAimPoint();
    m_lifetime = LaunchLifetime(*info, GetWeapon(), GetTarget() != nullptr, aim);
    if (m_kind == 2)
        m_pathLength = ArcPathLength();
}

qlr::Vector3 ProjectileRocket::LifetimeAimPoint()
{
    qlr::Vector3 aim(0.0f, 0.0f, 0.0f);
    RocketServices* services = RocketServices::Get();
    if (services && GetWeapon())
        services->GetLaunchAimPoint(GetWeapon(), GetTarget(), aim);
    return aim;
}

void ProjectileRocket::OnLaunched()
{
    if (m_kind == 4 || m_kind == 5 || m_kind == 13) {
        DestroyPhysics();
        CreateBody(m_launchData.Extra, qlr::Vector3(0.0f, 0.0f, 0.0f), false);
        if (m_kind == 4)
            DeriveBallisticLaunch();
        SetEventMask(qlr::EV_CONTACT);
    }
    const float x = -TARGET_SCATTER + 2.0f * TARGET_SCATTER * static_cast<float>(RandomValue()) / 32768.0f;
    const float y = -TARGET_SCATTER + 2.0f * TARGET_SCATTER * static_cast<float>(RandomValue()) / 32768.0f;
    m_targetOffset = qlr::Vector3(x, y, 0.0f);
    if (m_kind == 1)
        m_launchData.EndPoint = m_launchData.EndPoint + (m_launchData.EndPoint - m_launchData.Origin) * 2.0f;
    if (GameEntity* owner = GetOwner())
        m_ownerPlayer = owner->GetPlayer();
    if (m_kind == 2 && m_ownerPlayer) {
        if (RocketServices* services = RocketServices::Get()) {
            services->RegisterHammerhead(m_ownerPlayer, this);
            m_hammerheadPlayer = m_ownerPlayer;
        }
    }
}

void ProjectileRocket::CreateBody(const qlr::Vector3& linear, const qlr::Vector3& angular, bool setAngular)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || !m_info)
        return;
    const float mass = m_kind == 4 ? 1.0f : m_info->weight;
    qlr::PhysicsController* body =
        physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), mass, TRACE_OPTION);
    if (!body)
        return;
    if (m_kind == 4)
        body->EnableCCD(true);
    body->SetActive(qlr::AS_ACTIVATE);
    if (!(linear == qlr::Vector3(0.0f, 0.0f, 0.0f)))
        body->SetVelocity(linear);
    if (setAngular)
        body->SetAngularVelocity(angular);
}

void ProjectileRocket::ShowModel()
{
    const CComponentTemplate* object = m_info ? m_info->object : nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    if (!object || object->ID == -1 || !session)
        return;
    qlr::VObject* model = session->GetPreloadedModel(object, false);
    if (!model)
        return;
    // The instance keeps a reference of its own.
    SetObject(model, nullptr);
    model->Release();
}

void ProjectileRocket::CreateTrail()
{
    if (m_trail.Get() || !m_info || m_info->traceId == -1)
        return;
    ImpactManager* impacts = GetImpactManager();
    qlr::Entity* trail = impacts ? impacts->NewEntity(ImpactEntity::PARTICLE_EFFECT) : nullptr;
    if (!trail)
        return;
    AddChild(trail, 0xFFFFFFFFu);
    if (ImpactEffects* effects = ImpactEffects::Get())
        effects->SetParticle(trail, IGetMatrix(), m_info->traceId, true);
    // The rocket moves it; it takes no frame of its own.
    trail->ClearEventMask(qlr::EV_FRAME);
    m_trail = qlr::EntityRef(trail);
}

void ProjectileRocket::UpdateTrail()
{
    qlr::Entity* trail = m_trail.Get();
    if (!trail || trail->IsDeleted())
        return;
    // The update runs from the rocket down: the trail, its child, takes the
    // rocket's new matrix and its particle instance is updated there.
    trail->DirtyFlags(qlr::TFL_UPDATEINSTANCE);
    trail->Update();
}

void ProjectileRocket::ReleaseTrail()
{
    qlr::Entity* trail = m_trail.Get();
    m_trail = qlr::EntityRef();
    if (!trail || trail->IsDeleted())
        return;
    if (trail->GetParent() == this)
        RemoveChild(trail, true);
    // It stops emitting; what it emitted plays out and it ends on its own.
    if (ImpactEffects* effects = ImpactEffects::Get())
        effects->SetRepeat(trail, false);
}

void ProjectileRocket::PlayLoop(const char* name)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !m_info || !m_info->soundSet)
        return;
    qlr::BaseWorld* world = GetWorld();
    const qlr::uint scene = world ? world->GetListenerScene() : 0;
    m_flightSound = sounds->Play(scene, m_info->soundSet, qlr::CStr(name), LOOP_SOUND_FLAGS, this, 0.0f);
}

void ProjectileRocket::StopLoop()
{
    if (RocketSoundPlays(m_flightSound))
        if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
            sounds->EndSounds(static_cast<qlr::XSoundSource*>(this));
    m_flightSound = qlr::SOUND_NOT_PLAYING;
}

bool ProjectileRocket::IsFlightSoundPlaying() const
{
    return RocketSoundPlays(m_flightSound);
}

// ---------------------------------------------------------------------------
// Impact, water, repair zones

void ProjectileRocket::Impact(GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                              int surface)
{
    HitInfo record = MakeHit(hit, position, direction, normal, surface);
    {
        CurrentWorldScope scope(RocketGameWorld());
        ProcessHit(record);
    }
    m_age = 0.0f;
    Delete();
}

void ProjectileRocket::StartSail()
{
    DestroyPhysics();
    m_kind = 12;
    const qlr::Vector3 position = IGetTranslation();
    m_launchData.Origin = position;
    m_launchMatrix = IGetMatrix();
    m_seaLevel = position.z;
    PerishEffects::EnterWater(this, position, true, GetImpactManager());
    CreateTrail();
    if (!m_wake) {
        const CProjectileTemplate* row = RowOf(m_info);
        const CNavalVehicleWaveTemplate* wave = row ? row->WaveRef : nullptr;
        m_wake = std::make_unique<WakeEmitter>(wave && wave->ID != -1 ? wave : nullptr);
    }
    if (qlr::Instance* campaign = GetCampaign()) {
        static ScriptEvent onTorpedoActivated("OnTorpedoActivated");
        onTorpedoActivated.Raise(campaign, static_cast<qlr::Instance*>(this));
    }
    if (!IsFlightSoundPlaying())
        PlayLoop("sail");
    m_flags = static_cast<std::uint8_t>(m_flags & ~WATER_ENTRY_PENDING);
}

void ProjectileRocket::SetTargetRepairZone(int zone)
{
    if (!m_ownerPlayer)
        return;
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* controlled = session ? session->GetControlledOwner() : nullptr;
    const bool human = controlled && controlled->GetOwnerObject() == m_ownerPlayer;
    UnitOwner* side = human ? (session ? session->GetEnemyOwner() : nullptr) : controlled;
    qlr::Entity* carrier = side ? side->GetCarrierEntity() : nullptr;
    if (!carrier) {
        qlr::LogSeamF(3, "!!! Trying to aim Torpedo at non existing Carrier...");
        return;
    }
    if (carrier->GetWorld() != GetWorld()) {
        qlr::LogSeamF(3, "!!! Trying to aim Torpedo at Carrier in different world...");
        return;
    }
    RocketServices* services = RocketServices::Get();
    qlr::Vector3 point(0.0f, 0.0f, 0.0f);
    if (!services || !services->GetRepairZonePoint(carrier, zone, IGetTranslation(), point))
        return;
    float level = 0.0f;
    WaterLevel(level);
    point.z = level;
    m_repairZonePoint = point;
}

float ProjectileRocket::GetRemainingArcTime() const
{
    if (m_kind != 2 || !m_info || !(m_info->speed > 0.0f))
        return 0.0f;
    return (m_pathLength - m_pathProgress) / m_info->speed;
}

bool ProjectileRocket::WaterLevel(float& level) const
{
    qlr::BaseWorld* world = GetWorld();
    const qlr::WaterSurfaceRenderer* water = world ? world->GetWaterSurfaceRenderer() : nullptr;
    level = water ? water->GetWaterLevel() : 0.0f;
    return water != nullptr;
}

qlr::Vector3 ProjectileRocket::GetFlightDirection() const
{
    return m_kind == 4 ? m_extra : IGetMatrix().m[0];
}

// ---------------------------------------------------------------------------
// One frame, one tick, one contact

void ProjectileRocket::EOnFrame(qlr::Entity*, int)
{
    qlr::BaseWorld* world = GetWorld();
    Step(world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
}

bool ProjectileRocket::Step(float dt)
{
    if (IsWaterEntryPending()) {
        StartSail();
        return true;
    }
    bool detonate = IsDetonatePending();
    if (!detonate) {
        bool alive = true;
        switch (m_kind) {
        case 1:
        case 9:
            alive = FlyGuided(dt);
            break;
        case 14:
            alive = FlyTurnIn(dt);
            break;
        case 2:
        case 3:
            alive = FlyArc(dt);
            break;
        case 4:
        case 11:
            alive = FlyBallistic(dt);
            break;
        case 5:
        case 13:
            alive = FlyPhysics();
            break;
        case 12:
            alive = RunTorpedo(dt);
            break;
        default:
            break;
        }
        if (!alive)
            return false;

        if (m_kind != 12) {
            // Under the ground or the sea: something above within reach and
            // the rocket at or below it.
            const qlr::Vector3 position = IGetTranslation();
            qlr::MTrace probe;
            if (TracePath(position, position + qlr::Vector3(0.0f, 0.0f, PROBE_HEIGHT), PROBE_TRACE, probe) &&
                position.z <= probe.end.z) {
                if (m_kind == 13) {
                    m_flags |= WATER_ENTRY_PENDING;
                    return true;
                }
                ImpactFromTrace(qlr::Vector3(0.0f, 0.0f, -1.0f), &probe);
                return false;
            }
        }

        m_age += dt;
        detonate = m_age > m_lifetime;
    }
    if (detonate) {
        ImpactFromTrace(GetFlightDirection(), nullptr);
        return false;
    }

    UpdateTrail();
    if (IsNotifyEnabled()) {
        m_notifyTimer += dt;
        const CProjectileTemplate* row = RowOf(m_info);
        if (row && m_notifyTimer >= row->NotifyTime) {
            GameEntity* target = GetTarget();
            if (IsHoming() && target && target->IsInteractive())
                if (auto* warned = dynamic_cast<MissileWarned*>(target))
                    warned->WarnOfMissile(*this);
            m_notifyTimer = 0.0f;
        }
    }
    return true;
}

void ProjectileRocket::EOnTick(qlr::Entity*, int)
{
    if (m_kind != 1 || m_chasingDecoy)
        return;
    ImpactManager* impacts = GetImpactManager();
    qlr::Entity* decoy = impacts ? impacts->FindNearestDecoy(IGetTranslation(), 0.0f) : nullptr;
    m_decoy = qlr::EntityRef(decoy);
    m_chasingDecoy = decoy != nullptr;
}

void ProjectileRocket::EOnContact(qlr::Entity*, const qlr::Contact* contact)
{
    if (contact)
        OnContactAt(contact->m_Position);
}

void ProjectileRocket::OnContactAt(const qlr::Vector3& point)
{
    const CProjectileTemplate* row = RowOf(m_info);
    if ((m_rocketFlags & CONTACT_HANDLED) || IsDetonatePending() || !row || !row->OnContact)
        return;
    ClearEventMask(qlr::EV_CONTACT);
    m_rocketFlags |= CONTACT_HANDLED;
    const qlr::Vector3 position = IGetTranslation();
    m_extra = (point - position).Normalized();
    if (m_kind == 13) {
        qlr::BaseWorld* world = GetWorld();
        qlr::MTrace trace;
        trace.entity = this;
        trace.AddIgnore(this);
        trace.flags = ROCKET_TRACE;
        trace.entityMask = TRACE_LAYER;
        trace.value = TRACE_OPTION;
        if (world)
            world->TraceMove(nullptr, position, position + m_extra * CONTACT_PROBE, &trace);
        if (static_cast<int>(trace.surfaceFlags >> 24) == WATER_SURFACE) {
            m_flags |= WATER_ENTRY_PENDING;
            return;
        }
        // The body keeps moving until the next frame.
        m_flags |= DETONATE_PENDING;
        return;
    }
    if (qlr::PhysicsController* body = GetPhysics()) {
        body->SetActive(qlr::AS_DEACTIVATE);
        body->SetVelocity(qlr::Vector3(0.0f, 0.0f, 0.0f));
        body->SetAngularVelocity(qlr::Vector3(0.0f, 0.0f, 0.0f));
    }
    m_flags |= DETONATE_PENDING;
}

// ---------------------------------------------------------------------------
// The game entity's operations

int ProjectileRocket::Damage(float, GameEntity*)
{
    if (m_kind == 2)
        return 1;
    m_age = m_lifetime;
    return 0;
}

void ProjectileRocket::DestroyPhysics()
{
    Projectile::DestroyPhysics();
}

void* ProjectileRocket::GetSoundSet()
{
    return m_info ? m_info->soundSet : nullptr;
}

void ProjectileRocket::CleanUp()
{
    if (m_hammerheadPlayer) {
        if (RocketServices* services = RocketServices::Get())
            services->UnregisterHammerhead(m_hammerheadPlayer, this);
        m_hammerheadPlayer = nullptr;
    }
    Projectile::CleanUp();
    m_wake.reset();
    StopLoop();
    DestroyPhysics();
    ReleaseTrail();
}

// ---------------------------------------------------------------------------
// The game's players by number

std::uint8_t ProjectileRocket::PlayerNumber(qlr::Instance* player)
{
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* side = player && session ? session->FindPlayerByObject(player) : nullptr;
    if (!side)
        return NO_PLAYER;
    for (int number = 0; number < NO_PLAYER; ++number) {
        UnitOwner* at = session->GetPlayerByNumber(number);
        if (!at)
            break;
        if (at == side)
            return static_cast<std::uint8_t>(number);
    }
    return NO_PLAYER;
}

qlr::Instance* ProjectileRocket::PlayerOfNumber(std::uint8_t number)
{
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* side = session && number != NO_PLAYER ? session->GetPlayerByNumber(number) : nullptr;
    return side ? side->GetOwnerObject() : nullptr;
}

// ---------------------------------------------------------------------------
// The save block

void ProjectileRocket::Serialize(qlr::SerializeOutputAdapter& out)
{
    Projectile::Serialize(out);
    out.WriteUInt8(PlayerNumber(m_ownerPlayer));
    out.WriteUInt8(static_cast<std::uint8_t>(m_arcPhase));
    out.WriteBool(IsHoming());
    out.WriteBool(IsSailing());
    out.WriteBool((m_rocketFlags & CONTACT_HANDLED) != 0);
    out.WriteBool(IsNotifyEnabled());
    out.WriteFloat(m_age);
    out.WriteFloat(m_lifetime);
    out.WriteFloat(m_lastTargetDistance);
    out.WriteFloat(m_pathProgress);
    out.WriteFloat(m_pathLength);
    out.WriteFloat(m_notifyTimer);
    out.WriteFloat(m_flightTime);
    out.WriteFloat(m_verticalSpeed);
    out.WriteFloat(m_seaLevel);
    out.WriteVector3(m_extra);
    out.WriteVector3(m_targetOffset);
    out.WriteVector3(m_repairZonePoint);
    out.WriteVector3(m_horizontalVelocity);
    out.WriteMatrix43(m_launchMatrix);
    out.WriteBool(m_wake != nullptr);
    out.WriteBool(IsFlightSoundPlaying());
    qlr::PhysicsController* body = GetPhysics();
    out.WriteBool(body != nullptr);
    if (body) {
        out.WriteVector3(body->GetVelocity());
        out.WriteVector3(body->GetAngularVelocity());
    }
}

void ProjectileRocket::Serialize(qlr::SerializeInputAdapter& in)
{
    Projectile::Serialize(in);
    // The projectile's block refused leaves the rocket as it was.
    if (in.HasReadError())
        return;
    const std::uint8_t player = in.ReadUInt8();
    const std::uint8_t arcPhase = in.ReadUInt8();
    const bool homing = in.ReadBool();
    const bool sailing = in.ReadBool();
    const bool contactHandled = in.ReadBool();
    const bool notify = in.ReadBool();
    float values[9];
    for (float& value : values)
        value = in.ReadFloat();
    qlr::Vector3 extra, targetOffset, repairZonePoint, horizontalVelocity;
    in.ReadVector3(extra);
    in.ReadVector3(targetOffset);
    in.ReadVector3(repairZonePoint);
    in.ReadVector3(horizontalVelocity);
    qlr::Matrix43 launchMatrix(true);
    in.ReadMatrix43(launchMatrix);
    const bool wake = in.ReadBool();
    const bool sound = in.ReadBool();
    const bool body = in.ReadBool();
    qlr::Vector3 linear(0.0f, 0.0f, 0.0f), angular(0.0f, 0.0f, 0.0f);
    if (body) {
        in.ReadVector3(linear);
        in.ReadVector3(angular);
    }
    bool whole = !in.HasReadError() && arcPhase <= 5 && IsFinite(extra) && IsFinite(targetOffset) &&
                 IsFinite(repairZonePoint) && IsFinite(horizontalVelocity) &&
                 RocketFiniteMatrix(launchMatrix) && IsFinite(linear) && IsFinite(angular);
    // The distance of the last step starts as the largest float; no value
    // may be a NaN.
    for (const float value : values)
        whole = whole && !std::isnan(value);
    if (!whole) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Rocket record of %s cannot be read; the rocket keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "");
        return;
    }

    m_ownerPlayer = PlayerOfNumber(player);
    m_arcPhase = arcPhase;
    m_rocketFlags = static_cast<std::uint8_t>((homing ? HOMING : 0) | (sailing ? SAILING : 0) |
                                              (contactHandled ? CONTACT_HANDLED : 0) |
                                              (notify ? NOTIFY_ENABLED : 0));
    m_age = values[0];
    m_lifetime = values[1];
    m_lastTargetDistance = values[2];
    m_pathProgress = values[3];
    m_pathLength = values[4];
    m_notifyTimer = values[5];
    m_flightTime = values[6];
    m_verticalSpeed = values[7];
    m_seaLevel = values[8];
    m_extra = extra;
    m_targetOffset = targetOffset;
    m_repairZonePoint = repairZonePoint;
    m_horizontalVelocity = horizontalVelocity;
    m_launchMatrix = launchMatrix;
    // A rocket whose row is gone deletes itself; it gets nothing back.
    if (!m_info)
        return;
    if (wake && !m_wake) {
        const CProjectileTemplate* row = RowOf(m_info);
        const CNavalVehicleWaveTemplate* wave = row ? row->WaveRef : nullptr;
        m_wake = std::make_unique<WakeEmitter>(wave && wave->ID != -1 ? wave : nullptr);
    }
    if (sound && !IsFlightSoundPlaying())
        PlayLoop(m_kind == 12 ? "sail" : "flight");
    ShowModel();
    CreateTrail();
    if (body) {
        DestroyPhysics();
        CreateBody(linear, angular, true);
        // A body whose contact is still to come listens for it again.
        if (GetPhysics() && !contactHandled)
            SetEventMask(qlr::EV_CONTACT);
    }
}

} // namespace game
