// The pass gates of runs that must repeat exactly: while they are closed,
// the navigation worker and the pathfinder's thread run a pass only inside
// the owner's grant, however long the owner takes before it grants one;
// the owner's own waits for the pathfinder grant passes instead of hanging;
// a stop request passes a closed gate. Every wait here has a bound that
// only a fault reaches; no duration is checked.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AILib/NavPath.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/NavPassGate.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "ailib/pathfinder_fixture.h"

namespace {

using pftest::At;

// Closes the gates for one test and opens them again whatever it ends with.
struct ClosedGates {
    ClosedGates() { NavPassGate::SetClosed(true); }
    ~ClosedGates() { NavPassGate::SetClosed(false); }
    ClosedGates(const ClosedGates&) = delete;
    ClosedGates& operator=(const ClosedGates&) = delete;
};

// Gives the threads every chance to run on their own (a gate that let them
// through would be seen doing so): the owner is slow between its grants.
void LetThreadsRun()
{
    for (int spin = 0; spin < 2000; ++spin)
        std::this_thread::yield();
}

// Steps `steps` times, each step noting whether the owner was inside a
// grant at the time.
class GrantCheckedJob : public TimeSlicedJob {
public:
    GrantCheckedJob(JobScheduler& scheduler, int steps, const std::atomic<bool>& granting, std::atomic<int>& outside,
                    std::atomic<int>& finished)
        : TimeSlicedJob(&scheduler), m_steps(steps), m_granting(granting), m_outside(outside), m_finished(finished)
    {
        MakeReady();
    }
    bool Step() override
    {
        if (!m_granting.load())
            m_outside.fetch_add(1);
        if (++m_count < m_steps)
            return false;
        m_finished.fetch_add(1);
        return true;
    }

private:
    int m_steps;
    int m_count = 0;
    const std::atomic<bool>& m_granting;
    std::atomic<int>& m_outside;
    std::atomic<int>& m_finished;
};

} // namespace

TEST(NavPassGate, AClosedGateRunsTheWorkersJobsOnlyInsideTheOwnersGrants)
{
    ClosedGates gates;
    NavWorkerThread worker(nullptr);
    ASSERT_TRUE(worker.StartWorker());
    std::atomic<bool> granting{false};
    std::atomic<int> outside{0};
    std::atomic<int> finished{0};
    for (int update = 1; update <= 3; ++update) {
        SCOPED_TRACE(update);
        worker.GetScheduler().AddJob(new GrantCheckedJob(worker.GetScheduler(), 3, granting, outside, finished),
                                     1.0f, true);
        worker.Wake();
        // Within the update the job waits, however long the update takes.
        LetThreadsRun();
        EXPECT_EQ(finished.load(), update - 1);
        EXPECT_TRUE(worker.HasJobs());
        // The owner's wait grants passes until the queue is drained.
        int passes = 0;
        while (worker.HasJobs() && passes < 1000) {
            granting.store(true);
            EXPECT_TRUE(worker.RunGatedPass());
            granting.store(false);
            ++passes;
        }
        EXPECT_FALSE(worker.HasJobs());
        EXPECT_EQ(finished.load(), update);
    }
    EXPECT_EQ(outside.load(), 0) << "a job stepped outside the owner's grants";
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.RunGatedPass());
}

TEST(NavPassGate, AStopPassesAClosedGateWithWorkWaitingBehindIt)
{
    ClosedGates gates;
    {
        NavWorkerThread worker(nullptr);
        ASSERT_TRUE(worker.StartWorker());
        std::atomic<bool> granting{false};
        std::atomic<int> outside{0};
        std::atomic<int> finished{0};
        worker.GetScheduler().AddJob(new GrantCheckedJob(worker.GetScheduler(), 2, granting, outside, finished),
                                     1.0f, true);
        worker.Wake();
        LetThreadsRun();
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ(finished.load(), 0);
        EXPECT_EQ(outside.load(), 0);
        // Started again, it is behind the gate again.
        ASSERT_TRUE(worker.StartWorker());
        worker.Wake();
        LetThreadsRun();
        EXPECT_EQ(finished.load(), 0);
        granting.store(true);
        while (worker.HasJobs() && worker.RunGatedPass()) {
        }
        granting.store(false);
        EXPECT_EQ(finished.load(), 1);
        EXPECT_EQ(outside.load(), 0);
    }
    pftest::GraphSetup setup;
    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    pftest::PathAgent agent(At(4, 3));
    NavPath* path = pathfinder.RequestPath(At(4, 3), At(6, 3), nullptr, agent.object, pftest::OneLevel());
    ASSERT_NE(path, nullptr);
    LetThreadsRun();
    pathfinder.Stop();
    EXPECT_FALSE(pathfinder.IsStarted());
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 1u);
    pathfinder.ReleasePath(path);
}

TEST(NavPassGate, APathRequestedInOneUpdateIsBuiltInItsWaitAndNeverBefore)
{
    ClosedGates gates;
    pftest::GraphSetup setup;
    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    pftest::PathAgent agent(At(4, 3));
    // Round the wall: the request starts a slot search.
    NavPath* path = pathfinder.RequestPath(At(4, 3), At(6, 3), nullptr, agent.object, pftest::OneLevel());
    ASSERT_NE(path, nullptr);
    LetThreadsRun();
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 1u);
    EXPECT_TRUE(path->IsBusy());
    EXPECT_TRUE(pathfinder.HasPassWork());
    int passes = 0;
    while (pathfinder.HasPassWork() && passes < 1000) {
        EXPECT_TRUE(pathfinder.RunGatedPass());
        ++passes;
    }
    EXPECT_FALSE(pathfinder.HasPassWork());
    EXPECT_TRUE(pathfinder.IsIdle());
    EXPECT_EQ(pathfinder.GetQueuedRequestCount(), 0u);
    EXPECT_FALSE(path->IsBusy());
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
    pathfinder.ReleasePath(path);
    pathfinder.Stop();
}

TEST(NavPassGate, AnObjectLeavingWithASearchRunningBehindAClosedGateIsForgottenWithoutAHang)
{
    ClosedGates gates;
    pftest::GraphSetup setup;
    Pathfinder pathfinder;
    pathfinder.SetRegistry(Pathfinder::kGroundClass, &setup.registry);
    ASSERT_TRUE(pathfinder.Start(Pathfinder::kStartValue));
    pftest::PathAgent agent(At(4, 3));
    const int slot = pathfinder.StartSearch(At(4, 3), At(6, 3), setup.graph, nullptr, agent.object,
                                            pftest::OneLevel(), -1, -1, nullptr, nullptr);
    ASSERT_TRUE(Pathfinder::IsValidSlot(slot));
    LetThreadsRun();
    EXPECT_EQ(pathfinder.GetSlotState(slot), SearchSlot::kSearching);
    // The withdrawn search is confirmed by a pass the wait grants itself.
    pathfinder.ForgetObject(agent.object);
    EXPECT_EQ(pathfinder.GetSlotState(slot), SearchSlot::kFree);
    EXPECT_EQ(pathfinder.GetActiveSearches(), 0);
    pathfinder.Stop();
}
