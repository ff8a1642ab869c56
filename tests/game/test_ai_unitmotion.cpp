// Units moved by the AI's motion controller: a ground unit ordered across
// the test world's island goes round the ridge by its path and its arrival
// ends the order; off the navigation's graphs it steers straight at its
// point; a unit class without a controller keeps the movement component's
// vector; and two runs of the game's frames with the AI's threads kept in
// step stand the units in the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/NavPath.h"
#include "AILib/PathPoint.h"
#include "AILib/PathSteering.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "ZeveDed/AI/AI.h"
#include "interactive_bench.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/log_capture.h"

using namespace interactive_test;

namespace {

// A ground unit of the characters' navigation profile whose class plans its
// motion with path steering.
class GroundUnit : public BenchInteractive {
public:
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override
    {
        return MakePathSteeredController(object);
    }
    int GetNavigationAgentType() const override { return 2; }
};

class UnitMotionTest : public InteractiveTest {
protected:
    void TearDown() override
    {
        units.clear();
        tideai::AIManager::DestroyInstance();
        registry.reset();
        InteractiveTest::TearDown();
    }
    // The game's AI of the test's world with a path finder over the test
    // world's navigation file (none: without a path finder).
    tideai::AIManager& StartAI(bool withPathfinder)
    {
        manager = AI::CreateInstance(world);
        EXPECT_TRUE(manager->Init());
        if (withPathfinder) {
            registry = std::make_unique<NavGraphRegistry>();
            EXPECT_TRUE(registry->Load((std::string(TIDEGAME_DIR) + "/worlds/Test/island.navspace").c_str()))
                << registry->GetError();
            auto finder = std::make_unique<Pathfinder>();
            finder->SetRegistry(Pathfinder::kGroundClass, registry.get());
            EXPECT_TRUE(finder->Start(Pathfinder::kStartValue));
            pathfinder = finder.get();
            manager->SetPathfinder(std::move(finder));
        }
        manager->Start();
        return *manager;
    }
    template <class UnitClass>
    UnitClass& Unit(const qlr::Vector3& at, float speed)
    {
        auto made = std::make_unique<UnitClass>();
        UnitClass& unit = *made;
        units.push_back(std::move(made));
        unit.ISetOrigin(at);
        game::EntityAI* ai = unit.CreateAI(static_cast<game::GameEntity*>(nullptr));
        EXPECT_NE(ai, nullptr);
        ai->Enable(true);
        ai->m_hasFollow = true;
        ai->m_movement.speedSetting = speed;
        return unit;
    }
    static void Order(BenchInteractive& unit, const qlr::Vector3& point)
    {
        unit.GetAI()->PlanAction(std::make_unique<WPMoveAction>(point), 0);
    }
    // One frame as the game runs it: the plans write the requests, the AI
    // updates (its path finder done with what it was asked), the unit moves
    // by what it reads back and the AI takes its snapshot.
    void Frame(BenchInteractive& unit, float slice)
    {
        game::EntityAI::RunPlans();
        manager->Update(++stamp, slice);
        for (int wait = 0; pathfinder && !pathfinder->IsIdle() && wait < 20000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unit.ISetOrigin(unit.GetOrigin() + unit.GetAI()->GetMoveVector() * slice);
        manager->Start();
    }
    static const PathSteering* SteeringOf(BenchInteractive& unit)
    {
        const ControlChannel* motion = unit.GetAI()->GetAgentObject()->GetChannel(ControlChannel::kMotion);
        const auto* controller = motion ? dynamic_cast<const MotionController*>(motion->GetProcessor()) : nullptr;
        return controller ? dynamic_cast<const PathSteering*>(controller->GetPlanner().GetModifier(0)) : nullptr;
    }

    tideai::AIManager* manager = nullptr;
    Pathfinder* pathfinder = nullptr;
    std::unique_ptr<NavGraphRegistry> registry;
    std::vector<std::unique_ptr<BenchInteractive>> units;
    int stamp = 0;
};

qlr::Vector3 IslandCellCentre(const QuadTreeGraph& graph, int column, int row)
{
    qlr::Vector3 p;
    graph.GetNodePosition(p, graph.NodeOfCell(column, row));
    return p;
}

} // namespace

TEST_F(UnitMotionTest, AGroundUnitOrderedAcrossTheIslandGoesRoundTheRidgeByItsPathAndArrives)
{
    StartAI(true);
    const auto* graph = dynamic_cast<const QuadTreeGraph*>(registry->GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);
    // The ridge of rock in columns 20 to 23 (rows 15 to 27 and 33 to 45,
    // the road's gap between) stands between the two points: the straight
    // way would cross it at row 20.
    const qlr::Vector3 west = IslandCellCentre(*graph, 10, 20), east = IslandCellCentre(*graph, 40, 20);
    GroundUnit& unit = Unit<GroundUnit>(west, 100.0f);
    game::EntityAI& ai = *unit.GetAI();
    ASSERT_TRUE(ai.HasMotionController());
    EXPECT_TRUE(ai.GetAgentObject()->IsActive());
    ASSERT_NE(ai.GetAgentObject()->GetNavigationProfile(), nullptr);
    EXPECT_EQ(ai.GetAgentObject()->GetNavigationProfile()->movementKind, AITuningRecord::kGround);

    LogCapture log;
    Order(unit, east);
    ASSERT_GE(ai.GetMoveTicket(), 0);
    EXPECT_TRUE(ai.CanPathBetween(west, east));
    const float cell = graph->GetCellSize();
    const qlr::AAB& box = graph->GetBounds();
    bool followedPath = false;
    std::vector<PathPoint> built;
    std::vector<float> rowsAtRidge;
    int frames = 0;
    for (; frames < 4000 && ai.GetMoveTicket() >= 0; ++frames) {
        Frame(unit, 0.05f);
        const PathSteering* steering = SteeringOf(unit);
        ASSERT_NE(steering, nullptr);
        followedPath = followedPath || steering->GetPath() != nullptr;
        if (built.empty() && steering->GetPath() && !steering->GetPath()->IsBusy())
            steering->GetPath()->CopyPoints(0, built);
        const qlr::Vector3 at = unit.GetOrigin();
        const float column = (at.x - box.min.x) / cell;
        if (column >= 20.0f && column < 24.0f)
            rowsAtRidge.push_back((at.y - box.min.y) / cell);
    }
    EXPECT_TRUE(followedPath) << "the move went by a path";
    // Every leg of the path as built keeps to ground the unit may cross:
    // on the island's fine cells the way round the ridge's ends is not
    // thinned into a chord through the rock.
    ASSERT_GE(built.size(), 2u);
    for (std::size_t i = 0; i + 1 < built.size(); ++i)
        EXPECT_TRUE(graph->IsStraightPathClear(built[i].position, built[i + 1].position, false, ai.GetAgentObject()))
            << "leg " << i << " from " << built[i].position.x << " " << built[i].position.y << " to "
            << built[i + 1].position.x << " " << built[i + 1].position.y;
    EXPECT_EQ(ai.GetMoveTicket(), -1) << "not arrived after " << frames << " frames";
    // Round the rock: never deeper in it than a corner cut takes a unit
    // that follows its path's legs.
    EXPECT_FALSE(rowsAtRidge.empty());
    for (const float row : rowsAtRidge)
        EXPECT_FALSE((row >= 18.0f && row < 25.0f) || (row >= 36.0f && row < 43.0f)) << "through the rock at row " << row;
    EXPECT_LT(std::hypot(unit.GetOrigin().x - east.x, unit.GetOrigin().y - east.y), 96.0f);
    // The order is done: off the plan, the follow component stopped, the
    // path handed back, the arrival told.
    EXPECT_FALSE(ai.HasActions());
    EXPECT_FALSE(ai.m_follow.enabled);
    EXPECT_EQ(SteeringOf(unit)->GetPath(), nullptr);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find(" arrived at ") != std::string::npos;
    }));
    // Standing, the unit reads no motion.
    Frame(unit, 0.05f);
    Frame(unit, 0.05f);
    EXPECT_EQ(ai.GetMoveVector().Length(), 0.0f);
}

