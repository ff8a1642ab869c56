// The rocket's flight laws: one frame of guided, turn-in, arc, ballistic
// and physics flight and of the torpedo run, each with its path trace and
// its detonation.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/WakeEmitter.h"
#include "ZeveDed/Entities/Projectiles/ProjectileRocket.h"
#include "ZeveDed/Entities/Projectiles/RocketServices.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"

namespace game {

namespace {

float FlightDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return (b - a).Length();
}

qlr::Vector3 FlightLerp(const qlr::Vector3& a, const qlr::Vector3& b, float t)
{
    return a + (b - a) * t;
}

// The rotation of a matrix as a quaternion.
qlr::Quaternion RotationOf(const qlr::Matrix43& m)
{
    return qlr::Quaternion::FromMatrix(m.GetMatrix33()).Normalized();
}

// The matrix of the spherical interpolation by t between two rotations,
// placed at position.
qlr::Matrix43 Interpolated(const qlr::Matrix43& from, const qlr::Matrix43& to, float t, const qlr::Vector3& position)
{
    qlr::Matrix43 m(true);
    m.SetQuaternion(qlr::Quaternion::Slerp(RotationOf(from), RotationOf(to), t).Normalized());
    m.m[3] = position;
    return m;
}

void RaiseGameEvent(const char* name)
{
    if (GameSession* game = GetGame())
        game->OnGameEvent(name);
}

} // namespace

// ---------------------------------------------------------------------------
// What the laws share

bool ProjectileRocket::TracePath(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags,
                                 qlr::MTrace& trace) const
{
    trace.entity = nullptr;
    trace.flags = flags;
    trace.entityMask = TRACE_LAYER;
    trace.value = TRACE_OPTION;
    qlr::BaseWorld* world = GetWorld();
    const bool met = world && world->TraceMove(nullptr, from, to, &trace);
    if (!met || !(trace.fraction < 1.0f)) {
        // A miss ends at the end point and names the world entity.
        trace.fraction = 1.0f;
        trace.end = to;
        trace.hitEntity = world ? world->GetWorldEntity() : nullptr;
        return false;
    }
    return true;
}

bool ProjectileRocket::AcceptsHit(const qlr::MTrace& trace, bool torpedo) const
{
    auto* entity = dynamic_cast<GameEntity*>(trace.hitEntity);
    if (!entity)
        return !torpedo;
    return entity->GetOwnerEntity() != GetOwner();
}

void ProjectileRocket::MoveAlong(const qlr::Vector3& step)
{
    qlr::Matrix43 m(true);
    LookAtMatrix(m, step.Normalized(), IGetTranslation() + step, 0.0f);
    SetMatrix(m);
    Update();
}

qlr::Vector3 ProjectileRocket::TargetOrEndPoint() const
{
    if (GameEntity* target = GetTarget())
        return target->IGetTranslation() + m_targetOffset;
    return m_launchData.EndPoint;
}

qlr::Vector3 ProjectileRocket::GuidedPoint()
{
    if (!m_chasingDecoy)
        return TargetOrEndPoint();
    qlr::Entity* decoy = m_decoy.Get();
    ImpactManager* impacts = GetImpactManager();
    if (decoy && impacts && impacts->HasDecoy(decoy)) {
        auto* held = dynamic_cast<GameEntity*>(decoy);
        qlr::Instance* decoyPlayer = held ? held->GetPlayer() : nullptr;
        // A decoy of the rocket's own player is never chased.
        if (m_ownerPlayer && m_ownerPlayer != decoyPlayer)
            return decoy->IGetTranslation();
        return m_launchData.EndPoint;
    }
    m_decoy = qlr::EntityRef();
    m_chasingDecoy = false;
    return m_launchData.EndPoint;
}

qlr::Vector3 ProjectileRocket::TorpedoPoint() const
{
    if (!(m_repairZonePoint == qlr::Vector3(0.0f, 0.0f, 0.0f)))
        return m_repairZonePoint;
    return TargetOrEndPoint();
}

