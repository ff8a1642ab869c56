#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>

#include "core/qlr_thread.h"
#include "core/qlr_timer.h"

using namespace qlr;

TEST(Sync, EventWaitResults)
{
    CEvent manual(true, false);
    EXPECT_EQ(CThread::WaitForSingle(manual, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CThread::WaitForSingle(manual, 20), 0xFFFFFFFFu);
    manual.Set();
    EXPECT_EQ(CThread::WaitForSingle(manual, 0), 0u);
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(manual.IsSet()); // a manual-reset event stays set
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());

    CEvent automatic(false, true);
    EXPECT_EQ(automatic.GetType(), SYNC_EVENT);
    EXPECT_TRUE(automatic.IsSet()); // consumes the signal
    EXPECT_FALSE(automatic.IsSet());
    automatic.Set();
    EXPECT_EQ(CThread::WaitForSingle(automatic, plat::INFINITE), 0u);
    EXPECT_EQ(CThread::WaitForSingle(automatic, 0), 0xFFFFFFFFu);
}

TEST(Sync, SemaphoreCountsAndLimits)
{
    CSemaphore s(1, 3);
    EXPECT_EQ(s.GetType(), SYNC_SEMAPHORE);
    EXPECT_EQ(s.Release(1), 1); // previous count
    EXPECT_EQ(s.Release(1), 2);
    EXPECT_EQ(s.Release(1), 0); // would pass the maximum: fails
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CThread::WaitForSingle(s, 0), 0u);
    EXPECT_EQ(CThread::WaitForSingle(s, 0), 0xFFFFFFFFu);
}

TEST(Sync, MutexIsRecursive)
{
    CMutex m;
    m.Lock();
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
    std::atomic<int> otherGot{-1};
    CEvent done(true, false);
    struct Probe : CThread {
        CMutex* m;
        std::atomic<int>* got;
        void Run() override { *got = m->TryLock() ? 1 : 0; }
    } probe;
    probe.m = &m;
    probe.got = &otherGot;
    ASSERT_TRUE(probe.Start());
    probe.WaitForExit();
    EXPECT_EQ(otherGot.load(), 0);
    m.Unlock();
}

// Threads that take the lock again inside it, by Lock and by TryLock, while
// others wait for it: every level must be left before another thread gets
// in, and every increment made under it must count.
TEST(Sync, MutexExcludesAcrossNestedLevelsUnderContention)
{
    CMutex m;
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    constexpr int threads = 8, rounds = 5000;
    struct Contender : CThread {
        CMutex* m;
        long* counter;
        std::atomic<int>* inside;
        std::atomic<bool>* overlapped;
        void Run() override
        {
            for (int i = 0; i < rounds; ++i) {
                m->Lock();
                if (inside->fetch_add(1) != 0)
                    *overlapped = true;
                const bool again = m->TryLock();
                if (!again)
                    *overlapped = true; // the holder must get its own lock
                m->Lock();
                ++*counter;
                m->Unlock();
                if (again)
                    m->Unlock();
                inside->fetch_sub(1);
                m->Unlock();
            }
        }
    } contenders[threads];
    for (Contender& c : contenders) {
        c.m = &m;
        c.counter = &counter;
        c.inside = &inside;
        c.overlapped = &overlapped;
        ASSERT_TRUE(c.Start());
    }
    for (Contender& c : contenders)
        c.WaitForExit();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, long(threads) * rounds);
    EXPECT_TRUE(m.TryLock()); // every level was left
    m.Unlock();
}

namespace {
struct Worker : CThread {
    std::atomic<int> runs{0};
    char name[32] = {};
    CEvent go{true, false};
    void Run() override
    {
        CThread::WaitForSingle(go, plat::INFINITE);
        pthread_getname_np(pthread_self(), name, sizeof(name));
        ++runs;
    }
};
} // namespace

TEST(Thread, StartNamesRunsAndEnds)
{
    Worker w;
    EXPECT_FALSE(w.IsRunning());
    ASSERT_TRUE(w.Start(0, "JobManager1", 0));
    EXPECT_TRUE(w.IsRunning());
    EXPECT_NE(w.GetThreadId(), 0u);
    w.go.Set();
    w.WaitForExit();
    while (w.IsRunning())
        CThread::Sleep(1);
    EXPECT_EQ(w.runs.load(), 1);
    EXPECT_STREQ(w.name, "JobManager1");

    // Long names are cut to what the system keeps.
    Worker longName;
    longName.go.Set();
    ASSERT_TRUE(longName.Start(0, "LoadSaveScreenshot", 0));
    longName.WaitForExit();
    EXPECT_STREQ(longName.name, "LoadSaveScreens");
}

