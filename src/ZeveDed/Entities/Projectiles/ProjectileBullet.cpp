#include "ZeveDed/Entities/Projectiles/ProjectileBullet.h"

#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Projectiles/StreakQuads.h"
#include "ZeveDed/Entities/Projectiles/StreamSetUpCall.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_camera.h"

namespace game {

namespace {

constexpr float kBulletTwoPi = 6.28318530717958647692f;

// Uniform in [low, high) from the game's generator.
float BulletDraw(float low, float high)
{
    return low + (high - low) * static_cast<float>(RandomValue()) / 32768.0f;
}

// p rotated about the unit axis by the angle (radians).
qlr::Vector3 BulletRotate(const qlr::Vector3& p, const qlr::Vector3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const qlr::Vector3 along = axis * qlr::Vector3::Dot(axis, p);
    return along + (p - along) * c + qlr::Vector3::Cross(axis, p) * s;
}

} // namespace

ProjectileBullet::ProjectileBullet(const qlr::Class* cls, const qlr::EntitySource* source) : Projectile(cls, source)
{
    SetFlags(qlr::TFL_VISIBLE);
    SetEventMask(qlr::EV_FRAME | qlr::EV_INIT);
}

ProjectileBullet::~ProjectileBullet() = default;

Projectile* ProjectileBullet::SpawnStream(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                                          const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    if (launch.Origin == launch.EndPoint)
        return nullptr;
    Projectile* made = NewInstance(cls);
    auto* bullet = dynamic_cast<ProjectileBullet*>(made);
    if (!bullet) {
        if (made)
            made->Delete();
        return nullptr;
    }
    bullet->SetOwner(owner);
    bullet->SetWeapon(weapon);
    bullet->SetTarget(target);
    bullet->Launch(launch, info);
    return bullet;
}

// ---------------------------------------------------------------------------
// The projectile's operations

void ProjectileBullet::Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info)
{
    m_launchData.AssignLaunch(launch);
    m_info = info;
    m_kind = info ? static_cast<std::uint8_t>(info->kind) : 0;
    if (qlr::MeshObject* mesh = StreakQuads::CreateMesh(SHOTS, MATERIAL)) {
        // The instance holds the mesh from here on.
        SetObject(mesh, nullptr);
        mesh->Release();
    }
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    Update();
}

void ProjectileBullet::AddShot(const LaunchRecord& launch)
{
    if (m_nextShot == STOPPED) {
        SetEventMask(qlr::EV_FRAME);
        SetFlags(qlr::TFL_VISIBLE, true);
        m_nextShot = 0;
    }
    BulletShot& shot = m_shots[static_cast<std::size_t>(m_nextShot)];
    shot.Progress = 0.0f;

    // The spread grows with the distance: at 3200 units its offset reaches
    // the weapon's spread. The angle is drawn before the radius.
    qlr::Vector3 end = launch.EndPoint;
    const qlr::Vector3 aim = launch.EndPoint - launch.Origin;
    const float r = aim.Length() / SPREAD_DISTANCE * GetWeaponSpread();
    const float angle = BulletDraw(-kBulletTwoPi, kBulletTwoPi);
    const float radius = BulletDraw(0.0f, r);
    end += BulletRotate(qlr::Vector3(0.0f, 0.0f, radius), aim.Normalized(), angle);

    qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    qlr::MTrace trace;
    trace.entity = GetOwner();
    trace.flags = TRACE_FLAGS;
    trace.entityMask = TRACE_LAYER;
    trace.value = TRACE_VALUE;
    if (world && world->TraceMove(nullptr, launch.Origin, end, &trace) && trace.fraction < 1.0f) {
        end = trace.end;
        int surface = static_cast<int>(trace.surfaceFlags >> 24);
        if (surface >= SURFACE_KINDS)
            surface = 0;
        HitInfo hit = MakeHit(dynamic_cast<GameEntity*>(trace.hitEntity), trace.end, trace.direction,
                              trace.plane.normal, surface, trace.bone);
        hit.damage = launch.DamageValue;
        ProcessHit(hit);
    }

    shot.Start = launch.Origin;
    shot.End = end;
    shot.Dir = end - launch.Origin;
    shot.PathLength = shot.Dir.Normalize();
    shot.LauncherVelocity = launch.Extra;
    m_nextShot = (m_nextShot + 1) % SHOTS;
}

