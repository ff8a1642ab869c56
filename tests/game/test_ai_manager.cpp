// The AI manager's operations that the other parts call (the island map, the carrier search, the path finder's
// start and the navigation's obstacles and queries) and the AI scripts'
// natives, called from a script as the AI's scripts call them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AILib/MultiObjectHandler.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "ZeveDed/Control/FollowTask.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Shell/AIManager.h"
#include "bridge_fixture.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptmodule.h"
#include "ZeveDed/AI/AI.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/ai_layers.h"
#include "support/identity.h"
#include "support/instance_identity.h"
#include "world/qlr_entity.h"

using namespace bridge_test;
using game::GameAIManager;

namespace {

const char* const kAIScript = R"(
#include "scripts/ainatives.h"
proto void Print(string text);
proto void DPrint(string text);
void SayInGame()
{
    Print("heard by the game");
    DPrint("debugged by the game");
}

int drawn;
int lined;
int reachableFound;
vector reached;
int pathFound;
int routeMissing;

void Draw()
{
    drawn = DrawPoint("1 2 3", 4, 0.5);
    lined = DrawLine("0 0 0", "1 1 1", 4, 0.5);
}
Object noAgent;
void Reach(vector position, float radius)
{
    reached = FindClosestReachable(position, radius, noAgent);
}
void PathWithoutUnit()
{
    Object agent = new Object;
    pathFound = CanPath(agent, "1 0 0");
    delete agent;
}
void Routes()
{
    RouteInst route = FindRouteByName("nowhere");
    if (!route)
        routeMissing = 1;
}
void Widget()
{
    WriteToUnitWidget(1, 2, 9);
}
UnitAction landing1;
UnitAction landing2;
UnitAction helpless;
UnitAction assistless;
UnitAction attackless;
MultiObjectHandler group;
void Make()
{
    landing1 = CreateCarrierLandAction();
    landing2 = CreateCarrierLandAction();
    Object agent = new Object;
    helpless = CreateHelpAction(agent);
    assistless = CreateAssistAction(agent);
    attackless = CreateAttackAction(agent, 2);
    group = CreateEmptyGroup();
    ShowInGlobalWidget(group);
    delete agent;
}
void Drop()
{
    delete landing1;
    delete landing2;
    delete group;
}
)";

// The bridge's context with entities to stand for units, and the game's AI
// as the process's AI.
class AIManagerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File("data/scripts/ainatives.h"), ReadDataRoot("scripts/ainatives.h"));
        ASSERT_TRUE(LoadAndBind(kAIScript)) << LogText();
        ainatives::Link(context);
        qlr::ScriptContext::m_pCurrent = context;
        SetAIManager(&ai);
    }
    void TearDown() override
    {
        SetAIManager(nullptr);
        units.clear();
        BridgeTest::TearDown();
    }
    // A unit standing at the point.
    qlr::Entity* Unit(float x, float y, float z = 0.0f)
    {
        units.emplace_back(new qlr::Entity());
        units.back()->ISetOrigin(qlr::Vector3(x, y, z));
        return units.back().get();
    }
    struct EntityDeleter {
        void operator()(qlr::Entity* entity) const { delete entity; }
    };
    GameAIManager ai;
    std::vector<std::unique_ptr<qlr::Entity, EntityDeleter>> units;
};

// A game whose controlled unit and carriers the test gives.
class CarrierGame : public StateGame {
public:
    qlr::Entity* GetControlledUnit() const override { return controlled; }
    void CollectCarriersAtCurrentIsland(std::vector<qlr::Entity*>& out) const override
    {
        out.insert(out.end(), carriers.begin(), carriers.end());
    }
    qlr::Entity* controlled = nullptr;
    std::vector<qlr::Entity*> carriers;
};

} // namespace