TEST(Thread, ExitEndsTheThread)
{
    struct Quitter : CThread {
        std::atomic<int> after{0};
        void Run() override
        {
            Exit(3);
            after = 1; // never reached
        }
    } q;
    ASSERT_TRUE(q.Start());
    q.WaitForExit();
    while (q.IsRunning())
        CThread::Sleep(1);
    EXPECT_EQ(q.after.load(), 0);
}

TEST(Thread, ShortLivedThreadsStartAndEndWithoutRaces)
{
    // A thread whose Run returns at once can end, close its handle and have
    // its object deleted by the starter while Start is still waking it; and
    // a waiter may delete an event as soon as its wait returns. Run under
    // the ThreadSanitizer build, any access after the end is a report.
    struct Quick : CThread {
        std::atomic<int>* runs;
        void Run() override { runs->fetch_add(1); }
    };
    std::atomic<int> runs{0};
    for (int i = 0; i < 200; ++i) {
        auto* t = new Quick;
        t->runs = &runs;
        ASSERT_TRUE(t->Start(0, (i & 1) ? "Quick" : nullptr));
        t->WaitForExit();
        delete t; // waits for the running flag
    }
    EXPECT_EQ(runs.load(), 200);

    struct Signaller : CThread {
        CEvent* event = nullptr;
        void Run() override { event->Set(); }
    };
    for (int i = 0; i < 200; ++i) {
        auto* event = new CEvent(false, false);
        Signaller s;
        s.event = event;
        ASSERT_TRUE(s.Start());
        EXPECT_EQ(CThread::WaitForSingle(*event, plat::INFINITE), 0u);
        delete event; // the setter may still be inside Set
        s.WaitForExit();
    }
}

TEST(Thread, MainThreadCheck)
{
    SetMainThread();
    EXPECT_TRUE(CheckMainThread());
    struct Checker : CThread {
        std::atomic<int> isMain{-1};
        void Run() override { isMain = CheckMainThread() ? 1 : 0; }
    } c;
    ASSERT_TRUE(c.Start());
    c.WaitForExit();
    EXPECT_EQ(c.isMain.load(), 0);
}

TEST(Timer, StackDepthAndEmptyPops)
{
    Timer::Init();
    EXPECT_NE(Timer::GetFrequency(), 0u);
    EXPECT_EQ(Timer::PopTick(false), 0u);
    for (int i = 0; i < 33; ++i)
        Timer::PushTime();
    EXPECT_EQ(Timer::GetDepth(), 32); // the 33rd push is ignored
    for (int i = 0; i < 32; ++i)
        Timer::PopTick(false);
    EXPECT_EQ(Timer::GetDepth(), 0);
    EXPECT_EQ(Timer::PopTick(true), 0u);
    EXPECT_EQ(Timer::PopTime(1000, true), 0.0);
}

// The measurements are compared with one another and with the sleeps'
// least lengths, never with an upper bound of wall-clock time.
TEST(Timer, ExclusiveMeasurementLeavesOutTheNestedTime)
{
    Timer::Init();
    Timer::PushTime(); // whole
    Timer::PushTime(); // A
    Timer::PushTime(); // B
    CThread::Sleep(60);
    const uint64 b = Timer::PopTick(true);
    const uint64 a = Timer::PopTick(false);
    const uint64 whole = Timer::PopTick(false);
    EXPECT_GE(Timer::TicksToTime(b, 1000), 59.0);
    // A does not count B's time (else A and B together would pass the whole).
    EXPECT_LE(a + b, whole);

    // Without the exclusive flag the enclosing measurement includes it.
    Timer::PushTime();
    Timer::PushTime();
    CThread::Sleep(30);
    const uint64 inner = Timer::PopTick(false);
    const uint64 outer = Timer::PopTick(false);
    EXPECT_GE(Timer::TicksToTime(inner, 1000), 29.0);
    EXPECT_GE(outer, inner);
}

TEST(Timer, LapTimes)
{
    Timer::Init();
    Timer::PushTime();
    CThread::Sleep(20);
    const uint64 before = Timer::GetTicks();
    EXPECT_GE(Timer::TicksToTime(Timer::PopAndPushTick(), 1000), 19.0);
    EXPECT_EQ(Timer::GetDepth(), 1);
    // The second lap started at the first one, not at the push.
    const uint64 lap = Timer::PopAndPushTick();
    EXPECT_LE(lap, Timer::GetTicks() - before);
    Timer::PopTick(false);
    double t0 = Timer::GetTime(1000);
    CThread::Sleep(10);
    EXPECT_GE(Timer::GetTime(1000) - t0, 9.0);
}
