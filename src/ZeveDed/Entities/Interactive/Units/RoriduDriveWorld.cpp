#include "ZeveDed/Entities/Interactive/Units/RoriduDriveWorld.h"

#include "AILib/Object.h"
#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "physicsapi/qlr_physics.h"
#include "script/qlr_scriptclass.h"
#include "terrain/qlr_intersectedtriangle.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_worldrenderers.h"

namespace game {

namespace {

// The probes look only at entities with this flag.
constexpr qlr::uint kProbeFlag = 2;
// The box query's flags, the terrains' visibility mode and the rays'
// trace flags (world and entities; the front ray also 32).
constexpr qlr::uint kBoxQueryFlags = 3;
constexpr qlr::uint kTerrainMode = 2;
constexpr qlr::uint kFrontTraceFlags = 112;
constexpr qlr::uint kRearTraceFlags = 80;

bool IsOfClass(const qlr::Entity* entity, const char* name)
{
    const qlr::Class* cls = entity ? entity->GetClass() : nullptr;
    return cls && cls->IsInherited(name);
}

UnitOwner* OwnerOf(const Roridu& vehicle)
{
    const EntityBasic* record = vehicle.GetOwner();
    return record ? record->GetPlayer() : nullptr;
}

// The box probe: anything in the way that is not the vehicle's own.
class ProbeBoxFinder : public qlr::EntityIterator {
public:
    explicit ProbeBoxFinder(const RoriduDriveWorld& world) : m_world(world) {}
    bool FilterEntity(const qlr::Entity* entity) override
    {
        return entity && !m_world.BelongsToVehicle(entity) && entity->IsFlagSet(kProbeFlag) &&
               (IsOfClass(entity, "SModel") || IsOfClass(entity, "CPart") ||
                IsOfClass(entity, "InteractiveEntity"));
    }
    bool OnEntity(qlr::Entity*) override
    {
        found = true;
        return false;
    }
    bool found = false;

private:
    const RoriduDriveWorld& m_world;
};

// The rays pass the vehicle's own entities and those without the flag.
class ProbeTrace : public qlr::MTrace {
public:
    explicit ProbeTrace(const RoriduDriveWorld& world) : m_world(world) {}
    bool Filter(qlr::Entity* entity) override
    {
        return qlr::MTrace::Filter(entity) && entity && entity->IsFlagSet(kProbeFlag) &&
               !m_world.BelongsToVehicle(entity);
    }

private:
    const RoriduDriveWorld& m_world;
};

} // namespace

bool RoriduDriveWorld::BelongsToVehicle(const qlr::Entity* entity) const
{
    for (const qlr::Entity* at = entity; at; at = at->GetParent())
        if (at == m_vehicle)
            return true;
    return false;
}

bool RoriduDriveWorld::HasPhysics() const
{
    return m_vehicle->GetPhysics() != nullptr;
}

float RoriduDriveWorld::GetMass() const
{
    qlr::PhysicsController* physics = m_vehicle->GetPhysics();
    return physics ? physics->GetMass() : 0.0f;
}

void RoriduDriveWorld::ApplyImpulse(const qlr::Vector3& impulse)
{
    if (qlr::PhysicsController* physics = m_vehicle->GetPhysics())
        physics->ApplyImpulse(impulse);
}

qlr::Vector3 RoriduDriveWorld::GetTranslation() const
{
    return m_vehicle->IGetTranslation();
}

bool RoriduDriveWorld::GetComponentPosition(int index, qlr::Vector3& out) const
{
    int seen = 0;
    for (const qlr::Entity* child = m_vehicle->GetChildren(); child; child = child->GetSibling()) {
        if (!IsOfClass(child, "Component"))
            continue;
        if (seen++ == index) {
            out = child->IGetTranslation();
            return true;
        }
    }
    return false;
}

bool RoriduDriveWorld::GetCarrier(qlr::Vector3& translation, float& telemetryRange) const
{
    const UnitOwner* owner = OwnerOf(*m_vehicle);
    const qlr::Entity* carrier = owner ? owner->GetCarrierEntity() : nullptr;
    if (!carrier)
        return false;
    translation = carrier->IGetTranslation();
    telemetryRange = owner->GetCarrierTelemetryRange();
    return true;
}

bool RoriduDriveWorld::IsBoxFree(const qlr::Vector3& centre, const qlr::Vector3& size, const qlr::Matrix33& axes)
{
    qlr::BaseWorld* world = m_vehicle->GetWorld();
    if (!world)
        return true;
    const qlr::Vector3 half = size * 0.5f;
    const qlr::AAB box(half.Negated(), half);
    const qlr::Matrix43 placement(axes, centre);
    ProbeBoxFinder finder(*this);
    world->QueryEntitiesByOBB(nullptr, box, placement, &finder, kBoxQueryFlags);
    return !finder.found;
}

bool RoriduDriveWorld::TraceTerrains(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& point,
                                     qlr::Vector3& normal)
{
    const qlr::BaseWorld* world = m_vehicle->GetWorld();
    if (!world)
        return false;
    for (qlr::uint i = 0; i < world->GetTerrainsCount(); ++i) {
        const qlr::Terrain* terrain = world->GetTerrain(i);
        qlr::IntersectedTriangle hit;
        if (terrain && terrain->IsPointVisibleWC(from, to, hit, kTerrainMode) == qlr::TERRVIS_HIDDEN) {
            point = hit.point;
            // The plane's normal comes unscaled from the triangle's edges.
            normal = hit.plane.normal.Normalized();
            return true;
        }
    }
    return false;
}

RoriduDriveBody::RayHit RoriduDriveWorld::TraceRay(const qlr::Vector3& from, const qlr::Vector3& to, bool front)
{
    RayHit result;
    qlr::BaseWorld* world = m_vehicle->GetWorld();
    if (!world)
        return result;
    ProbeTrace trace(*this);
    trace.flags = front ? kFrontTraceFlags : kRearTraceFlags;
    trace.entityMask = 0xFFFFFFFFu;
    trace.fraction = 1.0f;
    trace.AddIgnore(m_vehicle);
    world->TraceMove(nullptr, from, to, &trace);
    if (!(trace.fraction < 1.0f))
        return result;
    result.fraction = trace.fraction;
    result.point = from + (to - from) * trace.fraction;
    result.normal = trace.plane.normal.Normalized();
    const qlr::Entity* hit = trace.hitEntity;
    if (IsOfClass(hit, "func_terrain")) {
        result.kind = HitKind::Terrain;
    } else if (IsOfClass(hit, "InteractiveEntity")) {
        result.kind = HitKind::Interactive;
        if (auto* entity = dynamic_cast<InteractiveEntity*>(const_cast<qlr::Entity*>(hit))) {
            const Object* object = AIObjectOf(entity);
            result.aiSerial = object ? object->GetSerial() : 0u;
            result.isUnit = entity->IsUnit();
        }
    } else if (IsOfClass(hit, "StaticModelNoObstacle")) {
        result.kind = HitKind::NoObstacle;
    }
    return result;
}

} // namespace game
