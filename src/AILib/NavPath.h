// One unit's computed route. The pathfinder creates it (or takes one back
// from its pool), builds it on its thread leg by leg through the levels of
// the navigation graph (a coarse route first on two-level paths, then the
// fine legs between its points), straightens and thins it, and repairs
// stretches that turn out to be blocked while the unit follows it. The
// follower reads it through Follow and the length queries.
//
// The AI thread and the pathfinder's thread share a path: every reader
// takes the data lock; a builder holds the build lock for a whole pass and
// the data lock for each change, dropping the data lock around graph and
// pathfinder calls. busy, straightening and repairing are atomic so that
// readers skip a path under construction without waiting: while busy the
// queries answer empty values (0, zero vectors, empty arrays).
//
// All lengths and distances along a path are x-y lengths.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/ObstacleRoute.h"
#include "AILib/PathCursor.h"
#include "AILib/PathPoint.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "core/qlr_thread.h"
#include "math/qlr_vector.h"

class NavGraph;
class Object;
class ObstacleShape;
class Pathfinder;
struct AITuningRecord;
class RouteObstacleShape;

class NavPath : public ObstacleRoute {
public:
    // A point closer than this (x-y) to the last point of its level is
    // dropped (an anchor replaces that last point instead).
    static constexpr float kMinPointSpacing = 32.0f;
    // Movement class 1 paths keep their legs shorter than this: long
    // segments between graph nodes are split before straightening, and
    // neither straightening nor thinning joins points into a longer leg.
    static constexpr float kMaxLegLength = 73.088f;
    // A repair is asked for toward the point this far along the path.
    static constexpr float kRepairReach = 1600.0f;
    // A repaired stretch is kept only when it is shorter than the stretch
    // it replaces plus this.
    static constexpr float kRepairSlack = 1600.0f;
    // The follower's look-ahead check runs at most this often (world ms).
    static constexpr float kCheckPeriod = 400.0f;

    // graph: the graph the request was made on (not owned). The searches
    // and repairs go to the pathfinder given with SetPathfinder, else to
    // the AI manager's.
    NavPath(NavGraph* graph, float estimatedCost, const MoveRequest& request);
    NavPath(const NavPath&) = delete;
    NavPath& operator=(const NavPath&) = delete;

    // ---- Virtual operations, in slot order.
    // Destroys the route shape under the data lock.
    virtual ~NavPath();
    // Under the data lock; a negative level means the last level. A point
    // closer than kMinPointSpacing (x-y) to the level's last point is
    // dropped, except an anchor, which overwrites that last point.
    virtual void AddPoint(const qlr::Vector3& point, int level, std::int32_t kind, const NodeRef& link);
    virtual void AddPoints(const PathPoint* points, int count, int level);
    // Advances the cursor along the path (AI thread). False when the path
    // was stopped, or it is empty while a search is still outstanding.
    virtual bool Follow(PathCursor& cursor) = 0;

    // ---- The pathfinder's side.
    // Begins building (pathfinder thread): from, the waypoints (may be
    // null) and to, for the object (may be null).
    void Start(const qlr::Vector3& from, const qlr::Vector3& to, const std::vector<qlr::Vector3>* waypoints,
               Object* object);
    // Marks the path as being built, so that the follower waits.
    void MarkBusy() { m_busy.store(1); }
    // A leg or repair search has ended (pathfinder thread). nodes are the
    // search's result as the search holds it: goal first, start last. A
    // path that was never started takes a result as its whole route.
    void OnSearchResult(const std::vector<NodeRef>& nodes, const qlr::Vector3& from, const qlr::Vector3& to,
                        float cost, bool finished);
    // Runs the repair queued by RequestRepair (pathfinder thread).
    void StartRepair(int from, int to, int level);
    // The follower handed the path back: an outstanding search is withdrawn
    // and the path stops for good.
    void Release();
    // True once no straightening runs; the pathfinder waits for it before
    // it deletes a path that was handed back.
    bool StraighteningDone() const { return m_straightening.load() == 0; }
    // Whether a segment ahead of the follower is blocked by the shape;
    // false while the path is busy or straightening.
    bool IsBlockedBy(const ObstacleShape& shape) const;

