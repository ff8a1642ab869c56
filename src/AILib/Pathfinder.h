// The AI's path-finding worker: one thread, "Pathfinder" (64 KB stack),
// that builds, repairs and deletes navigation paths, runs the A* searches of
// its 32 search slots through a time-sliced queue, and keeps the registry
// of the units' dynamic obstacle shapes with the clearance queries against
// them.
//
// Path objects: RequestPath hands back at once a NavPath that the thread
// builds; ReleasePath takes it back (up to 64 released paths wait for reuse,
// further ones are deleted on the thread once their straightening is over).
// Requests and repairs are served last in, first out; a repair of a path
// requested again since it was queued is dropped.
//
// Search slots: StartSearch answers a slot index (0 to 31), -1 (no search:
// no node near an end, or every slot busy) or -2 (none needed: the ends are
// joined directly, or are one node). A slot whose search has a requesting
// path delivers the result to the path (NavPath::OnSearchResult) and frees
// itself; one without waits in state 4 (nodes) or 5 (no nodes) for
// TakeSearchResult. CancelSearch of a running search puts the slot in state
// 7 until the queue confirms that it dropped the search.
//
// Dynamic obstacles (main thread): registered shapes are listed in the
// object-index cells their boxes touch; a shape that stands still for
// 2500 ms of AI time is stamped into the path registry's graphs (and the
// outstanding paths of other units that it blocks are released), and lifted
// out again when it moves. The clearance queries (IsPointClear,
// IsSegmentClear, FindBlockers, FixPath) run on any thread.
//
// An object that leaves the AI (ForgetObject) takes its queued requests,
// its outstanding paths and its slot searches along: nothing built for it is
// handed back afterwards, and no search steps with it as the agent.
//
// Locks, in this order: queueLock, then a path's own locks, then slotLock.
// obstacleLock is taken alone (the index's lock inside it). The counters,
// stop and busy are atomic so that the thread decides to sleep without a
// lock; wake is reset only under queueLock with all four counters at 0.
//
// While the pass gates are closed (NavPassGate: headless runs that must
// repeat exactly), the thread runs a pass only when the AI update's owner
// grants it one (RunGatedPass); the main thread's own waits for a pass then
// grant it one instead of waiting for a thread that runs freely.
//
// The clock is the AI manager's world time; Timer::GetTime(1000) without a
// manager.
//
// What it asks of NavPath (src/AILib/NavPath.h): construction with (graph,
// estimated cost, move request); GetGraph, GetEstimatedCost /
// SetEstimatedCost, GetRequest / SetRequest, GetLevelCount, GetObject /
// SetObject, GetSerial / SetSerial (atomic), SetBusy, ClearStopped,
// MarkBusy, Start(from, to, waypoints, object), OnSearchResult(nodes, from,
// to, cost, finished), StartRepair(from, to, level), Release,
// StraighteningDone, IsBlockedBy(shape) and GetRouteShape.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "AILib/AIPathfinderFace.h"
#include "AILib/ObstacleRecord.h"
#include "AILib/PathRequest.h"
#include "AILib/RepairRequest.h"
#include "AILib/SearchSlot.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavPassGate.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "core/qlr_thread.h"
#include "math/qlr_vector.h"

class AStarSearch;
class JobScheduler;
class NavGraph;
class NavGraphRegistry;
class NavPath;
class NavUnit;
class NavWorldQuery;
class Object;
class ObjectIndexCell;
class ObstacleShape;
class TimeSlicedJob;

