#include "AILib/PathSteering.h"

#include <vector>

#include "AILib/AIEventSink.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/NavPath.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "core/qlr_timer.h"

namespace {

float PlanarDistanceSq(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsExactlyZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The unit vector from a to b; zero when they coincide.
qlr::Vector3 UnitFromTo(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const qlr::Vector3 d = b - a;
    const float length = d.Length();
    return length > 0.0f ? d * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace

PathSteering::PathSteering(Object& object, Pathfinder* pathfinder)
    : WaypointSteering(object), m_object(&object), m_pathfinder(pathfinder), m_cursor(&object),
      m_previousCursor(&object),
      m_blockerCheck(std::make_unique<AIEventThrottle>(
          std::make_unique<MemberFunctionCallback<PathSteering>>(this, &PathSteering::CheckBlockers),
          kBlockerPeriod))
{
}

PathSteering::~PathSteering()
{
    ReleasePaths();
}

float PathSteering::Now()
{
    if (const tideai::AIManager* manager = tideai::AIManager::GetInstance())
        return manager->GetWorldTime();
    if (const AIEventQueue* queue = AIEventQueue::Get())
        return queue->GetWorldTime();
    return static_cast<float>(qlr::Timer::GetTime(1000));
}

Pathfinder* PathSteering::GetPathfinder() const
{
    if (m_pathfinder)
        return m_pathfinder;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? dynamic_cast<Pathfinder*>(manager->GetPathfinder()) : nullptr;
}

NavGraphRegistry* PathSteering::GetRegistry(int movementClass) const
{
    const Pathfinder* pathfinder = GetPathfinder();
    if (!pathfinder)
        return nullptr;
    if (movementClass != Pathfinder::kGroundClass && movementClass != Pathfinder::kAirClass &&
        movementClass != Pathfinder::kNavalClass)
        return nullptr;
    return pathfinder->GetRegistry(movementClass);
}

void PathSteering::Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
                         float timeSlice)
{
    if (goal.IsEmpty())
        return;
    const MoveTarget* request = GetMotionRequest(*m_object);
    if (!request)
        return;
    const int moveId = request->GetMoveId();
    if (!request->UsesPath()) {
        WaypointSteering::Apply(object, goal, facing, orientation, timeSlice);
        return;
    }
    const bool keep = !request->NeedsNewPath() && m_requested && CanKeepPath(goal.point);
    if (keep)
        FollowPath(goal, facing, moveId);
    else
        RequestPath(goal, request->GetWaypoints(), moveId);
}

bool PathSteering::CanKeepPath(const qlr::Vector3& goal)
{
    if (IsExactlyZero(m_pathEnd))
        return false;
    qlr::Vector3 position;
    m_object->GetPositionLocked(position);
    if (PlanarDistanceSq(goal, position) < PlanarDistanceSq(goal, m_requestedGoal))
        return false;
    const float away = PlanarDistanceSq(m_requestedGoal, position);
    const float drift = PlanarDistanceSq(goal, m_requestedGoal);
    if (away >= kKeepFarSq ? drift > kKeepFarSq : drift > kKeepNearSq)
        return false;
    m_blockerCheck->Fire();
    return m_pathClear != 0;
}

void PathSteering::CheckBlockers()
{
    const float maxSpeed = m_object->GetMaxSpeed();
    float remaining = 0.0f;
    if (m_path)
        remaining = m_path->RemainingLength(m_cursor);
    else if (m_previousPath)
        remaining = m_previousPath->RemainingLength(m_previousCursor);
    const float time = maxSpeed > 0.0f ? remaining / maxSpeed : 0.0f;
    m_pathClear = Pathfinder::IsPointClear(m_pathEnd, m_object, time, nullptr) ? 1 : 0;
}

MoveRequest PathSteering::PrepareRequest() const
{
    MoveRequest request;
    const tideai::AIHandlerFace* handler = m_object->GetHandler();
    if (handler && handler->HasParent())
        request.SetFlag(MoveRequest::kGraphOption, false);
    const AITuningRecord* info = m_object->GetNavigationProfile();
    request.SetFlag(MoveRequest::kSearchKind2, info && info->movementKind == AITuningRecord::kGround);
    request.SetFlag(MoveRequest::kWeightHeuristic, m_pathClear == 0);
    return request;
}

void PathSteering::RequestPath(MotionGoal& goal, const qlr::Array<qlr::Vector3>& waypoints, int moveId)
{
    const float now = Now();
    // 1. The failure memory: a goal far from the failed one starts afresh;
    // near it the unit stands while the back-off runs or the failures ran
    // out.
    if (!IsExactlyZero(m_lastFailedGoal)) {
        if (PlanarDistanceSq(goal.point, m_lastFailedGoal) > kFailRadiusSq) {
            m_lastFailedGoal = qlr::Vector3(0.0f, 0.0f, 0.0f);
            m_failTime = 0.0f;
            m_failCount = 0;
        } else if (m_failCount >= kFailLimit || now - m_failTime <= kBackOff) {
            goal.Clear();
            return;
        } else {
            m_lastFailedGoal = qlr::Vector3(0.0f, 0.0f, 0.0f);
            m_failTime = 0.0f;
        }
    }

    // 2. The path followed so far is followed on while the new one builds.
    if (m_path) {
        if (!m_previousPath) {
            m_previousPath = m_path;
            m_previousCursor = m_cursor;
            m_path = nullptr;
        } else {
            ReleasePath(m_path);
        }
        m_cursor.Reset();
    }

    // 3, 4. Both ends snapped to reachable points of the class's registry.
    MoveRequest request = PrepareRequest();
    m_pathStart = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_pathEnd = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const AITuningRecord* info = m_object->GetNavigationProfile();
    const int movementClass = info ? info->movementKind : 0;
    const float reach = info ? info->searchRadius : 0.0f;
    const float tolerance = info ? info->searchValue : -1.0f;
    if (const NavGraphRegistry* registry = GetRegistry(movementClass)) {
        m_pathEnd = registry->Query(goal.point, reach, tolerance, false, m_object, request);
        if (movementClass != Pathfinder::kNavalClass) {
            qlr::Vector3 from;
            m_object->GetNavPoint(from);
            m_pathStart = registry->Query(from, reach * kStartReachShare, tolerance, false, m_object, request);
            if (movementClass == Pathfinder::kGroundClass && IsExactlyZero(m_pathStart)) {
                m_pathStart = registry->Query(from, reach * kStartReachShare, tolerance, true, m_object, request);
                request.SetFlag(MoveRequest::kSearchKind2, false);
            }
        }
    }

    // 5. The goal itself stands for an end snapped close to it (an end that
    // did not snap stays unreachable).
    if (!IsExactlyZero(m_pathEnd) && PlanarDistanceSq(m_pathEnd, goal.point) < kSnapToGoalSq)
        m_pathEnd = goal.point;
    m_requestedGoal = goal.point;

    // 6. An end without a reachable point fails.
    if (IsExactlyZero(m_pathEnd) || IsExactlyZero(m_pathStart)) {
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance()) {
            if (IsExactlyZero(m_pathEnd))
                manager->GetEventSink().OnDestinationUnreachable(m_object);
            else
                manager->GetEventSink().OnStartUnreachable(m_object);
        }
        const qlr::Vector3 failed = goal.point;
        ReleasePaths();
        RecordFailure(failed, true);
        goal.Clear();
        return;
    }

    // 7. Already there: reached without a path.
    const float arrival = info ? info->arrivalScale : 0.0f;
    if (waypoints.Count() == 0 && PlanarDistanceSq(m_pathStart, m_pathEnd) < arrival * arrival) {
        if (moveId >= 0)
            m_object->MarkMoveReached(moveId);
        ReleasePaths();
        goal.Clear();
        return;
    }

    // 8. The path itself, asked for without the dynamic test and with the
    // request's range hint.
    m_pathClear = 1;
    request.SetFlag(MoveRequest::kWeightHeuristic, false);
    const MoveTarget* motion = GetMotionRequest(*m_object);
    request.threatWeight = motion ? motion->GetRangeHint() : -1.0f;
    std::vector<qlr::Vector3> points;
    for (const qlr::Vector3& point : waypoints)
        points.push_back(point);
    Pathfinder* pathfinder = GetPathfinder();
    m_path = pathfinder ? pathfinder->RequestPath(m_pathStart, m_pathEnd, points.empty() ? nullptr : &points,
                                                  m_object, request)
                        : nullptr;
    if (!m_path) {
        const qlr::Vector3 failed = goal.point;
        ReleasePaths();
        RecordFailure(failed, false);
        goal.Clear();
        return;
    }

    // 9. Requested: the previous path leads on while this one builds.
    m_requested = 1;
    FollowPreviousPath(goal);
}

void PathSteering::FollowPath(MotionGoal& goal, MotionFacing& facing, int moveId)
{
    if (!m_path) {
        goal.Clear();
        facing.Clear();
        return;
    }
    const qlr::Vector3 entryGoal = goal.point;
    if (!m_path->Follow(m_cursor)) {
        m_requested = 0;
        ReleasePath(m_previousPath);
        m_previousCursor.Reset();
        RecordFailure(entryGoal, true);
        goal.Clear();
        return;
    }
    if (m_cursor.done) {
        if (moveId >= 0)
            m_object->MarkMoveReached(moveId);
        ReleasePaths();
        return;
    }
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    goal.nextPoint = zero;
    goal.direction = zero;
    goal.nextDirection = zero;
    if (!IsExactlyZero(m_cursor.target)) {
        ReleasePath(m_previousPath);
        m_previousCursor.Reset();
        FeedGoal(goal, m_cursor);
        return;
    }
    // Still being built: the previous path leads on.
    FollowPreviousPath(goal);
}

void PathSteering::FollowPreviousPath(MotionGoal& goal)
{
    if (m_previousPath) {
        m_previousPath->Follow(m_previousCursor);
        if (!m_previousCursor.done) {
            FeedGoal(goal, m_previousCursor);
            return;
        }
    }
    goal.Clear();
}

void PathSteering::FeedGoal(MotionGoal& goal, const PathCursor& cursor) const
{
    qlr::Vector3 from;
    m_object->GetNavPoint(from);
    goal.point = cursor.target;
    goal.direction = IsExactlyZero(cursor.direction) ? UnitFromTo(from, cursor.target) : cursor.direction;
    goal.nextPoint = cursor.next;
    if (!MotionGoal::IsSmallVector(cursor.afterNext))
        goal.nextDirection = UnitFromTo(cursor.next, cursor.afterNext);
}

void PathSteering::ReleasePath(NavPath*& path)
{
    if (!path)
        return;
    if (Pathfinder* pathfinder = GetPathfinder())
        pathfinder->ReleasePath(path);
    else
        delete path;
    path = nullptr;
}

void PathSteering::ReleasePaths()
{
    ReleasePath(m_path);
    ReleasePath(m_previousPath);
    m_cursor.Reset();
    m_previousCursor.Reset();
    m_pathEnd = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_requestedGoal = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_requested = 0;
}

void PathSteering::RecordFailure(const qlr::Vector3& goal, bool counted)
{
    m_lastFailedGoal = goal;
    m_failTime = Now();
    if (counted)
        ++m_failCount;
}