TEST_F(AIManagerTest, CarriersInTheSphereComeWithTheirDistance)
{
    CarrierGame game;
    SetGame(&game);
    qlr::VObject model;
    model.SetBoundingBox(qlr::AAB(qlr::Vector3(-10.0f, -10.0f, -10.0f), qlr::Vector3(10.0f, 10.0f, 10.0f)), 20.0f);
    qlr::Entity* near = Unit(100.0f, 0.0f);
    qlr::Entity* far = Unit(1000.0f, 0.0f);
    qlr::Entity* unseen = Unit(100.0f, 0.0f); // no visual object
    for (qlr::Entity* carrier : {near, far}) {
        ASSERT_NE(carrier->SetObject(&model, nullptr), nullptr);
        // The exact box of the model at the carrier's place.
        carrier->SetFlags(qlr::TFL_STATIC);
        carrier->UpdateBBox();
    }
    game.carriers = {near, far, unseen, nullptr};
    std::vector<std::pair<float, qlr::Entity*>> found;
    ai.FindCarriersInSphere(qlr::Vector3(0.0f, 0.0f, 0.0f), 95.0f, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(identity::SerialOf(found[0].second), identity::SerialOf(near));
    EXPECT_FLOAT_EQ(found[0].first, 100.0f);
    // A sphere that misses the box finds nothing.
    found.clear();
    ai.FindCarriersInSphere(qlr::Vector3(0.0f, 0.0f, 0.0f), 85.0f, found);
    EXPECT_TRUE(found.empty());
    for (qlr::Entity* carrier : {near, far})
        carrier->SetObject(nullptr, nullptr);
    SetGame(nullptr);
}

// The world AI's cover search asks the same of the players' main entities,
// keyed by the squared distance.
TEST_F(AIManagerTest, TheGamesAIListsThePlayersEntitiesInTheSphereBySquaredDistance)
{
    CarrierGame game;
    SetGame(&game);
    tideai::AIManager* world = AI::CreateInstance(nullptr);
    ASSERT_NE(world, nullptr);
    qlr::VObject model;
    model.SetBoundingBox(qlr::AAB(qlr::Vector3(-10.0f, -10.0f, -10.0f), qlr::Vector3(10.0f, 10.0f, 10.0f)), 20.0f);
    qlr::Entity* near = Unit(100.0f, 0.0f);
    qlr::Entity* far = Unit(1000.0f, 0.0f);
    qlr::Entity* unseen = Unit(100.0f, 0.0f);
    for (qlr::Entity* carrier : {near, far}) {
        ASSERT_NE(carrier->SetObject(&model, nullptr), nullptr);
        carrier->SetFlags(qlr::TFL_STATIC);
        carrier->UpdateBBox();
    }
    game.carriers = {near, far, unseen, nullptr};
    std::vector<std::pair<float, qlr::Entity*>> found;
    world->QueryPlayerEntitiesInSphere(qlr::Vector3(0.0f, 0.0f, 0.0f), 95.0f, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(identity::SerialOf(found[0].second), identity::SerialOf(near));
    EXPECT_FLOAT_EQ(found[0].first, 10000.0f);
    found.clear();
    world->QueryPlayerEntitiesInSphere(qlr::Vector3(0.0f, 0.0f, 0.0f), 85.0f, found);
    EXPECT_TRUE(found.empty());
    // Without a game there is nobody to list.
    SetGame(nullptr);
    world->QueryPlayerEntitiesInSphere(qlr::Vector3(0.0f, 0.0f, 0.0f), 2000.0f, found);
    EXPECT_TRUE(found.empty());
    tideai::AIManager::DestroyInstance();
    for (qlr::Entity* carrier : {near, far})
        carrier->SetObject(nullptr, nullptr);
}

TEST_F(AIManagerTest, IslandMapCollectsForgetsAndTheGridFindsTheNearest)
{
    // Each object carries its letter, read back through what is collected.
    struct Lettered : qlr::Instance {
        explicit Lettered(char l) : letter(l) {}
        char letter;
    };
    const auto letters = [](const std::vector<qlr::Instance*>& found) {
        std::string text;
        for (const qlr::Instance* object : found)
            text += static_cast<const Lettered*>(object)->letter;
        return text;
    };
    Lettered a('a'), b('b'), c('c');
    const qlr::Entity* ua = Unit(0.0f, 0.0f);
    const qlr::Entity* ub = Unit(1.0f, 0.0f);
    const qlr::Entity* uc = Unit(2.0f, 0.0f);
    ai.PlaceOnIsland(&a, ua, 3);
    ai.PlaceOnIsland(&b, ub, 1);
    ai.PlaceOnIsland(&c, uc, 3);
    ai.AddUnitWidget(ua);
    std::vector<qlr::Instance*> at3;
    ai.CollectAtIsland(3, at3);
    EXPECT_EQ(letters(at3), "ac");
    // Forgetting the entity drops its widget and its place; null is
    // nothing.
    ai.ForgetEntity(nullptr);
    ai.ForgetEntity(ua);
    EXPECT_FALSE(ai.HasUnitWidget(ua));
    at3.clear();
    ai.CollectAtIsland(3, at3);
    EXPECT_EQ(letters(at3), "c");

    EXPECT_EQ(ai.GetIslandAt(qlr::Vector3(5.0f, 5.0f, 0.0f)), -1); // no grid
    ai.SetIslandGrid({qlr::Vector2(0.0f, 0.0f), qlr::Vector2(100.0f, 0.0f), qlr::Vector2(0.0f, 100.0f)});
    EXPECT_EQ(ai.GetIslandAt(qlr::Vector3(10.0f, 80.0f, -500.0f)), 2); // z plays no part
    EXPECT_EQ(ai.GetIslandAt(qlr::Vector3(60.0f, 0.0f, 0.0f)), 1);
}

TEST_F(AIManagerTest, NavigationWorkerRunsOnItsThreadWithTheTemplateProfilesUntilItsManagerGoes)
{
    auto manager = std::make_unique<GameAIManager>();
    manager->SetPathTuning(7.5f, 0.0f, 0.0f);
    ASSERT_TRUE(manager->StartPathfinder());
    NavWorkerThread* finder = manager->GetPathfinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->IsRunning());
    // The template agents' profiles: characters, ground vehicles, and the
    // naval one with the tuning's height limit.
    const auto& configs = manager->GetPathConfigs();
    ASSERT_EQ(configs.size(), 3u);
    const struct {
        int kind;
        int agentId;
        int movementKind;
        float searchRadius;
        float heightLimit;
    } rows[] = {{2, 0, 1, 320.0f, 32000.0f}, {3, 1, 1, 480.0f, 32000.0f}, {5, -1, 3, 32000.0f, 7.5f}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].kind);
        EXPECT_EQ(configs[i].first, rows[i].kind);
        EXPECT_EQ(configs[i].second, AITuningRecord::ForTemplateAgent(rows[i].kind, 7.5f));
        EXPECT_EQ(configs[i].second.agentId, rows[i].agentId);
        EXPECT_EQ(configs[i].second.movementKind, rows[i].movementKind);
        EXPECT_FLOAT_EQ(configs[i].second.searchRadius, rows[i].searchRadius);
        EXPECT_FLOAT_EQ(configs[i].second.heightLimit, rows[i].heightLimit);
    }
    // Without a world's AI there is no path finder to start for it.
    EXPECT_EQ(manager->GetWorldPathfinder(), nullptr);
    // Jobs handed to its scheduler run on the thread; it stops and starts
    // again, and the manager's end stops and joins it with a job still
    // queued (its scheduler deletes it).
    struct Served : JobFinishListener {
        void OnJobFinished(TimeSlicedJob*) override
        {
            if (++count == 3)
                all.Set();
        }
        int count = 0;
        qlr::CEvent all{true, false};
    };
    struct Request : TimeSlicedJob {
        explicit Request(JobScheduler& scheduler, bool ends) : TimeSlicedJob(&scheduler), ends(ends) { MakeReady(); }
        bool Step() override { return ends; }
        bool ends;
    };
    auto served = std::make_unique<Served>();
    qlr::CEvent& all = served->all;
    finder->GetScheduler().SetFinishListener(std::move(served));
    for (int i = 0; i < 3; ++i)
        finder->GetScheduler().AddJob(new Request(finder->GetScheduler(), true), float(i), true);
    finder->Wake();
    EXPECT_EQ(qlr::CThread::WaitForSingle(all, 60000), 0u);
    finder->Stop();
    EXPECT_FALSE(finder->IsRunning());
    ASSERT_TRUE(manager->StartPathfinder());
    EXPECT_TRUE(finder->IsRunning());
    // Never ends; the manager's world limits its passes once the session
    // says the action runs, and the stop comes between passes.
    finder->GetScheduler().AddJob(new Request(finder->GetScheduler(), false), 0.0f, true);
    finder->Wake();
    manager.reset();
}

