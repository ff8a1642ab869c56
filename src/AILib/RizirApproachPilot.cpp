#include "AILib/RizirApproachPilot.h"

#include <cmath>

#include "AILib/AircraftPilotFace.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/WaypointSteering.h"

namespace {

using qlr::Vector3;

Vector3 FlatOfRizir(const Vector3& v)
{
    return Vector3(v.x, v.y, 0.0f);
}

} // namespace

RizirApproachPilot::RizirApproachPilot(Object& object, const AircraftPilotFace& unit)
    : m_object(&object), m_unit(&unit)
{
}

float RizirApproachPilot::FacingFactor(float k, bool nearNextPoint)
{
    if ((nearNextPoint && k < kFacingNear) || k < kFacingFar)
        return kCrawl;
    const float t = (k - kFacingFar) * kRamp;
    return kCrawl + (1.0f - kCrawl) * t;
}

void RizirApproachPilot::Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, Vector3& orientation,
                               float)
{
    if (goal.IsEmpty())
        return;
    Vector3 position;
    m_object->GetPositionLocked(position);
    const Vector3 g = (goal.point - position).Normalized();
    Vector3 forward;
    m_object->GetDirectionLocked(forward);

    if (g.x == 0.0f && g.y == 0.0f) {
        Vector3 velocity;
        m_object->GetVelocityLocked(velocity);
        const float across = FlatOfRizir(velocity).LengthSquared();
        if (!m_latched) {
            if (across > kLatchSpeedSq) {
                m_latchDirection = velocity.Normalized();
                m_latched = 1;
            }
        } else if (across <= kUnlatchSpeedSq || Vector3::Dot(m_latchDirection, velocity.Normalized()) < 0.0f) {
            m_latched = 0;
        }
        if (m_latched) {
            goal.point = position - m_latchDirection * kDepartureOffset;
            if (MotionGoal::IsSmallVector(orientation))
                orientation = forward;
            return;
        }
    } else {
        float k;
        if (MotionGoal::IsSmallVector(orientation)) {
            const Vector3 q = FlatOfRizir(g).Normalized();
            k = Vector3::Dot(q, forward.Normalized());
            orientation = q;
        } else {
            k = Vector3::Dot(orientation, FlatOfRizir(forward));
        }
        const bool near = (goal.nextPoint - position).LengthSquared() < kApproachRadius * kApproachRadius;
        facing.speed *= FacingFactor(k, near);
    }
    KeepNearCarrier(goal, facing, position);
    KeepInActionArea(object, goal);
}

void RizirApproachPilot::KeepNearCarrier(MotionGoal& goal, MotionFacing& facing, const Vector3& position) const
{
    Vector3 carrier;
    float telemetry = 0.0f;
    if (!m_unit->GetPilotCarrier(carrier, telemetry))
        return;
    const float range = std::fmax(100.0f * telemetry - kCarrierMargin, 0.0f);
    const Vector3 own = m_unit->GetPilotTranslation();
    const float d = FlatOfRizir(own - carrier).LengthSquared();
    if (!(d > range * range))
        return;
    const float outward = Vector3::Dot((goal.point - carrier).Normalized(), (goal.point - position).Normalized());
    if (!(outward >= 0.0f))
        return;
    const float drop = kCarrierDrop + range;
    if (d > drop * drop)
        goal.Clear();
    else
        facing.speed *= kSlow;
}

void RizirApproachPilot::KeepInActionArea(ChannelOwner& object, MotionGoal& goal) const
{
    const MoveTarget* request = WaypointSteering::GetMotionRequest(object);
    if (!request || goal.IsEmpty())
        return;
    const Vector3& centre = request->GetActionCentre();
    if (centre.x == 0.0f && centre.y == 0.0f && centre.z == 0.0f)
        return;
    const float radius = request->GetActionRadius();
    const Vector3 out = FlatOfRizir(goal.point - centre);
    if (!(out.LengthSquared() > radius * radius))
        return;
    const Vector3 edge = centre + out.Normalized() * radius;
    goal.point.x = edge.x;
    goal.point.y = edge.y;
}
