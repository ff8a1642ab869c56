// The carrier's orders over islands the test places: sending it past a
// position along a heading or to an island's dock, the route kinds of a
// naval move, a local move the navigation refuses, and the refusals when no
// island is near.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalRecordUnit.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SessionCarrierOrders.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/log_capture.h"

namespace {

using qlr::Vector2;

class OrderGame : public CGame {
public:
    void OnGameEvent(const char* name) override { events.emplace_back(name); }
    std::vector<std::string> events;
};

// The carrier record's naval unit, flying when the test says so; it counts
// the changes of its path.
class OrderNavalUnit : public game::NavalRecordUnit {
public:
    using NavalRecordUnit::NavalRecordUnit;
    bool IsFlying() const override { return flying; }
    void OnPathChanged() override
    {
        ++pathChanges;
        NavalRecordUnit::OnPathChanged();
    }
    bool flying = false;
    unsigned pathChanges = 0;
};

unsigned Starts(const LogCapture& log)
{
    unsigned n = 0;
    for (const std::string& line : log.lines)
        n += line.find("Carrier waypoints started: ") != std::string::npos ? 1u : 0u;
    return n;
}

// Islands A (1000, 1000) and B (3000, 1000), radius 100, each with one dock
// point 50 from its centre towards the other; the controlled player's
// carrier lies at A's dock point, A is the current island.
class CarrierOrders : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddIsland("A", 1000.0f, 1050.0f);
        AddIsland("B", 3000.0f, 2950.0f);
        game.SetCurrentIsland(islands[0].get());
        game.AddPlayer("Neutral", 0u, 0u, 0u);
        game.CreatePlayers();
        game.SetControlledPlayer(1);
        me = game.GetPlayer(1);
        me->BuildAssemblies({{1, 3211}});
        auto* record = dynamic_cast<game::NavalBasic*>(me->GetCarrierBasic());
        ASSERT_NE(record, nullptr);
        carrier = std::make_unique<OrderNavalUnit>(*record);
        record->SetNavalUnit(carrier.get());
        record->m_center = qlr::Vector3(1050.0f, 1000.0f, 0.0f);
        record->SetIsland(0);
    }
    void TearDown() override
    {
        if (me && me->GetCarrierBasic())
            me->GetCarrierBasic()->SetNavalUnit(nullptr);
        game.ClearIslands();
    }
    void AddIsland(const char* name, float x, float dockX)
    {
        islands.push_back(std::make_unique<IslandModel>(name, name, ""));
        islands.back()->SetPosition(qlr::Vector3(x, 1000.0f, 0.0f));
        islands.back()->SetRadius(100.0f);
        islands.back()->AddDockPoint(qlr::Vector3(dockX, 1000.0f, 0.0f));
        game.AddIsland(islands.back().get());
    }
    const std::vector<Vector2>& Path() { return carrier->GetStrategyObject().GetPath(); }

    std::vector<std::unique_ptr<IslandModel>> islands;
    OrderGame game;
    VHPlayer* me = nullptr;
    std::unique_ptr<OrderNavalUnit> carrier;
};

} // namespace

TEST_F(CarrierOrders, AHeadingSendsTheCarrierPastThePositionInTwoLegs)
{
    LogCapture log;
    ASSERT_TRUE(game.SendCarrierToPosition(me, qlr::Vector3(2000.0f, 1500.0f, 0.0f), 90.0f));
    ASSERT_GE(Path().size(), 3u);
    const Vector2 before = Path()[Path().size() - 2], after = Path().back();
    EXPECT_NEAR(before.x, 2000.0f, 1e-3f);
    EXPECT_NEAR(before.y, 1490.0f, 1e-3f) << "the position minus (0, 10)";
    EXPECT_NEAR(after.x, 2000.0f, 1e-3f);
    EXPECT_NEAR(after.y, 1510.0f, 1e-3f) << "then, appended, plus (0, 10)";
    EXPECT_EQ(Path().front().x, 1050.0f) << "the path starts at the carrier";
    EXPECT_TRUE(game.GetSubsystems().carrierOrders.IsCarrierOrderGiven());
    EXPECT_EQ(Starts(log), 1u) << "the first leg's order built the waypoints";
    EXPECT_TRUE(carrier->IsStarted()) << "and processed them as the record's route";
    EXPECT_EQ(carrier->pathChanges, 2u);
    EXPECT_TRUE(carrier->HasOrderState()) << "the course changed and shows its order";

    ASSERT_TRUE(game.SendCarrierToPosition(me, qlr::Vector3(2000.0f, 1500.0f, 0.0f), -1.0f));
    EXPECT_EQ(Path().back().y, 1500.0f) << "heading -1: straight to the position";
    EXPECT_EQ(Starts(log), 2u);
}

TEST_F(CarrierOrders, AnIslandOrderDocksRoundTheRimOrRaisesNoFreeDock)
{
    ASSERT_TRUE(game.SendCarrierToIsland(me, 1));
    EXPECT_EQ(carrier->GetDestinationIsland(), 1);
    EXPECT_EQ(carrier->GetDockPosition().x, 2950.0f);
    EXPECT_EQ(Path().back().x, 2950.0f) << "the rim approach ends at the dock point";
    EXPECT_EQ(Path().back().y, 1000.0f);
    EXPECT_TRUE(game.events.empty());

    islands[1]->HoldDockPoint(0, 2);
    EXPECT_FALSE(game.SendCarrierToIsland(me, 1));
    EXPECT_EQ(game.events, std::vector<std::string>{"carriernofreedockpoint"});
    EXPECT_FALSE(game.SendCarrierToIsland(me, 7)) << "no such island";
    EXPECT_FALSE(game.SendCarrierToIsland(game.GetPlayer(2), 1)) << "a side without a carrier";
}