    // ---- The follower's side.
    // Queues a repair of points from..to on the level with the pathfinder
    // and marks the path as repairing; SetRepairEnds names where the new
    // stretch starts and rejoins.
    void RequestRepair(int from, int to, int level);
    void SetRepairEnds(const qlr::Vector3& start, const qlr::Vector3& end);

    // ---- Queries (under the data lock; empty values while busy).
    float RemainingLength(const PathCursor& cursor) const;
    // Of level 0, from point fromIndex to point toIndex.
    float Length(int fromIndex, int toIndex) const;
    // From the point from, along the segments from index on, distance far;
    // stops early at an anchor or the last point, which is then answered.
    // indexOut receives the segment reached.
    qlr::Vector3 PointAtDistance(const qlr::Vector3& from, int index, float distance, int& indexOut) const;
    void CopyPoints(int level, std::vector<PathPoint>& out) const;
    void CopyRequestPoints(std::vector<qlr::Vector3>& out) const;

    // ---- ObstacleRoute: what the route shape reads (level 0).
    Object* GetFollower() const override { return m_object.load(); }
    qlr::CMutex& GetLock() const override { return m_dataLock; }
    int GetPointCount() const override;
    qlr::Vector3 GetPoint(int index) const override;
    // With heights taken as 0: the point nearest (x-y) to the target of the
    // stretch from the object's navigation point through the points after
    // fromIndex, cut off at maxLength. A path of one point answers that
    // point without writing distance; a busy path or one without object
    // the zero vector.
    qlr::Vector3 ClosestPointAhead(const qlr::Vector3& target, float& distance, int fromIndex,
                                   float maxLength) const override;

    // ---- State.
    NavGraph* GetGraph() const { return m_graph; }
    float GetEstimatedCost() const { return m_estimatedCost; }
    void SetEstimatedCost(float cost) { m_estimatedCost = cost; }
    float GetCost() const { return m_cost; }
    const MoveRequest& GetRequest() const { return m_request; }
    // Also sets the level count the request asks for.
    void SetRequest(const MoveRequest& request);
    int GetLevelCount() const { return m_levelCount; }
    int GetCurrentLevel() const { return m_currentLevel; }
    Object* GetObject() const { return m_object.load(); }
    void SetObject(Object* object) { m_object.store(object); }
    std::int32_t GetSerial() const { return m_serial.load(); }
    void SetSerial(std::int32_t serial) { m_serial.store(serial); }
    RouteObstacleShape* GetRouteShape() const;
    // The pathfinder that runs this path's searches and repairs; null: the
    // AI manager's.
    Pathfinder* GetPathfinder() const;
    void SetPathfinder(Pathfinder* pathfinder) { m_pathfinder = pathfinder; }
    void SetBusy(bool busy) { m_busy.store(busy ? 1 : 0); }
    void ClearStopped() { m_stopped = 0; }
    bool IsBusy() const { return m_busy.load() != 0; }
    bool IsRepairing() const { return m_repairing.load() != 0; }
    bool IsStopped() const { return m_stopped != 0; }
    bool UsedStraightLine() const { return m_usedStraightLine != 0; }
    int GetSearchId() const { return m_searchId; }
    float GetCheckTime() const { return m_checkTime; }
    float GetBlockTime() const { return m_blockTime; }

