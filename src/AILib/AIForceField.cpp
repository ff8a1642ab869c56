#include "AILib/AIForceField.h"

#include <cmath>

#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "core/qlr_logseam.h"

namespace tideai {

AIForceField::AIForceField(const qlr::Matrix43& transform, Object* owner, float inner, float outer, bool repels)
    : m_transform(transform), m_owner(owner), m_repels(repels), m_inner(inner), m_outer(outer),
      m_valid(std::isfinite(inner) && std::isfinite(outer) && outer > inner)
{
    if (!m_valid)
        qlr::LogSeamF(3, "AIForceField: outer radius %g is not above inner radius %g; the field gives no force",
                      double(outer), double(inner));
}

void AIForceField::GetForceAtPoint(qlr::Vector3& out, const qlr::Vector3& point) const
{
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!m_valid || !m_owner)
        return;
    qlr::Vector3 centre;
    m_owner->GetPositionLocked(centre);
    const qlr::Vector3 away = point - centre;
    const float a = away.Length();
    if (a > m_outer)
        return;
    out = away.Normalized();
    if (a >= m_inner) {
        const float t = (a - m_inner) / (m_outer - m_inner);
        out = out * (ai_baseForce * (1.0f - t));
    }
    if (!m_repels)
        out = out * -1.0f;
}

void AIForceField::GetForceOnObject(qlr::Vector3& out, const Object& object) const
{
    out = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!m_valid || !m_owner)
        return;
    qlr::Vector3 centre;
    m_owner->GetPositionLocked(centre);
    qlr::Vector3 at;
    object.GetPositionLocked(at);
    const AITuningRecord* info = object.GetNavigationProfile();
    const float radius = info ? info->radius : 0.0f;
    GetForceAtPoint(out, at + (centre - at).Normalized() * radius);
}

} // namespace tideai