bool ProjectileBullet::Stop()
{
    m_nextShot = STOPPED;
    return true;
}

// ---------------------------------------------------------------------------
// The frame

void ProjectileBullet::EOnFrame(qlr::Entity*, int)
{
    qlr::BaseWorld* world = GetWorld();
    const float dt = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
    const qlr::Vector3 camera = world ? world->GetCamera(0).m_Camera.m[3] : qlr::Vector3(0.0f, 0.0f, 0.0f);
    Step(dt, camera);
}

void ProjectileBullet::Step(float dt, const qlr::Vector3& camera)
{
    bool live = false;
    for (std::size_t i = 0; i < m_shots.size(); ++i) {
        BulletShot& shot = m_shots[i];
        qlr::Vector3* out = &m_vertices[i * StreakQuads::VERTICES];
        if (!shot.IsLive()) {
            for (unsigned v = 0; v < StreakQuads::VERTICES; ++v)
                out[v] = shot.Start;
            continue;
        }
        live = true;
        DrawSlot(shot, dt, camera, out);
    }
    if (!live && m_nextShot == STOPPED) {
        Sleep();
        return;
    }
    WriteMesh();
    const float speed = m_info ? m_info->speed : 0.0f;
    for (BulletShot& shot : m_shots)
        if (shot.IsLive())
            shot.Progress += dt * speed + dt * shot.LauncherVelocity.x;
}

void ProjectileBullet::DrawSlot(BulletShot& shot, float dt, const qlr::Vector3& camera, qlr::Vector3* out) const
{
    const float length = m_info ? m_info->length : 0.0f;
    const float width = m_info ? m_info->width : 0.0f;
    const float speed = m_info ? m_info->speed : 0.0f;
    const float total = shot.PathLength + length;
    if (total <= shot.Progress) {
        shot.PathLength = length;
        shot.Start = shot.End;
        shot.Dir = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    qlr::Vector3 head;
    qlr::Vector3 tail;
    if (shot.Progress <= length) {
        tail = shot.Start;
        head = shot.Start + shot.Dir * shot.Progress;
        // A new streak grows at twice the speed until it is whole.
        if (!(shot.Start == shot.End))
            shot.Progress += dt * speed;
    } else if (shot.Progress >= shot.PathLength) {
        head = shot.End;
        tail = shot.End - shot.Dir * (total - shot.Progress);
    } else {
        head = shot.Start + shot.Dir * shot.Progress;
        tail = head - shot.Dir * length;
    }
    StreakQuads::Build(tail, head, camera, width, out);
    if (total <= shot.Progress)
        shot.Progress = BulletShot::FREE;
}

void ProjectileBullet::WriteMesh()
{
    if (qlr::MeshObject* mesh = GetMesh())
        StreakQuads::WritePositions(*mesh, m_vertices.data(), MESH_VERTICES, this, false);
}

void ProjectileBullet::Sleep()
{
    const qlr::Vector3 at = m_shots[0].Start;
    for (BulletShot& shot : m_shots) {
        shot.Start = at;
        shot.End = at;
        shot.Dir = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    m_vertices.fill(at);
    WriteMesh();
    ClearFlags(qlr::TFL_VISIBLE, true);
    ClearEventMask(qlr::EV_FRAME);
    ClearFlags(qlr::TFL_ACTIVE);
}

// ---------------------------------------------------------------------------
// The game entity's operations

qlr::MeshObject* ProjectileBullet::GetMesh() const
{
    qlr::VObject* object = GetVObject();
    return object && object->HasType(qlr::TYPEID_MESHOBJECT) ? static_cast<qlr::MeshObject*>(object) : nullptr;
}

void ProjectileBullet::CleanUp()
{
    SetObject(nullptr, nullptr);
    Projectile::CleanUp();
}

void ProjectileBullet::InitFromSource(const qlr::EntitySource* source)
{
    StreamSetUpCall::Post(this, source);
}

} // namespace game
