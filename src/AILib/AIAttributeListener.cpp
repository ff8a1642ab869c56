#include "AILib/AIAttributeListener.h"

#include "AILib/AIAttributeRegistry.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/Player.h"

namespace {

bool Hostile(const Object& a, const Object& b)
{
    const auto* first = dynamic_cast<const Player*>(a.GetPlayer());
    const auto* second = dynamic_cast<const Player*>(b.GetPlayer());
    return first && second && first->IsEnemyOf(second);
}

} // namespace

AIAttributeListener::AIAttributeListener(float radius, Object* owner) : m_radius(radius), m_owner(owner)
{
    if (tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current())
        registry->AddListener(this);
}

AIAttributeListener::~AIAttributeListener()
{
    if (tideai::AIAttributeRegistry* registry = tideai::AIAttributeRegistry::Current())
        registry->RemoveListener(this);
}

bool AIAttributeListener::Concerns(const AIAttribute& attribute) const
{
    const Object* other = attribute.GetOwner();
    return m_owner && other && other != m_owner && Hostile(*m_owner, *other);
}

bool AIAttributeListener::Covers(const AIAttribute& attribute) const
{
    const Object* other = attribute.GetOwner();
    if (!m_owner || !other || !m_owner->IsAlive() || !other->IsAlive() || !Hostile(*m_owner, *other))
        return false;
    qlr::Vector3 at;
    m_owner->GetPositionLocked(at);
    const float range = attribute.GetPublishedRange();
    return qlr::Vector3::DistanceSq(at, attribute.GetPoint()) <= range * range;
}

void AIAttributeListener::Enter(AIAttribute* attribute)
{
    if (attribute && Concerns(*attribute))
        m_inRange.insert(attribute);
}

void AIAttributeListener::Leave(AIAttribute* attribute)
{
    if (attribute)
        m_inRange.erase(attribute);
}

void AIAttributeListener::Hear(AIAttribute* attribute)
{
    if (attribute && Concerns(*attribute))
        m_heard.insert(attribute);
}

void AIAttributeListener::Forget(AIAttribute* attribute)
{
    if (!attribute)
        return;
    m_heard.erase(attribute);
    m_inRange.erase(attribute);
}
