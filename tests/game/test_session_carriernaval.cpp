// The carrier as the running session sails it: a new game over the data
// root's strategy world and its island data (Medusa and Gorgon), a mission
// world on Medusa whose carrier belongs to the controlled player, and the
// carrier sent to Gorgon through the session's order; the island data's
// reader and what the session does with data it cannot use.
#include "session_worlds_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalRecordUnit.h"
#include "ZeveDed/StrategyMap/NavalRouteFollower.h"
#include "ZeveDed/Shell/GameParts.h"
#include "standins/StandInStrategicData.h"
#include "island_identity.h"
#include "support/identity.h"

using namespace session_worlds_test;

namespace {

using gamestandins::StandInStrategicData;

std::string Joined(const std::vector<game::NavalRecordUnit::Waypoint>& waypoints)
{
    std::string kinds;
    for (const auto& waypoint : waypoints)
        kinds += " " + std::to_string(waypoint.kind);
    return kinds;
}

// Whether the record's naval unit is this one: a dock position written
// through the one is read through the other (the old position is put back).
bool IsNavalUnit(NavalUnit* held, game::NavalRecordUnit* naval)
{
    auto* carrier = dynamic_cast<game::NavalRecordUnit*>(held);
    if (!carrier || !naval)
        return false;
    const qlr::Vector3 kept = naval->GetDockPosition();
    const qlr::Vector3 probe = kept + qlr::Vector3(1234.5f, -77.25f, 3.0f);
    naval->SetDockPosition(probe);
    const bool same = carrier->GetDockPosition() == probe;
    naval->SetDockPosition(kept);
    return same;
}

// The data root's strategy world with its island data; the control room;
// and "worlds/Harbour.ent", whose carrier Flagship stands 800 units east of
// Medusa's centre (8 map units) for the first side after the neutral one.
class CarrierNaval : public SessionWorlds {
protected:
    void SetUp() override
    {
        SessionWorlds::SetUp();
        GameParts parts = GetGameParts();
        parts.createStrategicData = gamestandins::MakeStrategicData;
        SetGameParts(parts);
        for (const char* file : {"worlds/StrategyWorld.ent", "worlds/StrategyWorld.islands"})
            fsfix::Write(folder.File(std::string("data/") + file), ReadDataRoot(file));
        fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n");
        fsfix::Write(folder.File("data/worlds/Harbour.ent"),
                     "$ent World Harbour {\n}\n$ent Carrier Flagship {\n coords \"800 0 0\"\n player \"0\"\n}\n");
    }
    // A new game, the first side's unit records (its carrier first), and
    // the harbour loaded on Medusa.
    bool StartInHarbour()
    {
        if (!game->StartNewGame())
            return false;
        me = game->GetPlayer(1);
        if (!me || identity::SerialOf(game->GetControlledPlayer()) != identity::SerialOf(me))
            return false;
        me->BuildAssemblies({{1, 3211}});
        return LoadHarbour();
    }
    bool LoadHarbour()
    {
        game->LoadCustomWorld("worlds/Harbour.ent");
        return game->ProcessWorldRequest();
    }
    IslandModel* Island(const char* name) const { return game->GetIsland(game->FindIslandIndex(name)); }

    VHPlayer* me = nullptr;
};

} // namespace

