// The map points: what each reads from its entity data (with bad values
// brought into range), the spawn point's spawning and formation, the key
// point's connections, the marker position of a dummy point, and the save
// records of the points that keep data of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/DockPoint.h"
#include "ZeveDed/Entities/DummyPoint.h"
#include "ZeveDed/Entities/KeyPoint.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/Route.h"
#include "ZeveDed/Entities/RoutePoint.h"
#include "ZeveDed/Entities/ScriptedList.h"
#include "ZeveDed/Entities/SpawnPoint.h"
#include "ZeveDed/Entities/WayPoint.h"
#include "ZeveDed/Session/SessionUnitRandomizerServices.h"
#include "island_identity.h"
#include "mappoint_bench.h"
#include "support/identity.h"
#include "support/memory_save.h"

namespace mappoint_test {

namespace {

constexpr float kPi = 3.14159265f;

std::vector<std::string> Tokens(ScriptedList& list)
{
    std::vector<std::string> out;
    list.Rewind();
    for (std::string t = list.ReadToken(); !t.empty(); t = list.ReadToken())
        out.push_back(t);
    return out;
}

void ExpectNear(const qlr::Vector3& a, const qlr::Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

} // namespace

TEST(ScriptedList, NamesAreTheTextsEndedBySemicolons)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {"A", {"A"}},          // no ';' at all: one is added
        {"A;B;", {"A", "B"}},
        {"A;B", {"A"}},        // what follows the last ';' is no name
        {"", {}},
        {";A;", {}},           // an empty name ends the reading
        {"Alpha;Beta;Gamma;", {"Alpha", "Beta", "Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedList list;
        list.Parse(c.text);
        EXPECT_EQ(Tokens(list), c.tokens);
        // Read again after a rewind: the same names.
        EXPECT_EQ(Tokens(list), c.tokens);
    }
}

TEST(ScriptedList, ReadingPastTheEndKeepsAnswersEmptyAndParseStartsOver)
{
    ScriptedList list;
    list.Parse("A;B;");
    EXPECT_EQ(list.ReadToken(), "A");
    EXPECT_EQ(list.ReadToken(), "B");
    EXPECT_EQ(list.ReadToken(), "");
    EXPECT_EQ(list.ReadToken(), "");
    list.Parse("C");
    EXPECT_EQ(list.GetText(), "C;");
    EXPECT_EQ(list.ReadToken(), "C");
}

using MapPoints = MapPointTest;

TEST_F(MapPoints, ADockPointLiesAtSeaLevelWithItsPlayerAndArcInRange)
{
    struct Case {
        std::string keys;
        int player;
        int arcDegrees;
        int warnings;
    };
    const std::vector<Case> cases = {
        {"", 1, 40, 0},                             // no keys: player 0, 40 degrees
        {" player \"0\"\n", 1, 40, 0},
        {" player \"-1\"\n", 0, 40, 0},             // no player
        {" player \"3\"\n anglearc \"90\"\n", 4, 90, 0},
        {" anglearc \"10\"\n", 1, 30, 1},
        {" anglearc \"200\"\n", 1, 150, 1},
        {" player \"-7\"\n", 0, 40, 1},             // a bad player: clamped
        {" player \"99\"\n anglearc \"-5\"\n", 16, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LogCapture log;
        auto* dock = One<game::DockPoint>("DockPoint", " coords \"100 -20 50\"\n angle \"90\"\n" + c.keys);
        ASSERT_NE(dock, nullptr) << LogText();
        ExpectNear(dock->GetOrigin(), qlr::Vector3(100.0f, -20.0f, 0.0f));
        EXPECT_NEAR(dock->GetHeading(), 90.0f, 1e-3f);
        EXPECT_EQ(dock->GetDockPlayer(), c.player);
        EXPECT_NEAR(dock->GetApproachArc(), float(c.arcDegrees) * kPi / 180.0f, 1e-5f);
        EXPECT_EQ(Warnings(log).size(), std::size_t(c.warnings));
        EXPECT_EQ(dock->GetNodeKind(), game::StrategyMapNode::DockNode);
        dock->SetNodeLink(this);
        EXPECT_EQ(dock->GetNodeLink(), nullptr); // the link is never set here
        EXPECT_EQ(dock->GetDockRecord(), nullptr);
    }
}

TEST_F(MapPoints, BadCoordinatesAreBroughtIntoRangeWithOneWarning)
{
    struct Case {
        const char* coords;
        qlr::Vector3 expected;
        int warnings;
    };
    const float limit = game::NullObject::CoordLimit;
    const std::vector<Case> cases = {
        {"1 2 3", {1.0f, 2.0f, 3.0f}, 0},
        {"nan 2 3", {0.0f, 2.0f, 3.0f}, 1},
        {"1e30 -1e30 5", {limit, -limit, 5.0f}, 1},
        {"inf nan -inf", {limit, 0.0f, -limit}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coords);
        LogCapture log;
        auto* point = One<game::WayPoint>("WayPoint", std::string(" coords \"") + c.coords + "\"\n");
        ASSERT_NE(point, nullptr) << LogText();
        ExpectNear(point->GetOrigin(), c.expected);
        EXPECT_EQ(Warnings(log).size(), std::size_t(c.warnings));
    }
}

TEST_F(MapPoints, AKeyPointHangsAboveItsPositionAndListsItsConnections)
{
    auto* key = One<game::KeyPoint>("KeyPoint", " coords \"10 20 5\"\n Connections \"North;South;\"\n Flags \"6\"\n");
    ASSERT_NE(key, nullptr) << LogText();
    ExpectNear(key->GetOrigin(), qlr::Vector3(10.0f, 20.0f, 6405.0f));
    EXPECT_EQ(key->GetKeyFlags(), 6);
    EXPECT_EQ(Tokens(key->GetConnections()), (std::vector<std::string>{"North", "South"}));
    auto* bare = One<game::KeyPoint>("KeyPoint", "");
    ASSERT_NE(bare, nullptr);
    ExpectNear(bare->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 6400.0f));
    EXPECT_TRUE(Tokens(bare->GetConnections()).empty());
    EXPECT_EQ(bare->GetKeyFlags(), 0);
}

TEST_F(MapPoints, NeighborsAreTheNamedEntitiesAsManyAsTheArrayHolds)
{
    std::vector<game::GameEntity*> made =
        Load("$ent KeyPoint Hub {\n Connections \"East;Nowhere;West;\"\n}\n"
             "$ent KeyPoint East {\n}\n$ent KeyPoint West {\n}\n");
    ASSERT_EQ(made.size(), 3u) << LogText();
    auto* hub = dynamic_cast<game::KeyPoint*>(made[0]);
    ASSERT_NE(hub, nullptr);
    qlr::Entity* found[4] = {};
    // A name no entity has gives none and still counts.
    ASSERT_EQ(hub->CollectNeighbors(found, 4), 3);
    EXPECT_EQ(identity::SerialOf(found[0]), identity::SerialOf(made[1]));
    EXPECT_EQ(found[1], nullptr);
    EXPECT_EQ(identity::SerialOf(found[2]), identity::SerialOf(made[2]));
    EXPECT_EQ(hub->CollectNeighbors(found, 2), 2);
    EXPECT_EQ(hub->CollectNeighbors(found, 0), 0);
}

class ScriptedNeighbors : public MapPointTest {
protected:
    std::string Script() const override
    {
        return "KeyPoint Hub;\nGameEntity First;\nGameEntity Second;\nGameEntity Third;\nint Count;\nint Guard;\n"
               "void Short()\n{\n    KeyPoint near[2];\n    int guard = 77;\n    int count;\n"
               "    Hub.GetNeighbors(near, count);\n    First = near[0];\n    Second = near[1];\n"
               "    Count = count;\n    Guard = guard;\n}\n"
               "void Long()\n{\n    KeyPoint near[8];\n    int count;\n    Hub.GetNeighbors(near, count);\n"
               "    First = near[0];\n    Second = near[1];\n    Third = near[2];\n    Count = count;\n}\n";
    }
};

TEST_F(ScriptedNeighbors, TheScriptArrayIsFilledToItsSizeAndNoFurther)
{
    std::vector<game::GameEntity*> made = Load("$ent KeyPoint Hub {\n Connections \"East;West;North;\"\n}\n"
                                               "$ent KeyPoint East {\n}\n$ent KeyPoint West {\n}\n"
                                               "$ent KeyPoint North {\n}\n");
    ASSERT_EQ(made.size(), 4u) << LogText();
    Global("Hub")->value.SetPtr(static_cast<qlr::Instance*>(made[0]));
    ASSERT_TRUE(Run("Short")) << LogText();
    EXPECT_EQ(IntOf("Count"), 2);
    const auto held = [&](const char* name) {
        return InstanceIdOf(static_cast<const qlr::Instance*>(Global(name)->value.GetPtr()));
    };
    EXPECT_EQ(held("First"), InstanceIdOf(made[1]));
    EXPECT_EQ(held("Second"), InstanceIdOf(made[2]));
    EXPECT_EQ(IntOf("Guard"), 77); // the local after the array is untouched
    ASSERT_TRUE(Run("Long")) << LogText();
    EXPECT_EQ(IntOf("Count"), 3);
    EXPECT_EQ(held("Third"), InstanceIdOf(made[3]));
}

TEST_F(MapPoints, ASpawnPointReadsItsStyleFormationAndLayer)
{
    struct Case {
        std::string keys;
        int style, type, width, depth, layer;
        int warnings;
    };
    const std::vector<Case> cases = {
        {"", -1, 0, 3, 3, 0, 0},
        {" style \"42\"\n SpawnType \"2\"\n FormationSizeX \"4\"\n FormationSizeY \"2\"\n spawnlayer \"3\"\n", 42, 2, 4,
         2, 3, 0},
        {" FormationSizeX \"0\"\n", -1, 0, 1, 3, 0, 1},
        {" FormationSizeY \"-2\"\n", -1, 0, 3, 1, 0, 1},
        {" SpawnType \"4\"\n", -1, 0, 3, 3, 0, 1},
        {" SpawnType \"-1\"\n FormationSizeX \"-1\"\n FormationSizeY \"0\"\n", -1, 0, 1, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        LogCapture log;
        auto* point = One<game::SpawnPoint>("SpawnPoint", c.keys);
        ASSERT_NE(point, nullptr) << LogText();
        EXPECT_EQ(point->GetDefaultStyle(), c.style);
        EXPECT_EQ(point->GetSpawnType(), c.type);
        EXPECT_EQ(point->GetFormationWidth(), c.width);
        EXPECT_EQ(point->GetFormationDepth(), c.depth);
        EXPECT_EQ(point->GetSpawnLayer(), c.layer);
        EXPECT_EQ(point->GetFormationCounter(), 0);
        EXPECT_EQ(Warnings(log).size(), std::size_t(c.warnings));
    }
}

TEST_F(MapPoints, SpawnDefaultWithoutAStyleLogsAndSpawnsNothing)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"1 2 3\"\n");
    ASSERT_NE(point, nullptr);
    LogCapture log;
    EXPECT_EQ(point->SpawnDefault(nullptr), nullptr);
    EXPECT_TRUE(game.spawns.empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "3 !!! SpawnPoint::SpawnDefault() \"style\" not set upon entity !!! ");
}

TEST_F(MapPoints, SpawningAsksTheSessionAtThePointsPlacement)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"100 200 30\"\n angle \"90\"\n style \"7\"\n");
    ASSERT_NE(point, nullptr);
    game::GameEntity unit(nullptr, nullptr);
    game.spawned = &unit;
    // The player the spawns are asked for: an entity, told by its serial.
    game::GameEntity side(nullptr, nullptr);
    qlr::Instance* player = &side;
    ASSERT_NE(identity::SerialOf(&unit), 0u);
    EXPECT_EQ(identity::SerialOf(point->SpawnDefault(player)), identity::SerialOf(&unit));
    EXPECT_EQ(identity::SerialOf(point->SpawnUnit(player, 9)), identity::SerialOf(&unit));
    EXPECT_EQ(identity::SerialOf(point->SpawnUnitAt(player, 11, qlr::Vector3(5.0f, 6.0f, 7.0f))),
              identity::SerialOf(&unit));
    ASSERT_EQ(game.spawns.size(), 3u);
    const int styles[] = {7, 9, 11};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(InstanceIdOf(game.spawns[std::size_t(i)].player), InstanceIdOf(player));
        EXPECT_EQ(game.spawns[std::size_t(i)].style, styles[i]);
        // The point's rotation; its translation only where none is given.
        for (int row = 0; row < 3; ++row)
            ExpectNear(game.spawns[std::size_t(i)].matrix.m[row], point->IGetMatrix().m[row]);
    }
    ExpectNear(game.spawns[0].matrix.m[3], qlr::Vector3(100.0f, 200.0f, 30.0f));
    ExpectNear(game.spawns[2].matrix.m[3], qlr::Vector3(5.0f, 6.0f, 7.0f));
    // A refusal is none.
    game.spawned = nullptr;
    EXPECT_EQ(point->SpawnUnit(player, 9), nullptr);
}