TEST_F(UnitMotionTest, OffTheGraphsAnOrderedUnitSteersStraightAtItsPointAndAClassWithoutAControllerKeepsItsVector)
{
    StartAI(true);
    // Far from the island, where no graph serves the move.
    const qlr::Vector3 from(0.0f, 0.0f, 0.0f), to(600.0f, 300.0f, 0.0f);
    GroundUnit& unit = Unit<GroundUnit>(from, 200.0f);
    game::EntityAI& ai = *unit.GetAI();
    EXPECT_FALSE(ai.CanPathBetween(from, to));
    Order(unit, to);
    int frames = 0;
    for (; frames < 2000 && ai.GetMoveTicket() >= 0; ++frames) {
        Frame(unit, 0.05f);
        // Straight at the point: never off the line between the ends.
        const qlr::Vector3 at = unit.GetOrigin();
        EXPECT_LT(std::fabs(at.x * to.y - at.y * to.x) / to.Length(), 1.0f) << "frame " << frames;
    }
    EXPECT_EQ(ai.GetMoveTicket(), -1) << "not arrived after " << frames << " frames";
    EXPECT_EQ(SteeringOf(unit)->GetPath(), nullptr);
    EXPECT_LT((unit.GetOrigin() - to).Length(), 1.5f * 64.0f + 10.0f);

    // A class whose motion the controller does not plan: the object stays
    // inactive and the unit reads the movement component's vector.
    BenchInteractive& plain = Unit<BenchInteractive>(from, 200.0f);
    EXPECT_FALSE(plain.GetAI()->HasMotionController());
    EXPECT_FALSE(plain.GetAI()->GetAgentObject()->IsActive());
    EXPECT_EQ(plain.GetAI()->GetMoveTicket(), -1);
    plain.GetAI()->m_movement.vector = qlr::Vector3(3.0f, 4.0f, 0.0f);
    EXPECT_EQ(plain.GetAI()->GetMoveVector(), qlr::Vector3(3.0f, 4.0f, 0.0f));
}

