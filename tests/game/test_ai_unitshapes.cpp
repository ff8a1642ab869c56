// The units' bodies as obstacle shapes of the world's AI: the shape a unit's
// AI object carries once it joins the world's manager, handed to the
// manager's path-finding worker and withdrawn as the unit's AI goes; the
// shape that outlives its unit; the unit told that its object left the AI;
// the carrier's hull shapes and its area obstacle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "interactive_bench.h"
#include "recording_worker.h"

using namespace interactive_test;

namespace {

// A unit that notes when its AI object leaves the AI.
class NotedUnit : public BenchInteractive {
public:
    void OnAIRemoved(Object& object) override
    {
        removals.push_back(object.GetSerial());
        BenchInteractive::OnAIRemoved(object);
    }
    std::vector<std::uint32_t> removals;
};

class UnitShapesTest : public InteractiveTest {
protected:
    void TearDown() override
    {
        units.clear();
        ai.reset();
        InteractiveTest::TearDown();
    }
    // The game's AI of the test's world, with a recording worker unless
    // asked without.
    tideai::AIManager& StartAI(bool withWorker = true)
    {
        ai = std::make_unique<ai_test::WorldAI>(world, withWorker);
        return *ai->manager;
    }
    NotedUnit& Unit(float x, float y)
    {
        units.push_back(std::make_unique<NotedUnit>());
        NotedUnit& unit = *units.back();
        unit.ISetOrigin(qlr::Vector3(x, y, 0.0f));
        EXPECT_NE(unit.CreateAI(static_cast<game::GameEntity*>(nullptr)), nullptr);
        return unit;
    }
    static const std::vector<Object::ObstacleEntry>& SetOf(const Object& object)
    {
        static const std::vector<Object::ObstacleEntry> none;
        const std::vector<Object::ObstacleEntry>* set = object.GetObstacleSet(object.GetCurrentMode());
        return set ? *set : none;
    }

    const std::vector<std::string>& Log() const { return ai->log; }
    int Held() const { return ai->worker->held; }
    std::unique_ptr<ai_test::WorldAI> ai;
    std::vector<std::unique_ptr<NotedUnit>> units;
};

} // namespace

TEST_F(UnitShapesTest, AUnitsBodyIsADynamicShapeOfItsObjectThatFollowsTheUnitAndLeavesWithItsAI)
{
    tideai::AIManager& manager = StartAI();
    NotedUnit& unit = Unit(100.0f, 50.0f);
    Object& object = *unit.GetAI()->GetAgentObject();
    const std::vector<Object::ObstacleEntry>& set = SetOf(object);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].kind, Object::kDynamicObstacleKind);
    auto* body = dynamic_cast<const EntityObstacleShape*>(set[0].shape);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(set[0].withWorker);
    EXPECT_EQ(Log(), (std::vector<std::string>{"add entity"}));
    ASSERT_NE(body->GetOwnerObject(), nullptr);
    EXPECT_EQ(body->GetOwnerObject()->GetSerial(), object.GetSerial());
    EXPECT_TRUE(body->IsActive());
    EXPECT_TRUE(body->IsBlocking());
    EXPECT_TRUE(body->IsStampable());

    // The shape reads the unit: its box and its position move with it (the
    // position through the object's snapshot, refreshed by the AI's start).
    qlr::AAB box;
    body->GetWorldBox(box);
    EXPECT_EQ(box.min, qlr::Vector3(100.0f, 50.0f, 0.0f));
    unit.ISetOrigin(qlr::Vector3(400.0f, -20.0f, 0.0f));
    body->GetWorldBox(box);
    EXPECT_EQ(box.max, qlr::Vector3(400.0f, -20.0f, 0.0f));
    manager.Start();
    qlr::Vector3 at;
    body->GetPosition(at);
    EXPECT_EQ(at, qlr::Vector3(400.0f, -20.0f, 0.0f));

    // Joining again adds no second body.
    EXPECT_TRUE(unit.GetAI()->JoinWorldAI());
    EXPECT_EQ(SetOf(object).size(), 1u);
    EXPECT_EQ(Log().size(), 1u);

    // The unit's AI goes: the unit hears of it once, the worker lets the
    // shape go and holds nothing of the unit.
    const std::uint32_t serial = object.GetSerial();
    unit.DestroyAI();
    EXPECT_EQ(unit.removals, std::vector<std::uint32_t>{serial});
    EXPECT_EQ(Log(), (std::vector<std::string>{"add entity", "remove entity"}));
    EXPECT_EQ(Held(), 0);
}

