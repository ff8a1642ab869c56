// The world's AI manager as the game drives it: made as a world is
// activated, stepped once a world frame after the running frame's end
// started it, and gone with the world's globals; the units' AI objects
// with their motion and aim channels filed with it; the throttle of the
// distant busy objects; and an object's record in a save.
#include <gtest/gtest.h>

#include "AILib/Pathfinder.h"

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/CoverSearch.h"
#include "AILib/Object.h"
#include "AILib/PointCover.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/AgentThrottle.h"
#include "interactive_bench.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/memory_save.h"

using namespace interactive_test;

namespace {

class WorldAITest : public InteractiveTest {
protected:
    void TearDown() override
    {
        units.clear();
        tideai::AIManager::DestroyInstance();
        InteractiveTest::TearDown();
    }
    // The game's AI manager of the test's world, set up and started.
    tideai::AIManager& StartAI()
    {
        tideai::AIManager* manager = AI::CreateInstance(world);
        EXPECT_TRUE(manager->Init());
        manager->Start();
        return *manager;
    }
    // A unit at the point whose AI object the game made.
    BenchInteractive& Unit(float x, float y)
    {
        units.push_back(Make());
        BenchInteractive& unit = *units.back();
        unit.ISetOrigin(qlr::Vector3(x, y, 0.0f));
        EXPECT_NE(unit.CreateAI(static_cast<game::GameEntity*>(nullptr)), nullptr);
        return unit;
    }
    static Object& AgentOf(BenchInteractive& unit) { return *unit.GetAI()->GetAgentObject(); }
    static bool Listed(const tideai::AIManager& manager, const Object& object)
    {
        for (const Object* listed : manager.GetDynamicObjects())
            if (listed->GetSerial() == object.GetSerial())
                return true;
        return false;
    }

    std::vector<std::unique_ptr<BenchInteractive>> units;
};

// Counts the managers it makes, each the library's own.
int g_made = 0;
tideai::AIManager* CountedManager(qlr::BaseWorld* world)
{
    ++g_made;
    return new tideai::AIManager(world);
}

} // namespace

TEST_F(WorldAITest, AUnitsObjectCarriesMotionAndAimChannelsAndJoinsTheWorldsManager)
{
    // Before the world has a manager the object joins nothing.
    BenchInteractive& early = Unit(10.0f, 0.0f);
    EXPECT_FALSE(early.GetAI()->JoinWorldAI());
    EXPECT_EQ(AgentOf(early).GetChannel(ControlChannel::kMotion), nullptr);

    tideai::AIManager& manager = StartAI();
    BenchInteractive& unit = Unit(100.0f, 50.0f);
    Object& object = AgentOf(unit);
    ASSERT_TRUE(Listed(manager, object));
    EXPECT_FALSE(object.IsStatic());
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    const ControlChannel* aim = object.GetChannel(ControlChannel::kAim);
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(aim, nullptr);
    EXPECT_NE(dynamic_cast<const MoveTarget*>(motion->GetInput()), nullptr);
    EXPECT_NE(dynamic_cast<const MotionOutput*>(motion->GetOutput()), nullptr);
    EXPECT_NE(dynamic_cast<const AimTarget*>(aim->GetInput()), nullptr);
    EXPECT_NE(dynamic_cast<const AimOutput*>(aim->GetOutput()), nullptr);
    // Its snapshot is the entity's, read through the entity's face.
    qlr::Vector3 position;
    object.GetPositionLocked(position);
    EXPECT_EQ(position.x, 100.0f);
    EXPECT_EQ(position.y, 50.0f);

    // Joined once: asking again changes nothing.
    EXPECT_TRUE(unit.GetAI()->JoinWorldAI());
    EXPECT_EQ(manager.GetDynamicObjects().size(), 1u);
    // The early unit joins once it is registered again with a manager there.
    EXPECT_TRUE(early.GetAI()->JoinWorldAI());
    EXPECT_EQ(manager.GetDynamicObjects().size(), 2u);

    // A unit whose AI goes leaves the dynamic objects: nothing steps it
    // any more.
    const std::uint32_t serial = object.GetSerial();
    unit.DestroyAI();
    for (const Object* listed : manager.GetDynamicObjects())
        EXPECT_NE(listed->GetSerial(), serial);
    EXPECT_EQ(manager.GetDynamicObjects().size(), 1u);
}