qlr::Vector3 ProjectileRocket::HomingStep(const qlr::Vector3& point, qlr::Vector3& direction, float step,
                                          bool torpedo)
{
    const qlr::Vector3 position = IGetTranslation();
    const float homing = m_info ? m_info->homing : 0.0f;
    const float k = torpedo ? HOMING_SCALE : (1.0f - homing) * HOMING_SCALE;
    float m = FlightDistance(m_launchData.Origin, position) * k;
    const float u = std::max(FlightDistance(m_launchData.Origin, point), MIN_GUIDE_DISTANCE);
    if (torpedo)
        m = std::min(m, u);
    float v = std::clamp(m / u, BLEND_LOW, BLEND_HIGH) - BLEND_LOW;
    if (homing < v) {
        // Guidance ends for good: straight on along the present heading.
        m_launchData.Origin = position;
        m_launchData.EndPoint = m_launchData.Origin + IGetMatrix().m[0] * STRAIGHT_REACH;
        direction = (m_launchData.EndPoint - m_launchData.Origin).Normalized();
        v = 0.0f;
        m_rocketFlags &= static_cast<std::uint8_t>(~HOMING);
    }
    const qlr::Vector3 toward = point - position;
    // The point is closer than one step: this frame still blends.
    if (IsHoming() && step * step > toward.LengthSquared())
        m_rocketFlags &= static_cast<std::uint8_t>(~HOMING);
    return toward.Normalized() * (step * v) + direction * (step * (1.0f - v));
}

// ---------------------------------------------------------------------------
// Guided flight (kinds 1 and 9)

bool ProjectileRocket::FlyGuided(float dt)
{
    const float speed = m_info ? m_info->speed : 0.0f;
    const qlr::Vector3 point = GuidedPoint();
    qlr::Vector3 direction = (m_launchData.EndPoint - m_launchData.Origin).Normalized();
    const qlr::Vector3 position = IGetTranslation();
    qlr::MTrace trace;
    const bool hit = TracePath(position, position + direction * (speed * dt * 1.1f), ROCKET_TRACE, trace);
    const float distance = FlightDistance(position, point);
    if (hit && AcceptsHit(trace, false)) {
        ImpactFromTrace(GetFlightDirection(), &trace);
        return false;
    }
    if ((distance >= m_lastTargetDistance && distance < PROXIMITY && GetTarget()) || distance == 0.0f) {
        ImpactFromTrace(GetFlightDirection(), &trace);
        return false;
    }
    m_lastTargetDistance = distance;
    const float step = (speed + m_extra.x) * dt;
    const qlr::Vector3 move = IsHoming() ? HomingStep(point, direction, step, false) : direction * step;
    MoveAlong(move);
    return true;
}

// ---------------------------------------------------------------------------
// Turn-in flight (kind 14)