TEST_F(AIManagerTest, TheAIHasAWorldWhileTheSessionsActionRuns)
{
    struct ActionGame : StateGame {
        bool HasAIWorld() const override { return action; }
        bool action = false;
    } game;
    EXPECT_FALSE(ai.HasAIWorld());
    SetGame(&game);
    ai.Update();
    EXPECT_FALSE(ai.HasAIWorld());
    game.action = true;
    EXPECT_FALSE(ai.HasAIWorld()); // read at the frame
    ai.Update();
    EXPECT_TRUE(ai.HasAIWorld());
    // The AI's world goes with its globals.
    ai.ResetWorldGlobals();
    EXPECT_FALSE(ai.HasAIWorld());
    ai.Update();
    EXPECT_TRUE(ai.HasAIWorld());
    // A game whose action world was never activated.
    StateGame silent;
    SetGame(&silent);
    ai.Update();
    EXPECT_FALSE(ai.HasAIWorld());
    SetGame(nullptr);
    ai.Update();
    EXPECT_FALSE(ai.HasAIWorld());
}

TEST_F(AIManagerTest, ObstacleFilterTakesTreesAndTallSolidsOnly)
{
    NavObstacleFilter filter(100.0f, 20.0f);
    const qlr::AAB tall(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(10.0f, 10.0f, 50.0f));
    const qlr::AAB low(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(10.0f, 10.0f, 25.0f));
    const qlr::AAB small(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(5.0f, 5.0f, 5.0f));
    const float ground = 10.0f;
    const float below = -30.0f;
    struct Row {
        const char* name;
        bool visual, physics;
        unsigned flags;
        int kind;
        qlr::AAB box;
        const float* terrain;
        bool accepted;
        int lastKind;
    };
    const Row rows[] = {
        {"tree", true, true, 2, NavObstacleFilter::kTreeKind, small, &ground, true, 1},
        {"tree without physics", true, false, 2, NavObstacleFilter::kTreeKind, small, &ground, false, 1},
        {"tree without flag 2", true, true, 1, NavObstacleFilter::kTreeKind, small, &ground, false, 1},
        {"tall solid", true, true, 3, NavObstacleFilter::kSolidKind, tall, &ground, true, 2},
        // Extent large, but the top only 15 above the terrain.
        {"low solid", true, true, 2, NavObstacleFilter::kSolidKind, low, &ground, false, 2},
        {"small solid", true, true, 2, NavObstacleFilter::kSolidKind, small, nullptr, false, 2},
        {"low solid, no terrain", true, true, 2, NavObstacleFilter::kSolidKind, low, nullptr, true, 2},
        // A negative terrain height counts as 0: 25 above it.
        {"low solid over a hole", true, true, 2, NavObstacleFilter::kSolidKind, low, &below, true, 2},
        {"solid without a model", false, true, 2, NavObstacleFilter::kSolidKind, tall, &ground, false, 2},
        {"other class", true, true, 2, NavObstacleFilter::kOtherKind, tall, &ground, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NavObstacleFilter::Candidate candidate;
        candidate.visual = row.visual;
        candidate.physics = row.physics;
        candidate.flags = row.flags;
        candidate.classKind = row.kind;
        candidate.box = row.box;
        EXPECT_EQ(filter.Accept(candidate, row.terrain), row.accepted);
        EXPECT_EQ(filter.GetLastKind(), row.lastKind);
    }
}

TEST_F(AIManagerTest, ObstacleClassKindFollowsTheScriptClassChain)
{
    struct Row {
        const char* cls;
        int kind;
    };
    for (const Row row : {Row{"TreeModel", 1}, Row{"StaticModel", 2}, Row{"Building", 2}, Row{"CommandCenter", 2},
                          Row{"StaticModelNoObstacle", 0}, Row{"BushModel", 0}}) {
        SCOPED_TRACE(row.cls);
        EXPECT_EQ(NavObstacleFilter::ClassKind(context->FindClass(row.cls)), row.kind);
    }
    EXPECT_EQ(NavObstacleFilter::ClassKind(nullptr), 0);
    // An entity without a model or physics is never an obstacle.
    NavObstacleFilter filter;
    EXPECT_FALSE(filter.Accept(Unit(0.0f, 0.0f), nullptr));
    EXPECT_FALSE(filter.Accept(static_cast<const qlr::Entity*>(nullptr), nullptr));
}

TEST_F(AIManagerTest, TheWorldsObstacleEntitiesBecomeEntityShapesThatGoWithTheirEntities)
{
    qlr::Entity* tree = Unit(10.0f, 20.0f, 3.0f);
    qlr::Entity* hut = Unit(50.0f, 60.0f);
    ai.AddWorldObstacle(*tree, nullptr);
    ai.AddWorldObstacle(*hut, nullptr);
    ASSERT_EQ(ai.GetWorldObstacleCount(), 2u);
    // Each shape reads its own entity: where it stands, and as it moves.
    const auto positionOf = [&](std::size_t i) {
        qlr::Vector3 at;
        ai.GetWorldObstacleShape(i).GetPosition(at);
        return at;
    };
    EXPECT_EQ(positionOf(0), qlr::Vector3(10.0f, 20.0f, 3.0f));
    EXPECT_EQ(positionOf(1), qlr::Vector3(50.0f, 60.0f, 0.0f));
    hut->ISetOrigin(qlr::Vector3(55.0f, 60.0f, 0.0f));
    EXPECT_EQ(positionOf(1), qlr::Vector3(55.0f, 60.0f, 0.0f));
    const EntityObstacleShape& shape = ai.GetWorldObstacleShape(0);
    EXPECT_TRUE(shape.IsBlocking());
    EXPECT_TRUE(shape.IsStampable());
    EXPECT_EQ(shape.GetOwner(), nullptr) << "a world entity's shape belongs to no AI object";

    // An entity that goes takes its shape along; the others stay.
    ai.ForgetEntity(tree);
    ASSERT_EQ(ai.GetWorldObstacleCount(), 1u);
    EXPECT_EQ(positionOf(0), qlr::Vector3(55.0f, 60.0f, 0.0f));
    ai.ForgetEntity(tree);
    EXPECT_EQ(ai.GetWorldObstacleCount(), 1u);
    // A new world's set-up starts from none; the globals' reset drops them.
    ai.MakeWorldObstacles(nullptr);
    EXPECT_EQ(ai.GetWorldObstacleCount(), 0u);
    ai.AddWorldObstacle(*hut, nullptr);
    ai.ResetWorldGlobals();
    EXPECT_EQ(ai.GetWorldObstacleCount(), 0u);
}

TEST_F(AIManagerTest, NavigationAnswersAroundTheObstaclesOnceBuilt)
{
    // Before a world's navigation is built nothing is reachable and no
    // path is known; a build without a world builds nothing.
    const qlr::Vector3 free(5.0f, 5.0f, 0.0f);
    ASSERT_NE(context->CallFunction("Reach", &free, 10.0), nullptr) << LogText();
    EXPECT_EQ(FloatsOf("reached", 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(ai.CanPath(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(1.0f, 0.0f, 0.0f), 1.0f, 1.0f, nullptr));
    EXPECT_FALSE(ai.BuildNavigation(nullptr, 16000.0f, 7400.0f));
    EXPECT_FALSE(ai.IsNavigationBuilt());

    ai.BuildNavigationOver({qlr::AAB(qlr::Vector3(100.0f, -50.0f, 0.0f), qlr::Vector3(200.0f, 50.0f, 30.0f))});
    struct ReachRow {
        const char* name;
        qlr::Vector3 position;
        float radius;
        qlr::Vector3 expected;
    };
    const ReachRow reach[] = {
        {"free", qlr::Vector3(10.0f, 10.0f, 3.0f), 5.0f, qlr::Vector3(10.0f, 10.0f, 3.0f)},
        {"inside by the near side", qlr::Vector3(105.0f, 0.0f, 0.0f), 10.0f, qlr::Vector3(99.99f, 0.0f, 0.0f)},
        {"inside beyond the radius", qlr::Vector3(150.0f, 0.0f, 0.0f), 10.0f, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const ReachRow& row : reach) {
        SCOPED_TRACE(row.name);
        // Through the scripts' native, without an agent.
        ASSERT_NE(context->CallFunction("Reach", &row.position, double(row.radius)), nullptr) << LogText();
        const std::vector<float> got = FloatsOf("reached", 3);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_NEAR(got[0], row.expected.x, 1e-3f);
        EXPECT_NEAR(got[1], row.expected.y, 1e-3f);
        EXPECT_NEAR(got[2], row.expected.z, 1e-3f);
    }
    struct PathRow {
        const char* name;
        qlr::Vector3 from, to;
        float width;
        bool found;
    };
    const PathRow paths[] = {
        {"beside", qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 100.0f, 0.0f), 10.0f, true},
        {"through", qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(300.0f, 0.0f, 0.0f), 10.0f, false},
        {"past, narrow", qlr::Vector3(0.0f, 60.0f, 0.0f), qlr::Vector3(300.0f, 60.0f, 0.0f), 10.0f, true},
        {"past, too wide", qlr::Vector3(0.0f, 60.0f, 0.0f), qlr::Vector3(300.0f, 60.0f, 0.0f), 30.0f, false},
        {"diagonal across a corner", qlr::Vector3(90.0f, 70.0f, 0.0f), qlr::Vector3(120.0f, 40.0f, 0.0f), 0.0f,
         false},
    };
    for (const PathRow& row : paths) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ai.CanPath(row.from, row.to, row.width, 1.0f, nullptr), row.found);
    }
    // An agent whose object drives no unit finds no path.
    context->GetVariable("pathFound")->value.i = 7;
    ASSERT_TRUE(Run("PathWithoutUnit")) << LogText();
    EXPECT_EQ(IntOf("pathFound"), 0);
    // A world's end takes its navigation.
    ai.ResetWorldGlobals();
    EXPECT_FALSE(ai.IsNavigationBuilt());
}

TEST_F(AIManagerTest, ScriptNativesDrawNothingAndWriteNothing)
{
    ASSERT_TRUE(Run("Draw")) << LogText();
    EXPECT_EQ(IntOf("drawn"), -1);
    EXPECT_EQ(IntOf("lined"), -1);
    ASSERT_TRUE(Run("Routes")) << LogText();
    EXPECT_EQ(IntOf("routeMissing"), 1);

    // The unit widget's write (1, 2, 9) leaves the manager as it was.
    const qlr::Entity* unit = Unit(0.0f, 0.0f);
    qlr::Instance object;
    ai.PlaceOnIsland(&object, unit, 1);
    ai.AddUnitWidget(unit);
    ASSERT_TRUE(Run("Widget")) << LogText();
    EXPECT_TRUE(ai.HasUnitWidget(unit));
    std::vector<qlr::Instance*> at1;
    ai.CollectAtIsland(1, at1);
    EXPECT_EQ(at1.size(), 1u);
    EXPECT_EQ(ai.GetGlobalList(), nullptr);
}

TEST_F(AIManagerTest, ScriptsMakeIndependentActionsAndGroups)
{
    // The AI library's manager owns the group the script makes.
    ailayers::AIWorld library;
    ASSERT_TRUE(Run("Make")) << LogText();
    auto* first = static_cast<AIScriptAction*>(Global("landing1")->value.p);
    auto* second = static_cast<AIScriptAction*>(Global("landing2")->value.p);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(identity::InstanceSerialOf(first), 0u);
    ASSERT_NE(identity::InstanceSerialOf(first), identity::InstanceSerialOf(second));
    ASSERT_NE(first->m_action, nullptr);
    ASSERT_NE(second->m_action, nullptr);
    // Each holds an action of its own, shared with nothing.
    EXPECT_EQ(first->m_action.use_count(), 1);
    EXPECT_EQ(second->m_action.use_count(), 1);
    // A landing: kind 3, no landing point, no token, not begun.
    auto* landing = dynamic_cast<game::CarrierLandAction*>(first->m_action.get());
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->GetKind(), 3);
    EXPECT_EQ(landing->GetToken(), game::AgentAction::NO_TOKEN);
    EXPECT_EQ(landing->GetLandingPoint().x, 0.0f);
    EXPECT_EQ(landing->GetState(), 0);
    // An object without a unit gets no help, assist or attack action.
    EXPECT_EQ(Global("helpless")->value.p, nullptr);
    EXPECT_EQ(Global("assistless")->value.p, nullptr);
    EXPECT_EQ(Global("attackless")->value.p, nullptr);
    auto* group = dynamic_cast<MultiObjectHandler*>(static_cast<qlr::Instance*>(Global("group")->value.p));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->CountObjects(), 0);
    EXPECT_FALSE(group->HasParent());
    ASSERT_EQ(library.manager->GetHandlers().size(), 1u);
    EXPECT_NE(dynamic_cast<MultiObjectHandler*>(ai.GetGlobalList()), nullptr);
    ai.ShowInGlobalWidget(nullptr);
    // The scripts' delete leaves it to the manager, which deletes it.
    ASSERT_TRUE(Run("Drop")) << LogText();
    EXPECT_EQ(library.manager->GetHandlers().size(), 1u);
}

