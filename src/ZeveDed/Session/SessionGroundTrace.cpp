#include "ZeveDed/Session/SessionGroundTrace.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

SessionGroundTrace::SessionGroundTrace(game::GameEntity* self, bool partsOff, unsigned traceFlags)
    : m_self(self), m_carrier(self && partsOff ? self->GetCargoTransfer() : nullptr), m_partsOff(partsOff)
{
    flags = traceFlags;
    entityMask = qlr::TFL_SOLID;
    entity = self;
}

bool SessionGroundTrace::IsAttachedTo(const qlr::Entity* candidate, const qlr::Entity* root)
{
    if (!root)
        return false;
    // Hierarchies are shallow; the bound guards against a broken chain.
    unsigned depth = 0;
    for (const qlr::Entity* e = candidate; e && depth < 64; e = e->GetParent(), ++depth)
        if (e == root)
            return true;
    return false;
}

bool SessionGroundTrace::Filter(qlr::Entity* candidate)
{
    if (!qlr::MTrace::Filter(candidate) || candidate == m_self)
        return false;
    if (!m_partsOff)
        return true;
    return !IsAttachedTo(candidate, m_self) && !IsAttachedTo(candidate, m_carrier);
}

bool SessionGroundTrace::Run(qlr::BaseWorld* world, const qlr::Vector3& from, const qlr::Vector3& to,
                             game::GameEntity* self, bool partsOff, game::InteractiveSession::GroundHit& hit)
{
    if (!world)
        return false;
    SessionGroundTrace trace(self, partsOff);
    if (!world->TraceMove(nullptr, from, to, &trace))
        return false;
    hit.fraction = trace.fraction;
    hit.point = trace.end;
    hit.surface = int(trace.surfaceFlags >> 24);
    hit.terrain = false;
    for (unsigned i = 0; trace.hitEntity && i < world->GetTerrainsCount(); ++i) {
        const qlr::Terrain* terrain = world->GetTerrain(i);
        if (terrain && qlr::Entity::From(terrain->GetEntity()) == trace.hitEntity)
            hit.terrain = true;
    }
    return true;
}

bool SessionGroundTrace::RunAim(qlr::BaseWorld* world, const qlr::Vector3& from, const qlr::Vector3& to,
                                game::GameEntity* self, qlr::Entity* item, game::InteractiveSession::AimHit& hit)
{
    if (!world)
        return false;
    SessionGroundTrace trace(self, false, AimFlags);
    if (item)
        trace.AddIgnore(item);
    if (!world->TraceMove(nullptr, from, to, &trace))
        return false;
    hit.position = trace.end;
    hit.entity = trace.hitEntity == world->GetWorldEntity() ? nullptr
                                                            : dynamic_cast<game::GameEntity*>(trace.hitEntity);
    return true;
}
