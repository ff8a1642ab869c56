#include "ZeveDed/Entities/Projectiles/ProjectileLaser.h"

#include <algorithm>

#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Projectiles/ProjectileLauncher.h"
#include "ZeveDed/Entities/Projectiles/StreakQuads.h"
#include "ZeveDed/Entities/Projectiles/StreamSetUpCall.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_camera.h"

namespace game {

namespace {

// The ProjectileTrace row the impact record's Projectile row links as its
// tracer set-up; null for none or the dummy row.
const CProjectileTraceTemplate* LaserTracerSetUp(const ProjectileImpactInfo* info)
{
    const CProjectileTemplate* row = info ? info->templateRow : nullptr;
    const CProjectileTraceTemplate* tracer = row ? row->TracerSetupRef : nullptr;
    return tracer && tracer->ID != -1 ? tracer : nullptr;
}

// The game's world, where the beam is traced; the entity's own without a
// game (a bench that has only that world).
qlr::BaseWorld* LaserBeamWorld(const qlr::Entity& laser)
{
    const SessionFrame* frame = GetSessionFrame();
    qlr::BaseWorld* world = frame ? frame->GetGameWorld() : nullptr;
    return world ? world : laser.GetWorld();
}

} // namespace

ProjectileLaser::ProjectileLaser(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source) {}

ProjectileLaser::~ProjectileLaser() = default;

Projectile* ProjectileLaser::SpawnStream(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                                         const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    Projectile* made = NewInstance(cls);
    auto* laser = dynamic_cast<ProjectileLaser*>(made);
    if (!laser) {
        if (made)
            made->Delete();
        return nullptr;
    }
    laser->SetOwner(owner);
    laser->SetWeapon(weapon);
    laser->SetTarget(target);
    laser->Launch(launch, info);
    laser->SetBeam(launch.Origin, launch.EndPoint);
    return laser;
}

// ---------------------------------------------------------------------------
// The projectile's operations

void ProjectileLaser::Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    m_launchData.AssignLaunch(launch);
    m_info = info;
    m_kind = info ? static_cast<std::uint8_t>(info->kind) : 0;
    const CProjectileTraceTemplate* tracer = LaserTracerSetUp(info);
    if (tracer && tracer->TraceThrough)
        m_laserFlags = static_cast<std::uint8_t>(m_laserFlags & ~STOP_AT_HIT);
    // A row without a tracer set-up (or one that names no material) has no
    // look: its beam fires unseen.
    const CMaterialSourceTemplate* material = tracer ? tracer->MaterialRef : nullptr;
    const bool named = material && material->ID != -1 && !material->Material.empty();
    if (qlr::MeshObject* mesh = named ? StreakQuads::CreateMesh(1, material->Material.c_str()) : nullptr) {
        // The instance holds the mesh from here on.
        SetObject(mesh, nullptr);
        mesh->Release();
    }
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    Update();
}

void ProjectileLaser::SetBeam(const qlr::Vector3& start, const qlr::Vector3& end)
{
    qlr::BaseWorld* world = LaserBeamWorld(*this);
    qlr::MTrace trace;
    trace.flags = BEAM_TRACE_FLAGS;
    trace.entityMask = TRACE_LAYER;
    trace.value = TRACE_VALUE;
    const bool hit = world && world->TraceMove(nullptr, start, end, &trace) && trace.fraction < 1.0f;
    qlr::Vector3 p = hit && StopsAtHit() ? trace.end : end;
    qlr::Vector3 dir = p - start;
    float d = dir.Normalize();
    if (auto* weapon = dynamic_cast<ProjectileLauncher*>(GetWeapon())) {
        const float range = weapon->GetRange();
        if (range < d) {
            d = range;
            p = start + dir * range;
        }
    }
    m_start = start;
    m_end = p;
    m_dir = dir;
    m_maxLength = d;
    m_length = std::min(m_maxLength, qlr::Vector3::Distance(p, start));
}

void ProjectileLaser::AddShot(const LaunchRecord&)
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    Fire(GetOwner());
}

bool ProjectileLaser::Stop()
{
    m_laserFlags = static_cast<std::uint8_t>(m_laserFlags | STOPPED);
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    return true;
}

bool ProjectileLaser::IsActive()
{
    return (qlr::Entity::GetFlags() & qlr::TFL_VISIBLE) != 0;
}

void ProjectileLaser::AdvanceStream(GameEntity*, float)
{
    qlr::BaseWorld* world = GetWorld();
    const qlr::Vector3 camera = world ? world->GetCamera(0).m_Camera.m[3] : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float width = m_info ? m_info->width : 0.0f;
    StreakQuads::Build(m_start, m_start + m_dir * m_length, camera, width, m_vertices.data());
    if (qlr::MeshObject* mesh = GetMesh())
        StreakQuads::WritePositions(*mesh, m_vertices.data(), StreakQuads::VERTICES, this, true);
}

// ---------------------------------------------------------------------------
// Firing along the beam

void ProjectileLaser::Fire(GameEntity* owner)
{
    SetOwner(owner);
    qlr::uint flags = FIRE_TRACE_FLAGS;
    qlr::MTrace trace;
    trace.entity = GetWeapon();
    trace.flags = flags;
    trace.entityMask = TRACE_LAYER;
    trace.value = TRACE_VALUE;
    qlr::Vector3 from = m_start;
    qlr::Vector3 to = m_end + m_dir * 32.0f;
    qlr::BaseWorld* world = qlr::BaseWorld::Current() ? qlr::BaseWorld::Current() : GetWorld();
    m_lastTraces = 0;
    for (int i = 0; world && i < MAX_TRACES; ++i) {
        ++m_lastTraces;
        if (!world->TraceMove(nullptr, from, to, &trace) || !(trace.fraction < 1.0f))
            break;
        int surface = static_cast<int>(trace.surfaceFlags >> 24);
        if (surface >= SURFACE_KINDS)
            surface = 0;
        const bool water = surface == WATER_SURFACE;
        qlr::Entity* met = trace.hitEntity;
        if (water) {
            // The following traces no longer stop at the water surface.
            flags &= ~qlr::TRACE_WATER;
            from = trace.end;
            to = m_end + m_dir * 3200.0f + trace.direction * 3200.0f;
        }
        HitInfo hit = MakeHit(dynamic_cast<GameEntity*>(met), trace.end, trace.direction, trace.plane.normal,
                              surface, trace.bone);
        hit.damage = 1.0f;
        if (m_info && m_info->kind == IGNORE_PARTS_KIND)
            hit.flags |= HitInfo::FLAG_IGNORE_PARTS;
        ProcessHit(hit);
        if (!water)
            break;
        if (met)
            met->FilterNextTrace();
        trace = qlr::MTrace();
        trace.entity = owner;
        trace.flags = flags;
        trace.entityMask = TRACE_LAYER;
        trace.value = TRACE_VALUE;
    }
}

// ---------------------------------------------------------------------------
// The game entity's operations

qlr::MeshObject* ProjectileLaser::GetMesh() const
{
    qlr::VObject* object = GetVObject();
    return object && object->HasType(qlr::TYPEID_MESHOBJECT) ? static_cast<qlr::MeshObject*>(object) : nullptr;
}

void ProjectileLaser::CleanUp()
{
    SetObject(nullptr, nullptr);
    Projectile::CleanUp();
}

void ProjectileLaser::InitFromSource(const qlr::EntitySource* source)
{
    StreamSetUpCall::Post(this, source);
}

} // namespace game