TEST_F(MapPoints, AForceSpawnedAtOnceComesFromThePointsFormationForTheIslandsOwner)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"100 200 30\"\n style \"7\"\n");
    ASSERT_NE(point, nullptr);
    game::GameEntity unit(nullptr, nullptr);
    game.spawned = &unit;
    interactive_test::FakePlayer owner(3);
    game::GameEntity side(nullptr, nullptr);
    owner.object = &side;
    // An island no side holds is defended for the neutral side.
    game::GameEntity neutral(nullptr, nullptr);
    if (game.players.empty())
        game.players.push_back(std::make_unique<interactive_test::FakePlayer>(0));
    game.players[0]->object = &neutral;
    game.hasIsland = true;
    SessionUnitRandomizerServices services;
    game::UnitRandomizerServices::Install(&services);
    for (interactive_test::FakePlayer* holder : {&owner, static_cast<interactive_test::FakePlayer*>(nullptr)}) {
        SCOPED_TRACE(holder ? "held" : "held by no side");
        game.islandOwner = holder;
        game.spawns.clear();
        const int before = point->GetFormationCounter();
        game::UnitRandomizerInstance::Force force;
        force.force = 3;
        force.mask = 1;
        SeedRandom(0);
        EXPECT_TRUE(game::UnitRandomizerInstance::SpawnForceNow({point, nullptr, nullptr}, nullptr, force));
        // A unit without armour costs a point: three group A units of tier
        // 0, one formation slot each.
        ASSERT_EQ(game.spawns.size(), 3u);
        for (const PointGame::Spawn& spawn : game.spawns) {
            EXPECT_EQ(spawn.style, game::UnitRandomizerInstance::UnitTypes[0][0]);
            EXPECT_EQ(InstanceIdOf(spawn.player), InstanceIdOf(holder ? &side : &neutral));
        }
        EXPECT_EQ(point->GetFormationCounter(), before + 3);
    }
    game::UnitRandomizerServices::Install(nullptr);
}

