#include "AILib/UnitAI/WaypointSteering.h"

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"

WaypointSteering::WaypointSteering(ChannelOwner& object)
{
    const AITuningRecord* info = object.GetNavigationProfile();
    const int movementClass = info ? info->movementKind : 0;
    if (movementClass == AITuningRecord::kGround)
        m_measure = Measure::kPlanar;
    else if (movementClass == AITuningRecord::kAir)
        m_measure = Measure::kSpatial;
}

MoveTarget* WaypointSteering::GetMotionRequest(const ChannelOwner& object)
{
    const ControlChannel* channel = object.GetChannel(ControlChannel::kMotion);
    return channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr;
}

void WaypointSteering::Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing&, qlr::Vector3&, float)
{
    if (goal.IsEmpty() || m_measure == Measure::kNone)
        return;
    const MoveTarget* request = GetMotionRequest(object);
    if (!request)
        return;
    const int moveId = request->GetMoveId();
    const qlr::Array<qlr::Vector3>& waypoints = request->GetWaypoints();
    const qlr::Vector3 destination = goal.point;
    qlr::Vector3 from;
    object.GetNavPoint(from);
    if (waypoints.Count() > 0)
        goal.point = waypoints[0];

    qlr::Vector3 toGoal = goal.point - from;
    const float dx = destination.x - from.x;
    const float dy = destination.y - from.y;
    const float dz = destination.z - from.z;
    const float distanceSq = m_measure == Measure::kSpatial ? dx * dx + dy * dy + dz * dz : dx * dx + dy * dy;
    const AITuningRecord* info = object.GetNavigationProfile();
    const float range = kArrivalFactor * (info ? info->arrivalScale : 0.0f);
    if (distanceSq > range * range) {
        const float length = toGoal.Length();
        if (length > 0.0f)
            toGoal = toGoal * (kLookAhead / length);
    } else if (moveId >= 0) {
        object.MarkMoveReached(moveId);
    }
    goal.point = from + toGoal;
    goal.nextPoint = goal.point;
    goal.direction = toGoal;
    goal.nextDirection = toGoal;
}
