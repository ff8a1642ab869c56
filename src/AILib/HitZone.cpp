#include "AILib/HitZone.h"

#include "AILib/Object.h"

namespace tideai {

HitZone::HitZone(Object* owner, const char* name) : m_owner(owner), m_name(name ? name : "") {}

float HitZone::DistanceTo(const qlr::Vector3& point)
{
    qlr::Vector3 position;
    GetPosition(position);
    return qlr::Vector3::Distance(position, point);
}

bool HitZone::Contains(const qlr::Vector3&)
{
    return true;
}

void HitZone::ApplyDamage(float amount, Object* attacker)
{
    if (m_owner)
        m_owner->GetTargeting().ApplyDamage(amount * m_damageFactor, attacker);
}

} // namespace tideai