TEST_F(AIManagerTest, AnAssistActionIsAFollowTaskOfKindFiveThatKeepsItsObjectsUnitWhileItStands)
{
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    game::EntityAI* object = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(object, nullptr);
    const std::size_t held = unit->CountReferences();
    AIScriptAction* first = ainatives::CreateAssistAction(object);
    AIScriptAction* second = ainatives::CreateAssistAction(object);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_action.use_count(), 1);
    EXPECT_EQ(second->m_action.use_count(), 1);
    auto* assist = dynamic_cast<game::FollowTask*>(first->m_action.get());
    ASSERT_NE(assist, nullptr);
    EXPECT_EQ(assist->GetKind(), 5);
    EXPECT_STREQ(assist->GetTypeName(), "FollowTask");
    // Both actions hold the unit.
    EXPECT_EQ(unit->CountReferences(), held + 2);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<qlr::Entity*>(assist->GetLeader())), unit->GetSerial());
    EXPECT_FALSE(assist->IsDone());
    EXPECT_EQ(assist->GetState(), 0);
    const std::unique_ptr<game::AgentAction> copy = assist->CloneAction();
    EXPECT_EQ(identity::SerialOf(dynamic_cast<qlr::Entity*>(static_cast<game::FollowTask&>(*copy).GetLeader())),
              unit->GetSerial());
    EXPECT_EQ(unit->CountReferences(), held + 3) << "the copy holds the unit too";
    // A save's reader makes it by its name, with its kind and no object.
    const std::unique_ptr<game::AgentAction> read = game::AgentAction::Create("FollowTask");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), 5);
    EXPECT_TRUE(read->IsDone());
    // The unit gone, the action ends.
    unit.reset();
    EXPECT_TRUE(assist->IsDone());
    EXPECT_TRUE(copy->IsDone());
    first->Delete();
    second->Delete();
}

