// The line-of-sight tester: the order in which it tries a target's zones,
// what a line's measure makes of the visibility (the limit itself hides),
// the trace's flags and option, and the objects its filter is told of.
#include <gtest/gtest.h>

#include <vector>

#include "AILib/LineOfSightFilter.h"
#include "AILib/LineOfSightTester.h"
#include "sensing_fixture.h"

using sensing_test::PosedUnit;
using sensing_test::ScriptedWorld;
using tideai::LineOfSightTester;

namespace {

constexpr float kSightLimit = 2000.0f;

class LineOfSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zones: 0 the centre (default), 1 the nearest to the viewer, 2 far.
        target.AddZone(qlr::Vector3(0.0f, 0.0f, 0.0f), "centre");
        target.AddZone(qlr::Vector3(-20.0f, 0.0f, 0.0f), "front");
        target.AddZone(qlr::Vector3(30.0f, 0.0f, 0.0f), "back");
        target.object->GetTargeting().SetDefaultHitZone(0);
    }
    qlr::Vector3 Zone(int i)
    {
        qlr::Vector3 at;
        target.object->GetTargeting().GetHitZone(i)->GetPosition(at);
        return at;
    }
    std::vector<qlr::Vector3> Ends() const
    {
        std::vector<qlr::Vector3> out;
        for (const auto& t : world.traces)
            out.push_back(t.to);
        return out;
    }

    ScriptedWorld world;
    LineOfSightTester tester{&world, kSightLimit};
    PosedUnit viewer{qlr::Vector3(0.0f, 0.0f, 0.0f)};
    PosedUnit target{qlr::Vector3(500.0f, 0.0f, 0.0f)};
};

// The traced pair told apart by serial (0: none).
std::uint32_t SerialOf(const Object* object)
{
    return object ? object->GetSerial() : 0u;
}

} // namespace

TEST_F(LineOfSight, TheNearestZoneFirstThenTheDefaultThenTheRest)
{
    const struct {
        const char* name;
        std::vector<int> hidden;
        std::vector<int> tried;
        int seen; // -1: not seen
    } cases[] = {
        {"the nearest is seen", {}, {1}, 1},
        {"a hidden nearest zone, a visible default", {1}, {1, 0}, 0},
        {"only the last zone", {1, 0}, {1, 0, 2}, 2},
        {"none", {0, 1, 2}, {1, 0, 2}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.traces.clear();
        world.blocked.clear();
        for (int z : c.hidden)
            world.blocked.push_back(Zone(z));
        world.value = 500.0f;
        std::int32_t zone = 99;
        const float seen = tester.TestObject(target.object, viewer.object, &zone, 0);
        std::vector<qlr::Vector3> tried;
        for (int z : c.tried)
            tried.push_back(Zone(z));
        EXPECT_EQ(Ends(), tried);
        for (const auto& t : world.traces)
            EXPECT_EQ(t.from, viewer.object->GetThirdPoint());
        if (c.seen < 0) {
            EXPECT_EQ(seen, 0.0f);
            EXPECT_EQ(zone, 99) << "nothing seen: the zone is left alone";
        } else {
            EXPECT_FLOAT_EQ(seen, 0.75f);
            EXPECT_EQ(zone, c.seen);
        }
        const float fromPoint =
            tester.TestPoint(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f), target.object,
                             viewer.object, 0);
        EXPECT_FLOAT_EQ(fromPoint, c.seen < 0 ? 0.0f : 0.75f) << "a point tries the zones alike";
    }
    EXPECT_EQ(tester.TestObject(target.object, viewer.object, nullptr, 0), 0.0f);
}

TEST_F(LineOfSight, TheMeasureOfALineScalesItsVisibilityUpToTheLimit)
{
    const struct {
        float measure;
        float visibility;
    } cases[] = {{0.0f, 1.0f}, {1000.0f, 0.5f}, {1999.0f, 0.0005f}, {kSightLimit, 0.0f}, {5000.0f, 0.0f}};
    for (const auto& c : cases) {
        world.value = c.measure;
        world.traces.clear();
        std::int32_t zone = -7;
        EXPECT_NEAR(tester.TestObject(target.object, viewer.object, &zone, 0), c.visibility, 1e-6f)
            << "measure " << c.measure;
        if (c.measure >= kSightLimit) {
            EXPECT_EQ(zone, -7) << "a line at the limit is not a clear one";
            EXPECT_EQ(world.traces.size(), 3u) << "every zone is tried";
        }
    }
}

TEST_F(LineOfSight, TracesCarryTheFlagsOfTheCallerAndTheirFilterKnowsBothObjects)
{
    const struct {
        int flags;
        std::uint32_t traced;
    } cases[] = {{0, 0x1250u}, {1, 0x1050u}, {2, 0x1250u}, {3, 0x1050u}};
    for (const auto& c : cases) {
        world.traces.clear();
        tester.TestObject(target.object, viewer.object, nullptr, c.flags);
        ASSERT_EQ(world.traces.size(), 1u);
        EXPECT_EQ(world.traces[0].flags, c.traced) << "flags " << c.flags;
        EXPECT_EQ(world.traces[0].option, 0x80000u);
        EXPECT_TRUE(world.traces[0].filtered);
        EXPECT_EQ(SerialOf(world.first), SerialOf(viewer.object));
        EXPECT_EQ(SerialOf(world.second), SerialOf(target.object));
    }
    // A shot from a point: the shooter first, the target second.
    world.first = world.second = nullptr;
    tester.TestPoint(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 2.0f, 3.0f), target.object, viewer.object, 1);
    EXPECT_EQ(world.traces.back().flags, 0x1050u);
    EXPECT_EQ(world.traces.back().from, qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(SerialOf(world.first), SerialOf(viewer.object));
    EXPECT_EQ(SerialOf(world.second), SerialOf(target.object));
}

TEST_F(LineOfSight, APointWithoutATargetIsTracedItself)
{
    const qlr::Vector3 point(123.0f, -45.0f, 6.0f);
    const qlr::Vector3 from(1.0f, 1.0f, 1.0f);
    world.value = 200.0f;
    EXPECT_FLOAT_EQ(tester.TestPoint(point, from, nullptr, viewer.object, 0), 0.9f);
    ASSERT_EQ(world.traces.size(), 1u);
    EXPECT_EQ(world.traces[0].from, from);
    EXPECT_EQ(world.traces[0].to, point);
    EXPECT_EQ(world.second, nullptr);
    world.blocked.push_back(point);
    EXPECT_EQ(tester.TestPoint(point, from, nullptr, viewer.object, 0), 0.0f);
    // A target without zones: its given point.
    PosedUnit bare(qlr::Vector3(700.0f, 0.0f, 0.0f));
    world.traces.clear();
    world.blocked.clear();
    EXPECT_FLOAT_EQ(tester.TestPoint(point, from, bare.object, viewer.object, 0), 0.9f);
    EXPECT_EQ(world.traces[0].to, point);
    // A tester without a world sees nothing.
    LineOfSightTester blind(nullptr, kSightLimit);
    EXPECT_EQ(blind.TestPoint(point, from, nullptr, viewer.object, 0), 0.0f);
}
