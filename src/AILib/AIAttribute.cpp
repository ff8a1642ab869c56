#include "AILib/AIAttribute.h"

#include <cmath>

#include "AILib/AIAttributeRegistry.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"

AIAttribute::AIAttribute(int kind, Object* owner) : m_kind(kind), m_owner(owner) {}

AIAttribute::~AIAttribute()
{
    if (!tideai::AIManager::GetInstance())
        return;
    if (tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current())
        registry->RemoveAttribute(this);
}

void AIAttribute::SetValue(float value)
{
    m_value = value;
    if (m_kind == kUnit)
        m_published = value;
}

qlr::Vector3 AIAttribute::GetPoint() const
{
    if (std::fabs(m_point.x) >= 0.001f || std::fabs(m_point.y) >= 0.001f || std::fabs(m_point.z) >= 0.001f)
        return m_point;
    qlr::Vector3 at(0.0f, 0.0f, 0.0f);
    if (m_owner)
        m_owner->GetPositionLocked(at);
    return at;
}

void AIAttribute::Register()
{
    if (m_registered)
        return;
    tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current();
    if (!registry)
        return;
    registry->AddAttribute(this);
    m_registered = true;
}

void AIAttribute::Unregister()
{
    if (!m_registered)
        return;
    // Out of the sets as well: the listeners forget it with the registry.
    if (tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current())
        registry->RemoveAttribute(this);
    m_registered = false;
}

void AIAttribute::Pulse()
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const float now = manager ? manager->GetWorldTime() : 0.0f;
    if (now - m_lastPulse < kPulseInterval)
        return;
    m_published = m_value;
    if (tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current())
        registry->NotifyPulse(this);
    m_lastPulse = now;
}
