// The motion modifier that moves a unit along a computed path. When the
// unit's motion request asks for path finding it asks the pathfinder for a
// path from the reachable point near the unit to the reachable point near
// the goal, keeps following the previous path while the new one is built on
// the pathfinder's thread, feeds the goal from the path's follow cursor each
// update, and reports the move reached at the path's end (or at once when
// the two snapped ends lie within the arrival radius). Without path finding
// it steers like WaypointSteering.
//
// Failures are remembered: a goal that failed is not asked for again for
// 2000 ms, and after ten failures within 640 of the same goal the unit
// stands until its goal moves further than that. A path is kept while the
// goal stays within 64 of the goal it was requested for (640 while the unit
// is 640 or more from it), no new path is asked for, and the last blocker
// check (at most every 500 ms) found the path's end clear.
//
// The pathfinder is the one given when it is made (which must outlive the
// modifier) or else the AI manager's, looked up at each use. A path handed
// back while there is no pathfinder (the AI is being torn down) is deleted
// here. Main (AI) thread only.
#pragma once

#include <memory>

#include "AILib/PathCursor.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/WaypointSteering.h"
#include "common/qlr_containers.h"
#include "math/qlr_vector.h"

class NavGraphRegistry;
class NavPath;
class Object;
class Pathfinder;

class PathSteering : public WaypointSteering {
public:
    // Squared x-y limits: how far the goal may drift from the requested
    // goal while the path is kept (near, and once the unit is that far
    // away), and the failure memory's radius.
    static constexpr float kKeepNearSq = 64.0f * 64.0f;
    static constexpr float kKeepFarSq = 640.0f * 640.0f;
    static constexpr float kFailRadiusSq = 640.0f * 640.0f;
    // A snapped end this close (squared, x-y) to the goal is the goal.
    static constexpr float kSnapToGoalSq = 48.0f * 48.0f;
    // After a failure no path is asked for this long (AI ms), and after
    // this many failures near one goal none at all.
    static constexpr float kBackOff = 2000.0f;
    static constexpr int kFailLimit = 10;
    // The blocker check runs at most this often (AI ms).
    static constexpr float kBlockerPeriod = 500.0f;
    // The start is snapped within this share of the reach radius.
    static constexpr float kStartReachShare = 0.5f;

    explicit PathSteering(Object& object, Pathfinder* pathfinder = nullptr);
    // Hands both paths back.
    ~PathSteering() override;

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    // Whether the path may be kept for the goal G; fires the blocker check.
    bool CanKeepPath(const qlr::Vector3& goal);
    // The throttled check: whether the path's end is clear of the
    // registered obstacle shapes, moving ones taken where they will be when
    // the unit gets there at its top speed.
    void CheckBlockers();

    // ---- state, for the unit's own code and the tests
    NavPath* GetPath() const { return m_path; }
    NavPath* GetPreviousPath() const { return m_previousPath; }
    const PathCursor& GetCursor() const { return m_cursor; }
    bool IsRequested() const { return m_requested != 0; }
    const qlr::Vector3& GetPathStart() const { return m_pathStart; }
    const qlr::Vector3& GetPathEnd() const { return m_pathEnd; }
    const qlr::Vector3& GetRequestedGoal() const { return m_requestedGoal; }
    const qlr::Vector3& GetLastFailedGoal() const { return m_lastFailedGoal; }
    float GetFailTime() const { return m_failTime; }
    int GetFailCount() const { return m_failCount; }
    bool IsPathClear() const { return m_pathClear != 0; }
    AIEventThrottle& GetBlockerCheck() { return *m_blockerCheck; }

    // The pathfinder in use: the one given, else the AI manager's; null
    // when there is none.
    Pathfinder* GetPathfinder() const;
    // The AI world's time in ms: the AI manager's, else the chosen event
    // queue's, else the engine timer's.
    static float Now();

private:
    void RequestPath(MotionGoal& goal, const qlr::Array<qlr::Vector3>& waypoints, int moveId);
    void FollowPath(MotionGoal& goal, MotionFacing& facing, int moveId);
    // The move request of a path request and its snapping queries.
    MoveRequest PrepareRequest() const;
    // The registry that serves the object's movement class; null: none.
    NavGraphRegistry* GetRegistry(int movementClass) const;
    void FeedGoal(MotionGoal& goal, const PathCursor& cursor) const;
    // The previous path leads while the new one builds; the goal is
    // cleared once it has none left.
    void FollowPreviousPath(MotionGoal& goal);
    void ReleasePath(NavPath*& path);
    void ReleasePaths();
    void RecordFailure(const qlr::Vector3& goal, bool counted);

    Object* m_object;
    Pathfinder* m_pathfinder;
    NavPath* m_path = nullptr;
    NavPath* m_previousPath = nullptr;
    PathCursor m_cursor;
    PathCursor m_previousCursor;
    std::uint8_t m_requested = 0;
    qlr::Vector3 m_pathStart{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_pathEnd{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_requestedGoal{0.0f, 0.0f, 0.0f};
    qlr::Vector3 m_lastFailedGoal{0.0f, 0.0f, 0.0f};
    float m_failTime = 0.0f;
    int m_failCount = 0;
    std::unique_ptr<AIEventThrottle> m_blockerCheck;
    std::uint8_t m_pathClear = 1;
};
