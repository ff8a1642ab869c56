#include "ZeveDed/AI/WorldEntityObstacleBody.h"

#include "world/qlr_brush.h"
#include "world/qlr_entity.h"
#include "world/qlr_world.h"

namespace game {

void WorldEntityObstacleBody::GetBoundBox(qlr::AAB& out) const
{
    out = m_entity->ComputeBoundBox();
}

void WorldEntityObstacleBody::GetVisualBox(qlr::AAB& out) const
{
    out = m_entity->GetBBox();
}

void WorldEntityObstacleBody::GetMatrix(qlr::Matrix43& out) const
{
    out = m_entity->IGetMatrix();
}

qlr::Vector3 WorldEntityObstacleBody::GetTranslation() const
{
    return m_entity->IGetTranslation();
}

float WorldEntityObstacleBody::GetPitchAngle() const
{
    return m_entity->GetPitchAngle();
}

qlr::Vector3 WorldEntityObstacleBody::CoordToLocal(const qlr::Vector3& point) const
{
    return m_entity->CoordToLocal(point);
}

qlr::Vector3 WorldEntityObstacleBody::CoordToParent(const qlr::Vector3& point) const
{
    return m_entity->CoordToParent(point);
}

bool WorldEntityObstacleBody::ClipTrace(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags) const
{
    auto* world = dynamic_cast<qlr::World*>(m_entity->GetWorld());
    if (!world)
        return true;
    qlr::MTrace trace;
    trace.flags = flags;
    trace.SetSegment(from, to);
    return world->ClipToEntity(m_entity, &trace);
}

qlr::CMutex* WorldEntityObstacleBody::GetWorldMutex() const
{
    qlr::BaseWorld* world = m_entity->GetWorld();
    return world ? &world->GetMutex() : nullptr;
}

} // namespace game
