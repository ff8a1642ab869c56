// The throttled-call queue: registrations run once and in order at the end
// of the update, at once while it runs, never once withdrawn (also when the
// task list still holds them from a run it did not finish), and without a
// world with no time cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/NavTimeSource.h"
#include "AILib/Pathfinding/NavWorldQuery.h"
#include "AILib/UnitAI/AIEvent.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/ThrottledCallQueue.h"
#include "support/ai_event_test_queue.h"

namespace {

// A clock in milliseconds that moves only when a call moves it.
struct StepClock : NavTimeSource {
    std::uint64_t ms = 0;
    std::uint64_t GetTicks() const override { return ms; }
    std::uint64_t GetTicksPerSecond() const override { return 1000; }
};

struct World : NavWorldQuery {
    bool has = true;
    bool HasAIWorld() const override { return has; }
};

// Logs its id; optionally moves the clock, fires another throttle or
// destroys one.
struct Step : AIEvent {
    std::vector<int>* log;
    int id;
    StepClock* clock = nullptr;
    std::uint64_t advance = 0;
    AIEventThrottle* fire = nullptr;
    std::unique_ptr<AIEventThrottle>* destroy = nullptr;
    Step(std::vector<int>* l, int i) : log(l), id(i) {}
    void Run() override
    {
        log->push_back(id);
        if (clock)
            clock->ms += advance;
        if (fire)
            fire->Fire();
        if (destroy)
            destroy->reset();
    }
};

class ThrottledCallQueueTest : public ::testing::Test {
protected:
    void Use(ai_test::TestEventQueue& face) { AIEventQueue::Choose(&face); }
    void TearDown() override { AIEventQueue::Choose(nullptr); }

    // Throttles without a period, each logging its index.
    std::vector<std::unique_ptr<AIEventThrottle>> MakeThrottles(int n)
    {
        std::vector<std::unique_ptr<AIEventThrottle>> throttles;
        for (int i = 0; i < n; ++i) {
            auto step = std::make_unique<Step>(&log, i);
            steps.push_back(step.get());
            throttles.push_back(std::make_unique<AIEventThrottle>(std::move(step), 0.0f));
        }
        return throttles;
    }
    // As many, each moving the clock on by 10 ms as it runs (32 of them use
    // up the 50 ms of a pass).
    std::vector<std::unique_ptr<AIEventThrottle>> MakeTimedThrottles(int n, StepClock& clock)
    {
        auto throttles = MakeThrottles(n);
        for (Step* step : steps) {
            step->clock = &clock;
            step->advance = 10;
        }
        return throttles;
    }

    std::vector<int> log;
    std::vector<Step*> steps;
};

std::vector<int> Range(int from, int to)
{
    std::vector<int> ids;
    for (int i = from; i < to; ++i)
        ids.push_back(i);
    return ids;
}

} // namespace