TEST_F(AIManagerTest, ScriptMessagesAreLoggedUnlessFlagged)
{
    ai.LogScriptMessage("patrol lost its route", false);
    ai.LogScriptMessage("quiet", true);
    ai.LogScriptMessage(nullptr, false);
    const std::vector<std::string> lines = Logged(0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "patrol lost its route"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "quiet"), lines.end());
}

TEST_F(AIManagerTest, TheAIScriptsMessagesReachTheLogOnceAndFlaggedOnesNotAtAll)
{
    fsfix::Write(folder.File("data/scripts/AI.c"), "void Report()\n{\n    Print(\"patrol lost its route\");\n"
                                                  "    DPrint(\"thinking aloud\");\n}\n");
    ASSERT_TRUE(ai.SetUp(context, context)) << LogText();
    qlr::ScriptModule* module = ai.GetScriptModule();
    ASSERT_NE(module, nullptr);
    const auto linesWith = [this](const char* text) {
        return size_t(std::count_if(log.lines.begin(), log.lines.end(), [text](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    };
    log.lines.clear();
    ASSERT_NE(module->CallFunction("Report"), nullptr) << LogText();
    EXPECT_EQ(linesWith("patrol lost its route"), 1u) << LogText();
    EXPECT_EQ(Logged(0).size(), 1u) << LogText();
    // The flagged message leaves no line, nor the stack dump of its kind.
    EXPECT_EQ(linesWith("thinking aloud"), 0u) << LogText();
    EXPECT_TRUE(Logged(4).empty()) << LogText();

    // The game's own scripts are not the AI's: their messages take the
    // log's usual way.
    log.lines.clear();
    ASSERT_NE(context->CallFunction("SayInGame"), nullptr);
    EXPECT_EQ(linesWith("heard by the game"), 1u) << LogText();
    ASSERT_EQ(Logged(1).size(), 1u) << LogText();
    EXPECT_EQ(Logged(1)[0], "debugged by the game");
}
