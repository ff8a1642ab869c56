// The AI's event throttle: how often it fires against the AI world's
// clock, where its first period starts, what it hands to the throttled-call
// queue and what it withdraws; and the member-function callbacks it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/UnitAI/AIEvent.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "support/ai_event_test_queue.h"

namespace {

struct CountedEvent : AIEvent {
    int* runs = nullptr;
    explicit CountedEvent(int* counter) : runs(counter) {}
    void Run() override { ++*runs; }
};

using TestQueue = ai_test::TestEventQueue;

class EventThrottleTest : public ::testing::Test {
protected:
    void SetUp() override { AIEventQueue::Choose(&queue); }
    void TearDown() override { AIEventQueue::Choose(nullptr); }
    TestQueue queue;
};

// The seed whose next draw is the generator's largest, 32767.
constexpr std::uint32_t kSeedOfLargestDraw = 4028364353u;

} // namespace

TEST_F(EventThrottleTest, FiresAtMostOncePerPeriodOfTheWorldsTime)
{
    const struct {
        const char* name;
        float period;
        std::vector<float> times;
        std::vector<bool> fired;
    } cases[] = {
        {"no period: every call, twice in a frame too", 0.0f, {0.0f, 0.0f, 5.0f}, {true, true, true}},
        {"a negative period is no limit", -10.0f, {3.0f, 3.0f}, {true, true}},
        {"the first period runs from 0",
         50.0f,
         {0.0f, 49.0f, 50.0f, 99.0f, 100.0f},
         {false, false, true, false, true}},
        {"twice in a frame fires once", 50.0f, {70.0f, 70.0f}, {true, false}},
        {"a clock that went back fires again", 50.0f, {120.0f, 60.0f, 100.0f}, {true, true, false}},
        {"the longest unphased period starts at 0 too",
         AIEventThrottle::kPhasedPeriod,
         {66.0f, 66.666664f},
         {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int runs = 0;
        AIEventThrottle throttle(std::make_unique<CountedEvent>(&runs), c.period);
        EXPECT_EQ(throttle.GetLastRun(), 0.0f);
        int firings = 0;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            queue.now = c.times[i];
            EXPECT_EQ(throttle.Fire(), c.fired[i]) << "at " << c.times[i];
            firings += c.fired[i] ? 1 : 0;
        }
        EXPECT_EQ(queue.calls.GetCount(), firings ? 1u : 0u) << "registered once however often it fired";
        EXPECT_EQ(runs, 0) << "the queue runs it, not the throttle";
        queue.RunAll();
        EXPECT_EQ(runs, firings ? 1 : 0);
    }
}

TEST_F(EventThrottleTest, ALongPeriodStartsAtARandomPhaseBelowItsWholeSteps)
{
    const struct {
        const char* name;
        std::uint32_t seed;
        float period;
        float steps;
    } cases[] = {
        {"100: three steps", 1u, 100.0f, 3.0f},
        {"100, another seed", 12345u, 100.0f, 3.0f},
        {"100, the largest draw", kSeedOfLargestDraw, 100.0f, 3.0f},
        {"1000: thirty steps", 7u, 1000.0f, 30.0f},
        {"1000, the largest draw", kSeedOfLargestDraw, 1000.0f, 30.0f},
        {"just above twice a step", 99u, 66.67f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedRandom(c.seed);
        const float expected = RandomFloat(c.steps) * AIEventThrottle::kPhaseStep;
        SeedRandom(c.seed);
        AIEventThrottle throttle(std::make_unique<CountedEvent>(nullptr), c.period);
        const double phase = throttle.GetLastRun();
        const double end = double(c.steps) * double(AIEventThrottle::kPhaseStep);
        EXPECT_GE(phase, 0.0);
        EXPECT_LT(phase, end) << "below " << c.steps << " whole steps (99.999996 for 100)";
        if (c.seed != kSeedOfLargestDraw)
            EXPECT_EQ(throttle.GetLastRun(), expected) << "drawn from the game's generator";
        else
            EXPECT_GT(phase, end - 0.01) << "the largest draw lands just below";
        // The first run is let through a period away from the phase.
        queue.now = throttle.GetLastRun() + c.period - 1.0f;
        EXPECT_FALSE(throttle.Fire());
        queue.now = throttle.GetLastRun() + c.period + 0.01f;
        EXPECT_TRUE(throttle.Fire());
    }

    SeedRandom(3);
    const int before = NextRandom();
    SeedRandom(3);
    AIEventThrottle shortOne(std::make_unique<CountedEvent>(nullptr), AIEventThrottle::kPhasedPeriod);
    EXPECT_EQ(NextRandom(), before) << "a period of 66.666664 draws nothing";
}

TEST_F(EventThrottleTest, AThrottleThatGoesWithdrawsItsRunAndAloneKeepsItsPeriod)
{
    int keptRuns = 0, goneRuns = 0;
    auto kept = std::make_unique<AIEventThrottle>(std::make_unique<CountedEvent>(&keptRuns), 0.0f);
    {
        AIEventThrottle gone(std::make_unique<CountedEvent>(&goneRuns), 0.0f);
        ASSERT_TRUE(gone.Fire());
        ASSERT_TRUE(kept->Fire());
        ASSERT_EQ(queue.calls.GetCount(), 2u);
    }
    EXPECT_EQ(queue.calls.GetCount(), 1u);
    queue.RunAll();
    EXPECT_EQ(goneRuns, 0);
    EXPECT_EQ(keptRuns, 1);

    // Without an AI manager nothing runs, but the period still holds.
    AIEventQueue::Choose(nullptr);
    int aloneRuns = 0;
    AIEventThrottle alone(std::make_unique<CountedEvent>(&aloneRuns), 10.0f);
    EXPECT_FALSE(alone.Fire()) << "world time is 0 without one, a period from the start";
    AIEventThrottle unlimited(std::make_unique<CountedEvent>(&aloneRuns), 0.0f);
    EXPECT_TRUE(unlimited.Fire());
    EXPECT_EQ(aloneRuns, 0);
    AIEventQueue::Choose(&queue);
    kept.reset();
    EXPECT_EQ(queue.calls.GetCount(), 0u);
}

namespace {

struct Listener {
    std::vector<int> calls;
    void Ping() { calls.push_back(0); }
    void Four(int a, int b, float c, bool d) { calls.insert(calls.end(), {a, b, int(c * 10.0f), d ? 1 : 0}); }
};

} // namespace

TEST_F(EventThrottleTest, MemberFunctionCallbacksCallTheirMemberWithTheArgumentsOfTheRun)
{
    Listener listener;
    AIEventThrottle plain(std::make_unique<MemberFunctionCallback<Listener>>(&listener, &Listener::Ping), 0.0f);
    auto four = std::make_unique<MemberFunctionCallback<Listener, int, int, float, bool>>(&listener, &Listener::Four,
                                                                                          1, 2, 0.3f, false);
    auto* arguments = four.get();
    AIEventThrottle withArguments(std::move(four), 0.0f);

    ASSERT_TRUE(plain.Fire());
    ASSERT_TRUE(withArguments.Fire());
    // Replaced before the run: the run takes the new ones.
    arguments->SetArguments(4, 5, 0.5f, true);
    queue.RunAll();
    EXPECT_EQ(listener.calls, (std::vector<int>{0, 4, 5, 5, 1}));
}
