// The time-sliced job scheduler on a clock the tests move: queue order by
// priority with taken priorities moved up by a tenth, the 32 entries a pass
// looks at, the 50 ms limit of a pass while the AI has a world, additions
// and cancellations taken over between passes, and the jobs it deletes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/JobScheduler.h"
#include "AILib/Pathfinding/NavSystemClock.h"

namespace {

// Milliseconds as ticks; moved by the jobs as they step.
class SchedFakeClock : public NavTimeSource {
public:
    std::uint64_t GetTicks() const override { return m_ms.load(); }
    std::uint64_t GetTicksPerSecond() const override { return 1000; }
    void Advance(std::uint64_t ms) { m_ms.fetch_add(ms); }

private:
    std::atomic<std::uint64_t> m_ms{1000};
};

class SchedFakeWorld : public NavWorldQuery {
public:
    explicit SchedFakeWorld(bool active) : m_active(active) {}
    bool HasAIWorld() const override { return m_active; }

private:
    bool m_active;
};

struct SchedJobLog {
    std::vector<std::string> steps;
    std::vector<std::string> deleted;
};

// Finishes after `steps` steps (never with 0); each step is logged and moves
// the clock. Reports `priority` after every step.
class SchedJob : public TimeSlicedJob {
public:
    SchedJob(JobScheduler& scheduler, std::string name, SchedJobLog& log, SchedFakeClock* clock, int steps,
             std::uint64_t msPerStep = 0, float priority = -1.0f)
        : TimeSlicedJob(&scheduler), m_name(std::move(name)), m_log(log), m_clock(clock), m_steps(steps),
          m_msPerStep(msPerStep), m_priority(priority)
    {
        MakeReady();
    }
    ~SchedJob() override { m_log.deleted.push_back(m_name); }

