#include "AILib/AttachedHeightGrid.h"

#include "AILib/Object.h"
#include "world/qlr_entity.h"

AttachedHeightGrid::AttachedHeightGrid(Object* follows, const qlr::AAB& localBox, float cellSize, float heightScale)
    : HeightGrid(localBox, cellSize, heightScale), m_follows(follows)
{
}

void AttachedHeightGrid::StampEntity(qlr::Entity* entity, bool raise)
{
    if (entity)
        Stamp(entity, entity->GetBBox(), raise);
}

qlr::Vector3 AttachedHeightGrid::ToLocal(const qlr::Vector3& point) const
{
    if (!m_follows)
        return point;
    qlr::Matrix43 frame;
    m_follows->GetTransformLocked(frame);
    const qlr::Vector3 local = frame.Inverse().TransformPoint(point);
    return qlr::Vector3(local.x, local.y, point.z);
}

bool AttachedHeightGrid::GetHeight(const qlr::Vector3& point, float& height, const NavUnit* asker) const
{
    // A unit does not stand on its own grid.
    if (asker && asker == static_cast<const NavUnit*>(m_follows))
        return false;
    return HeightGrid::GetHeight(ToLocal(point), height, asker);
}

void AttachedHeightGrid::IntersectSegment(SegmentHit& hit, const qlr::Vector3& from, const qlr::Vector3& to) const
{
    HeightGrid::IntersectSegment(hit, ToLocal(from), ToLocal(to));
    if (!hit.IsHit() || !m_follows)
        return;
    // The hit goes back into the world: the frame change keeps fractions
    // along the segment, and the normal turns with the unit.
    hit.point = from + (to - from) * hit.fraction;
    qlr::Matrix43 frame;
    m_follows->GetTransformLocked(frame);
    hit.normal = frame.TransformVector(hit.normal);
}