TEST_F(CarrierNaval, TheStrategyWorldsIslandsAreCirclesWithDocksAndALink)
{
    ASSERT_TRUE(game->StartNewGame()) << LogText();
    ASSERT_EQ(game->GetNumIslands(), 2);
    IslandModel* medusa = Island("Medusa");
    IslandModel* gorgon = Island("Gorgon");
    ASSERT_NE(medusa, nullptr);
    ASSERT_NE(gorgon, nullptr);
    // The island entity's coordinates are its place on the map.
    EXPECT_EQ(gorgon->GetPosition().x, 30.0f);
    EXPECT_EQ(gorgon->GetPosition().y, 0.0f);
    EXPECT_EQ(medusa->GetRadius(), 10.0f);
    EXPECT_EQ(gorgon->GetRadius(), 6.0f);
    EXPECT_EQ(medusa->GetAreaSize(), 20.0f);
    EXPECT_EQ(gorgon->GetAreaSize(), 12.0f);
    ASSERT_EQ(medusa->GetDockPoints().size(), 3u);
    EXPECT_EQ(medusa->GetDockPoints()[0].x, 8.0f);
    for (const qlr::Vector3& dock : gorgon->GetDockPoints())
        EXPECT_LT(qlr::Vector2::DistanceSq(qlr::Vector2(dock.x, dock.y), qlr::Vector2(30.0f, 0.0f)), 6.0f * 6.0f)
            << "Gorgon's docks lie within its circle";
    ASSERT_EQ(IslandNamesOf(medusa->GetNeighbors(false)), std::vector<std::string>{IslandNameOf(gorgon)});
    EXPECT_EQ(IslandNamesOf(gorgon->GetNeighbors(false)), std::vector<std::string>{IslandNameOf(medusa)})
        << "links go both ways";
    ASSERT_EQ(game->GetIslandLinks().size(), 1u) << "the link's line on the map";
    // The new game divided the sea into the islands' regions: Medusa's
    // holds a point near Medusa.
    IslandRegionMap& regions = game->GetSubsystems().islandRegions;
    ASSERT_NE(regions.GetGenerator(), nullptr);
    EXPECT_EQ(regions.GetGenerator()->GetCellCount(), 2);
    EXPECT_EQ(game->FindNearestIsland2D(-1, qlr::Vector2(5.0f, 0.0f)), game->FindIslandIndex("Medusa"));
    EXPECT_EQ(game->FindNearestIsland2D(game->FindIslandIndex("Medusa"), qlr::Vector2(26.0f, 0.0f)),
              game->FindIslandIndex("Gorgon"));
}

TEST_F(CarrierNaval, TheControlledCarrierSailsToGorgonAndRecordsItsWaypoints)
{
    LogCapture log;
    ASSERT_TRUE(StartInHarbour()) << LogText();
    game::EntityBasic* record = me->GetCarrierBasic();
    ASSERT_NE(record, nullptr);
    auto* flagship = record->GetEntity();
    ASSERT_NE(flagship, nullptr) << "the world's carrier took the side's carrier record";
    EXPECT_STREQ(flagship->GetName(), "Flagship");

    // The record sails as the side's naval unit, seen where the session's
    // conversion puts its entity on the map, at the loaded island.
    game::NavalRecordUnit* naval = me->GetCarrierNaval();
    ASSERT_NE(naval, nullptr);
    EXPECT_TRUE(IsNavalUnit(record->GetNavalUnit(), naval));
    EXPECT_EQ(identity::SerialOf(naval->GetOwnerPlayer()), identity::SerialOf(me));
    const qlr::Vector3 expected = game->Action2Strategy(flagship->GetOrigin());
    EXPECT_EQ(naval->GetMapCentre().x, expected.x);
    EXPECT_EQ(naval->GetMapCentre().y, expected.y);
    EXPECT_NEAR(naval->GetMapCentre().x, 8.0f, 1e-4f);
    EXPECT_EQ(naval->GetIslandNumber(), game->FindIslandIndex("Medusa"));
    // The side plays here, so its carrier is its current unit.
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), identity::SerialOf(flagship));
    EXPECT_EQ(game->GetPlayer(2)->GetCurrentUnit(), nullptr) << "the other side is not played here";

    const int gorgon = game->FindIslandIndex("Gorgon");
    log.lines.clear();
    ASSERT_TRUE(game->SendCarrierToIsland(me, gorgon)) << LogText();
    EXPECT_EQ(naval->GetDestinationIsland(), gorgon);
    EXPECT_EQ(naval->GetDockPosition().x, 25.0f) << "the Gorgon dock nearest the carrier";
    EXPECT_EQ(naval->GetDockPosition().y, 0.0f);
    const auto& waypoints = naval->GetWaypoints();
    ASSERT_GE(waypoints.size(), 3u);
    EXPECT_TRUE(naval->IsStarted());
    EXPECT_TRUE(naval->IsFollowingPath()) << "no order of the player drives it: it follows its course";
    EXPECT_NEAR(waypoints.front().position.x, 8.0f, 1e-4f) << "the course starts at the carrier";
    EXPECT_EQ(waypoints.back().position.x, 25.0f) << "and ends at the dock";
    EXPECT_EQ(waypoints.back().kind, NavalWaypoints::KindInside);
    for (const auto& waypoint : waypoints) {
        EXPECT_EQ(waypoint.position.z, 0.0f);
        EXPECT_TRUE(waypoint.routed) << "an issued order routes between its waypoints";
    }
    // Leaving Medusa's approach ring before entering Gorgon's.
    std::vector<int> crossings;
    for (const auto& waypoint : waypoints)
        if (waypoint.kind == NavalWaypoints::KindLeave || waypoint.kind == NavalWaypoints::KindEnter)
            crossings.push_back(waypoint.kind);
    ASSERT_FALSE(crossings.empty());
    EXPECT_EQ(crossings.back(), NavalWaypoints::KindEnter);
    const std::string line = "0 Carrier waypoints started: " + std::to_string(waypoints.size()) + " (kinds" +
                             Joined(waypoints) + ") to island Gorgon";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), line), 1) << LogText();

    // The waypoints are the record's route; without a navigation graph its
    // legs are sailed straight, and the route follower sets off from the
    // carrier for the dock along the route it built.
    auto* follower = dynamic_cast<strategymap::NavalRouteFollower*>(naval->GetRecord().GetPathFollower());
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->IsMoving());
    const strategymap::StrategicRoute& route = follower->GetRouteFollower().GetRoute();
    const std::vector<qlr::Vector3> controls = route.GetControlPoints();
    ASSERT_GE(controls.size(), 2u);
    EXPECT_EQ(controls.front().x, record->GetCenter().x);
    EXPECT_NEAR(controls.back().x, 25.0f, 1e-3f);
    EXPECT_NEAR(controls.back().y, 0.0f, 1e-3f);
    EXPECT_TRUE(route.IsBuilt());
    ASSERT_NE(record->GetPathLine(), nullptr);
    EXPECT_GE(record->GetPathLine()->points.size(), 2u) << "the course's line on the map";
}