TEST_F(WorldAITest, AnObjectIdlesItsChannelsWhileItsUnitHasNoControllers)
{
    tideai::AIManager& manager = StartAI();
    BenchInteractive& unit = Unit(0.0f, 0.0f);
    Object& object = AgentOf(unit);
    auto* request = dynamic_cast<MoveTarget*>(object.GetChannel(ControlChannel::kMotion)->GetInput());
    ASSERT_NE(request, nullptr);
    int stamp = 0;
    for (const bool enabled : {false, true}) {
        unit.GetAI()->Enable(enabled);
        EXPECT_FALSE(object.IsActive()) << enabled;
        request->SetPoint(qlr::Vector3(5.0f, 6.0f, 0.0f));
        manager.Update(++stamp, 0.02f);
        // Idled, the request is used up by the update.
        EXPECT_TRUE(request->IsEmpty()) << enabled;
    }
    // A save carries the enable as bit 2 and leaves the object inactive.
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { unit.GetAI()->WriteRecord(out, {}); }));
    EXPECT_FALSE(object.IsActive());
}

TEST_F(WorldAITest, TheGamesAIMakesTheManagerAsTheWorldIsActivatedAndStepsItOnceAWorldFrame)
{
    game::GameAIManager ai;
    g_made = 0;
    ai.ActivateWorld(world);
    EXPECT_EQ(tideai::AIManager::GetInstance(), nullptr) << "no maker: no manager";
    ai.SetWorldAIMaker(CountedManager);
    ai.ActivateWorld(world);
    ai.ActivateWorld(world);
    EXPECT_EQ(g_made, 1) << "one manager while there is one";
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_NE(manager->GetObjectIndex(), nullptr) << "its Init ran";
    // It has a path finder of its own, whose thread starts with the agent
    // templates once the navigation is built.
    Pathfinder* pathfinder = ai.GetWorldPathfinder();
    ASSERT_NE(pathfinder, nullptr);
    EXPECT_EQ(manager->GetPathfinder(), pathfinder);
    EXPECT_FALSE(pathfinder->IsStarted());
    EXPECT_EQ(manager->FindTemplateByType(2), nullptr);
    ASSERT_TRUE(ai.PrepareTemplates());
    EXPECT_TRUE(pathfinder->IsStarted());
    for (int type : {2, 3, 5})
        EXPECT_NE(manager->FindTemplateByType(type), nullptr) << type;

    Unit(0.0f, 0.0f);
    Unit(10.0f, 0.0f);
    // Before the running frame's end started it, the world frames pass.
    ai.UpdateWorld(0.02f);
    EXPECT_EQ(ai.GetRunCounts().updates, 0u);
    EXPECT_FALSE(manager->IsStarted());
    ai.Update();
    EXPECT_TRUE(manager->IsStarted());
    for (int frame = 1; frame <= 3; ++frame) {
        ai.UpdateWorld(0.02f);
        EXPECT_EQ(manager->GetLastUpdateStamp(), frame + 1) << "a stamp of its own each world frame";
    }
    EXPECT_EQ(ai.GetRunCounts().updates, 3u);
    EXPECT_EQ(ai.GetRunCounts().objects, 2u);
    EXPECT_EQ(ai.GetRunCounts().withChannels, 2u);

    // The world's globals go, and its manager with them; the next world
    // gets a new one.
    units.clear();
    ai.ResetWorldGlobals();
    EXPECT_EQ(tideai::AIManager::GetInstance(), nullptr);
    EXPECT_EQ(ai.GetWorldPathfinder(), nullptr);
    ai.ActivateWorld(world);
    EXPECT_EQ(g_made, 2);
    ASSERT_NE(ai.GetWorldPathfinder(), nullptr);
    EXPECT_NE(tideai::AIManager::GetInstance()->GetPathfinder(), nullptr);
    EXPECT_EQ(ai.GetRunCounts().updates, 3u) << "the run's counts go on";
}