// The AI scripts' Object.PlanAction takes the library's actions as it takes
// the game's: a move handed to it runs on the unit through its motion
// channel until the unit arrives.
TEST_F(UnitMotionTest, ALibraryMoveHandedToTheObjectsPlanActionMovesTheUnitUntilItArrives)
{
    StartAI(false);
    const qlr::Vector3 from(0.0f, 0.0f, 0.0f), to(600.0f, 300.0f, 0.0f);
    GroundUnit& unit = Unit<GroundUnit>(from, 200.0f);
    game::EntityAI& ai = *unit.GetAI();
    AIScriptAction scripts;
    scripts.m_action = std::make_shared<WPMoveAction>(to);
    ainatives::PlanAction(ai, &scripts, true, false);
    ASSERT_EQ(ai.GetActions().size(), 1u) << "the plan took a copy";
    ASSERT_NE(dynamic_cast<WPMoveAction*>(ai.GetFrontAction()), nullptr);
    EXPECT_GE(ai.GetMoveTicket(), 0);
    LogCapture log;
    int frames = 0;
    for (; frames < 2000 && ai.HasActions(); ++frames)
        Frame(unit, 0.05f);
    EXPECT_FALSE(ai.HasActions()) << "not arrived after " << frames << " frames";
    EXPECT_LT((unit.GetOrigin() - to).Length(), 1.5f * 64.0f + 10.0f);
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find(" arrived at ") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("AI action done: WPMoveAction") != std::string::npos;
    }));
    // What is no action holding one is passed over.
    AIScriptAction empty;
    ainatives::PlanAction(ai, &empty, true, false);
    ainatives::PlanAction(ai, nullptr, true, false);
    EXPECT_FALSE(ai.HasActions());
}

TEST_F(UnitMotionTest, ANewOrderTakesANewTicketAndClearingThePlanDropsIt)
{
    StartAI(false);
    GroundUnit& unit = Unit<GroundUnit>(qlr::Vector3(0.0f, 0.0f, 0.0f), 100.0f);
    game::EntityAI& ai = *unit.GetAI();
    Order(unit, qlr::Vector3(500.0f, 0.0f, 0.0f));
    const int ticket = ai.GetMoveTicket();
    ASSERT_GE(ticket, 0);
    Frame(unit, 0.05f);
    EXPECT_GT(ai.GetMoveVector().x, 0.0f) << "under way";
    Order(unit, qlr::Vector3(0.0f, 500.0f, 0.0f));
    EXPECT_GE(ai.GetMoveTicket(), 0);
    EXPECT_NE(ai.GetMoveTicket(), ticket);
    ai.ClearAllActions();
    EXPECT_EQ(ai.GetMoveTicket(), -1);
    EXPECT_FALSE(ai.HasActions());
}

namespace {

// The "AI position" lines two runs of the same frames of the test world
// log with the AI's threads in step.
std::vector<std::string> SyncedPositions(const std::string& root, int frames)
{
    InProcessGame game;
    if (!game.Create(root, "Test.ent -nosplash -nowaitres 1 -aisync -seed 7 -timeslice 20"))
        return {"the game was not made: " + std::string(game.Message())};
    // Caught from the engine's creation on, until the world goes.
    LogCapture log;
    if (!game.RunStartupSequence())
        return {"the game did not start"};
    for (int pass = 0; pass < frames; ++pass)
        game.Api().UpdateStateMachine();
    if (GameSession* session = GetGame())
        session->DestroyWorld();
    std::vector<std::string> positions;
    for (const std::string& line : log.lines)
        if (line.rfind("0 AI position", 0) == 0)
            positions.push_back(line);
    return positions;
}

} // namespace

TEST(UnitMotionRuns, TwoSyncedRunsOfTheSameFramesStandTheUnitsAlike)
{
    GameRootCopy data;
    const std::vector<std::string> first = SyncedPositions(data.root, 60);
    ASSERT_GE(first.size(), 2u) << (first.empty() ? "no positions told" : first[0]);
    EXPECT_EQ(first[0].rfind("0 AI positions after ", 0), 0u) << first[0];
    EXPECT_EQ(SyncedPositions(data.root, 60), first);
}
