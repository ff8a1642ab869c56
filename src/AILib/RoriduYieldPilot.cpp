#include "AILib/RoriduYieldPilot.h"

#include <algorithm>

#include "AILib/AvoidanceState.h"
#include "AILib/AvoidanceSteering.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"

using qlr::Vector3;

RoriduYieldPilot::RoriduYieldPilot(Object&) {}

void RoriduYieldPilot::Apply(ChannelOwner& owner, MotionGoal& goal, MotionFacing& facing, Vector3&, float)
{
    Object* object = dynamic_cast<Object*>(&owner);
    if (!object)
        return;
    const tideai::CollisionRecord* record = object->GetCollisionRecord();
    if (!record || !record->enabled)
        return;
    const CollisionWarning warning = object->GetAvoidanceState().GetMostUrgent(AvoidanceSteering::Now());
    const Object* other = warning.other.Get();
    if (!other)
        return;
    const CollisionSteeringEntry& entry = record->GetSteering(other->GetType());
    if (entry.Has(CollisionSteeringEntry::kIgnore))
        return;
    const float limit = entry.time;
    const float b = std::max(warning.time - kStopTime, 0.0f);
    if (limit < b)
        return;
    if (goal.IsEmpty())
        return;
    // A record time of 0 reacts only to what is due at once: it stops.
    const float f = limit > 0.0f ? std::clamp(b / limit, 0.0f, 1.0f) : 0.0f;
    Vector3 V;
    Vector3 W;
    object->GetVelocityLocked(V);
    other->GetVelocityLocked(W);
    if (W.Length() <= kSlowSpeed)
        return;
    V = V.Normalized();
    W = W.Normalized();
    Vector3 P;
    Vector3 Q;
    object->GetPositionLocked(P);
    other->GetPositionLocked(Q);
    const Vector3 d = (Q - P).Normalized();
    const float m = Vector3::Dot(d, V);
    if (m <= kAhead)
        return;
    const bool otherWins = other->GetRandomValue() > object->GetRandomValue();
    if (m > kWellAhead) {
        if (Vector3::Dot(d.Negated(), W) <= kHeadOn || otherWins)
            facing.speed *= f;
    } else if (Vector3::Dot(V, W) > 0.0f && otherWins) {
        facing.speed *= f;
    }
}