TEST_F(MapPoints, ADisabledSpawnPointNeverSpawnsAgain)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " style \"7\"\n");
    ASSERT_NE(point, nullptr);
    const qlr::uint flags = point->GetFlags();
    point->DisableComplex();
    EXPECT_FALSE(point->IsEnabled());
    // Only the enabled flag: the entity is not complexly disabled.
    EXPECT_EQ(point->GetFlags(), flags);
    point->EnableComplex();
    EXPECT_FALSE(point->IsEnabled());
    EXPECT_EQ(point->SpawnDefault(nullptr), nullptr);
    EXPECT_EQ(point->SpawnUnit(nullptr, 7), nullptr);
    EXPECT_EQ(point->SpawnUnitAt(nullptr, 7, qlr::Vector3(0.0f, 0.0f, 0.0f)), nullptr);
    EXPECT_EQ(point->SpawnInFormation(nullptr, 7), nullptr);
    EXPECT_TRUE(game.spawns.empty());
}

TEST_F(MapPoints, FormationSlotsFillRowAfterRowBeyondTheLastOne)
{
    // Type 0 spaces the slots by 32: a 3 by 3 grid centred on the point,
    // 32 above the ground (no terrain: the ground is at 0).
    auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"1000 2000 0\"\n");
    ASSERT_NE(point, nullptr);
    for (int i = 0; i < 10; ++i)
        point->SpawnInFormation(nullptr, 5);
    ASSERT_EQ(game.spawns.size(), 10u);
    EXPECT_EQ(point->GetFormationCounter(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const float x = 1000.0f + float(i % 3) * 32.0f - 32.0f;
        const float y = 2000.0f + float(i / 3) * 32.0f - 32.0f;
        ExpectNear(game.spawns[std::size_t(i)].matrix.m[3], qlr::Vector3(x, y, 32.0f));
    }
    // The tenth: column 0, row 3.
    ExpectNear(game.spawns[9].matrix.m[3], qlr::Vector3(968.0f, 2064.0f, 32.0f));
}

