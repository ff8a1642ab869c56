// The navigation worker thread: it sleeps on its event until a job comes,
// drains its scheduler, sleeps again, and ends on RequestStop; a job added
// after it drained and before it slept still runs. Every wait here has a
// bound that only a fault reaches; no duration is checked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/NavWorkerThread.h"
#include "core/qlr_timer.h"
#include "nav_grid_fixture.h"

namespace {

// A bound for waits that only a fault reaches.
constexpr unsigned kWorkerWaitBoundMs = 60000;

bool WorkerWaitFor(qlr::CEvent& event)
{
    return qlr::CThread::WaitForSingle(event, kWorkerWaitBoundMs) == 0;
}

// A clock that moves a millisecond at every read, so that slices and the
// pass limit pass however the threads run.
class WorkerTickingClock : public NavTimeSource {
public:
    std::uint64_t GetTicks() const override { return m_ms.fetch_add(1); }
    std::uint64_t GetTicksPerSecond() const override { return 1000; }

private:
    mutable std::atomic<std::uint64_t> m_ms{0};
};

class WorkerWorld : public NavWorldQuery {
public:
    bool HasAIWorld() const override { return true; }
};

// Counts its steps and finishes after `steps` (never with 0); signals the
// event when it finishes.
class WorkerJob : public TimeSlicedJob {
public:
    WorkerJob(JobScheduler& scheduler, int steps, std::atomic<int>& finished, qlr::CEvent* done = nullptr)
        : TimeSlicedJob(&scheduler), m_steps(steps), m_finished(finished), m_done(done)
    {
        MakeReady();
    }
    bool Step() override
    {
        if (m_steps == 0 || ++m_count < m_steps)
            return false;
        m_finished.fetch_add(1);
        if (m_done)
            m_done->Set();
        return true;
    }

private:
    int m_steps;
    int m_count = 0;
    std::atomic<int>& m_finished;
    qlr::CEvent* m_done;
};

// Tells each drain (before the sleep) through an event and a count; at the
// drain numbered postAt it adds a job itself, between the drain and the
// sleep.
class ObservedWorker : public NavWorkerThread {
public:
    explicit ObservedWorker(int postAt = -1, const NavTimeSource* clock = nullptr, const NavWorldQuery* world = nullptr)
        : NavWorkerThread(nullptr, clock, world), m_postAt(postAt)
    {
    }
    ~ObservedWorker() override { Stop(); }

    std::atomic<int> drains{0};
    std::atomic<int> finished{0};
    qlr::CEvent drained{false, false};
    qlr::CEvent lateJobDone{true, false};

protected:
    void OnDrained() override
    {
        const int number = drains.fetch_add(1) + 1;
        if (number == m_postAt) {
            GetScheduler().AddJob(new WorkerJob(GetScheduler(), 1, finished, &lateJobDone), 1.0f, true);
            Wake();
        }
        drained.Set();
    }

private:
    int m_postAt;
};

} // namespace

TEST(NavWorkerThread, AnIdleWorkerSleepsUntilAJobWakesIt)
{
    ObservedWorker worker;
    ASSERT_TRUE(worker.StartWorker());
    EXPECT_TRUE(worker.IsRunning());

    // One wake and one drain per job: once it has drained it sleeps until
    // the next job. A worker that did not reset its event, or woke without
    // a job, would go round more wakes and drains than the jobs it had.
    for (unsigned job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        qlr::CEvent done(true, false);
        worker.GetScheduler().AddJob(new WorkerJob(worker.GetScheduler(), 3, worker.finished, &done), 1.0f, true);
        worker.Wake();
        ASSERT_TRUE(WorkerWaitFor(done));
        ASSERT_TRUE(WorkerWaitFor(worker.drained));
        EXPECT_EQ(worker.GetWakes(), job);
        EXPECT_EQ(worker.drains.load(), int(job));
    }
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.finished.load(), 2);
    // The stop drains nothing more.
    EXPECT_EQ(worker.drains.load(), 2);
}

TEST(NavWorkerThread, AJobAddedBetweenTheDrainAndTheSleepRuns)
{
    // The drain of the first job adds one before the worker sleeps.
    ObservedWorker worker(1);
    ASSERT_TRUE(worker.StartWorker());
    qlr::CEvent done(true, false);
    worker.GetScheduler().AddJob(new WorkerJob(worker.GetScheduler(), 1, worker.finished, &done), 1.0f, true);
    worker.Wake();
    ASSERT_TRUE(WorkerWaitFor(done));
    EXPECT_TRUE(WorkerWaitFor(worker.lateJobDone)) << "the job added before the sleep waited for another signal";
    worker.Stop();
    EXPECT_EQ(worker.finished.load(), 2);
}

