// The navigation's worker thread "QuadTreeWorker": it drives one
// JobScheduler (1000 ms slices; it deletes the jobs it ran) in the
// background. It sleeps on its wake event until a producer adds a job and
// wakes it, then runs Process until the queue is drained, giving up the
// processor between passes that stopped at their time limit, and sleeps
// again. The graph that owns it posts its obstacle work here, in the order
// it was posted.
//
// While the pass gates are closed (NavPassGate), each of its passes waits
// for the AI update's owner to grant it (RunGatedPass).
//
// The owner stops it with Stop (RequestStop, then the join) before it goes;
// the destructor does so for an owner that did not. A subclass stops it in
// its own destructor, since the thread calls OnDrained.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/NavPassGate.h"
#include "core/qlr_thread.h"

class NavGraph;
class StampShape;

class NavWorkerThread : public qlr::CThread {
public:
    static constexpr const char* kThreadName = "QuadTreeWorker";
    // Each job's time slice, in milliseconds.
    static constexpr float kSliceBudgetMs = 1000.0f;

    // The stack it asks for: 64 KiB, or the system's least if that is more.
    static std::size_t GetStackSize();

    // Without a clock the scheduler reads NavSystemClock; without a world
    // query its passes run until the queue is empty.
    explicit NavWorkerThread(NavGraph* owner, const NavTimeSource* clock = nullptr,
                             const NavWorldQuery* world = nullptr);
    ~NavWorkerThread() override;

    // Starts the thread under its name; false when it did not start.
    bool StartWorker();
    // Tells the thread to end and wakes it; it ends before its next pass.
    void RequestStop();
    // RequestStop and the join; nothing when the thread is not running.
    void Stop();
    // Wakes the thread after a job was added to its scheduler.
    void Wake() { m_wake.Set(); }
    // Wakes the thread and grants it one pass through its gate, returning
    // once the pass (and, when it drained the queue, OnDrained) has ended;
    // false (nothing run) when the thread is not running.
    bool RunGatedPass();
    // Jobs queued or waiting to be added.
    bool HasJobs();

    // The owner's obstacle work, run on the thread in the order it was
    // posted (from any thread): the shape's stamp into the owner's cells
    // (layer 0) or obstacle layer, and its removal from a layer.
    // The ticket goes to the owner with the job (NavGraph::RunObstacleJob).
    void PostObstacleStamp(std::shared_ptr<const StampShape> shape, int layerId, std::uint64_t ticket = 0);
    void PostObstacleRemoval(std::shared_ptr<const StampShape> shape, int layerId, std::uint64_t ticket = 0);

    void Run() override;

    JobScheduler& GetScheduler() { return m_scheduler; }
    NavGraph* GetOwner() const { return m_owner; }
    // For an owner made after its worker: set on the posting thread before
    // the owner posts obstacle work (the jobs posted keep the graph they
    // were posted for).
    void SetOwner(NavGraph* owner) { m_owner = owner; }
    // How often the thread woke from its event.
    unsigned GetWakes() const { return m_wakes.load(); }
    // How many obstacle jobs were posted here, and how many of them have run.
    unsigned GetObstacleJobsPosted() const { return m_obstacleJobsPosted.load(); }
    unsigned GetObstacleJobsRun() const { return m_obstacleJobsRun.load(); }

protected:
    // On the worker thread, each time it has drained its scheduler, before
    // it goes back to sleep.
    virtual void OnDrained() {}

private:
    void Post(TimeSlicedJob* job);

    NavGraph* m_owner;
    JobScheduler m_scheduler;
    qlr::CEvent m_wake;
    NavPassGate m_gate;
    std::atomic<int> m_stop{0};
    // The priority of the next obstacle job, under the post lock.
    float m_jobCounter = 0.0f;
    qlr::CMutex m_postLock;
    std::atomic<unsigned> m_wakes{0};
    std::atomic<unsigned> m_obstacleJobsPosted{0};
    std::atomic<unsigned> m_obstacleJobsRun{0};
};
