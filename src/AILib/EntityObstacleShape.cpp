#include "AILib/EntityObstacleShape.h"

#include <cfloat>

#include "AILib/Object.h"
#include "AILib/ObstacleEntityFace.h"
#include "AILib/ScopedMutexLock.h"
#include "math/qlr_intersection.h"
#include "terrain/qlr_terrain.h"

namespace {

const qlr::AAB kEmptyEntityBox(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);

} // namespace

EntityObstacleShape::EntityObstacleShape(ObstacleEntityFace* entity, const qlr::Terrain* terrain)
    : ObstacleShape(terrain), m_entity(entity)
{
}

bool EntityObstacleShape::IsFree(const qlr::Vector3& point, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    qlr::AAB box;
    m_entity->GetBoundBox(box);
    const qlr::Vector3 from(point.x, point.y, box.max.z + kTraceReach);
    qlr::Vector3 to(point.x, point.y, box.min.z - kTraceReach);
    float ground = 0.0f;
    if (GetTerrain() && GetTerrain()->GetHeightWC(point.x, point.y, ground))
        to.z = ground;
    return m_entity->ClipTrace(from, to, kTraceFlags);
}

bool EntityObstacleShape::IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                                        qlr::Vector3& secondHit, const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    firstHit = from;
    secondHit = to;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    return m_entity->ClipTrace(from, to, kTraceFlags);
}

bool EntityObstacleShape::IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform,
                                    const Object* querying) const
{
    if (IsIgnoredBy(querying) || !IsActive())
        return true;
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    qlr::AAB visual;
    m_entity->GetVisualBox(visual);
    qlr::Matrix43 matrix;
    m_entity->GetMatrix(matrix);
    return !qlr::IntersectionOBBOBB(box, transform, visual, matrix);
}

void EntityObstacleShape::GetWorldBox(qlr::AAB& out) const
{
    if (!IsActive()) {
        out = kEmptyEntityBox;
        return;
    }
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    m_entity->GetBoundBox(out);
}

void EntityObstacleShape::GetLocalBox(qlr::AAB& out) const
{
    if (!IsActive()) {
        out = kEmptyEntityBox;
        return;
    }
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    m_entity->GetBoundBox(out);
    const qlr::Vector3 at = m_entity->GetTranslation();
    out = qlr::AAB(out.min - at, out.max - at);
}

void EntityObstacleShape::GetPosition(qlr::Vector3& out) const
{
    if (!IsActive()) {
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    if (const Object* owner = GetOwnerObject()) {
        owner->GetPositionLocked(out);
        return;
    }
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    out = m_entity->GetTranslation();
}

float EntityObstacleShape::GetPitch() const
{
    ScopedMutexLock lock(m_entity->GetWorldMutex());
    return m_entity->GetPitchAngle();
}
