// Who sees whom: the relation table's fixed answers (null, self, dead,
// static objects), the evaluation of a pair's visibility (signal against
// the thresholds, the tester's value, fast targets, kept values) and the
// throttle that lets it run at most every 500 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AILib/AIConstantsProvider.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/RelationTable.h"
#include "../world/plain_world.h"
#include "sensing_fixture.h"
#include "support/ai_event_test_queue.h"

using sensing_test::PosedUnit;
using tideai::RelationTable;

namespace {

// Float parameter 3 (the fast-target speed) and integer parameters 4 and 5
// (the slow and fast signal thresholds).
struct RelationParameters : AIConstantsProvider {
    float GetFloat(int kind) override { return kind == 3 ? 50.0f : 0.0f; }
    std::int32_t GetInt(int kind) override { return kind == 4 ? 4 : kind == 5 ? 2 : 0; }
};

// Answers the value the test sets, through the zone it sets.
struct FixedSightTester : tideai::LineOfSightTester {
    FixedSightTester() : LineOfSightTester(nullptr, 1.0f) {}
    float TestObject(Object*, Object*, std::int32_t* zone, int flags) override
    {
        ++calls;
        lastFlags = flags;
        if (zone && value != 0.0f)
            *zone = seenZone;
        return value;
    }
    float value = 0.0f;
    int seenZone = 0;
    int calls = 0;
    int lastFlags = -1;
};

class Relations : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIEventQueue::Choose(&queue);
        AIConstantsProvider::Choose(&parameters);
        observer.object->GetTargeting().SetVisibilityTester(&tester);
        // 1024 away: the signal is the target's signal strength.
        target.entity.signal = 10.0f;
        target.object->RefreshSnapshot();
    }
    void TearDown() override
    {
        table.reset();
        AIConstantsProvider::Choose(nullptr);
        AIEventQueue::Choose(nullptr);
    }
    // The pair's value after a request at the time and the queue's run.
    float At(float time)
    {
        queue.now = time;
        table->GetVisibility(observer.object, target.object);
        queue.RunAll();
        return table->FindRecord(observer.object, target.object)->GetVisibility();
    }

    ai_test::TestEventQueue queue;
    RelationParameters parameters;
    PosedUnit observer{qlr::Vector3(0.0f, 0.0f, 0.0f)};
    PosedUnit target{qlr::Vector3(1024.0f, 0.0f, 0.0f)};
    FixedSightTester tester;
    std::unique_ptr<RelationTable> table = std::make_unique<RelationTable>();
};

// A world whose fog hides the given share of every line (height fog too
// thin to count, the linear fog's square the share).
struct FoggyWorld : qlr::PlainWorld {
    void Hide(float share)
    {
        m_Fog.m_Type = qlr::FOG_AERIAL;
        m_Fog.m_fLinearScale = 0.0f;
        m_Fog.m_fLinearOffset = std::sqrt(share);
        m_Fog.m_fFallOff = 1e-5f;
        m_Fog.m_fDensity = 1e-5f;
        m_Fog.m_fBias = 5.0f;
    }
};

} // namespace

TEST_F(Relations, FogScalesWhatIsSeenAndThickFogKeepsTheLastValue)
{
    FoggyWorld world;
    observer.object->SetWorld(&world);
    const struct {
        const char* name;
        float hidden;
        float tester;
        float stored;
    } cases[] = {
        {"clear air", 0.0f, 0.8f, 0.8f},
        {"half hidden: half the value", 0.5f, 0.8f, 0.4f},
        {"clarity 0.06 still evaluates", 0.94f, 1.0f, 0.06f},
        {"clarity 0.04: the last value stays", 0.96f, 0.9f, 0.06f},
        {"thick fog even for a hidden target", 1.0f, 0.0f, 0.06f},
    };
    float time = 1000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.Hide(c.hidden);
        tester.value = c.tester;
        EXPECT_NEAR(At(time), c.stored, 1e-4f);
        time += 500.0f;
    }
    observer.object->SetWorld(nullptr);
}