TEST_F(MapPoints, FormationSpacingFollowsTheBoxAndTheCentringHalvesInIntegers)
{
    struct Case {
        int type, width, depth;
        qlr::Vector3 box;
        int index;
        float columnSlots; // x in units of d
        float rowSlots;    // y in units of d
    };
    const std::vector<Case> cases = {
        {1, 3, 3, {123.0f, 64.0f, 36.0f}, 0, -1.0f, -1.0f},
        {2, 2, 2, {132.0f, 92.0f, 47.0f}, 0, -0.5f, -0.5f},
        {2, 2, 2, {132.0f, 92.0f, 47.0f}, 3, 0.5f, 0.5f},
        {3, 4, 1, {10.0f, 15.0f, 32.0f}, 5, -0.5f, 1.0f},  // width 4: -1.5d .. 1.5d
        {3, 1, 5, {10.0f, 15.0f, 32.0f}, 4, 0.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " slot " + std::to_string(c.index));
        auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"0 0 500\"\n SpawnType \"" +
                                                              std::to_string(c.type) + "\"\n FormationSizeX \"" +
                                                              std::to_string(c.width) + "\"\n FormationSizeY \"" +
                                                              std::to_string(c.depth) + "\"\n");
        ASSERT_NE(point, nullptr);
        qlr::Vector3 box;
        const qlr::Vector3 at = point->GetFormationPosition(c.index, box);
        ExpectNear(box, c.box);
        const float d = std::hypot(2.0f * c.box.x, 2.0f * c.box.y) + 32.0f;
        // High above the ground: the height stays.
        ExpectNear(at, qlr::Vector3(c.columnSlots * d, c.rowSlots * d, 500.0f));
    }
}