    // The path levels a request asks for: 2 when its bit 4 is set, else 1.
    static int LevelsFor(const MoveRequest& request);
    // The AI world's time in ms; the engine timer without an AI manager.
    static float Now();

protected:
    // Point list of a level (the level's index, or the last level when
    // negative); callers hold the data lock.
    std::vector<PathPoint>& Level(int level);
    const std::vector<PathPoint>& Level(int level) const;
    // AddPoint's rule with the data lock held.
    // With keep, the point is added however near the last one it lies.
    void AddPointLocked(const PathPoint& point, int level, bool keep = false);
    // Leaves out the nodes of a search's route that lie nearer than the
    // point spacing to the last one kept, unless leaving one out would take
    // the way across ground the unit cannot cross (a fine grid's way round
    // a corner). Runs without the path's locks: it walks the graph.
    void SpaceRoutePoints(std::vector<PathPoint>& route) const;
    static const AITuningRecord* ProfileOf(const Object* object);
    // The follower's arrival radius (the default profile's without one),
    // navigation point and movement class (without a profile: ground when
    // the request asks for two levels, else none).
    float ArrivalRadius(const Object* follower) const;
    qlr::Vector3 NavPointOf(const Object* follower) const;
    int MovementClass(const Object* object) const;
    // A node of the request's graph itself (not of a sub-graph).
    bool IsOrdinaryNode(const PathPoint& point) const;
    // No node, or a node that is not the request graph's own.
    bool IsOnOtherGraph(const PathPoint& point) const;
    // Level-0 helpers that expect the data lock held and the path not busy.
    float LengthLocked(int fromIndex, int toIndex) const;
    qlr::Vector3 PointAtDistanceLocked(const qlr::Vector3& from, int index, float distance, int& indexOut) const;
    // Whether the graph's straight-line move test passes for the object.
    bool CanWalk(const qlr::Vector3& from, const qlr::Vector3& to) const;
    // The registered obstacle shapes leave the segment clear for the object.
    bool IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to) const;
    // Withdraws the outstanding search (data lock held).
    void CancelSearchLocked();
    // A repair (or its search) ended: no level pending, no search, not
    // busy or repairing. The data lock is held.
    void EndRepairLocked();
    void SetRouteShapeBlocking(bool blocking);

    // Building, pathfinder thread, build lock held.
    void PlanLegs();
    // A leg without a search: on coarse levels its two ends, on the final
    // level the ends with the obstacle shapes' detours between them.
    void AddStraightLeg(const qlr::Vector3& a, const qlr::Vector3& b, const NodeRef& aNode, const NodeRef& bNode,
                        int level, std::int32_t endKind);
    void FinishLevel();
    void FinishBuild();
    // Straightens level 0 (a repaired path also tests the obstacle shapes);
    // a full build stamps its time 400 ms early and leaves busy to the
    // thinning that follows.
    void Straighten(bool repaired, bool fullBuild);
    void SplitLongSegments(std::vector<PathPoint>& points) const;
    void Thin();
    // Replaces points from..to of level 0 by the stretch (added on the
    // level) and adds the points after them back; data lock held.
    void SpliceLocked(int from, int to, int level, const PathPoint* stretch, int count);
    // route: a search's nodes as path points in path order (start first).
    void ApplyRepair(const std::vector<PathPoint>& route);
    void NodePoints(const std::vector<NodeRef>& nodes, std::vector<PathPoint>& out) const;
    // The final level from a search result alone: from, the nodes, to.
    void FillFromSearchLocked(const std::vector<PathPoint>& route, const qlr::Vector3& from, const qlr::Vector3& to,
                              float cost);

    Pathfinder* m_pathfinder = nullptr;
    NavGraph* m_graph;
    std::vector<std::vector<PathPoint>> m_levels;
    std::vector<PathPoint> m_work;
    int m_levelCount;
    int m_currentLevel;
    std::atomic<std::int32_t> m_busy{0};
    std::atomic<std::int32_t> m_straightening{0};
    std::atomic<std::int32_t> m_repairing{0};
    std::uint8_t m_restartCursor = 0;
    std::atomic<std::uint8_t> m_stopped{0};
    std::uint8_t m_usedStraightLine = 0;
    // Read by route shapes on any thread without the path's lock.
    std::atomic<Object*> m_object{nullptr};
    MoveRequest m_request;
    int m_followerIndex = -1;
    int m_pendingLevel = -1;
    // -1 none, -2 the leg is connected directly, else a search slot.
    int m_searchId = -1;
    int m_repairFrom = -1;
    int m_repairTo = -1;
    qlr::Vector3 m_legStart = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_legEnd = qlr::Vector3(0.0f, 0.0f, 0.0f);
    mutable qlr::CMutex m_dataLock;
    mutable qlr::CMutex m_buildLock;
    std::vector<qlr::Vector3> m_legPoints;
    std::vector<qlr::Vector3> m_requestPoints;
    int m_legIndex = 0;
    // The end kind of the leg being searched.
    std::int32_t m_legEndKind = PathPoint::kOrdinary;
    float m_checkTime = -1.0f;
    float m_blockTime = -1.0f;
    float m_cost = 0.0f;
    float m_estimatedCost;
    std::atomic<std::int32_t> m_serial{0};
    // Grows with every change of the final level's points, so that a
    // follower that dropped the lock sees whether they changed meanwhile.
    std::uint32_t m_version = 0;
    std::unique_ptr<RouteObstacleShape> m_routeShape;
};