TEST_F(CarrierOrders, RouteKindsOfANavalMove)
{
    const struct Case {
        const char* name;
        Vector2 target;
        bool flying;
        bool planned;
        float lastX; // the last point's x
    } cases[] = {
        {"inside the current island: a local move", {1020.0f, 1010.0f}, false, true, 1020.0f},
        {"the open sea", {2000.0f, 1000.0f}, false, true, 2000.0f},
        {"another island's dock", {2960.0f, 1000.0f}, false, true, 2950.0f},
        {"flying: always the open sea", {2960.0f, 1000.0f}, true, true, 2960.0f},
    };
    for (const Case& c : cases) {
        carrier->GetStrategyObject().Reset();
        carrier->flying = c.flying;
        EXPECT_EQ(game.GetSubsystems().carrierOrders.PathProcessNaval(carrier.get(), c.target, false, true), c.planned) << c.name;
        EXPECT_EQ(Path().back().x, c.lastX) << c.name;
    }
    islands[1]->HoldDockPoint(0, 2);
    carrier->flying = false;
    EXPECT_TRUE(game.GetSubsystems().carrierOrders.PathProcessNaval(carrier.get(), Vector2(2960.0f, 1000.0f), false, true));
    EXPECT_EQ(Path().back().x, 2960.0f) << "every dock taken: an open-sea run";
}

TEST_F(CarrierOrders, NoIslandNearTheTargetTheCarrierOrTheSessionLeavesThePath)
{
    carrier->GetStrategyObject().AppendPoint(Vector2(5.0f, 5.0f));
    OrderGame lost;
    LogCapture log;
    EXPECT_FALSE(game.GetSubsystems().carrierOrders.PathProcessNaval(carrier.get(), Vector2(-50.0f, 1000.0f), false, true));
    EXPECT_FALSE(lost.GetSubsystems().carrierOrders.PathProcessNaval(carrier.get(), Vector2(1000.0f, 1000.0f), false, true));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "0 !!! PathProcess() targetIslandID == -1 || entityIslandID == 0 || currentIslandID == 0",
                             "0 !!! PathProcess() targetIslandID == -1 || entityIslandID == -1 || currentIslandID == -1"}))
        << "a session without islands";
    EXPECT_EQ(Path().size(), 1u) << "the path is untouched";
    EXPECT_FALSE(game.GetSubsystems().carrierOrders.IsCarrierOrderGiven());
    EXPECT_FALSE(game.SendCarrierToPosition(me, qlr::Vector3(-5.0f, 0.0f, 0.0f), -1.0f)) << "off the map";
}

namespace {

class NoAutosailAI : public game::GameAIManager {
public:
    bool CanCarrierReach(const float*) const override { return false; }
};

} // namespace

TEST_F(CarrierOrders, ALocalMoveTheNavigationRefusesAddsNothing)
{
    NoAutosailAI ai;
    SetAIManager(&ai);
    for (bool local : {true, false}) {
        game.events.clear();
        me->SetControlled(local);
        EXPECT_TRUE(game.GetSubsystems().carrierOrders.PathProcessNaval(carrier.get(), Vector2(1020.0f, 1010.0f), false, true));
        EXPECT_EQ(Path().size(), 1u) << "only the start";
        EXPECT_EQ(game.events, local ? std::vector<std::string>{"carriernoautosail"} : std::vector<std::string>{});
    }
    SetAIManager(nullptr);
}

TEST_F(CarrierOrders, ClearingTheOrderDropsTheFlag)
{
    ASSERT_TRUE(game.SendCarrierToPosition(me, qlr::Vector3(2000.0f, 1000.0f, 0.0f), -1.0f));
    game.GetSubsystems().carrierOrders.ClearCarrierOrder(true, false);
    EXPECT_FALSE(game.GetSubsystems().carrierOrders.IsCarrierOrderGiven());
    EXPECT_TRUE(carrier->HasOrderState()) << "no current unit to release its order";
    carrier->ReleaseOrderState();
    EXPECT_EQ(game.GetSubsystems().carrierOrders.BuildCarrierWaypoints(carrier.get(), true), 0) << "no order state: no waypoints";
}

namespace {

// A warp that notes the voyages it is given.
class RouteWarp : public TimeWarpController {
public:
    float GetFactor() const override { return 1.0f; }
    bool StartOrStop(bool, bool) override { return true; }
    void Advance(float) override {}
    void SetRoute(int from, int to) override { routes.emplace_back(from, to); }
    std::vector<std::pair<int, int>> routes;
};

} // namespace

// The controlled carrier's voyage to an island becomes the warp's route,
// from the current island; a voyage that does not start gives none.
TEST_F(CarrierOrders, TheControlledCarriersVoyageBecomesTheWarpsRoute)
{
    RouteWarp warp;
    TimeWarpController* before = game.GetTimeWarpController();
    game.SetTimeWarpController(&warp);
    SessionCarrierOrders& orders = game.GetSubsystems().carrierOrders;
    ASSERT_TRUE(orders.SendControlledCarrierToIsland(1));
    EXPECT_EQ(warp.routes, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(Path().back().x, 2950.0f) << "the carrier sails for the dock";

    islands[1]->HoldDockPoint(0, 2);
    EXPECT_FALSE(orders.SendControlledCarrierToIsland(1)) << "no free dock";
    EXPECT_FALSE(orders.SendControlledCarrierToIsland(9)) << "no such island";
    EXPECT_EQ(warp.routes.size(), 1u) << "a refused voyage leaves the route";
    game.SetTimeWarpController(before);
}