TEST_F(MapPoints, FormationSlotsTurnWithThePoint)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " coords \"0 0 100\"\n angle \"90\"\n");
    ASSERT_NE(point, nullptr);
    qlr::Vector3 box;
    // Slot 5 (column 2, row 1) lies at local (32, 0): turned by 90 degrees.
    ExpectNear(point->GetFormationPosition(5, box), qlr::Vector3(0.0f, 32.0f, 100.0f));
}

TEST_F(MapPoints, FiveHundredTwelveFormationSpawnsTakeDistinctSlots)
{
    auto* point = One<game::SpawnPoint>("SpawnPoint", " SpawnType \"1\"\n FormationSizeX \"8\"\n");
    ASSERT_NE(point, nullptr);
    for (int i = 0; i < 512; ++i)
        point->SpawnInFormation(nullptr, 3);
    ASSERT_EQ(game.spawns.size(), 512u);
    std::set<std::pair<long, long>> slots;
    for (const PointGame::Spawn& s : game.spawns)
        slots.insert({std::lround(s.matrix.m[3].x), std::lround(s.matrix.m[3].y)});
    EXPECT_EQ(slots.size(), 512u);
}

TEST_F(MapPoints, SpawnPointsListThemselvesInPlayOnlyAndLeaveWhenDeleted)
{
    std::vector<game::GameEntity*> made = Load("$ent SpawnPoint A {\n}\n$ent SpawnPoint B {\n}\n");
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(environment.GetSpawnPointCount(), 2);
    EXPECT_EQ(identity::SerialOf(environment.GetSpawnPoint(0)), identity::SerialOf(made[0]));
    EXPECT_EQ(identity::SerialOf(environment.GetSpawnPoint(1)), identity::SerialOf(made[1]));
    // Reading the source again does not list it twice.
    made[0]->InitFromSource(nullptr);
    EXPECT_EQ(environment.GetSpawnPointCount(), 2);
    made[0]->OnDelete();
    ASSERT_EQ(environment.GetSpawnPointCount(), 1);
    EXPECT_EQ(identity::SerialOf(environment.GetSpawnPoint(0)), identity::SerialOf(made[1]));
    world->SetEditMode(true);
    std::vector<game::GameEntity*> edited = Load("$ent SpawnPoint C {\n}\n");
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(environment.GetSpawnPointCount(), 1);
}

