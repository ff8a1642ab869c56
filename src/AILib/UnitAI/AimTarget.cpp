#include "AILib/UnitAI/AimTarget.h"

#include <cmath>

void AimTarget::Reset()
{
    ControlInput::Reset();
    m_mode = kModeObject;
    m_targetObject.Reset();
    m_hitZone = kNoHitZone;
    m_point = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_combatBehaviour = -1;
}

bool AimTarget::IsEmpty() const
{
    switch (m_mode) {
    case kModeObject:
        return !m_targetObject;
    case kModeHitZone:
        return m_hitZone == kNoHitZone;
    case kModePoint:
        return std::fabs(m_point.x) < kEmptyPoint && std::fabs(m_point.y) < kEmptyPoint &&
               std::fabs(m_point.z) < kEmptyPoint;
    default:
        return false;
    }
}

void AimTarget::SetObject(ChannelOwner* object)
{
    m_mode = kModeObject;
    m_targetObject.Set(object);
    m_hitZone = kNoHitZone;
    m_point = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void AimTarget::SetObjectHitZone(ChannelOwner* object, int zone)
{
    m_mode = kModeHitZone;
    m_targetObject.Set(object);
    m_hitZone = zone;
    m_point = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void AimTarget::SetPoint(const qlr::Vector3& p)
{
    m_mode = kModePoint;
    m_targetObject.Reset();
    m_hitZone = kNoHitZone;
    m_point = p;
}
