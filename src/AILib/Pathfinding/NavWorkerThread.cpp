#include "AILib/Pathfinding/NavWorkerThread.h"

#include <algorithm>
#include <climits>
#include <pthread.h>
#include <thread>

#include "AILib/Pathfinding/ObstacleRemovalJob.h"
#include "AILib/Pathfinding/ObstacleStampJob.h"

std::size_t NavWorkerThread::GetStackSize()
{
    return std::max<std::size_t>(65536, static_cast<std::size_t>(PTHREAD_STACK_MIN));
}

NavWorkerThread::NavWorkerThread(NavGraph* owner, const NavTimeSource* clock, const NavWorldQuery* world)
    : qlr::CThread(static_cast<uint>(GetStackSize())), m_owner(owner), m_scheduler(kSliceBudgetMs, true, clock, world),
      m_wake(true, false)
{
}

NavWorkerThread::~NavWorkerThread()
{
    Stop();
}

bool NavWorkerThread::StartWorker()
{
    if (IsRunning())
        return true;
    m_stop.exchange(0);
    m_scheduler.EndPasses(false);
    m_gate.Reset();
    return Start(0, kThreadName, 0);
}

void NavWorkerThread::RequestStop()
{
    m_stop.exchange(1);
    // A job in the middle of its run gives way between two of its steps.
    m_scheduler.EndPasses(true);
    m_gate.Interrupt();
    m_wake.Set();
}

bool NavWorkerThread::RunGatedPass()
{
    if (!IsRunning() || m_stop.load() != 0)
        return false;
    m_wake.Set();
    m_gate.RunPass();
    return true;
}

bool NavWorkerThread::HasJobs()
{
    return !m_scheduler.GetQueue().empty() || m_scheduler.HasPendingAdditions();
}

void NavWorkerThread::Stop()
{
    if (!IsRunning())
        return;
    RequestStop();
    WaitForExit();
    // The thread lets go of its handle just before its running mark.
    while (IsRunning())
        std::this_thread::yield();
}

void NavWorkerThread::PostObstacleStamp(std::shared_ptr<const StampShape> shape, int layerId, std::uint64_t ticket)
{
    m_obstacleJobsPosted.fetch_add(1);
    Post(new ObstacleStampJob(&m_scheduler, m_owner, std::move(shape), layerId, &m_obstacleJobsRun, ticket));
}

void NavWorkerThread::PostObstacleRemoval(std::shared_ptr<const StampShape> shape, int layerId, std::uint64_t ticket)
{
    m_obstacleJobsPosted.fetch_add(1);
    Post(new ObstacleRemovalJob(&m_scheduler, m_owner, std::move(shape), layerId, &m_obstacleJobsRun, ticket));
}

void NavWorkerThread::Post(TimeSlicedJob* job)
{
    job->MakeReady();
    m_postLock.Lock();
    m_scheduler.AddJob(job, m_jobCounter, true);
    m_jobCounter += 1.0f;
    m_postLock.Unlock();
    m_wake.Set();
}

void NavWorkerThread::Run()
{
    for (;;) {
        WaitForSingle(m_wake, plat::INFINITE);
        m_wakes.fetch_add(1);
        // The event is reset before the queue is looked at: a job added
        // from here on sets it again, so the next wait returns at once and
        // no job waits for a later signal.
        m_wake.Reset();
        for (;;) {
            if (m_stop.load() != 0 || !m_gate.Enter())
                return;
            const bool drained = m_scheduler.Process();
            if (drained)
                OnDrained();
            m_gate.Leave();
            if (drained)
                break;
            std::this_thread::yield();
        }
        if (m_stop.load() != 0)
            return;
    }
}
