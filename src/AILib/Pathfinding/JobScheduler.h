// Runs many time-sliced jobs in turn, ordered by a float priority (lower
// first). Producers on any thread add and cancel jobs; the scheduler takes
// those requests over at the start of each pass of Process, which runs on
// one thread (the navigation worker, or the main thread for a scheduler the
// AI drives itself). Every job runs within the scheduler's time slice; a
// pass looks at no more than 32 queue entries, and while the AI has a world
// Process gives up after 50 ms of its clock.
//
// Two queue entries never share a priority: an entry whose priority is
// taken moves up by 0.1 until it finds a free one.
//
// Locks: additions before queue when both are held; the cancellations lock
// is held around either, never taken inside them. Listeners are called with
// the lock of the list being scanned released.
#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/JobCancelListener.h"
#include "AILib/Pathfinding/JobFinishListener.h"
#include "AILib/Pathfinding/JobTimeSlice.h"
#include "AILib/Pathfinding/NavTimeSource.h"
#include "AILib/Pathfinding/NavWorldQuery.h"
#include "AILib/Pathfinding/TimeSlicedJob.h"
#include "core/qlr_thread.h"

class JobScheduler {
public:
    // Entries a pass looks at, at most.
    static constexpr int kEntriesPerPass = 32;
    // How long Process runs while the AI has a world, in milliseconds.
    static constexpr double kPassLimitMs = 50.0;
    // The step by which an entry moves up from a priority already taken.
    static constexpr float kPriorityStep = 0.1f;

    using Entry = std::pair<float, TimeSlicedJob*>;

    // budgetMs: each job's time slice. deleteJobs: the scheduler deletes
    // every job that finishes or is cancelled out of its queue. Without a
    // clock it reads NavSystemClock; without a world query the AI never
    // has a world (Process runs until its queue is empty).
    JobScheduler(float budgetMs, bool deleteJobs, const NavTimeSource* clock = nullptr,
                 const NavWorldQuery* world = nullptr);
    // Deletes the listeners, and the jobs still held when it deletes jobs.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Queues the job at that priority when the additions are taken over;
    // signal lets the next pass take them over. False when the job already
    // waits to be added. A worker that drives the scheduler is woken by the
    // caller.
    bool AddJob(TimeSlicedJob* job, float priority, bool signal);
    // Takes the job out of the pending additions or the queue at the next
    // pass and tells the cancel listener.
    void CancelJob(TimeSlicedJob* job);
    // Empties the queue and the pending additions; deletes no job.
    void ClearQueue();
    // The scheduler owns the listeners (null: none).
    void SetFinishListener(std::unique_ptr<JobFinishListener> listener) { m_finishListener = std::move(listener); }
    void SetCancelListener(std::unique_ptr<JobCancelListener> listener) { m_cancelListener = std::move(listener); }
    // Runs jobs; true when nothing is left to run, false when the pass
    // limit stopped it first.
    bool Process();

    // What the jobs' Run asks between their steps: the slice is spent, or
    // the passes are to end (a job that would never finish then gives way
    // to a stop of the thread that drives the scheduler).
    bool IsTimeSliceExpired() const { return m_slice.IsExpired() || m_endPasses.load() != 0; }
    // From any thread: every job's Run returns after its current step, and
    // Process after its current pass, until this is undone.
    void EndPasses(bool end) { m_endPasses.store(end ? 1 : 0); }
    float GetBudget() const { return m_slice.GetBudget(); }
    bool DeletesJobs() const { return m_deleteJobs; }
    const NavTimeSource& GetClock() const { return *m_clock; }
    void SetWorldQuery(const NavWorldQuery* world) { m_world.store(world); }

    // The queue as it stands (priority ascending); for the owner's checks.
    std::vector<Entry> GetQueue() const;
    bool HasPendingAdditions() const { return m_additionsFlag.load() != 0; }

private:
    static float NextPriority(float priority);
    // Inserts into a sorted list, moving the priority up while it is taken.
    static void InsertFree(std::vector<Entry>& list, Entry entry);
    static bool Holds(const std::vector<Entry>& list, float priority);
    void TakeOverAdditions();
    void TakeOverCancellations();
    void Finished(TimeSlicedJob* job);

    qlr::CMutex m_additionsLock;
    qlr::CMutex m_queueLock;
    qlr::CMutex m_cancellationsLock;
    std::vector<Entry> m_queue;
    std::vector<Entry> m_additions;
    std::vector<TimeSlicedJob*> m_cancellations;
    const NavTimeSource* m_clock;
    std::atomic<const NavWorldQuery*> m_world;
    JobTimeSlice m_slice;
    std::unique_ptr<JobFinishListener> m_finishListener;
    std::unique_ptr<JobCancelListener> m_cancelListener;
    std::atomic<int> m_additionsFlag{0};
    std::atomic<int> m_cancellationsFlag{0};
    std::atomic<int> m_endPasses{0};
    const bool m_deleteJobs;
};