TEST(NavWorkerThread, RequestStopEndsTheWorkerIdleOrBusy)
{
    struct Row {
        const char* what;
        bool busy;
        bool aiWorld; // without one no pass limit ends the job's run
    };
    const Row rows[] = {{"asleep", false, true},
                        {"running a job that never finishes", true, true},
                        {"running a job that never finishes, without an AI world", true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WorkerTickingClock clock;
        WorkerWorld world;
        ObservedWorker worker(-1, &clock, row.aiWorld ? &world : nullptr);
        ASSERT_TRUE(worker.StartWorker());
        // Outlives the worker, whose job sets it.
        qlr::CEvent stepping(true, false);
        if (row.busy) {
            // Never finishes; each pass ends at the world's limit, or at
            // the stop, and the worker looks at its stop flag between
            // passes.
            struct Endless : TimeSlicedJob {
                Endless(JobScheduler& s, qlr::CEvent& e) : TimeSlicedJob(&s), started(e) { MakeReady(); }
                bool Step() override
                {
                    started.Set();
                    return false;
                }
                qlr::CEvent& started;
            };
            worker.GetScheduler().AddJob(new Endless(worker.GetScheduler(), stepping), 1.0f, true);
            worker.Wake();
            ASSERT_TRUE(WorkerWaitFor(stepping));
        }
        qlr::Timer::Init();
        const double before = qlr::Timer::GetTime(1000);
        worker.RequestStop();
        worker.WaitForExit();
        std::printf("[ worker ] %s: stopped and joined in %.3f ms\n", row.what, qlr::Timer::GetTime(1000) - before);
        worker.Stop();
        EXPECT_FALSE(worker.IsRunning());
        // The job it held goes with its scheduler (ASan's leak check).
    }
}

TEST(NavWorkerThread, JobsFromSeveralProducersAllRun)
{
    constexpr int kProducers = 4;
    constexpr int kJobsEach = 50;
    ObservedWorker worker;
    ASSERT_TRUE(worker.StartWorker());
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&worker, p] {
            for (int j = 0; j < kJobsEach; ++j) {
                JobScheduler& scheduler = worker.GetScheduler();
                // Priorities of different producers may meet; they are moved up.
                EXPECT_TRUE(scheduler.AddJob(new WorkerJob(scheduler, 1 + j % 3, worker.finished), float(j), true));
                worker.Wake();
                if (j % 7 == p)
                    std::this_thread::yield();
            }
        });
    for (std::thread& producer : producers)
        producer.join();
    // The last wake follows the last job, so a drain follows it too: each
    // drain is told, and by the last one every job has run.
    bool all = false;
    for (int round = 0; round < 1000 && !all; ++round) {
        ASSERT_TRUE(WorkerWaitFor(worker.drained));
        all = worker.finished.load() == kProducers * kJobsEach;
    }
    EXPECT_TRUE(all);
    worker.Stop();
    EXPECT_EQ(worker.finished.load(), kProducers * kJobsEach);
}

TEST(NavWorkerThread, ObstacleJobsRunOnTheOwnersGridInTheOrderPosted)
{
    std::unique_ptr<GridGraph> grid = navtest::MakeGrid(std::vector<std::string>(8, "........"));
    ObstacleLayer* layer = grid->AddObstacleLayer(5);
    ASSERT_NE(layer, nullptr);
    NavWorkerThread worker(grid.get());
    ASSERT_NE(worker.GetOwner(), nullptr);
    EXPECT_EQ(worker.GetOwner()->GetGraphKind(), grid->GetGraphKind());
    EXPECT_EQ(worker.GetOwner()->GetNodeCount(), grid->GetNodeCount());
    struct Counter : JobFinishListener {
        void OnJobFinished(TimeSlicedJob*) override
        {
            if (++count == 4)
                done.Set();
        }
        int count = 0;
        qlr::CEvent done{true, false};
    };
    auto counter = std::make_unique<Counter>();
    Counter& finished = *counter;
    worker.GetScheduler().SetFinishListener(std::move(counter));
    ASSERT_TRUE(worker.StartWorker());

    // The shapes live as long as their jobs, whatever their posters keep.
    worker.PostObstacleStamp(std::make_shared<navtest::BoxShape>(32, 32, 38, 38), 0);
    auto passing = std::make_shared<navtest::BoxShape>(42, 22, 48, 28);
    worker.PostObstacleStamp(passing, 5);
    worker.PostObstacleRemoval(passing, 5);
    passing.reset();
    worker.PostObstacleStamp(std::make_shared<navtest::BoxShape>(52, 52, 58, 58), 5);
    ASSERT_TRUE(WorkerWaitFor(finished.done));
    worker.Stop();

    // Layer 0: the cell is blocked and its open neighbours barred to agent 1.
    const std::vector<std::string> expected = {
        "........", "........", "........", "..aaa...", "..a#a...", "..aaa...", "........", "........",
    };
    EXPECT_EQ(navtest::Draw(*grid), expected);
    // Layer 5: the removal came after its stamp, so only the last stamp
    // (the cell at column 5, row 5, and its eight neighbours) stays.
    int blocked = 0;
    for (int node = 0; node < grid->GetNodeCount(); ++node)
        if (layer->GetCost(node) < 0.0f)
            ++blocked;
    EXPECT_EQ(blocked, 9);
    EXPECT_LT(layer->GetCost(grid->NodeOfCell(5, 5)), 0.0f);
    EXPECT_GT(layer->GetCost(grid->NodeOfCell(4, 2)), 0.0f);
}