TEST_F(MapPoints, RoutePointsAnswerTheirOwnCasts)
{
    std::vector<game::GameEntity*> made =
        Load("$ent Route Start {\n NextPoint \"Mid\"\n UnitFilter \"3\"\n PingPong \"1\"\n}\n"
             "$ent RoutePoint Mid {\n Utility \"4\"\n coords \"1 2 3\"\n}\n$ent RoutePoint End {\n}\n");
    ASSERT_EQ(made.size(), 3u) << LogText();
    auto* route = dynamic_cast<game::Route*>(made[0]);
    auto* mid = dynamic_cast<game::RoutePoint*>(made[1]);
    auto* end = dynamic_cast<game::RoutePoint*>(made[2]);
    ASSERT_TRUE(route && mid && end);
    EXPECT_EQ(identity::SerialOf(route->AsRoute()), identity::SerialOf(route));
    EXPECT_EQ(route->AsRoutePoint(), nullptr);
    EXPECT_EQ(mid->AsRoute(), nullptr);
    EXPECT_EQ(identity::SerialOf(mid->AsRoutePoint()), identity::SerialOf(mid));
    EXPECT_EQ(route->GetNextPoint(), "Mid");
    EXPECT_EQ(route->GetNextPointAsRead(), "Mid");
    EXPECT_EQ(route->GetUnitFilter(), 3);
    EXPECT_TRUE(route->IsPingPong());
    EXPECT_EQ(route->GetCapacity(), 1);
    EXPECT_TRUE(mid->HasUtility());
    EXPECT_EQ(mid->GetUtility(), 4);
    EXPECT_FALSE(end->HasUtility());
    ExpectNear(mid->GetOrigin(), qlr::Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(MapPoints, AWayPointIgnoresComplexSwitchesAndReadsItsView)
{
    auto* point = One<game::WayPoint>("WayPoint", " horizontalFOV \"60\"\n verticalFOV \"30\"\n flags \"5\"\n"
                                                  " spawnlayer \"2\"\n");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetHorizontalFOV(), 60.0f);
    EXPECT_EQ(point->GetVerticalFOV(), 30.0f);
    EXPECT_EQ(point->GetPointFlags(), 5u);
    EXPECT_EQ(point->GetSpawnLayer(), 2);
    point->DisableComplex();
    EXPECT_FALSE(point->IsComplexlyDisabled());
    point->SetFlags(game::GameEntity::DEACTIVATED);
    point->EnableComplex();
    EXPECT_TRUE(point->IsComplexlyDisabled());
}

TEST_F(MapPoints, ADummyPointMarksItselfOrTheGroundBelow)
{
    struct Case {
        const char* name;
        std::uint32_t flags;
        bool hit;
        float hitZ;
        bool water;
        qlr::Vector3 expected;
    };
    const qlr::Vector3 own(50.0f, 60.0f, 700.0f);
    const std::vector<Case> cases = {
        {"own flag", 1, true, 200.0f, false, own},
        {"ground", 0, true, 200.0f, false, {50.0f, 60.0f, 200.0f}},
        {"nothing hit", 0, false, 0.0f, false, {50.0f, 60.0f, 0.0f}},
        {"over water", 0, false, 0.0f, true, own},
        {"under water", 0, true, -40.0f, true, own},
        {"shore", 0, true, 10.0f, true, {50.0f, 60.0f, 42.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* point = One<game::DummyPoint>("DummyPoint", " coords \"50 60 700\"\n flags \"" +
                                                              std::to_string(c.flags) + "\"\n");
        ASSERT_NE(point, nullptr);
        std::vector<std::pair<qlr::Vector3, qlr::Vector3>> lines;
        game.ground = [&](const qlr::Vector3& from, const qlr::Vector3& to, bool, game::InteractiveSession::GroundHit& h) {
            lines.push_back({from, to});
            h.point = qlr::Vector3(to.x, to.y, c.hitZ);
            return c.hit;
        };
        game.hasWater = c.water;
        ExpectNear(point->GetMarkerPosition(), c.expected);
        if (c.flags & 1) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            ExpectNear(lines[0].first, qlr::Vector3(50.0f, 60.0f, 3900.0f));
            ExpectNear(lines[0].second, qlr::Vector3(50.0f, 60.0f, 0.0f));
        }
    }
}

// ---- save records

template <class T> std::vector<unsigned char> Record(T* point)
{
    MemorySave save;
    EXPECT_TRUE(save.Save([point](qlr::SerializeOutputAdapter& out) { point->Serialize(out); }));
    return save.Bytes();
}

template <class T> std::vector<unsigned char> Expected(T* point, const std::function<void(qlr::SerializeOutputAdapter&)>& before,
                                                       const std::function<void(qlr::SerializeOutputAdapter&)>& after)
{
    MemorySave save;
    EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        before(out);
        point->game::GameEntity::Serialize(out);
        after(out);
    }));
    return save.Bytes();
}

