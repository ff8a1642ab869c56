// The AI object as aim solving sees it.
#include "AILib/Object.h"

#include "AILib/AIManager.h"
#include "AILib/AIWeapon.h"
#include "AILib/HitZone.h"
#include "world/qlr_baseworld.h"

void Object::GetAimPosition(qlr::Vector3& out) const
{
    GetPositionLocked(out);
}

void Object::GetAimVelocity(qlr::Vector3& out) const
{
    GetVelocityLocked(out);
}

bool Object::IsAimAlive() const
{
    return IsAlive();
}

int Object::PickAimZone(const qlr::Vector3& point) const
{
    return m_targeting.PickHitZoneNearest(point);
}

void Object::GetAimZonePosition(int zone, qlr::Vector3& out) const
{
    if (tideai::HitZone* found = m_targeting.GetHitZone(zone))
        found->GetPosition(out);
    else
        GetPositionLocked(out);
}

void Object::RecordEngagementByAllies(AimSubject& target)
{
    auto* object = dynamic_cast<Object*>(&target);
    if (!object)
        return;
    for (const tideai::TargetingComponent::Sighting& ally : m_targeting.GetFriends())
        if (Object* friendObject = ally.object.Get())
            friendObject->GetTargeting().RecordEngagement(object);
}

int Object::GetAimWeaponCount() const
{
    return m_targeting.GetWeaponCount();
}

AimWeapon* Object::GetAimWeapon(int index) const
{
    return m_targeting.GetWeapon(index);
}

float Object::GetAimTimeSlice() const
{
    // The AI's world, whichever world the object itself knows.
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const qlr::BaseWorld* world = manager ? manager->GetWorld() : nullptr;
    return world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
}