TEST_F(Relations, FixedAnswersForNullSelfDeadAndStaticObjects)
{
    Object* a = observer.object;
    Object* b = target.object;
    EXPECT_EQ(table->GetVisibility(nullptr, b), 0.0f);
    EXPECT_EQ(table->GetVisibility(a, nullptr), 0.0f);
    EXPECT_FALSE(table->CanSee(nullptr, b, true));

    a->SetHealth(0.0f);
    EXPECT_EQ(table->GetVisibility(a, a), 1.0f) << "an object sees itself even dead";
    EXPECT_TRUE(table->CanSee(a, a, false));
    EXPECT_EQ(table->GetVisibility(a, b), 0.0f);
    EXPECT_FALSE(table->CanSee(a, b, true)) << "a dead observer sees nothing";
    a->SetHealth(1.0f);
    b->SetHealth(0.0f);
    EXPECT_EQ(table->GetVisibility(a, b), 0.0f);
    tester.value = 1.0f;
    EXPECT_FALSE(table->CanSee(a, b, false));
    queue.now = 1000.0f;
    EXPECT_FALSE(table->CanSee(a, b, false));
    queue.RunAll();
    EXPECT_EQ(tester.calls, 0) << "a dead target is not evaluated unless allowed";
    EXPECT_FALSE(table->CanSee(a, b, true)) << "allowed: evaluated, the stored value read first";
    queue.RunAll();
    EXPECT_EQ(tester.calls, 1);
    EXPECT_TRUE(table->CanSee(a, b, true));
    b->SetHealth(1.0f);

    // Static objects: never seeing, never seen, not even themselves, while
    // the visibility still answers.
    b->SetFlag(Object::kStatic, true);
    EXPECT_FALSE(table->CanSee(a, b, false));
    EXPECT_FALSE(table->CanSee(b, a, false));
    EXPECT_FALSE(table->CanSee(b, b, false));
    EXPECT_EQ(table->GetVisibility(a, b), 1.0f);
    EXPECT_EQ(table->GetVisibility(b, b), 1.0f);
}

TEST_F(Relations, TheTestersValueIsStoredClampedAndCountsAsSeenFromFiveHundredths)
{
    const struct {
        const char* name;
        float tester;
        qlr::Vector3 velocity;
        float stored;
        bool seen;
    } cases[] = {
        {"exactly 0.05 is seen", 0.05f, {0.0f, 0.0f, 0.0f}, 0.05f, true},
        {"just below is not", 0.0499f, {0.0f, 0.0f, 0.0f}, 0.0499f, false},
        {"a target at 92 is not fast", 0.3f, {92.0f, 0.0f, 0.0f}, 0.3f, true},
        {"above 92 the value doubles", 0.3f, {0.0f, 92.5f, 0.0f}, 0.6f, true},
        {"doubled before the clamp", 0.6f, {93.0f, 0.0f, 0.0f}, 1.0f, true},
        {"a tester's 0 hides it", 0.0f, {93.0f, 0.0f, 0.0f}, 0.0f, false},
    };
    float time = 1000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tester.value = c.tester;
        target.SetVelocity(c.velocity);
        EXPECT_FLOAT_EQ(At(time), c.stored);
        EXPECT_EQ(table->CanSee(observer.object, target.object, false), c.seen);
        EXPECT_EQ(tester.lastFlags, 0);
        time += 500.0f;
    }
}