// A world's AI made without the activation has no path finder: the
// templates cannot be prepared, and the navigation's job fails with them.
TEST_F(WorldAITest, PreparingTheTemplatesFailsForAWorldAIWithoutAPathFinder)
{
    game::GameAIManager ai;
    EXPECT_TRUE(ai.PrepareTemplates()) << "no world AI: nothing to prepare";
    tideai::AIManager& manager = StartAI();
    EXPECT_FALSE(ai.PrepareTemplates());
    EXPECT_EQ(manager.FindTemplateByType(2), nullptr);
    EXPECT_EQ(manager.GetPathfinder(), nullptr);
}

TEST_F(WorldAITest, TheThrottlePausesTheFarBusyObjectsAndWakesTheNearOnes)
{
    tideai::AIManager& manager = StartAI();
    BenchInteractive& controlled = Unit(0.0f, 0.0f);
    BenchInteractive& enemy = Unit(-5000.0f, 0.0f);
    // Nine busy units along x, 100 apart; the ninth lies up high but near
    // on the ground plane.
    std::vector<BenchInteractive*> busy;
    for (int i = 0; i < 8; ++i)
        busy.push_back(&Unit(100.0f * float(i + 1), 0.0f));
    busy.push_back(&Unit(50.0f, 0.0f));
    busy.back()->ISetOrigin(qlr::Vector3(50.0f, 0.0f, 100000.0f));
    manager.Start();
    for (BenchInteractive* unit : busy)
        AgentOf(*unit).GetTargeting().SetTarget(&AgentOf(enemy));
    // The controlled unit's own object is left alone however busy.
    AgentOf(controlled).GetTargeting().SetTarget(&AgentOf(enemy));

    EXPECT_EQ(AgentThrottle::Run(manager, nullptr), 0u) << "no controlled unit: nothing happens";
    EXPECT_EQ(AgentThrottle::Run(manager, &controlled), 3u);
    const float now = manager.GetWorldTime();
    for (size_t i = 0; i < busy.size(); ++i) {
        const bool asleep = i >= 5 && i < 8; // the three farthest of nine
        EXPECT_FLOAT_EQ(AgentOf(*busy[i]).GetPauseEnd(), asleep ? now + 5000.0f : -1.0f) << i;
    }
    EXPECT_FALSE(AgentOf(controlled).IsPaused());
    EXPECT_FALSE(AgentOf(enemy).IsPaused()) << "idle: not a candidate";

    // The farthest lose their targets: the rest are few enough to wake.
    for (size_t i = 5; i < 8; ++i)
        AgentOf(*busy[i]).GetTargeting().SetTarget(nullptr);
    AgentThrottle::Run(manager, &controlled);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(AgentOf(*busy[i]).IsPaused()) << i;
}