    bool Step() override
    {
        m_log.steps.push_back(m_name);
        if (m_clock)
            m_clock->Advance(m_msPerStep);
        ++m_done;
        return m_steps > 0 && m_done >= m_steps;
    }
    float GetPriority() override { return m_priority; }
    void SetReportedPriority(float priority) { m_priority = priority; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    SchedJobLog& m_log;
    SchedFakeClock* m_clock;
    int m_steps;
    std::uint64_t m_msPerStep;
    float m_priority;
    int m_done = 0;
};

struct SchedFinished : JobFinishListener {
    explicit SchedFinished(std::vector<std::string>& out) : names(out) {}
    void OnJobFinished(TimeSlicedJob* job) override { names.push_back(static_cast<SchedJob*>(job)->Name()); }
    std::vector<std::string>& names;
};

struct SchedCancelled : JobCancelListener {
    explicit SchedCancelled(std::vector<bool>& out) : found(out) {}
    void OnJobCancelled(TimeSlicedJob*, bool wasFound) override { found.push_back(wasFound); }
    std::vector<bool>& found;
};

std::string SchedJoin(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

std::string SchedQueueNames(const JobScheduler& scheduler)
{
    std::vector<std::string> names;
    for (const JobScheduler::Entry& entry : scheduler.GetQueue())
        names.push_back(static_cast<SchedJob*>(entry.second)->Name());
    return SchedJoin(names);
}

} // namespace

// Each row adds jobs in order and runs one pass of never-finishing jobs that
// keep their place (the world's limit ends Process after it): the run order
// is the queue order.
TEST(JobScheduler, QueuesByPriorityAndMovesATakenPriorityUpByATenth)
{
    struct Add {
        const char* name;
        float priority;
    };
    struct Row {
        const char* what;
        std::vector<Add> adds;
        const char* order;
        std::vector<float> priorities;
    };
    const Row rows[] = {
        {"distinct priorities run lowest first", {{"a", 3.0f}, {"b", 1.0f}, {"c", 2.0f}}, "b c a", {1.0f, 2.0f, 3.0f}},
        {"equal priorities: the later is queued a tenth higher", {{"a", 5.0f}, {"b", 5.0f}}, "a b", {5.0f, 5.1f}},
        {"the moved priority may meet a taken one and moves again",
         {{"a", 5.0f}, {"b", 5.1f}, {"c", 5.0f}},
         "a b c",
         {5.0f, 5.1f, 5.2f}},
        {"zero and negative priorities are queued as given", {{"a", 0.0f}, {"b", -2.0f}, {"c", 0.0f}}, "b a c",
         {-2.0f, 0.0f, 0.1f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SchedFakeClock clock;
        SchedFakeWorld world(true);
        SchedJobLog log;
        JobScheduler scheduler(10.0f, true, &clock, &world);
        for (const Add& add : row.adds)
            EXPECT_TRUE(scheduler.AddJob(new SchedJob(scheduler, add.name, log, &clock, 0, 60), add.priority, true));
        EXPECT_FALSE(scheduler.Process());
        EXPECT_EQ(SchedJoin(log.steps), row.order);
        const std::vector<JobScheduler::Entry> queue = scheduler.GetQueue();
        ASSERT_EQ(queue.size(), row.priorities.size());
        for (size_t i = 0; i < queue.size(); ++i)
            EXPECT_FLOAT_EQ(queue[i].first, row.priorities[i]) << i;
    }
}

TEST(JobScheduler, JobsThatReportAPriorityAreFiledAgainAfterTheirPass)
{
    SchedFakeClock clock;
    SchedFakeWorld world(true);
    SchedJobLog log;
    JobScheduler scheduler(10.0f, true, &clock, &world);
    // x reports 9 after its step, y keeps its place (-1), z reports 2.0,
    // which y holds: z is filed at 2.1.
    auto* x = new SchedJob(scheduler, "x", log, &clock, 0, 60, 9.0f);
    auto* y = new SchedJob(scheduler, "y", log, &clock, 0, 60, -1.0f);
    auto* z = new SchedJob(scheduler, "z", log, &clock, 0, 60, 2.0f);
    scheduler.AddJob(x, 1.0f, true);
    scheduler.AddJob(y, 2.0f, true);
    scheduler.AddJob(z, 3.0f, true);
    EXPECT_FALSE(scheduler.Process());
    EXPECT_EQ(SchedJoin(log.steps), "x y z");
    EXPECT_EQ(SchedQueueNames(scheduler), "y z x");
    const std::vector<JobScheduler::Entry> queue = scheduler.GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_FLOAT_EQ(queue[0].first, 2.0f);
    EXPECT_FLOAT_EQ(queue[1].first, 2.1f);
    EXPECT_FLOAT_EQ(queue[2].first, 9.0f);

    // A job added again leaves its old place; while it still waits to be
    // added, adding it again is refused.
    EXPECT_TRUE(scheduler.AddJob(y, 20.0f, true));
    EXPECT_FALSE(scheduler.AddJob(y, 30.0f, true));
    log.steps.clear();
    EXPECT_FALSE(scheduler.Process());
    EXPECT_EQ(SchedJoin(log.steps), "z x y");
}

TEST(JobScheduler, APassLooksAtNoMoreThan32Entries)
{
    SchedFakeClock clock;
    SchedFakeWorld world(true);
    SchedJobLog log;
    std::vector<std::string> finished;
    JobScheduler scheduler(1000.0f, true, &clock, &world);
    scheduler.SetFinishListener(std::make_unique<SchedFinished>(finished));
    // Forty one-step jobs; the first one's step passes the world's limit,
    // so Process ends after its first pass.
    for (int i = 0; i < 40; ++i)
        scheduler.AddJob(new SchedJob(scheduler, std::to_string(i), log, &clock, 1, i == 0 ? 60 : 0), float(i), true);
    EXPECT_FALSE(scheduler.Process());
    EXPECT_EQ(finished.size(), 32u);
    EXPECT_EQ(log.deleted.size(), 32u);
    EXPECT_EQ(scheduler.GetQueue().size(), 8u);
    EXPECT_EQ(finished.back(), "31");
    // The same cap with jobs that keep their place: forty of them, each
    // stepped once in its slice; the pass's 32 pass the world's limit.
    SchedJobLog keepLog;
    JobScheduler keeping(10.0f, true, &clock, &world);
    for (int i = 0; i < 40; ++i)
        keeping.AddJob(new SchedJob(keeping, std::to_string(i), keepLog, &clock, 0, 10), float(i), true);
    EXPECT_FALSE(keeping.Process());
    EXPECT_EQ(keepLog.steps.size(), 32u);
    // Without a world the rest runs in the same call.
    SchedJobLog allLog;
    JobScheduler unlimited(1000.0f, true, &clock, nullptr);
    for (int i = 0; i < 40; ++i)
        unlimited.AddJob(new SchedJob(unlimited, std::to_string(i), allLog, &clock, 1, 60), float(i), true);
    EXPECT_TRUE(unlimited.Process());
    EXPECT_EQ(allLog.deleted.size(), 40u);
}

// Jobs of three steps each, slices of 10 ms, every step moving the clock:
// with a world Process stops once 50 ms have passed at the start of a pass;
// without one it runs every job to its end, whatever the time.
TEST(JobScheduler, StopsAfter50MsOnlyWhileTheAIHasAWorld)
{
    struct Row {
        const char* what;
        bool world;
        bool worldActive;
        std::uint64_t msPerStep;
        bool drained;
        size_t steps;
    };
    const Row rows[] = {
        {"a world: 2 x 25 ms reach the limit after one pass", true, true, 25, false, 2},
        {"a world: 2 x 24 ms stay below it, the second pass passes it", true, true, 24, false, 4},
        {"a world: no time passes, every job runs to its end", true, true, 0, true, 6},
        {"a query without a world: no limit", true, false, 25, true, 6},
        {"no query at all: no limit", false, false, 1000, true, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SchedFakeClock clock;
        SchedFakeWorld world(row.worldActive);
        SchedJobLog log;
        JobScheduler scheduler(10.0f, true, &clock, row.world ? &world : nullptr);
        scheduler.AddJob(new SchedJob(scheduler, "a", log, &clock, 3, row.msPerStep), 1.0f, true);
        scheduler.AddJob(new SchedJob(scheduler, "b", log, &clock, 3, row.msPerStep), 2.0f, true);
        EXPECT_EQ(scheduler.Process(), row.drained);
        EXPECT_EQ(log.steps.size(), row.steps);
        EXPECT_EQ(scheduler.GetQueue().empty(), row.drained);
        if (!row.drained) {
            // A later call goes on where this one stopped.
            bool drained = false;
            for (int call = 0; call < 8 && !drained; ++call)
                drained = scheduler.Process();
            EXPECT_TRUE(drained);
            EXPECT_EQ(log.steps.size(), 6u);
        }
        EXPECT_EQ(SchedJoin(log.deleted), "a b");
    }
}

// A scheduler on the system clock held (a headless run kept in step): the
// clock stands, so a slice far shorter than any step never runs out and a
// pass does the same work however slow the machine is; released, the clock
// runs on from where it stood.
TEST(JobScheduler, OnTheHeldSystemClockNoSliceOrPassRunsOut)
{
    NavSystemClock& system = NavSystemClock::Get();
    ASSERT_FALSE(system.IsHeld());
    system.Hold(true);
    const std::uint64_t held = system.GetTicks();
    SchedFakeWorld world(true);
    SchedJobLog log;
    std::vector<std::string> finished;
    {
        JobScheduler scheduler(1e-6f, true, nullptr, &world);
        scheduler.SetFinishListener(std::make_unique<SchedFinished>(finished));
        scheduler.AddJob(new SchedJob(scheduler, "a", log, nullptr, 40), 1.0f, true);
        scheduler.AddJob(new SchedJob(scheduler, "b", log, nullptr, 40), 2.0f, true);
        EXPECT_TRUE(scheduler.Process());
    }
    EXPECT_EQ(system.GetTicks(), held);
    system.Hold(false);
    EXPECT_FALSE(system.IsHeld());
    EXPECT_GE(system.GetTicks(), held);
    // Each job ran all its steps in its one Run, a before b.
    ASSERT_EQ(log.steps.size(), 80u);
    EXPECT_EQ(log.steps.front(), "a");
    EXPECT_EQ(log.steps[39], "a");
    EXPECT_EQ(log.steps[40], "b");
    EXPECT_EQ(SchedJoin(finished), "a b");
}

TEST(JobScheduler, AJobRunsWithinItsSliceAndOnlyWhenReady)
{
    SchedFakeClock clock;
    SchedJobLog log;
    std::vector<std::string> finished;
    JobScheduler scheduler(50.0f, false, &clock, nullptr);
    scheduler.SetFinishListener(std::make_unique<SchedFinished>(finished));
    // Five steps of 20 ms in slices of 50 ms: three steps (60 ms) in the
    // first pass, where b runs after them, and the last two in the second.
    SchedJob a(scheduler, "a", log, &clock, 5, 20);
    SchedJob b(scheduler, "b", log, &clock, 1, 0);
    // Never made ready: finished on its first Run without a step.
    SchedJob idle(scheduler, "idle", log, &clock, 1, 0);
    idle.SetState(TimeSlicedJob::STATE_NEW);
    scheduler.AddJob(&a, 1.0f, true);
    scheduler.AddJob(&b, 2.0f, true);
    scheduler.AddJob(&idle, 3.0f, true);
    EXPECT_TRUE(scheduler.Process());
    EXPECT_EQ(SchedJoin(log.steps), "a a a b a a");
    EXPECT_EQ(SchedJoin(finished), "b idle a");
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(idle.GetState(), TimeSlicedJob::STATE_NEW); // left as it was
    // Without the deleting flag the owner keeps its jobs.
    EXPECT_TRUE(log.deleted.empty());

    // A job without a scheduler runs to its end in one Run.
    SchedJob alone(scheduler, "alone", log, &clock, 4, 1000);
    alone.SetScheduler(nullptr);
    log.steps.clear();
    EXPECT_TRUE(alone.Run());
    EXPECT_EQ(log.steps.size(), 4u);
    // A finished job is not run again.
    EXPECT_TRUE(alone.Run());
    EXPECT_EQ(log.steps.size(), 4u);
}

TEST(JobScheduler, CancellationsAreTakenOverBetweenPasses)
{
    SchedFakeClock clock;
    SchedFakeWorld world(true);
    SchedJobLog log;
    std::vector<bool> found;
    JobScheduler scheduler(10.0f, true, &clock, &world);
    scheduler.SetCancelListener(std::make_unique<SchedCancelled>(found));

    // Nothing queued and nothing pending: done at once.
    EXPECT_TRUE(scheduler.Process());

    // Still waiting to be added: taken out, found, and left to its owner.
    SchedJob pending(scheduler, "pending", log, &clock, 1);
    EXPECT_TRUE(scheduler.AddJob(&pending, 1.0f, false));
    scheduler.CancelJob(&pending);
    EXPECT_TRUE(scheduler.Process());
    EXPECT_FALSE(scheduler.HasPendingAdditions());

    // Queued (one pass ran it once): taken out, found and deleted.
    auto* queued = new SchedJob(scheduler, "queued", log, &clock, 0, 60);
    scheduler.AddJob(queued, 2.0f, true);
    EXPECT_FALSE(scheduler.Process());
    scheduler.CancelJob(queued);
    EXPECT_TRUE(scheduler.Process());

    // In neither list (never handed over): reported not found, and not the
    // scheduler's to delete.
    SchedJob stranger(scheduler, "stranger", log, &clock, 1);
    scheduler.CancelJob(&stranger);
    EXPECT_TRUE(scheduler.Process());

    // Queued and added again: the cancellation takes it out of both lists,
    // so it neither runs on nor is deleted behind its owner's back.
    auto* readded = new SchedJob(scheduler, "readded", log, &clock, 0, 60);
    scheduler.AddJob(readded, 3.0f, true);
    EXPECT_FALSE(scheduler.Process());
    EXPECT_TRUE(scheduler.AddJob(readded, 4.0f, true));
    scheduler.CancelJob(readded);
    EXPECT_TRUE(scheduler.Process());
    EXPECT_TRUE(scheduler.GetQueue().empty());

    EXPECT_EQ(found, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(SchedJoin(log.steps), "queued readded");
    EXPECT_EQ(SchedJoin(log.deleted), "queued");
    delete readded;
}

TEST(JobScheduler, DeletesTheJobsItStillHoldsWhenItGoes)
{
    SchedJobLog log;
    SchedFakeClock clock;
    SchedFakeWorld world(true);
    {
        JobScheduler scheduler(10.0f, true, &clock, &world);
        auto* queued = new SchedJob(scheduler, "queued", log, &clock, 0, 60);
        scheduler.AddJob(queued, 1.0f, true);
        EXPECT_FALSE(scheduler.Process());
        // Queued and waiting to be added again: deleted once.
        scheduler.AddJob(queued, 2.0f, true);
        scheduler.AddJob(new SchedJob(scheduler, "pending", log, &clock, 1), 3.0f, true);
    }
    EXPECT_EQ(log.deleted.size(), 2u);
    // ClearQueue deletes nothing: the jobs are the caller's again.
    JobScheduler clearing(10.0f, true, &clock, &world);
    SchedJob kept(clearing, "kept", log, &clock, 0, 60);
    clearing.AddJob(&kept, 1.0f, true);
    EXPECT_FALSE(clearing.Process());
    clearing.ClearQueue();
    EXPECT_TRUE(clearing.GetQueue().empty());
    EXPECT_TRUE(clearing.Process());
}