TEST_F(Relations, ATargetTooFaintOrTooFarKeepsTheValueLastStored)
{
    tester.value = 0.7f;
    tester.seenZone = 3;
    EXPECT_FLOAT_EQ(At(1000.0f), 0.7f);
    EXPECT_EQ(table->FindRecord(observer.object, target.object)->GetVisibleZone(), 3);

    const struct {
        const char* name;
        float signal;
        float distance;
        float speed;
        bool evaluated;
    } cases[] = {
        // The slow threshold is 4; the signal is strength / distance * 1024.
        {"3.49 rounds to 3: below", 3.49f, 1024.0f, 0.0f, false},
        {"3.5 rounds to 4: evaluated", 3.5f, 1024.0f, 0.0f, true},
        {"out of range", 10.0f, 4096.0f, 0.0f, false},
        {"a slow target needs 4", 2.0f, 1024.0f, 50.0f, false},
        {"a fast one needs 2", 2.0f, 1024.0f, 50.5f, true},
        {"a silent target", 0.0f, 1024.0f, 0.0f, false},
    };
    float time = 1500.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Last stored: 0.7 (a fast evaluation would double it: keep it slow
        // enough not to be).
        tester.value = 0.0f;
        target.entity.signal = c.signal;
        target.MoveTo(qlr::Vector3(c.distance, 0.0f, 0.0f));
        target.SetVelocity(qlr::Vector3(c.speed, 0.0f, 0.0f));
        const int before = tester.calls;
        const float stored = At(time);
        EXPECT_EQ(tester.calls - before, c.evaluated ? 1 : 0);
        EXPECT_FLOAT_EQ(stored, c.evaluated ? 0.0f : 0.7f);
        // Back to seen for the next case.
        tester.value = 0.7f;
        target.entity.signal = 10.0f;
        target.MoveTo(qlr::Vector3(1024.0f, 0.0f, 0.0f));
        target.SetVelocity(qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_FLOAT_EQ(At(time + 500.0f), 0.7f);
        time += 1000.0f;
    }
}

TEST_F(Relations, AnObserverWithoutATesterStoresNothingSeen)
{
    tester.value = 0.9f;
    EXPECT_FLOAT_EQ(At(1000.0f), 0.9f);
    observer.object->GetTargeting().SetVisibilityTester(nullptr);
    EXPECT_EQ(At(1500.0f), 0.0f);
}

TEST_F(Relations, ATargetOnTopOfItsObserverIsEvaluatedWithAFiniteSignal)
{
    // Distance 0: the signal would be infinite (or NaN for a silent target)
    // without the distance's floor of 1.
    target.MoveTo(observer.object->GetThirdPoint());
    tester.value = 0.5f;
    EXPECT_FLOAT_EQ(At(1000.0f), 0.5f);
    target.entity.signal = 0.0f;
    target.object->RefreshSnapshot();
    tester.value = 0.25f;
    const float stored = At(1500.0f);
    EXPECT_FALSE(std::isnan(stored));
    EXPECT_FLOAT_EQ(stored, 0.5f) << "a silent target is below the threshold: kept";
}

TEST_F(Relations, APairIsEvaluatedAtMostEveryHalfSecond)
{
    tester.value = 0.4f;
    At(1000.0f);
    ASSERT_EQ(tester.calls, 1);
    const struct {
        float time;
        int calls;
    } steps[] = {{1000.0f, 1}, {1250.0f, 1}, {1499.0f, 1}, {1500.0f, 2}, {1999.0f, 2}, {2000.0f, 3}};
    for (const auto& s : steps) {
        At(s.time);
        EXPECT_EQ(tester.calls, s.calls) << "at " << s.time;
    }
    // A new pair starts unseen and gets its first value within a period.
    PosedUnit other(qlr::Vector3(0.0f, 1024.0f, 0.0f));
    other.object->SetVisibility(1.0f);
    other.entity.signal = 10.0f;
    other.object->RefreshSnapshot();
    queue.now = 2000.0f;
    EXPECT_EQ(table->GetVisibility(observer.object, other.object), 0.0f);
    queue.RunAll();
    queue.now = 2500.0f;
    table->GetVisibility(observer.object, other.object);
    queue.RunAll();
    EXPECT_FLOAT_EQ(table->GetVisibility(observer.object, other.object), 0.4f);
    table->ForgetObject(other.object);
    EXPECT_EQ(table->FindRecord(observer.object, other.object), nullptr);
}