TEST_F(UnitShapesTest, WithoutAWorkerTheBodyIsOnlyFiledWithTheObject)
{
    StartAI(false);
    NotedUnit& unit = Unit(10.0f, 10.0f);
    const Object& object = *unit.GetAI()->GetAgentObject();
    ASSERT_EQ(SetOf(object).size(), 1u);
    EXPECT_FALSE(SetOf(object)[0].withWorker);
    unit.DestroyAI();
    EXPECT_EQ(unit.removals.size(), 1u);
}

// An object the AI's events still hold outlives its unit: its body shape
// is switched off and reads nothing of the unit that went; it answers free
// with an empty box.
TEST_F(UnitShapesTest, ABodyShapeThatOutlivesItsUnitIsEmptyAndFree)
{
    StartAI();
    NotedUnit& unit = Unit(100.0f, 50.0f);
    Object* object = unit.GetAI()->GetAgentObject();
    object->AddRef();
    const ObstacleShape* body = SetOf(*object)[0].shape;
    units.clear();
    EXPECT_EQ(Held(), 0) << "the detach withdrew the dynamic shape";
    qlr::AAB box;
    body->GetWorldBox(box);
    EXPECT_GT(box.min.x, box.max.x);
    EXPECT_TRUE(body->IsFree(qlr::Vector3(100.0f, 50.0f, 0.0f), nullptr));
    qlr::Vector3 a, b;
    EXPECT_TRUE(body->IsSegmentFree(qlr::Vector3(0, 50, 0), qlr::Vector3(200, 50, 0), a, b, nullptr));
    qlr::Matrix43 at;
    at.SetIdentity();
    at[3] = qlr::Vector3(100.0f, 50.0f, 0.0f);
    EXPECT_TRUE(body->IsBoxFree(qlr::AAB(-10, -10, -10, 10, 10, 10), at, nullptr));
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(body->GetPitch(), 0.0f);
    object->ReleaseReference();
}

// Only a dynamic object that leaves tells its unit: a second removal of the
// object (static by then) tells nothing.
TEST_F(UnitShapesTest, TheUnitHearsOnceThatItsObjectLeftTheAI)
{
    tideai::AIManager& manager = StartAI();
    NotedUnit& unit = Unit(0.0f, 0.0f);
    Object* object = unit.GetAI()->GetAgentObject();
    manager.RemoveObject(object);
    manager.RemoveObject(object);
    EXPECT_EQ(unit.removals, std::vector<std::uint32_t>{object->GetSerial()});
    EXPECT_TRUE(object->IsStatic());
}

// The world's own path finder takes the body: a unit that stands still for
// 2500 ms of AI time has it stamped (the dynamic tests then pass it over:
// its blocking bit is clear); a drift of 8 units is no move; moving on
// lifts it out again; the unit's AI going withdraws it.
TEST_F(UnitShapesTest, TheWorldsPathFinderStampsAStillUnitsBodyAndFreesItAsTheUnitMoves)
{
    tideai::AIManager& manager = StartAI(false);
    auto owned = std::make_unique<Pathfinder>(&manager);
    Pathfinder& pathfinder = *owned;
    manager.SetPathfinder(std::move(owned));
    NotedUnit& unit = Unit(100.0f, 50.0f);
    ASSERT_EQ(pathfinder.GetObstacleCount(), 1u);
    const ObstacleShape& body = *SetOf(*unit.GetAI()->GetAgentObject())[0].shape;
    int stamp = 0;
    auto frameAt = [&](float time, const qlr::Vector3& at) {
        unit.ISetOrigin(at);
        world->UpdateTimer(0.05, time);
        manager.Start();
        manager.Update(++stamp, 0.05f);
    };
    const struct {
        float time;
        qlr::Vector3 at;
        bool stamped;
    } frames[] = {
        {0.0f, {100.0f, 50.0f, 0.0f}, false},    // first seen: filed where it is
        {100.0f, {100.0f, 50.0f, 0.0f}, false},  // still: the timing begins
        {2599.0f, {100.0f, 50.0f, 0.0f}, false}, // not yet 2500 ms
        {2600.0f, {100.0f, 50.0f, 0.0f}, true},  // 2500 ms still: stamped
        {2700.0f, {108.0f, 50.0f, 0.0f}, true},  // 8 units: still
        {2800.0f, {120.0f, 50.0f, 0.0f}, false}, // moved on: freed
    };
    for (const auto& f : frames) {
        frameAt(f.time, f.at);
        EXPECT_EQ(!body.IsBlocking(), f.stamped) << f.time;
    }
    unit.DestroyAI();
    EXPECT_EQ(pathfinder.GetObstacleCount(), 0u);
}