// The game's AI runs the throttle itself after each of its updates, over
// the unit the game says the player controls.
TEST_F(WorldAITest, TheGamesAIUpdateLeavesSixOfNineBusyUnitsRunning)
{
    tideai::AIManager& manager = StartAI();
    BenchInteractive& controlled = Unit(0.0f, 0.0f);
    BenchInteractive& enemy = Unit(-5000.0f, 0.0f);
    std::vector<BenchInteractive*> busy;
    for (int i = 0; i < 9; ++i)
        busy.push_back(&Unit(100.0f * float(i + 1), 0.0f));
    manager.Start();
    for (BenchInteractive* unit : busy)
        AgentOf(*unit).GetTargeting().SetTarget(&AgentOf(enemy));
    const auto paused = [&] {
        int count = 0;
        for (BenchInteractive* unit : busy)
            count += AgentOf(*unit).IsPaused() ? 1 : 0;
        return count;
    };
    struct Case {
        const char* what;
        qlr::Entity* controlledUnit;
        bool client;
        int paused;
    };
    // The first two cases pause nothing: each case starts with all awake.
    for (const Case& c : {Case{"no controlled unit", nullptr, false, 0},
                          Case{"a multiplayer client leaves them be", &controlled, true, 0},
                          Case{"the three farthest sleep", &controlled, false, 3}}) {
        game.controlledUnit = c.controlledUnit;
        game.client = c.client;
        manager.Update(manager.GetLastUpdateStamp() + 1, 0.02f);
        EXPECT_EQ(paused(), c.paused) << c.what;
    }
    for (size_t i = 0; i < busy.size(); ++i)
        EXPECT_EQ(AgentOf(*busy[i]).IsPaused(), i >= 6) << i;
    game.controlledUnit = nullptr;
    game.client = false;
}

TEST_F(WorldAITest, AnObjectsRecordKeepsWhatTheManagerAndTheUnitGaveIt)
{
    tideai::AIManager& manager = StartAI();
    BenchInteractive& unit = Unit(0.0f, 0.0f);
    game::EntityAI& ai = *unit.GetAI();
    ai.Enable(true);
    ai.m_hasHandler = true;
    ai.m_stance = 0;
    ai.m_behaviour = "Patrol";
    AgentOf(unit).Pause(1500.0f);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { ai.WriteRecord(out, {&ai}); }));
    EXPECT_EQ(AgentOf(unit).GetReferences(), 4u) << "the unit's, the manager's, its handler's and its plan's";

    game::EntityAI back(nullptr, nullptr);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = back.ReadRecord(in); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(back.m_stance, 0);
    EXPECT_EQ(back.m_behaviour, "Patrol");
    EXPECT_FLOAT_EQ(back.GetPauseEnd(), manager.GetWorldTime() + 1500.0f);
    // The enable went out as flag bit 2 beside the flags the object kept.
    EXPECT_EQ(back.m_objectFlags, 0x19 | Object::kActive);
    EXPECT_EQ(back.GetAgentObject()->GetSavedReferences(), 4u);
}

TEST_F(WorldAITest, TheGamesAISearchesCoverForItsAgentKindsAndAGoingUnitTakesItsCoverAlong)
{
    tideai::AIManager& manager = StartAI();
    CoverSearch* search = manager.GetCoverSearch();
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->GetCollector(), nullptr);
    // The walking agents' footprint is the smaller of the two.
    const Cover::AgentSizes sizes = search->GetAgentSizes();
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].first, AI::kInfantryType);
    EXPECT_EQ(sizes[1].first, AI::kVehicleType);
    EXPECT_FLOAT_EQ(search->GetSmallestAgent().max.z, 64.0f);
    BenchInteractive& held = Unit(0.0f, 0.0f);
    BenchInteractive& free = Unit(500.0f, 0.0f);
    auto heldCover = std::make_unique<PointCover>(search->GetWorld(), held.GetOrigin());
    heldCover->LockSlot(0, nullptr);
    search->GetCache().Add(&held, std::move(heldCover));
    search->GetCache().Add(&free, std::make_unique<PointCover>(search->GetWorld(), free.GetOrigin()));
    free.OnDelete();
    EXPECT_EQ(search->GetCache().GetEntityCover(&free), nullptr);
    // A cover with a slot taken stays, offering nothing, until it is let go.
    held.OnDelete();
    const Cover* disabled = search->GetCache().GetEntityCover(&held);
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->IsEnabled());
}