bool ProjectileRocket::FlyTurnIn(float dt)
{
    const float speed = m_info ? m_info->speed : 0.0f;
    const qlr::Vector3 direction = (m_launchData.EndPoint - m_launchData.Origin).Normalized();
    const qlr::Vector3 position = IGetTranslation();
    const qlr::Vector3 next = position + direction * (speed * dt * 1.1f);
    const float length = FlightDistance(m_launchData.Origin, m_launchData.EndPoint);
    const float t =
        length > 0.0f ? std::clamp(FlightDistance(m_launchData.Origin, next), 0.0f, length) / length : 0.0f;
    qlr::Matrix43 along(true);
    LookAtMatrix(along, direction, next, 0.0f);
    const qlr::Matrix43 turned = Interpolated(m_launchMatrix, along, t, next);

    qlr::MTrace trace;
    const bool hit = TracePath(position, next, ROCKET_TRACE, trace);
    if ((hit || t >= 1.0f) && AcceptsHit(trace, false)) {
        ImpactFromTrace(GetFlightDirection(), &trace);
        return false;
    }
    const float distance = FlightDistance(m_launchData.Origin, next);
    if ((distance >= m_lastTargetDistance && distance < PROXIMITY && GetTarget()) || distance == 0.0f) {
        ImpactFromTrace(GetFlightDirection(), &trace);
        return false;
    }
    SetMatrix(turned);
    Update();
    if (GetTarget())
        m_kind = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Arc flight (kind 2 the hammerhead, kind 3 the energy orb)

float ProjectileRocket::ArcPathLength() const
{
    const CProjectileTemplate* row = m_info ? m_info->templateRow : nullptr;
    const float low = row ? row->MinElevation * UNITS_PER_METRE : 0.0f;
    const float high = row ? row->MaxElevation * UNITS_PER_METRE : 0.0f;
    const qlr::Vector3& origin = m_launchData.Origin;
    const qlr::Vector3& end = m_launchData.EndPoint;
    const float across = std::hypot(end.x - origin.x, end.y - origin.y);
    const float height = origin.z + high;
    return low + (high - low) + PI * across + std::fabs(height - end.z);
}

bool ProjectileRocket::FlyArc(float dt)
{
    const float speed = m_info ? m_info->speed : 0.0f;
    const CProjectileTemplate* row = m_info ? m_info->templateRow : nullptr;
    const float low = row ? row->MinElevation * UNITS_PER_METRE : 0.0f;
    const float high = row ? row->MaxElevation * UNITS_PER_METRE : 0.0f;
    const qlr::Vector3& origin = m_launchData.Origin;
    const qlr::Vector3& end = m_launchData.EndPoint;
    const float height = origin.z + high;
    // The four segments: their ends and lengths.
    const qlr::Vector3 from[4] = {origin, origin + qlr::Vector3(0.0f, 0.0f, low),
                                  qlr::Vector3(origin.x, origin.y, height), qlr::Vector3(end.x, end.y, height)};
    const qlr::Vector3 to[4] = {from[1], from[2], from[3], end};
    const float lengths[4] = {low, high - low, PI * std::hypot(end.x - origin.x, end.y - origin.y),
                              std::fabs(height - end.z)};
    float starts[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        starts[i + 1] = starts[i] + lengths[i];

    m_pathProgress += speed * dt;
    auto share = [&](int segment) {
        const float length = lengths[segment];
        if (!(length > 0.0f))
            return 1.0f;
        return (std::clamp(m_pathProgress, starts[segment], starts[segment + 1]) - starts[segment]) / length;
    };
    switch (m_arcPhase) {
    case 0:
        m_arcPhase = 1;
        return true;
    case 1:
    case 2:
    case 4: {
        const int segment = m_arcPhase == 1 ? 0 : m_arcPhase == 2 ? 1 : 3;
        qlr::Matrix43 m(true);
        LookAtMatrix(m, (to[segment] - from[segment]).Normalized(), FlightLerp(from[segment], to[segment], share(segment)),
                     0.0f);
        SetMatrix(m);
        Update();
        if (m_pathProgress >= starts[segment + 1])
            m_arcPhase = m_arcPhase == 4 ? 5 : m_arcPhase + 1;
        return true;
    }
    case 3: {
        const float t = share(2);
        const float f = (1.0f - std::cos(PI * t)) * 0.5f;
        float rise = std::sin(PI * t) * lengths[2] * 0.5f;
        if (m_kind == 3)
            rise *= ORB_ARC;
        qlr::Vector3 next = FlightLerp(from[2], to[2], f);
        next.z = height + rise;
        MoveAlong(next - IGetTranslation());
        if (m_pathProgress >= starts[3])
            m_arcPhase = 4;
        else if (m_kind == 3 && FlightDistance(IGetTranslation(), end) < ORB_REACH)
            m_arcPhase = 5;
        return true;
    }
    default:
        DetonateArc();
        return false;
    }
}

void ProjectileRocket::DetonateArc()
{
    RocketServices* services = RocketServices::Get();
    GameEntity* centre = services ? services->GetCommandCenter() : nullptr;
    const qlr::Vector3 up(0.0f, 0.0f, 1.0f);
    const SurfaceTable* table = m_info ? m_info->surfaceTable : nullptr;
    qlr::XSoundset* sounds = m_info ? m_info->soundSet : nullptr;
    const qlr::Vector3 at = m_kind == 3 ? IGetTranslation() : m_launchData.EndPoint;
    HitInfo blast(centre, GetOwner(), GetWeapon(), m_info, at, up, up, m_launchData.DamageValue, table, 2, sounds,
                  false, false, -1);
    ProcessHit(blast);
    if (m_kind == 3) {
        if (services && m_ownerPlayer)
            services->StrikeMarkedTarget(m_ownerPlayer, IGetTranslation());
        RaiseGameEvent("energyorbimpact");
    } else {
        RaiseGameEvent("hammerheadimpact");
        if (centre && services && !services->IsCommandCenterInFirstStates(centre)) {
            HitInfo strike(centre, GetOwner(), nullptr, m_info, centre->IGetTranslation(),
                           qlr::Vector3(0.0f, 0.0f, -1.0f), up, services->GetCommandCenterHitPoints(centre), table,
                           1, sounds, false, false, -1);
            strike.flags |= HitInfo::FLAG_OWNER;
            centre->Hurt(strike, 1.0f);
        }
    }
    Delete();
}

// ---------------------------------------------------------------------------
// Ballistic flight (kinds 4 and 11) and physics flight (5 and 13)

void ProjectileRocket::DeriveBallisticLaunch()
{
    const qlr::Vector3 p = (m_launchData.EndPoint - m_launchData.Origin).Normalized();
    const qlr::Vector3 f = qlr::Vector3(p.x, p.y, 0.0f).Normalized();
    float pitch = std::acos(qlr::Vector3::Dot(p, f));
    if (p == f || !std::isfinite(pitch))
        pitch = 0.0f;
    if (p.z < 0.0f)
        pitch = -pitch;
    const float impulse = m_info ? m_info->impulse : 0.0f;
    m_flightTime = 0.0f;
    m_horizontalVelocity = f * (std::cos(pitch) * impulse);
    m_verticalSpeed = std::sin(pitch) * impulse;
}

bool ProjectileRocket::FlyBallistic(float dt)
{
    const float weight = m_info ? m_info->weight : 0.0f;
    m_flightTime += dt;
    const float vertical = m_verticalSpeed - m_flightTime * (weight * GRAVITY);
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetVelocity((m_horizontalVelocity + qlr::Vector3(0.0f, 0.0f, vertical)) * UNITS_PER_METRE);
    return true;
}

bool ProjectileRocket::FlyPhysics()
{
    if (m_kind != 13)
        return true;
    float level = 0.0f;
    WaterLevel(level);
    if (level >= IGetTranslation().z) {
        StopSound(m_flightSound);
        m_flags |= WATER_ENTRY_PENDING;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The torpedo run (kind 12)

bool ProjectileRocket::RunTorpedo(float dt)
{
    float level = 0.0f;
    if (WaterLevel(level) && level > m_seaLevel)
        m_seaLevel += (level - m_seaLevel) * std::clamp(dt, 0.0f, 1.0f);
    else
        m_seaLevel = 0.0f;

    if (m_flightTime < DIVE_TIME) {
        m_flightTime = std::min(m_flightTime + dt, DIVE_TIME);
        const float t = m_flightTime / DIVE_TIME;
        qlr::Vector3 position = m_launchMatrix.m[3];
        position.z = -std::sin(PI * t) * DIVE_DEPTH;
        // Level: the launch's heading and roll with no pitch. GetAngles
        // gives (heading, pitch, roll); SetAngles takes the pitch first and
        // the heading second, and gives back (10, 20, 30) as (20, 10, 30).
        const qlr::Vector3 angles = m_launchMatrix.GetAngles();
        qlr::Matrix43 level(true);
        level.SetAngles(qlr::Vector3(0.0f, angles.x, angles.z));
        SetMatrix(Interpolated(m_launchMatrix, level, t, position));
        Update();
        return true;
    }
    if (m_wake)
        m_wake->Update(IGetMatrix(), 1.0f, m_launchData.TorpedoSpeed);
    if (!IsSailing()) {
        m_rocketFlags |= SAILING;
        m_launchData.Origin.z = m_seaLevel;
        m_launchData.EndPoint.z = m_seaLevel;
        m_launchData.TorpedoSpeed = 0.0f;
        qlr::Vector3 at = IGetTranslation();
        at.z = m_seaLevel;
        SetOrigin(at);
        Update();
        return true;
    }

    const float speed = m_info ? m_info->speed : 0.0f;
    const qlr::Vector3 point = TorpedoPoint();
    qlr::Vector3 direction = (m_launchData.EndPoint - m_launchData.Origin).Normalized();
    direction.z = 0.0f;
    const qlr::Vector3 position = IGetTranslation();
    qlr::MTrace trace;
    const bool hit = TracePath(position, position + direction * (speed * dt * 1.1f), TORPEDO_TRACE, trace);
    const float distance = FlightDistance(position, point);
    const bool fuse =
        (distance >= m_lastTargetDistance && distance < PROXIMITY && GetTarget()) || distance == 0.0f;
    if ((hit && AcceptsHit(trace, true)) || fuse) {
        if (qlr::Instance* campaign = GetCampaign()) {
            auto* met = dynamic_cast<GameEntity*>(trace.hitEntity);
            static ScriptEvent onTorpedoHitTarget("OnTorpedoHitTarget");
            onTorpedoHitTarget.Raise(campaign, static_cast<qlr::Instance*>(this),
                                     static_cast<qlr::Instance*>(met && met->IsInteractive() ? met : nullptr));
        }
        ImpactFromTrace(GetFlightDirection(), &trace);
        return false;
    }
    m_lastTargetDistance = distance;
    // Frame-bound: 10 more every frame, whatever the frame's length.
    m_launchData.TorpedoSpeed = std::min(m_launchData.TorpedoSpeed + TORPEDO_GAIN, speed);
    const float step = m_launchData.TorpedoSpeed * dt;
    const qlr::Vector3 move = IsHoming() ? HomingStep(point, direction, step, true) : direction * step;
    MoveAlong(move);
    return true;
}

} // namespace game
