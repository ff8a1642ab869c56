#include "AILib/LineOfSightTester.h"

#include <algorithm>

#include "AILib/HitZone.h"
#include "AILib/LineOfSightFilter.h"
#include "AILib/LineOfSightWorld.h"
#include "AILib/Object.h"

namespace tideai {

bool LineOfSightTester::Attempt(const qlr::Vector3& from, const qlr::Vector3& to, const Object* first,
                                const Object* second, int flags, float& value) const
{
    if (!m_world)
        return false;
    LineOfSightFilter filter(*m_world, first, second);
    value = 0.0f;
    const std::uint32_t traceFlags = (flags & 1) ? kShotFlags : kSightFlags;
    return m_world->TraceLine(from, to, traceFlags, &filter, &value, kTraceOption) && value < m_limit;
}

int LineOfSightTester::TraceZones(Object* target, const qlr::Vector3& from, const Object* first, int flags,
                                  float& value) const
{
    const TargetingComponent& tc = target->GetTargeting();
    qlr::Vector3 to;
    const int nearest = tc.PickHitZoneNearest(from);
    if (HitZone* zone = tc.GetHitZone(nearest)) {
        zone->GetPosition(to);
        if (Attempt(from, to, first, target, flags, value))
            return nearest;
    }
    const int fallback = tc.GetDefaultHitZone();
    if (fallback != nearest) {
        if (HitZone* zone = tc.GetHitZone(fallback)) {
            zone->GetPosition(to);
            if (Attempt(from, to, first, target, flags, value))
                return fallback;
        }
    }
    for (int i = 0; i < tc.GetHitZoneCount(); ++i) {
        if (i == nearest || i == fallback)
            continue;
        tc.GetHitZone(i)->GetPosition(to);
        if (Attempt(from, to, first, target, flags, value))
            return i;
    }
    return -1;
}

float LineOfSightTester::Visibility(float value) const
{
    return std::max(1.0f - value / m_limit, 0.0f);
}

float LineOfSightTester::TestObject(Object* target, Object* viewer, std::int32_t* zone, int flags)
{
    if (!target || !viewer)
        return 0.0f;
    float value = 0.0f;
    const int seen = TraceZones(target, viewer->GetThirdPoint(), viewer, flags, value);
    if (seen < 0)
        return 0.0f;
    if (zone)
        *zone = seen;
    return Visibility(value);
}

float LineOfSightTester::TestPoint(const qlr::Vector3& targetPoint, const qlr::Vector3& fromPoint, Object* target,
                                   Object* shooter, int flags)
{
    float value = 0.0f;
    if (!target || target->GetTargeting().GetHitZoneCount() == 0)
        return Attempt(fromPoint, targetPoint, shooter, target, flags, value) ? Visibility(value) : 0.0f;
    return TraceZones(target, fromPoint, shooter, flags, value) >= 0 ? Visibility(value) : 0.0f;
}

} // namespace tideai
