#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/qlr_threadmanager.h"
#include "support/thread_block.h"

using namespace qlr;

namespace {

struct ValueJob : CThreadJob {
    int value;
    std::atomic<int>* ran;
    ValueJob(int v, std::atomic<int>* r = nullptr) : value(v), ran(r) {}
    int Run() override
    {
        if (ran)
            ++*ran;
        return value;
    }
};

// Blocks until the gate opens.
struct GateJob : CThreadJob {
    CEvent* gate;
    std::atomic<int>* ran;
    GateJob(CEvent* g, std::atomic<int>* r) : gate(g), ran(r) {}
    int Run() override
    {
        CThread::WaitForSingle(*gate, plat::INFINITE);
        ++*ran;
        return 7;
    }
};

} // namespace

TEST(CyclicQueue, CountsAndGenerations)
{
    CCyclicQueue<QueueItem> q(8);
    EXPECT_EQ(q.GetShift(), 3u);
    EXPECT_TRUE(q.IsEmpty());
    uint ticket = 99;
    for (uint i = 0; i < 6; ++i) {
        ASSERT_NE(q.Enqueue(ticket), nullptr);
        EXPECT_EQ(ticket, i);
    }
    EXPECT_EQ(q.NumItems(), 6u);
    EXPECT_EQ(q.Enqueue(), nullptr); // size - 2 in use: full
    EXPECT_EQ(q.Dequeue(), &q.At(0));
    q.AdvanceRead();
    EXPECT_EQ(q.NumItems(), 5u);
    EXPECT_TRUE(q.IsValid(0));
    for (int i = 0; i < 5; ++i)
        q.AdvanceRead();
    EXPECT_EQ(q.Dequeue(), nullptr);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5; ++i) {
            q.Enqueue();
            q.AdvanceRead();
        }
    EXPECT_EQ(q.Write(), 16u);
    EXPECT_TRUE(q.IsValid(1));
    EXPECT_FALSE(q.IsValid(0));
}

TEST(ThreadManager, SubmitAndWaitFor)
{
    CThreadManager m(256);
    ASSERT_TRUE(m.Start(0, "JobManager1"));
    uint tickets[50];
    for (int i = 0; i < 50; ++i)
        tickets[i] = m.Submit(new ValueJob(i * 10));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(m.WaitFor(tickets[i]), i * 10);
    EXPECT_EQ(m.WaitFor(CThreadManager::NO_TICKET), 0);
}

TEST(ThreadManager, FullRingBlocksTheSubmitter)
{
    CEvent gate(true, false);
    std::atomic<int> ran{0};
    CThreadManager m(8);
    ASSERT_TRUE(m.Start(0, "JobManager2"));
    for (int i = 0; i < 6; ++i)
        m.Submit(new GateJob(&gate, &ran));

    std::atomic<bool> seventhQueued{false};
    std::atomic<pid_t> tid{0};
    std::thread submitter([&] {
        tid = CurrentThreadTid();
        m.Submit(new GateJob(&gate, &ran));
        seventhQueued = true;
    });
    while (!tid.load())
        std::this_thread::yield();
    EXPECT_TRUE(WaitUntilBlocked(tid, seventhQueued));
    EXPECT_FALSE(seventhQueued.load());
    gate.Set();
    submitter.join();
    EXPECT_TRUE(seventhQueued.load());
    m.WaitForIdle();
    EXPECT_EQ(ran.load(), 7);
}

TEST(ThreadManager, ResultOfAReusedItemIsLost)
{
    CThreadManager m(8);
    ASSERT_TRUE(m.Start(0, "JobManager1"));
    uint first = m.Submit(new ValueJob(42));
    m.WaitForIdle();
    EXPECT_EQ(m.WaitFor(first), 42);

    // Eight more submissions reach the same item again: its result is another
    // job's now, which WaitFor must not hand back as this one's.
    for (int i = 0; i < 8; ++i) {
        m.Submit(new ValueJob(1000 + i));
        m.WaitForIdle();
    }
    EXPECT_EQ(m.WaitFor(first), -1);
    for (int i = 0; i < 8; ++i) {
        m.Submit(new ValueJob(2000 + i));
        m.WaitForIdle();
    }
    EXPECT_EQ(m.WaitFor(first), -1);
}

TEST(ThreadManager, DestructionRunsEveryQueuedJob)
{
    CEvent gate(true, false);
    std::atomic<int> ran{0};
    std::atomic<int> plain{0};
    auto* m = new CThreadManager(16);
    ASSERT_TRUE(m->Start(0, "JobManager1"));
    m->Submit(new GateJob(&gate, &ran));
    for (int i = 0; i < 10; ++i)
        m->Submit(new ValueJob(i, &plain));
    // The gate opens only once the deletion waits for the queued jobs.
    const pid_t deleter = CurrentThreadTid();
    std::atomic<bool> deleted{false};
    std::thread opener([&] {
        WaitUntilBlocked(deleter, deleted);
        gate.Set();
    });
    delete m;
    deleted = true;
    opener.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(plain.load(), 10);
}

TEST(ThreadManager, JobsComeFromSmallBlocks)
{
    auto* job = new ValueJob(1);
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(job));
    delete job;
}