TEST_F(CarrierNaval, TheCarrierLeavesWithItsWorldAndComesBackWithTheNext)
{
    ASSERT_TRUE(StartInHarbour()) << LogText();
    game::EntityBasic* record = me->GetCarrierBasic();
    ASSERT_NE(me->GetCarrierNaval(), nullptr);
    ASSERT_TRUE(game->SendCarrierToIsland(me, game->FindIslandIndex("Gorgon")));

    game->DestroyWorld();
    EXPECT_EQ(record->GetEntity(), nullptr);
    EXPECT_EQ(record->GetNavalUnit(), nullptr) << "no naval unit without its carrier";
    EXPECT_EQ(me->GetCarrierNaval(), nullptr);
    EXPECT_EQ(me->GetCurrentUnit(), nullptr) << "no selection of a carrier that went";
    EXPECT_FALSE(game->SendCarrierToIsland(me, game->FindIslandIndex("Gorgon")));

    // The next load of the island brings a new carrier, naval unit and
    // selection.
    ASSERT_TRUE(LoadHarbour()) << LogText();
    ASSERT_NE(record->GetEntity(), nullptr);
    ASSERT_NE(me->GetCarrierNaval(), nullptr);
    EXPECT_TRUE(IsNavalUnit(record->GetNavalUnit(), me->GetCarrierNaval()));
    EXPECT_TRUE(me->GetCarrierNaval()->GetWaypoints().empty()) << "the new unit starts without a course";
    EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), identity::SerialOf(record->GetEntity()));

    // The side's records going take the naval unit along.
    me->ClearAssemblies();
    EXPECT_EQ(me->GetCarrierNaval(), nullptr);
}

TEST_F(CarrierNaval, DataNamingAnIslandTheWorldLacksChangesNoIsland)
{
    LogCapture log;
    fsfix::Write(folder.File("data/worlds/StrategyWorld.islands"),
                 "island Medusa\nradius 10\narea 20\ndock 8 0\nisland Hydra\nradius 3\narea 3\nlink Medusa\n");
    ASSERT_TRUE(game->StartNewGame()) << LogText();
    IslandModel* medusa = Island("Medusa");
    ASSERT_NE(medusa, nullptr);
    EXPECT_EQ(medusa->GetRadius(), 0.0f);
    EXPECT_TRUE(medusa->GetDockPoints().empty());
    EXPECT_TRUE(medusa->GetNeighbors(false).empty());
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "0 !!! Island data of worlds/StrategyWorld.ent not used: island Hydra is not in the "
                         "strategy world"),
              1);

    // Text the reader refuses is told with its line; a world without data
    // keeps its islands as they are.
    log.lines.clear();
    fsfix::Write(folder.File("data/worlds/StrategyWorld.islands"), "island Medusa\nradius ten\n");
    ASSERT_TRUE(game->ResetSession());
    ASSERT_TRUE(game->StartNewGame());
    EXPECT_EQ(Island("Medusa")->GetRadius(), 0.0f);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "0 !!! Island data of worlds/StrategyWorld.ent not used: line 2: \"radius\" takes one number "
                         "above 0"),
              1);
    std::remove(folder.File("data/worlds/StrategyWorld.islands").c_str());
    ASSERT_TRUE(game->ResetSession());
    log.lines.clear();
    ASSERT_TRUE(game->StartNewGame());
    EXPECT_EQ(Island("Medusa")->GetRadius(), 0.0f);
    EXPECT_TRUE(std::none_of(log.lines.begin(), log.lines.end(),
                             [](const std::string& l) { return l.find("Island data") != std::string::npos; }));
}

