#include "AILib/ObjectSightNatives.h"

#include "AILib/AIObjectResolver.h"
#include "AILib/HitZone.h"
#include "AILib/Object.h"

namespace tideai {

Object* AIObjectResolver::ObjectOf(qlr::Instance* instance)
{
    if (!instance)
        return nullptr;
    if (Object* object = dynamic_cast<Object*>(instance))
        return object;
    AIObjectResolver* resolver = Get();
    return resolver ? resolver->Resolve(instance) : nullptr;
}

Object* ObjectSightNatives::Self(qlr::Instance* self)
{
    return AIObjectResolver::ObjectOf(self);
}

bool ObjectSightNatives::IsHitZoneActive(Object& self, int zone)
{
    const HitZone* found = self.GetTargeting().GetHitZone(zone);
    return found && found->IsActive();
}

int ObjectSightNatives::GetNumHitZones(Object& self)
{
    return self.GetTargeting().GetHitZoneCount();
}

int ObjectSightNatives::GetDefaultHitZone(Object& self)
{
    return self.GetTargeting().GetDefaultHitZone();
}

int ObjectSightNatives::PickHitZoneByProximity(Object& self, const qlr::Vector3& point)
{
    return self.GetTargeting().PickHitZoneNearest(point);
}

int ObjectSightNatives::FindHitZoneForHitAt(Object& self, const qlr::Vector3& point)
{
    return self.GetTargeting().FindHitZoneAt(point);
}

const char* ObjectSightNatives::GetHitZoneName(Object& self, int zone)
{
    const HitZone* found = self.GetTargeting().GetHitZone(zone);
    return found ? found->GetName().c_str() : nullptr;
}

qlr::Vector3 ObjectSightNatives::GetHitZonePosition(Object& self, int zone)
{
    qlr::Vector3 position(0.0f, 0.0f, 0.0f);
    if (HitZone* found = self.GetTargeting().GetHitZone(zone))
        found->GetPosition(position);
    return position;
}

bool ObjectSightNatives::IsTargetInLOS(Object& self, qlr::Instance* target)
{
    return self.GetTargeting().IsTargetInLOS(AIObjectResolver::ObjectOf(target));
}

bool ObjectSightNatives::WillTargetBeInLOS(Object& self, const qlr::Vector3& from, qlr::Instance* target)
{
    return self.GetTargeting().WillTargetBeInLOS(from, AIObjectResolver::ObjectOf(target));
}

void ObjectSightNatives::ForceLoSUpdate(Object& self, int)
{
    // The scripts' argument changes nothing: the whole sight is refreshed.
    self.GetTargeting().ForceLoSUpdate();
}

bool ObjectSightNatives::ForceHitZone(Object& self, qlr::Instance* target, int zone)
{
    Object* aimed = AIObjectResolver::ObjectOf(target);
    if (!aimed)
        return false;
    return self.ForceHitZone(aimed, zone, aimed->GetTargeting().GetHitZoneCount());
}

} // namespace tideai