TEST_F(MapPoints, RecordsPutTheirOwnFieldsWhereEachClassDoes)
{
    auto none = [](qlr::SerializeOutputAdapter&) {};
    auto* dummy = One<game::DummyPoint>("DummyPoint", " flags \"9\"\n");
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(Record(dummy), Expected(dummy, none, [](qlr::SerializeOutputAdapter& out) { out.WriteUInt32(9); }));
    auto* way = One<game::WayPoint>("WayPoint", " flags \"3\"\n horizontalFOV \"45\"\n verticalFOV \"20\"\n");
    ASSERT_NE(way, nullptr);
    EXPECT_EQ(Record(way), Expected(
                               way,
                               [](qlr::SerializeOutputAdapter& out) {
                                   out.WriteUInt32(3);
                                   out.WriteFloat(45.0f);
                                   out.WriteFloat(20.0f);
                               },
                               none));
    auto* point = One<game::RoutePoint>("RoutePoint", " NextPoint \"Far\"\n Utility \"2\"\n");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(Record(point), Expected(
                                 point,
                                 [](qlr::SerializeOutputAdapter& out) {
                                     out.WriteString(qlr::CStr("Far"));
                                     out.WriteUInt32(2);
                                 },
                                 none));
    auto* route = One<game::Route>("Route", " NextPoint \"Next\"\n UnitFilter \"4\"\n PingPong \"1\"\n"
                                            " Capacity \"6\"\n Utility \"1\"\n");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(Record(route), Expected(
                                 route,
                                 [](qlr::SerializeOutputAdapter& out) {
                                     out.WriteUInt32(4);
                                     out.WriteUInt32(1);
                                     out.WriteUInt32(6);
                                     out.WriteString(qlr::CStr("Next"));
                                     out.WriteUInt32(1);
                                 },
                                 none));
}

TEST_F(MapPoints, RecordsReadBackIntoFreshPoints)
{
    std::vector<game::GameEntity*> made =
        Load("$ent Route First {\n NextPoint \"Next\"\n UnitFilter \"4\"\n Capacity \"6\"\n Utility \"1\"\n}\n"
             "$ent Route {\n}\n$ent WayPoint Watch {\n flags \"3\"\n horizontalFOV \"45\"\n}\n$ent WayPoint {\n}\n"
             "$ent DummyPoint Mark {\n flags \"1\"\n}\n$ent DummyPoint {\n}\n");
    ASSERT_EQ(made.size(), 6u) << LogText();
    for (std::size_t i = 0; i < made.size(); i += 2) {
        SCOPED_TRACE(i);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { made[i]->Serialize(out); }));
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { made[i + 1]->Serialize(in); }));
        // Written again, the fresh point gives the same bytes.
        MemorySave again;
        ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { made[i + 1]->Serialize(out); }));
        EXPECT_EQ(again.Bytes(), save.Bytes());
    }
    auto* route = dynamic_cast<game::Route*>(made[1]);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->GetCapacity(), 6);
    EXPECT_EQ(route->GetNextPoint(), "Next");
    // The name as read is the entity file's, not the save's.
    EXPECT_EQ(route->GetNextPointAsRead(), "");
}

TEST_F(MapPoints, ATruncatedRecordChangesNothing)
{
    auto* route = One<game::Route>("Route", " UnitFilter \"4\"\n Capacity \"6\"\n");
    ASSERT_NE(route, nullptr);
    MemorySave save;
    ASSERT_TRUE(save.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt32(9);
        out.WriteUInt32(9);
    }));
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { route->Serialize(in); }));
    EXPECT_EQ(route->GetUnitFilter(), 4);
    EXPECT_EQ(route->GetCapacity(), 6);
}

} // namespace mappoint_test
