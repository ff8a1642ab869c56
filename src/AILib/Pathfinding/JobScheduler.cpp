#include "AILib/Pathfinding/JobScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AILib/Pathfinding/NavSystemClock.h"

namespace {

// Holds a CMutex for the scope.
class SchedulerLockScope {
public:
    explicit SchedulerLockScope(const qlr::CMutex& lock) : m_lock(lock) { m_lock.Lock(); }
    ~SchedulerLockScope() { m_lock.Unlock(); }
    SchedulerLockScope(const SchedulerLockScope&) = delete;
    SchedulerLockScope& operator=(const SchedulerLockScope&) = delete;

private:
    const qlr::CMutex& m_lock;
};

bool EntryBefore(const JobScheduler::Entry& entry, float priority)
{
    return entry.first < priority;
}

void RemoveJobEntries(std::vector<JobScheduler::Entry>& list, const TimeSlicedJob* job)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [job](const JobScheduler::Entry& entry) { return entry.second == job; }),
               list.end());
}

} // namespace

JobScheduler::JobScheduler(float budgetMs, bool deleteJobs, const NavTimeSource* clock, const NavWorldQuery* world)
    : m_clock(clock ? clock : &NavSystemClock::Get()), m_world(world), m_slice(*m_clock, budgetMs),
      m_deleteJobs(deleteJobs)
{
    m_cancellations.reserve(32);
}

JobScheduler::~JobScheduler()
{
    if (!m_deleteJobs)
        return;
    // The jobs it still holds are its own; one both queued and waiting to
    // be added again goes once.
    std::vector<TimeSlicedJob*> jobs;
    for (const Entry& entry : m_queue)
        jobs.push_back(entry.second);
    for (const Entry& entry : m_additions)
        jobs.push_back(entry.second);
    std::sort(jobs.begin(), jobs.end(), std::less<TimeSlicedJob*>());
    jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
    for (TimeSlicedJob* job : jobs)
        delete job;
}

float JobScheduler::NextPriority(float priority)
{
    const float next = priority + kPriorityStep;
    // Far from zero a tenth no longer changes a float; the next value up
    // still does, so the search for a free priority always ends.
    return next > priority ? next : std::nextafter(priority, std::numeric_limits<float>::infinity());
}

bool JobScheduler::Holds(const std::vector<Entry>& list, float priority)
{
    auto at = std::lower_bound(list.begin(), list.end(), priority, EntryBefore);
    return at != list.end() && at->first == priority;
}

void JobScheduler::InsertFree(std::vector<Entry>& list, Entry entry)
{
    while (Holds(list, entry.first))
        entry.first = NextPriority(entry.first);
    list.insert(std::lower_bound(list.begin(), list.end(), entry.first, EntryBefore), entry);
}

bool JobScheduler::AddJob(TimeSlicedJob* job, float priority, bool signal)
{
    SchedulerLockScope lock(m_additionsLock);
    for (const Entry& entry : m_additions)
        if (entry.second == job)
            return false;
    m_additions.emplace_back(priority, job);
    if (signal)
        m_additionsFlag.exchange(1);
    return true;
}

void JobScheduler::CancelJob(TimeSlicedJob* job)
{
    SchedulerLockScope lock(m_cancellationsLock);
    m_cancellationsFlag.exchange(1);
    m_cancellations.push_back(job);
}

void JobScheduler::ClearQueue()
{
    SchedulerLockScope additions(m_additionsLock);
    SchedulerLockScope queue(m_queueLock);
    m_queue.clear();
    m_additions.clear();
}

std::vector<JobScheduler::Entry> JobScheduler::GetQueue() const
{
    SchedulerLockScope lock(m_queueLock);
    return m_queue;
}

void JobScheduler::TakeOverAdditions()
{
    SchedulerLockScope additions(m_additionsLock);
    SchedulerLockScope queue(m_queueLock);
    for (const Entry& entry : m_additions) {
        // A job added again leaves its old place.
        RemoveJobEntries(m_queue, entry.second);
        InsertFree(m_queue, entry);
    }
    m_additions.clear();
    m_additionsFlag.exchange(0);
}

void JobScheduler::TakeOverCancellations()
{
    SchedulerLockScope cancellations(m_cancellationsLock);
    for (TimeSlicedJob* job : m_cancellations) {
        m_additionsLock.Lock();
        auto pending = std::find_if(m_additions.begin(), m_additions.end(),
                                    [job](const Entry& entry) { return entry.second == job; });
        if (pending != m_additions.end()) {
            m_additions.erase(pending);
            // A job added again while it was queued leaves the queue too:
            // its owner, told that it was found and not deleted, takes it
            // back, and it must not run on or be deleted here later.
            m_queueLock.Lock();
            RemoveJobEntries(m_queue, job);
            m_queueLock.Unlock();
            m_additionsLock.Unlock();
            if (m_cancelListener)
                m_cancelListener->OnJobCancelled(job, true);
            continue;
        }
        m_additionsLock.Unlock();

        m_queueLock.Lock();
        auto queued = std::find_if(m_queue.begin(), m_queue.end(), [job](const Entry& entry) { return entry.second == job; });
        const bool found = queued != m_queue.end();
        if (found)
            m_queue.erase(queued);
        m_queueLock.Unlock();
        if (m_cancelListener)
            m_cancelListener->OnJobCancelled(job, found);
        // Only a job the scheduler held is its to delete: one in neither
        // list has finished (and was deleted then) or was never handed over.
        if (found && m_deleteJobs)
            delete job;
    }
    m_cancellations.clear();
    m_cancellationsFlag.exchange(0);
}

void JobScheduler::Finished(TimeSlicedJob* job)
{
    if (m_finishListener)
        m_finishListener->OnJobFinished(job);
    if (m_deleteJobs)
        delete job;
}

bool JobScheduler::Process()
{
    const NavWorldQuery* world = m_world.load();
    const bool measure = world && world->HasAIWorld();
    const std::uint64_t start = measure ? m_clock->GetTicks() : 0;
    std::vector<TimeSlicedJob*> finished;
    std::vector<Entry> moved;
    for (;;) {
        if (measure && m_clock->TicksToMilliseconds(m_clock->GetTicks() - start) >= kPassLimitMs)
            return false;
        if (m_cancellationsFlag.load() != 0)
            TakeOverCancellations();
        if (m_additionsFlag.load() != 0)
            TakeOverAdditions();

        m_queueLock.Lock();
        if (m_queue.empty()) {
            m_queueLock.Unlock();
            return true;
        }
        moved.clear();
        moved.reserve(m_queue.size());
        size_t i = 0;
        for (int looked = 0; i < m_queue.size() && looked < kEntriesPerPass; ++looked) {
            TimeSlicedJob* job = m_queue[i].second;
            m_slice.Start();
            if (job->Run()) {
                m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
                finished.push_back(job);
                continue;
            }
            const float priority = job->GetPriority();
            if (priority >= 0.0f) {
                m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
                InsertFree(moved, Entry(priority, job));
                continue;
            }
            ++i; // a negative priority keeps its place
        }
        for (const Entry& entry : moved)
            InsertFree(m_queue, entry);
        const bool empty = m_queue.empty();
        m_queueLock.Unlock();

        // The finished jobs are told of with the queue free.
        for (TimeSlicedJob* job : finished)
            Finished(job);
        finished.clear();
        if (empty && m_additionsFlag.load() == 0)
            return true;
        if (m_endPasses.load() != 0)
            return false;
    }
}
