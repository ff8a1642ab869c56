// Work split over job threads: every part once, whatever the helpers; a
// helper that comes late takes nothing; the caller's own job thread gets no
// helper; a job thread that cannot take a job at once is passed over.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "core/qlr_jobsplit.h"
#include "core/qlr_threadmanager.h"

using namespace qlr;

namespace {

// Counts the runs of each part and writes a value that only the part's
// number decides.
struct Tally {
    std::vector<std::atomic<int>> runs;
    std::vector<uint64_t> values;
    explicit Tally(uint parts) : runs(parts), values(parts, 0) {}
    static void Part(void* context, uint part)
    {
        auto* t = static_cast<Tally*>(context);
        t->runs[part].fetch_add(1);
        uint64_t v = part + 1;
        for (int i = 0; i < 200; ++i)
            v = v * 6364136223846793005ull + 1442695040888963407ull;
        t->values[part] = v;
    }
};

struct HeldGateJob : CThreadJob {
    CEvent* gate;
    explicit HeldGateJob(CEvent* g) : gate(g) {}
    int Run() override
    {
        CThread::WaitForSingle(*gate, plat::INFINITE);
        return 0;
    }
};

// Starts a split from inside a job, over the threads given.
struct SplitJob : CThreadJob {
    CThreadManager* const* threads;
    uint count;
    Tally* tally;
    uint* helpers;
    SplitJob(CThreadManager* const* t, uint n, Tally* y, uint* h) : threads(t), count(n), tally(y), helpers(h) {}
    int Run() override
    {
        JobSplit split(uint(tally->runs.size()), &Tally::Part, tally, threads, count);
        *helpers = split.GetHelpers();
        split.Finish();
        return 0;
    }
};

} // namespace

TEST(JobSplit, EveryPartRunsOnceWithAnyNumberOfHelpers)
{
    CThreadManager a(16), b(16);
    ASSERT_TRUE(a.Start(0, "JobManager1"));
    ASSERT_TRUE(b.Start(0, "JobManager2"));
    CThreadManager* const both[] = {&a, nullptr, &b};
    const struct {
        uint threads;
        uint parts;
        uint helpers;
    } cases[] = {{0, 100, 0}, {3, 100, 2}, {3, 2, 1}, {3, 1, 0}, {3, 0, 0}};
    std::vector<uint64_t> alone;
    for (const auto& c : cases) {
        Tally tally(c.parts);
        {
            JobSplit split(c.parts, &Tally::Part, &tally, both, c.threads);
            EXPECT_EQ(split.GetHelpers(), c.helpers) << c.threads << " " << c.parts;
        }
        for (uint p = 0; p < c.parts; ++p)
            EXPECT_EQ(tally.runs[p].load(), 1) << p;
        if (c.parts == 100) {
            if (alone.empty())
                alone = tally.values;
            EXPECT_EQ(tally.values, alone);
        }
    }
    a.WaitForIdle();
    b.WaitForIdle();
}

TEST(JobSplit, TheCallerTakesPartsInOrderUpToALimit)
{
    Tally tally(10);
    JobSplit split(10, &Tally::Part, &tally, nullptr, 0);
    int ran = 0;
    while (split.RunNextBelow(4))
        ++ran;
    EXPECT_EQ(ran, 4);
    for (uint p = 0; p < 10; ++p)
        EXPECT_EQ(tally.runs[p].load(), p < 4 ? 1 : 0) << p;
    EXPECT_FALSE(split.RunNextBelow(4));
    split.Finish();
    for (uint p = 0; p < 10; ++p)
        EXPECT_EQ(tally.runs[p].load(), 1) << p;
    EXPECT_FALSE(split.RunNextBelow(10));
}

// The helper waits behind a job that holds its thread until the split has
// finished: it must not touch the context, which is gone by then.
TEST(JobSplit, AHelperThatBeginsLateTakesNothing)
{
    CEvent gate(true, false);
    CThreadManager m(16);
    ASSERT_TRUE(m.Start(0, "JobManager1"));
    m.Submit(new HeldGateJob(&gate));
    CThreadManager* const threads[] = {&m};
    {
        auto* tally = new Tally(50);
        JobSplit split(50, &Tally::Part, tally, threads, 1);
        EXPECT_EQ(split.GetHelpers(), 1u);
        split.Finish();
        for (uint p = 0; p < 50; ++p)
            EXPECT_EQ(tally->runs[p].load(), 1) << p;
        delete tally;
    }
    gate.Set();
    m.WaitForIdle();
}

TEST(JobSplit, NoHelperForTheCallersThreadOrAFullRing)
{
    CEvent gate(true, false);
    CThreadManager a(16), full(8);
    ASSERT_TRUE(a.Start(0, "JobManager1"));
    ASSERT_TRUE(full.Start(0, "JobManager2"));
    // Six jobs fill a ring of eight.
    for (int i = 0; i < 6; ++i)
        full.Submit(new HeldGateJob(&gate));
    auto* refused = new HeldGateJob(&gate);
    EXPECT_EQ(full.TrySubmit(refused), CThreadManager::NO_TICKET);
    delete refused;

    CThreadManager* const threads[] = {&a, &full};
    Tally tally(40);
    uint helpers = 99;
    a.WaitFor(a.Submit(new SplitJob(threads, 2, &tally, &helpers)));
    EXPECT_EQ(helpers, 0u);
    for (uint p = 0; p < 40; ++p)
        EXPECT_EQ(tally.runs[p].load(), 1) << p;
    gate.Set();
    full.WaitForIdle();
    auto* taken = new HeldGateJob(&gate);
    EXPECT_NE(full.TrySubmit(taken), CThreadManager::NO_TICKET);
    full.WaitForIdle();
}