class Pathfinder : public qlr::CThread, public tideai::AIPathfinderFace {
public:
    static constexpr unsigned kStackSize = 65536;
    static constexpr const char* kThreadName = "Pathfinder";
    static constexpr unsigned kStartValue = 5;
    static constexpr int kSlotCount = 32;
    // Released paths kept for reuse, at most.
    static constexpr std::size_t kRecycleLimit = 64;
    // StartSearch's answers besides a slot index.
    static constexpr int kNoSearch = -1;
    static constexpr int kDirect = -2;
    // The search queue's time slice.
    static constexpr float kQueueBudget = 500.0f;
    // Node radii without navigation info: around the start of a path
    // request, and around either end of a slot search (and the path's end).
    static constexpr float kRequestStartRadius = 160.0f;
    static constexpr float kSearchRadius = 1600.0f;
    // A request with this flag looks for the end node under the end only.
    static constexpr std::uint8_t kExactGoal = 0x40;
    // How long a stampable shape stands still before it is stamped (AI ms),
    // and how far (squared, x-y) it may drift meanwhile.
    static constexpr float kStillTime = 2500.0f;
    static constexpr float kMoveSqrDistance = 64.0f;
    // The agent ids under which the graphs file stamped shapes.
    static constexpr int kObstacleAgent = 2;
    static constexpr int kClusterObstacleAgent = 3;
    // FixPath's passes, at most.
    static constexpr int kFixPasses = 4;
    // The collision prediction's contact time under which a moving shape is
    // tested by IsSegmentClear.
    static constexpr float kContactTime = 10.0f;

    // Movement classes that have a registry for RequestPath.
    static constexpr int kGroundClass = 1;
    static constexpr int kAirClass = 2;
    static constexpr int kNavalClass = 3;

    // world: whether the AI has a world (the search queue's passes keep to
    // their time limit only then); null: never.
    explicit Pathfinder(const NavWorldQuery* world = nullptr);
    // Deletes the recycled paths, those waiting for deletion and the slots'
    // searches. Paths still handed out (whether a queued request, a repair
    // or a slot names them or not) are left to their followers, which
    // delete them once there is no pathfinder; they forget this one. Stop
    // first.
    ~Pathfinder() override;
    Pathfinder(const Pathfinder&) = delete;
    Pathfinder& operator=(const Pathfinder&) = delete;

    // ---- the registries RequestPath picks by movement class (not owned;
    // null: none). Class 1 (and objects without navigation info) use the
    // path registry, class 2 the flight registry, class 3 the second
    // reference to it; the path registry also takes the stamped shapes.
    void SetRegistry(int movementClass, NavGraphRegistry* registry);
    NavGraphRegistry* GetRegistry(int movementClass) const;

    // ---- thread control
    // CThread::Start(value, "Pathfinder", 0); answers whether it started.
    bool Start(unsigned value);
    bool IsStarted() const { return m_started; }
    // Empties the search queue, sets stop and wakes the thread.
    void RequestStop();
    // RequestStop, then waits for the thread's end when it was started.
    void Stop() override;
    // 1 while the thread works through a pass of its loop.
    bool IsBusy() const { return m_busy.load() != 0; }
    // True when nothing is queued, no search is running and the thread is
    // between passes.
    bool IsIdle() const;
    // Work for a pass: something queued, a search running or paused at
    // its time limit, or a recycled route to unblock.
    bool HasPassWork() const;
    // Wakes the thread and grants it one pass through its gate, returning
    // once it has ended; false (nothing run) when the thread does not run.
    bool RunGatedPass();

