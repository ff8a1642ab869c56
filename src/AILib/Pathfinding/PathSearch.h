// A path search between two nodes of one navigation graph, run as a
// time-sliced job: the request it serves, the unit that will move along the
// path, and the result (the path goal first, its cost, and whether the goal
// became inaccessible to the unit).
#pragma once

#include <atomic>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/TimeSlicedJob.h"

class JobScheduler;
class NavUnit;

class PathSearch : public TimeSlicedJob {
public:
    // Links a graph writes per expansion at most.
    static constexpr int kMaxNeighbours = NeighbourLink::kBufferSize;

    explicit PathSearch(JobScheduler* scheduler);
    ~PathSearch() override = default;

    // The h of the node last taken off the open list; -1 before the first
    // step. Searches closer to their goal run first.
    float GetPriority() override { return m_Progress.load(std::memory_order_relaxed); }
    // True when a search is needed (the caller makes the job ready and runs
    // it); false when the answer is already complete (start and goal are
    // one node: the path holds it; no graph: no path).
    virtual bool Start(int requestId, const MoveRequest* request, const NodeRef* start, const NodeRef* goal,
                       NavGraph* graph, NavUnit* unit) = 0;
    virtual void SetGraph(NavGraph* graph) { m_pGraph = graph; }
    virtual int GetMemoryUsage() const = 0;

    int GetRequestId() const { return m_RequestId; }
    NavUnit* GetUnit() const { return m_pUnit; }
    const MoveRequest& GetMoveRequest() const { return m_Request; }
    const NodeRef& GetStart() const { return m_Start; }
    const NodeRef& GetGoal() const { return m_Goal; }
    NavGraph* GetGraph() const { return m_pGraph; }
    // Goal first, start last; empty when no path was found.
    const std::vector<NodeRef>& GetPath() const { return m_Path; }
    float GetPathCost() const { return m_PathCost; }
    // True when the search ended because the goal is no longer accessible.
    bool HasFailed() const { return m_Failed != 0; }

protected:
    int m_RequestId = -1;
    // Read by the scheduler's thread, which may not be the stepping one.
    std::atomic<float> m_Progress{-1.0f};
    NavUnit* m_pUnit = nullptr;
    MoveRequest m_Request;
    NodeRef m_Start;
    NodeRef m_Goal;
    NavGraph* m_pGraph = nullptr;
    std::vector<NodeRef> m_Path;
    float m_PathCost = 0.0f;
    unsigned char m_Failed = 0;
    NeighbourLink m_Neighbours[kMaxNeighbours];
};
