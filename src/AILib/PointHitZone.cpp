#include "AILib/PointHitZone.h"

#include "AILib/Object.h"

namespace tideai {

PointHitZone::PointHitZone(const qlr::Vector3& offset, Object* owner, const char* name)
    : HitZone(owner, name), m_offset(offset)
{
}

void PointHitZone::GetPosition(qlr::Vector3& out)
{
    Object* owner = GetOwner();
    out = owner ? owner->GetTransform().TransformPoint(m_offset) : m_offset;
}

} // namespace tideai