    // ---- path objects
    // A path under construction from the point to the point (through the
    // waypoints, may be null), for the object (may be null); null when no
    // registry serves the object's movement class or no node lies near
    // either end. registry null: picked by the object's movement class.
    NavPath* RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, const std::vector<qlr::Vector3>* waypoints,
                         Object* object, const MoveRequest& request, NavGraphRegistry* registry = nullptr);
    // Hands a path back; the caller must not use it afterwards.
    void ReleasePath(NavPath* path);
    // The recycled path of the graph and level count whose estimate is the
    // smallest not below the cost (else the first candidate), taken out of
    // the recycled set; null when none. Takes queueLock.
    NavPath* FindReusablePath(float cost, const MoveRequest& request, const NavGraph* graph);
    // Replaces the repairs queued for the path with this one.
    void QueueRepair(NavPath* path, int fromIndex, int toIndex, int level);

    // ---- search slots (any thread; polling never from the pathfinder's)
    int StartSearch(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph, NavPath* requester,
                    Object* agent, const MoveRequest& request, int startNode, int endNode, int* startFound,
                    int* endFound);
    // A polled slot search for a navigation unit that is no AI object (it
    // outlives the search), ends found on the graph as StartSearch finds
    // them; the same answers.
    int StartSearchFor(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph, NavUnit* unit,
                       const MoveRequest& request);
    bool IsSearchDone(int slot) const;
    // The finished search's result as a new path (null: no nodes, or the
    // slot was not done); the slot is free again.
    NavPath* TakeSearchResult(int slot);
    // The finished search's way as positions appended, from first and to
    // last with the positions of the nodes between (none when it found no
    // nodes); the slot stays done until taken or cancelled. False (nothing
    // appended) when it is not done.
    bool CopySearchPoints(int slot, std::vector<qlr::Vector3>& points) const;
    void CancelSearch(int slot);
    // The nodes of a search (goal first) as positions of a way from from to
    // to, appended as CopySearchPoints gives them.
    static void NodePositions(const std::vector<NodeRef>& nodes, const qlr::Vector3& from, const qlr::Vector3& to,
                              std::vector<qlr::Vector3>& points);
    static bool IsValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
    // The slot's state (SearchSlot::State); -1 for an invalid slot.
    int GetSlotState(int slot) const;
    // A search run to its end on the calling thread; its nodes (goal first)
    // are appended. True when nodes is not empty.
    static bool SearchNow(NavGraph* graph, int startNode, int endNode, NavUnit* agent, std::vector<NodeRef>& nodes,
                          const MoveRequest& request);

    // ---- the search queue's callbacks (the pathfinder's thread)
    void OnSearchDone(TimeSlicedJob* search);
    void OnSearchAborted(TimeSlicedJob* search, bool counted);

    // ---- the object leaves the AI (main thread)
    void ForgetObject(const Object* object) override;

    // ---- dynamic obstacles (main thread)
    void AddObstacle(ObstacleShape* shape) override;
    // -1 when the shape has no record, else 0.
    int RemoveObstacle(ObstacleShape* shape) override;
    void SetObstacleBlocking(ObstacleShape* shape, bool blocking) override;
    void UpdateObstacles() override;
    // Stamps the record's shape into the path registry's graphs (add) or
    // lifts it out; then releases the outstanding paths of other objects
    // that the shape blocks.
    void ApplyObstacle(ObstacleRecord& record, bool add, bool removal);
    // Refiles the record's shape in the cells of its current world box.
    void UpdateObstacleCells(ObstacleRecord& record);
    // The record of the shape; null when it has none.
    const ObstacleRecord* FindObstacle(const ObstacleShape* shape) const;
    std::size_t GetObstacleCount() const { return m_obstacles.size(); }

    // ---- clearance queries (any thread)
    // No registered shape blocks the point for the object, a moving shape
    // taken where it will be after time ms; cells (may be null) replaces the
    // cell that holds the point.
    static bool IsPointClear(const qlr::Vector3& point, const Object* object, float time,
                             const std::vector<ObjectIndexCell*>* cells);
    // No registered shape blocks the segment; hits (may be null) receives
    // the entry and the exit point.
    static bool IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const Object* object,
                               std::pair<qlr::Vector3, qlr::Vector3>* hits, float time);
    // The shapes around the segment (each once, none of exclude): flags
    // bit 0 from is inside one, bit 1 to is, bit 2 the segment crosses one;
    // each shape is listed once per bit it sets.
    static int FindBlockers(const qlr::Vector3& from, const qlr::Vector3& to, const Object* object,
                            std::vector<ObstacleShape*>& list, const std::set<const ObstacleShape*>& exclude);
    // Edits the points (path order) so that their legs avoid the registered
    // shapes: points inside shapes go, legs through one take its detour
    // (each shape at most once).
    static void FixPath(std::vector<qlr::Vector3>& points, const Object* object);

    // ---- for the owner's checks
    std::size_t GetRecycledCount() const;
    std::size_t GetOutstandingCount() const;
    std::size_t GetQueuedRequestCount() const;
    std::size_t GetQueuedRepairCount() const;
    std::vector<RepairRequest> GetQueuedRepairs() const;
    std::size_t GetQueuedDeletionCount() const;
    int GetActiveSearches() const { return m_activeSearches.load(); }
    bool IsOutstanding(const NavPath* path) const;
    bool IsRecycled(const NavPath* path) const;

