// Stand-in: the AI's path request manager until the AI's own lands. It keeps
// 32 request slots, one A* search each, over one navigation graph, and runs
// the searches on a navigation worker: a request takes a free slot (its
// index is the request id), starts the slot's search and queues a job that
// steps it on the worker within the worker's time slices, at the priority
// of the graph's estimate from start to goal. Its callers poll on the main
// thread; nothing here waits for the worker. A segment is refined by a
// search run to its end at once on the caller's thread: its own ends with
// the centres of the nodes between (a free straight way is the segment
// itself). Ends are looked up on the graph within the
// reach it is made with (graph units; 0: the node under the position only).
//
// Threads: a slot's search is started, read and cancelled on the main
// thread under the slot's lock, which the worker's job holds for each step;
// a job whose slot was cancelled or taken again since it was queued ends
// without a step. The slots outlive the manager while jobs hold them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "AILib/Pathfinding/AStarSearch.h"
#include "AILib/Pathfinding/PathRequestManager.h"

class NavGraph;
class NavWorkerThread;

namespace gamestandins {

class StandInPathRequestManager : public PathRequestManager {
public:
    static constexpr int kSlots = 32;

    // The graph and the worker are not owned and outlive the manager's
    // requests; null worker: searches run to their end as they are made.
    StandInPathRequestManager(NavGraph* graph, NavWorkerThread* worker, float reach = 0.0f);
    ~StandInPathRequestManager() override;
    StandInPathRequestManager(const StandInPathRequestManager&) = delete;
    StandInPathRequestManager& operator=(const StandInPathRequestManager&) = delete;

    int RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                    const MoveRequest& request) override;
    bool IsDone(int id) const override;
    std::vector<qlr::Vector3> GetPathPoints(int id) const override;
    void Release(int id) override;
    void Cancel(int id) override;
    std::vector<qlr::Vector3> RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                            const NavUnit* unit) const override;
    bool IsInsideGraph(const qlr::Vector3& position) const override;

    // Slots taken (running or ended, not yet released).
    int GetTakenSlots() const;
    // Told on the caller's thread before each search job goes to the
    // worker (the worker's owner counts the jobs it waits for).
    void SetQueuedHook(std::function<void()> hook) { m_queued = std::move(hook); }

    // One request slot; shared with the jobs that step its search.
    struct Slot {
        enum State { kFree = 0, kRunning = 1, kDone = 2 };
        std::mutex lock;
        AStarSearch search;
        MoveRequest request;
        // Bumped whenever the slot is taken or freed: a queued job of an
        // older generation is stale.
        std::atomic<unsigned> generation{0};
        std::atomic<int> state{kFree};
    };

private:
    Slot* Taken(int id) const;
    void Free(Slot& slot);

    NavGraph* m_graph;
    NavWorkerThread* m_worker;
    float m_reach;
    std::vector<std::shared_ptr<Slot>> m_slots;
    std::function<void()> m_queued;
};

} // namespace gamestandins