TEST(IslandDataReader, RefusesBadTextWithTheLineAndKeepsNothing)
{
    const struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"radius 4\n", "line 1: \"radius\" before the first island"},
        {"island\n", "line 1: \"island\" takes one name of printable letters"},
        {"island A B\n", "line 1: \"island\" takes one name of printable letters"},
        {"island A\nradius 1\narea 1\nisland a\n", "line 4: island a is given twice"},
        {"island A\n# c\nradius 0\n", "line 3: \"radius\" takes one number above 0"},
        {"island A\nradius -2\n", "line 2: \"radius\" takes one number above 0"},
        {"island A\nradius nan\n", "line 2: \"radius\" takes one number above 0"},
        {"island A\nradius 2e6\n", "line 2: \"radius\" takes one number above 0"},
        {"island A\narea 1x\n", "line 2: \"area\" takes one number above 0"},
        {"island A\nradius 1\nradius 2\n", "line 3: island A has its radius twice"},
        {"island A\nradius 1\narea 1\ndock 1\n", "line 4: \"dock\" takes two numbers"},
        {"island A\nradius 1\narea 1\ndock 1 inf\n", "line 4: \"dock\" takes two numbers"},
        {"island A\nradius 1\narea 1\nlink a\n", "line 4: island A is linked to itself"},
        {"island A\nradius 1\narea 1\nlink B\n", "line 4: link to B, an island the file does not hold"},
        {"island A\nradius 1\narea 1\nheight 3\n", "line 4: unknown word \"height\""},
        {"island A\nradius 1\n", "island A lacks its area"},
        {"island A\narea 1\n", "island A lacks its radius"},
    };
    for (const Case& c : cases) {
        std::vector<IslandShape> islands(1);
        std::string error;
        EXPECT_FALSE(StandInStrategicData::Parse(c.text, std::strlen(c.text), islands, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(islands.empty()) << c.text;
    }
    const std::string zero("island A\0\nradius 1\n", 19);
    std::vector<IslandShape> islands;
    std::string error;
    EXPECT_FALSE(StandInStrategicData::Parse(zero.data(), zero.size(), islands, error));
    EXPECT_EQ(error, "the file holds a zero byte");
    const std::string huge(StandInStrategicData::MaxFileSize + 1, '#');
    EXPECT_FALSE(StandInStrategicData::Parse(huge.data(), huge.size(), islands, error));
    EXPECT_EQ(error, "the file is larger than 1048576 bytes");
}

TEST(IslandDataReader, ReadsIslandsInOrderWithTheirDocksAndLinks)
{
    const char text[] = "# islands\r\n\r\nisland Reef\r\n  radius\t2.5 \r\narea 4\r\ndock -1 0.5\r\ndock 3 4\r\n"
                        "link Shoal\r\nisland Shoal\nradius 1\narea 2\n";
    std::vector<IslandShape> islands;
    std::string error = "before";
    ASSERT_TRUE(StandInStrategicData::Parse(text, sizeof text - 1, islands, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(islands.size(), 2u);
    EXPECT_EQ(islands[0].name, "Reef");
    EXPECT_EQ(islands[0].radius, 2.5f);
    EXPECT_EQ(islands[0].areaSize, 4.0f);
    ASSERT_EQ(islands[0].docks.size(), 2u);
    EXPECT_EQ(islands[0].docks[0].x, -1.0f);
    EXPECT_EQ(islands[0].docks[0].y, 0.5f);
    EXPECT_EQ(islands[0].docks[1].y, 4.0f);
    EXPECT_EQ(islands[0].links, std::vector<std::string>{"Shoal"});
    EXPECT_EQ(islands[1].name, "Shoal");
    EXPECT_TRUE(islands[1].docks.empty());
    EXPECT_EQ(StandInStrategicData::DataFileOf("worlds/StrategyWorld.ent"), "worlds/StrategyWorld.islands");
    EXPECT_EQ(StandInStrategicData::DataFileOf("my.worlds/Strategy"), "my.worlds/Strategy.islands");
}