TEST_F(ThrottledCallQueueTest, RegistrationsRunOnceInTheOrderTheyCame)
{
    ai_test::TestEventQueue face;
    Use(face);
    auto throttles = MakeThrottles(3);
    ThrottledCallQueue& calls = face.calls;
    EXPECT_EQ(calls.Enqueue(throttles[2].get()), 1u);
    EXPECT_EQ(calls.Enqueue(throttles[0].get()), 2u);
    EXPECT_EQ(calls.Enqueue(throttles[2].get()), 2u) << "the same throttle twice is registered once";
    EXPECT_EQ(calls.Enqueue(throttles[1].get()), 3u);
    EXPECT_TRUE(log.empty());
    calls.RunAll();
    EXPECT_EQ(log, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(calls.GetCount(), 0u);
    EXPECT_FALSE(calls.IsRunning());

    // The calls are reused by the next frame's registrations.
    log.clear();
    calls.Enqueue(throttles[1].get());
    calls.RunAll();
    calls.RunAll();
    EXPECT_EQ(log, (std::vector<int>{1})) << "a run goes once";
}

TEST_F(ThrottledCallQueueTest, WhileRunningAFiredThrottleRunsAtOnce)
{
    ai_test::TestEventQueue face;
    Use(face);
    auto throttles = MakeThrottles(3);
    steps[0]->fire = throttles[2].get();
    ThrottledCallQueue& calls = face.calls;
    calls.Enqueue(throttles[0].get());
    calls.Enqueue(throttles[1].get());
    calls.RunAll();
    EXPECT_EQ(log, (std::vector<int>{0, 2, 1})) << "fired from a run, it runs inside it";
    EXPECT_EQ(calls.GetCount(), 0u) << "and nothing is left for the next frame";
    log.clear();
    calls.RunAll();
    EXPECT_TRUE(log.empty());

    // Run at once, a callback that fires its own throttle finds it closed
    // for its period instead of running itself again and again.
    face.now = 500.0f;
    int selfRuns = 0;
    struct FiresItself : AIEvent {
        int* runs = nullptr;
        AIEventThrottle* own = nullptr;
        void Run() override
        {
            ++*runs;
            if (*runs < 3)
                own->Fire();
        }
    };
    auto self = std::make_unique<FiresItself>();
    FiresItself* raw = self.get();
    raw->runs = &selfRuns;
    AIEventThrottle periodic(std::move(self), 100.0f);
    raw->own = &periodic;
    steps[1]->fire = &periodic;
    calls.Enqueue(throttles[1].get());
    calls.RunAll();
    EXPECT_EQ(selfRuns, 1);
}

TEST_F(ThrottledCallQueueTest, AWithdrawnCallNeverRuns)
{
    ai_test::TestEventQueue face;
    Use(face);
    auto throttles = MakeThrottles(4);
    ThrottledCallQueue& calls = face.calls;
    for (auto& throttle : throttles)
        ASSERT_TRUE(throttle->Fire());
    // Destroyed before the run: withdrawn.
    throttles[1].reset();
    // Destroyed by an earlier call of the same run.
    steps[0]->destroy = &throttles[3];
    EXPECT_EQ(calls.GetCount(), 3u);
    calls.RunAll();
    EXPECT_EQ(log, (std::vector<int>{0, 2}));
    log.clear();
    calls.RunAll();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(calls.GetTasks().GetQueue().empty());

    // A withdrawal of what was never registered changes nothing.
    calls.Withdraw(throttles[2].get());
    calls.Withdraw(nullptr);
    EXPECT_EQ(calls.Enqueue(throttles[2].get()), 1u);
}

TEST_F(ThrottledCallQueueTest, ACappedRunLeavesTheRestForLaterAndAWithdrawnOneLeavesTheTaskList)
{
    StepClock clock;
    World world;
    ai_test::TestEventQueue face(&world, &clock);
    Use(face);
    auto throttles = MakeTimedThrottles(40, clock);
    ThrottledCallQueue& calls = face.calls;
    for (auto& throttle : throttles)
        throttle->Fire();
    calls.RunAll();
    EXPECT_EQ(log, Range(0, 32)) << "one pass, then the cap";
    EXPECT_EQ(calls.GetHeldCount(), 8u);
    EXPECT_EQ(calls.GetTasks().GetQueue().size(), 8u);

    // One the task list still holds goes away: it must not run, and the
    // list must let it go.
    throttles[35].reset();
    log.clear();
    throttles[0]->Fire();
    calls.RunAll();
    // The new registration takes priority 0, ahead of the rest's.
    std::vector<int> expected{0};
    for (int i = 32; i < 40; ++i)
        if (i != 35)
            expected.push_back(i);
    EXPECT_EQ(log, expected) << "the withdrawn one never runs";
    EXPECT_EQ(calls.GetHeldCount(), 0u);
    EXPECT_TRUE(calls.GetTasks().GetQueue().empty());

    // Left over with nothing new registered, they still run next time.
    log.clear();
    for (int i = 0; i < 34; ++i)
        if (throttles[i])
            throttles[i]->Fire();
    calls.RunAll();
    EXPECT_EQ(log, Range(0, 32));
    log.clear();
    calls.RunAll();
    EXPECT_EQ(log, Range(32, 34));
}

TEST_F(ThrottledCallQueueTest, WithoutAWorldEveryCallOfTheFrameRuns)
{
    StepClock clock;
    World world;
    world.has = false;
    ai_test::TestEventQueue face(&world, &clock);
    Use(face);
    auto throttles = MakeTimedThrottles(100, clock);
    for (auto& throttle : throttles)
        throttle->Fire();
    face.calls.RunAll();
    EXPECT_EQ(log, Range(0, 100));
    EXPECT_EQ(face.calls.GetHeldCount(), 0u);
}

TEST_F(ThrottledCallQueueTest, ClearForgetsEveryRegistration)
{
    StepClock clock;
    World world;
    ai_test::TestEventQueue face(&world, &clock);
    Use(face);
    auto throttles = MakeTimedThrottles(40, clock);
    ThrottledCallQueue& calls = face.calls;
    for (auto& throttle : throttles)
        throttle->Fire();
    calls.RunAll();
    ASSERT_EQ(calls.GetHeldCount(), 8u);
    throttles[39].reset(); // withdrawn while held, then cleared
    throttles[0]->Fire();
    calls.Clear();
    EXPECT_EQ(calls.GetCount(), 0u);
    EXPECT_EQ(calls.GetHeldCount(), 0u);
    EXPECT_TRUE(calls.GetTasks().GetQueue().empty());
    log.clear();
    calls.RunAll();
    EXPECT_TRUE(log.empty());

    // Usable again afterwards.
    throttles[5]->Fire();
    calls.RunAll();
    EXPECT_EQ(log, (std::vector<int>{5}));
}