protected:
    void Run() override;
    // One pass of the thread's loop after its wait: ServeQueues, then
    // StepSearches, then wake is reset when no work is left. Answers
    // whether the search queue ran out of work.
    bool RunPass();
    // The queued repairs, the queued requests (both last in, first out)
    // and the paths to delete.
    void ServeQueues();
    // One step of the search queue (its callbacks run inside); true when
    // it ran out of work.
    bool StepSearches();

private:
    class DoneListener;
    class AbortListener;

    static float Now();
    // StartSearch with the unit the search runs for apart from the agent
    // the slot is kept for.
    int StartSlotSearch(const qlr::Vector3& from, const qlr::Vector3& to, NavGraph* graph, NavPath* requester,
                        Object* agent, NavUnit* unit, const MoveRequest& request, int startNode, int endNode,
                        int* startFound, int* endFound);
    // A new path of the kind the pathfinder builds.
    NavPath* MakePath(NavGraph* graph, float estimatedCost, const MoveRequest& request);
    // Gives a slot back (state 0, no requester or agent, search idle);
    // under slotLock.
    static void FreeSlot(SearchSlot& slot);
    // Under queueLock: the path leaves outstanding and its queued request
    // (or else its first queued repair) goes.
    void ForgetPath(NavPath* path);
    // Under queueLock: the outstanding paths blocked by the shape (of
    // other objects than its owner) are released (stopped; they stay
    // outstanding until their followers hand them back).
    void ReleaseBlockedPaths(const ObstacleShape& shape);
    bool HasWork() const;
    // Returns once the thread has ended the pass it is in (at once when it
    // does not run or is idle).
    void WaitForPass();
    std::size_t FindRecord(const ObstacleShape* shape) const;

    std::array<SearchSlot, kSlotCount> m_slots;
    mutable qlr::CMutex m_slotLock;
    mutable qlr::CMutex m_queueLock;
    qlr::CEvent m_wake{true, false};
    // Shared with the leases that the graphs' queued obstacle jobs hold of
    // the registered shapes (a job may run after the pathfinder went).
    std::shared_ptr<qlr::CMutex> m_obstacleLockHolder = std::make_shared<qlr::CMutex>();
    qlr::CMutex& m_obstacleLock = *m_obstacleLockHolder;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_pendingRequests{0};
    std::atomic<int> m_pendingRepairs{0};
    std::atomic<int> m_pendingDeletions{0};
    std::atomic<int> m_activeSearches{0};
    std::vector<PathRequest*> m_requestQueue;
    std::vector<PathRequest*> m_requestPool;
    // The path sets keep their order of arrival.
    std::vector<NavPath*> m_deleteQueue;
    std::vector<RepairRequest> m_repairQueue;
    std::vector<NavPath*> m_recycled;
    std::vector<NavPath*> m_outstanding;
    std::unique_ptr<JobScheduler> m_searchQueue;
    bool m_started = false;
    std::vector<ObstacleRecord> m_obstacles;
    // Held by the main thread while it adds or removes a record, and by a
    // lookup of SetObstacleBlocking (which other threads call for shapes of
    // their own).
    qlr::CMutex m_recordLock;
    // Recycled paths whose routes stop blocking on the thread (under
    // queueLock).
    std::vector<NavPath*> m_unblock;
    std::atomic<int> m_busy{0};
    // The last pass left the search queue without work.
    std::atomic<bool> m_ranOut{true};
    NavPassGate m_gate;
    // Passes the thread has ended.
    std::atomic<unsigned> m_passes{0};
    // The object whose request or repair the thread is starting (under
    // queueLock).
    const Object* m_starting = nullptr;
    NavGraphRegistry* m_registries[3] = {nullptr, nullptr, nullptr};
};
