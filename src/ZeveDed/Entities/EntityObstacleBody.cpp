#include "ZeveDed/Entities/EntityObstacleBody.h"

#include <cfloat>

#include "ZeveDed/Entities/GameEntity.h"
#include "world/qlr_brush.h"
#include "world/qlr_world.h"

namespace game {

namespace {

const qlr::AAB kNoBox(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);

} // namespace

EntityObstacleBody::EntityObstacleBody(GameEntity& entity, ReferenceAnchor& anchor) : m_entity(&entity)
{
    m_anchor.Set(&anchor);
}

GameEntity* EntityObstacleBody::GetEntity() const
{
    return m_anchor ? m_entity : nullptr;
}

void EntityObstacleBody::GetBoundBox(qlr::AAB& out) const
{
    GameEntity* entity = GetEntity();
    out = entity ? entity->ComputeBoundBox() : kNoBox;
}

void EntityObstacleBody::GetVisualBox(qlr::AAB& out) const
{
    const GameEntity* entity = GetEntity();
    out = entity ? entity->GetBBox() : kNoBox;
}

void EntityObstacleBody::GetMatrix(qlr::Matrix43& out) const
{
    if (const GameEntity* entity = GetEntity()) {
        out = entity->IGetMatrix();
        return;
    }
    out.SetIdentity();
}

qlr::Vector3 EntityObstacleBody::GetTranslation() const
{
    const GameEntity* entity = GetEntity();
    return entity ? entity->IGetTranslation() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

float EntityObstacleBody::GetPitchAngle() const
{
    const GameEntity* entity = GetEntity();
    return entity ? entity->GetPitchAngle() : 0.0f;
}

qlr::Vector3 EntityObstacleBody::CoordToLocal(const qlr::Vector3& point) const
{
    const GameEntity* entity = GetEntity();
    return entity ? entity->CoordToLocal(point) : point;
}

qlr::Vector3 EntityObstacleBody::CoordToParent(const qlr::Vector3& point) const
{
    const GameEntity* entity = GetEntity();
    return entity ? entity->CoordToParent(point) : point;
}

bool EntityObstacleBody::ClipTrace(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags) const
{
    GameEntity* entity = GetEntity();
    auto* world = entity ? dynamic_cast<qlr::World*>(entity->GetWorld()) : nullptr;
    if (!world)
        return true;
    qlr::MTrace trace;
    trace.flags = flags;
    trace.SetSegment(from, to);
    return world->ClipToEntity(entity, &trace);
}

qlr::CMutex* EntityObstacleBody::GetWorldMutex() const
{
    const GameEntity* entity = GetEntity();
    qlr::BaseWorld* world = entity ? entity->GetWorld() : nullptr;
    return world ? &world->GetMutex() : nullptr;
}

} // namespace game
