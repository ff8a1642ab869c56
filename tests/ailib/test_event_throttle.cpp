// The AI's event throttle: how often it fires against the AI world's
// clock, where its first period starts, and what it queues and withdraws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/AIEventThrottle.h"
#include "ZeveDed/Core/Helpers.h"
#include "support/ai_event_test_queue.h"

namespace {

struct CountedEvent : AIEvent {
    int runs = 0;
    void Run() override { ++runs; }
};

using TestQueue = ai_test::TestEventQueue;

class EventThrottleTest : public ::testing::Test {
protected:
    void SetUp() override { AIEventQueue::Choose(&queue); }
    void TearDown() override { AIEventQueue::Choose(nullptr); }
    TestQueue queue;
};

} // namespace

TEST_F(EventThrottleTest, FiresAtMostOncePerPeriodOfTheWorldsTime)
{
    const struct {
        const char* name;
        float period;
        std::vector<double> times;
        std::vector<bool> fired;
    } cases[] = {
        {"no period: every call", 0.0f, {0.0, 0.0, 5.0}, {true, true, true}},
        {"the first period runs from 0", 50.0f, {0.0, 49.0, 50.0, 99.0, 100.0}, {false, false, true, false, true}},
        {"a clock that went back fires again", 50.0f, {120.0, 60.0, 100.0}, {true, true, false}},
        {"exactly a period later fires", 66.0f, {66.0, 132.0}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto event = std::make_unique<CountedEvent>();
        CountedEvent* raw = event.get();
        AIEventThrottle throttle(std::move(event), c.period);
        EXPECT_EQ(throttle.GetLastFiring(), 0.0) << "a short period starts at 0";
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            queue.now = c.times[i];
            EXPECT_EQ(throttle.Fire(), c.fired[i]) << "at " << c.times[i];
        }
        const bool anyFired = std::find(c.fired.begin(), c.fired.end(), true) != c.fired.end();
        EXPECT_EQ(queue.queued, anyFired ? std::vector<AIEvent*>{raw} : std::vector<AIEvent*>{})
            << "queued once however often it fired";
        EXPECT_EQ(raw->runs, 0) << "the AI manager runs it, not the throttle";
    }
}

TEST_F(EventThrottleTest, ALongPeriodStartsAtARandomPhaseOfWholeSteps)
{
    for (const std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        SetRandomSeed(seed);
        const int steps = RandomInt(30); // floor(1000 / 33.333332)
        SetRandomSeed(seed);
        AIEventThrottle throttle(std::make_unique<CountedEvent>(), 1000.0f);
        EXPECT_DOUBLE_EQ(throttle.GetLastFiring(), steps * double(AIEventThrottle::kPhaseStep));
        EXPECT_LT(throttle.GetLastFiring(), 1000.0);
        // It fires a period after its phase, not before.
        queue.now = throttle.GetLastFiring() + 999.0;
        EXPECT_FALSE(throttle.Fire());
        queue.now = throttle.GetLastFiring() + 1000.0;
        EXPECT_TRUE(throttle.Fire());
    }
    SetRandomSeed(3);
    const int before = RandomValue();
    SetRandomSeed(3);
    AIEventThrottle shortOne(std::make_unique<CountedEvent>(), AIEventThrottle::kPhasedPeriod);
    EXPECT_EQ(RandomValue(), before) << "a period of 66.666664 draws nothing";
}

TEST_F(EventThrottleTest, AThrottleThatGoesWithdrawsItsQueuedEvent)
{
    auto kept = std::make_unique<AIEventThrottle>(std::make_unique<CountedEvent>(), 0.0f);
    {
        AIEventThrottle gone(std::make_unique<CountedEvent>(), 0.0f);
        ASSERT_TRUE(gone.Fire());
        ASSERT_TRUE(kept->Fire());
        ASSERT_EQ(queue.queued.size(), 2u);
    }
    EXPECT_EQ(queue.queued, std::vector<AIEvent*>{kept->GetEvent()});

    // Without an AI manager it still keeps its period, with nothing queued.
    AIEventQueue::Choose(nullptr);
    AIEventThrottle alone(std::make_unique<CountedEvent>(), 0.0f);
    EXPECT_TRUE(alone.Fire());
    AIEventQueue::Choose(&queue);
    kept.reset();
    EXPECT_TRUE(queue.queued.empty());
}
