#include "AILib/FlightLookAheadPilot.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AircraftPilotFace.h"
#include "AILib/AvoidanceState.h"
#include "AILib/CollisionRecord.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"

namespace {

using qlr::Vector3;

bool IsZeroLook(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

FlightLookAheadPilot::FlightLookAheadPilot(Object& object, const AircraftPilotFace& unit)
    : AvoidanceSteering(object), m_owner(&object), m_unit(&unit)
{
}

void FlightLookAheadPilot::SidestepContact(MotionGoal& goal, const Vector3& position)
{
    const CollisionWarning contact = m_owner->GetAvoidanceState().GetMostUrgent(Now());
    if (!contact.IsSet())
        return;
    const Object* other = contact.other.Get();
    if (other && !other->IsAlive())
        return;
    const tideai::CollisionRecord* record = m_owner->GetCollisionRecord();
    if (!record)
        return;
    const float reaction = other ? record->GetSteering(other->GetType()).time : record->defaultSteering.time;
    if (!(reaction >= contact.time))
        return;
    Vector3 toward = goal.point - position;
    const float length = toward.Length();
    if (length <= 0.0f)
        return;
    toward = toward * (1.0f / length);
    // Due now (a reaction time of 0) counts in full.
    const float weight = reaction > 0.0f ? 1.0f - contact.time / reaction : 1.0f;
    Vector3 away = contact.direction;
    if (Vector3::Dot(toward, away) < kOpposed) {
        const float turn = kContactTurnDegrees * (3.1415927f / 180.0f);
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        away = Vector3(away.x * c + away.y * s, away.y * c - away.x * s, away.z).Normalized();
    }
    goal.point = position + (toward + away * weight).Normalized() * length;
}

void FlightLookAheadPilot::Apply(ChannelOwner&, MotionGoal& goal, MotionFacing&, Vector3& orientation, float)
{
    if (goal.IsEmpty())
        return;
    if (const tideai::CollisionRecord* record = m_owner->GetCollisionRecord(); record && !record->enabled)
        return;
    Vector3 position;
    m_owner->GetPositionLocked(position);
    if (IsZeroLook(orientation))
        orientation = Vector3(goal.point.x - position.x, goal.point.y - position.y, 0.0f).Normalized();

    SidestepContact(goal, position);

    const AITuningRecord* info = m_owner->GetNavigationProfile();
    const float ceiling = info ? info->heightLimit : AITuningRecord().heightLimit;
    const float clearance = info ? info->flightHeight : 0.0f;
    const Vector3 ahead = goal.point - position;
    Vector3 look = position + ahead.Normalized() * kLookForward;

    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    NavShapeRegistry* shapes = manager ? manager->GetNavShapes() : nullptr;
    if (!shapes) {
        look.z = 0.0f;
        goal.point = look;
        return;
    }
    const float h0 = shapes->GetHeight(look, 0.0f, m_owner, false) + clearance;
    const float h1 = shapes->GetHeight(look + ahead, 0.0f, m_owner, false) + clearance;
    const float h2 = shapes->GetHeight(look + ahead * 2.0f, 0.0f, m_owner, false) + clearance;
    const float highest = std::max(h0, std::max(h1, h2));
    if (look.z < highest) {
        if (h0 > look.z && m_unit->IsRizir())
            look = position + Vector3(0.0f, 0.0f, ahead.Length());
        else
            look.z = highest;
    }
    if (look.z > ceiling)
        look.z = ceiling;
    goal.point = look;
}
