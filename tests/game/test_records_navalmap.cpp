// The naval records on the strategic map: the travel-time estimates, the
// carrier's radar and fuel ranges, the enemy carrier's coming and going,
// its arrival, the barque's supply shuttle, the route following of the
// strategic step, and the orders that plan a naval path, over a map session
// that records what the records ask of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/NavalMapHost.h"
#include "ZeveDed/Entities/Records/NavalMapSession.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "ZeveDed/Entities/StandIns/StandInNavalRecordServices.h"
#include "ZeveDed/StrategyMap/NavalRouteFollower.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "linear_path_follower.h"
#include "ZeveDed/Entities/StandIns/StandInStrategyMapObject.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "interactive_bench.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/shipped_carrier_rows.h"

namespace {

using namespace interactive_test;
using game::BarqueBasic;
using game::CarrierBasic;
using game::NavalBasic;
using game::NavalMapSession;

// A ship entity whose naval row has speed 10 and which counts its sails
// taken in.
class MapShip : public BenchInteractive, public game::NavalRecordHost, public game::NavalMapHost {
public:
    MapShip() : BenchInteractive(617) {}
    void SetEngineLevel(float level) override { engineLevel = level; }
    void GetSailAngles(float& a, float& b) const override
    {
        a = 180.0f;
        b = 0.0f;
    }
    void SetSailAngles(float, float) override {}
    float GetRepairZoneHealth(int) const override { return 1.0f; }
    float GetTemplateSpeed() const override { return speed; }
    const CNavalVehicleTemplate* GetNavalRow() const override { return row; }
    // Counted; a ship that stops its record as the carrier does stops it
    // forced.
    void StopSail() override
    {
        ++sailsStopped;
        if (stops)
            stops->Stop(true);
    }

    float speed = 10.0f;
    const CNavalVehicleTemplate* row = nullptr;
    float engineLevel = 1.0f;
    unsigned sailsStopped = 0;
    game::EntityBasic* stops = nullptr;
};

// The game as the naval records see it on the map: islands by area, the
// planner's requests, the events and arrivals, the time warp and the
// visibility range.
class FakeMapSession : public NavalMapSession {
public:
    struct Plan {
        const NavalBasic* record;
        qlr::Vector3 target;
        bool append;
        bool issue;
    };

    bool GetIsland(int area, Island& island) override
    {
        const auto it = islands.find(area);
        if (it == islands.end())
            return false;
        island = it->second;
        return true;
    }
    bool FindNearestDockPoint(int area, const qlr::Vector3&, DockPoint& dock) override
    {
        const auto it = docks.find(area);
        if (it == docks.end())
            return false;
        dock = it->second;
        return true;
    }
    int FindIslandAt(int, const qlr::Vector3&) override { return regionIsland; }
    int GetStockpileIsland(const game::UnitOwner*) override { return stockpile; }
    bool PlanNavalPath(NavalBasic& record, const qlr::Vector3& target, bool append, bool issue) override
    {
        plans.push_back({&record, target, append, issue});
        // A planner that made legs leaves them waiting for their search.
        if (makesLegs)
            record.AddPendingLeg(target);
        return true;
    }
    int GetPlayerCount() override { return playerCount; }
    bool IsGameState1() override { return false; }
    TimeWarp GetTimeWarp() override { return warp; }
    void StopTimeWarp(bool arrival) override { warpStops.push_back(arrival); }
    void RaiseGameEvent(const char* name) override { events.push_back(name); }
    void OnCarrierArrived(CarrierBasic&, const qlr::Vector3&, int island) override { arrivals.push_back(island); }
    bool AcceptCarrierArrival(int, int) override { return true; }
    void ShowArrival(int area, bool accepted, bool, unsigned flags) override
    {
        shown.push_back({area, accepted ? flags : 0u});
    }
    void OnBarqueArrived(BarqueBasic& barque) override
    {
        ++barqueArrivals;
        barque.BeginUnloading();
    }
    void UnloadBarque(BarqueBasic&) override { ++unloads; }
    void LoadBarque(BarqueBasic&) override { ++loads; }
    bool GetVisibilityRange(const game::UnitOwner*, const qlr::Vector3&, float& range) override
    {
        range = visibility;
        return hasVisibility;
    }
    float GetWorldTimeSlice() override { return slice; }

    std::map<int, Island> islands;
    std::map<int, DockPoint> docks;
    bool makesLegs = false;
    int regionIsland = -1;
    int stockpile = -1;
    int playerCount = 3;
    TimeWarp warp;
    bool hasVisibility = false;
    float visibility = 0.0f;
    float slice = 1.0f;
    std::vector<Plan> plans;
    std::vector<bool> warpStops;
    std::vector<std::string> events;
    std::vector<int> arrivals;
    std::vector<std::pair<int, unsigned>> shown;
    unsigned barqueArrivals = 0;
    unsigned unloads = 0;
    unsigned loads = 0;
};

// The game's spawn of a record's unit: the ship it was given.
class ShipSpawner : public game::UnitRecordSession {
public:
    game::InteractiveEntity* SpawnUnit(game::EntityBasic&, const qlr::Matrix43&, bool, unsigned, unsigned) override
    {
        ++spawns;
        return ship;
    }
    bool IsLoadingGame() override { return false; }
    bool IsClient() override { return false; }
    bool IsTimeWarp() override { return false; }
    void SendUnitSwitch(game::GameEntity*) override {}
    void QueueRadio(int) override {}
    void RaiseAssemblyResurrect(game::EntityBasic&) override {}
    bool GetIslandCircle(qlr::Instance*, const qlr::Vector3&, qlr::Vector3&, float&) override { return false; }

    game::InteractiveEntity* ship = nullptr;
    unsigned spawns = 0;
};

class NavalMapTest : public InteractiveTest {
protected:
    void SetUp() override
    {
        InteractiveTest::SetUp();
        // The constants as the data hold them (1/32 units): time scale 2,
        // range floor 10 (3.2 on the map), default radar 100 (32 on the
        // map), enemy distance 50 (16 on the map), path tolerances 1 and 2
        // (0.32 and 0.64), arrival distance 0.1 (32 on the map).
        Store({{"Constant",
                {{5679, {{"FloatValue", 2.0f}}},
                 {12710, {{"FloatValue", 10.0f}}},
                 {4163, {{"FloatValue", 100.0f}}},
                 {13922, {{"FloatValue", 50.0f}}},
                 {14024, {{"FloatValue", 1.0f}}},
                 {14025, {{"FloatValue", 2.0f}}},
                 {10989, {{"FloatValue", 0.1f}}}}},
               {"Entity", {{617, {{"DefaultStyle", 11}}}}},
               {"EntityStyle", {{11, {{"Entity", 617}, {"Model", 95}}}}},
               {"Component", {{95, {}}}}});
        previousServices = game::NavalRecordServices::Get();
        previousMap = NavalMapSession::Get();
        game::NavalRecordServices::Choose(&services);
        NavalMapSession::Install(&map);
        map.islands[5] = {qlr::Vector3(0.0f, 0.0f, 0.0f), 40.0f, 1.0f};
        map.islands[7] = {qlr::Vector3(-3.2f, 0.0f, 0.0f), 10.0f, 1.0f};
        map.docks[7] = {qlr::Vector3(-3.0f, 1.0f, 0.0f), 90.0f};
    }
    void TearDown() override
    {
        // The game's own choices go back for the tests that play a session.
        NavalMapSession::Install(previousMap);
        game::NavalRecordServices::Choose(previousServices);
        for (auto& player : game.players)
            player->carrier.reset();
        InteractiveTest::TearDown();
    }
    game::NavalRecordServices* previousServices = nullptr;
    NavalMapSession* previousMap = nullptr;

    std::unique_ptr<MapShip> MakeShip()
    {
        qlr::BaseWorld::MakeCurrent(nullptr);
        auto ship = std::make_unique<MapShip>();
        world->SetCurrent();
        return ship;
    }
    FakePlayer& Player(std::size_t i) { return *game.players[i]; }
    // The player's carrier record, on the map at a point, in play.
    CarrierBasic& GiveCarrier(std::size_t player, const qlr::Vector3& at)
    {
        auto carrier = std::make_unique<CarrierBasic>();
        CarrierBasic& record = *carrier;
        record.SetPlayer(&Player(player));
        record.m_center = at;
        record.SetHealth(1.0f);
        record.ClearFlags(game::EntityBasic::Destroyed);
        record.SetFlags(game::EntityBasic::Active);
        Player(player).carrier = std::move(carrier);
        return record;
    }
    static navaltest::LinearPathFollower& Follower(NavalBasic& record)
    {
        return *static_cast<navaltest::LinearPathFollower*>(record.EnsurePathFollower());
    }

    game::StandInNavalRecordServices services;
    navaltest::LinearFollowers followers;
    FakeMapSession map;
};

TEST_F(NavalMapTest, TravelTimesFollowTheTemplateSpeedAndTheTimeScale)
{
    // estimate(d) = (d / 32) x 100 x 0.001 / speed x 3600 x T, speed 10,
    // T 2: 3.2 map units take 0.1 x 100 x 0.001 / 10 x 3600 x 2 = 7.2.
    auto ship = MakeShip();
    CarrierBasic carrier;
    EXPECT_EQ(carrier.EstimateTravelTime(3.2f), 0.0f) << "no entity";
    carrier.SetEntity(ship.get());
    EXPECT_NEAR(carrier.EstimateTravelTime(3.2f), 7.2f, 1e-4f);
    // From the centre (0, 0) to (3, 4): 5 units, 5 / 32 x 100 x 0.001 / 10
    // x 3600 x 2 = 11.25.
    EXPECT_NEAR(carrier.EstimateTravelTimeTo(qlr::Vector2(3.0f, 4.0f)), 11.25f, 1e-4f);
    ship->speed = 0.0f;
    EXPECT_EQ(carrier.EstimateTravelTime(3.2f), 0.0f) << "no speed";
    ship->speed = 10.0f;

    // The carrier's remaining time: a path of 32 units with a quarter
    // sailed leaves 24: 0.75 x 100 x 0.001 / 10 x 3600 x 2 = 54. An idle
    // follower leaves none.
    EXPECT_EQ(carrier.GetRemainingTravelTime(), 0.0f);
    navaltest::LinearPathFollower& follower = Follower(carrier);
    follower.AddPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
    follower.AddPoint(qlr::Vector3(32.0f, 0.0f, 0.0f));
    carrier.StartPath(1.0f);
    follower.Advance(8.0f, 1.0f);
    EXPECT_NEAR(carrier.GetRemainingTravelTime(), 54.0f, 1e-3f);
    EXPECT_NEAR(carrier.GetPathTime(), 24.0f, 1e-4f) << "the follower's own estimate at speed 1";
    carrier.DetachEntity();
}

TEST_F(NavalMapTest, TheBarqueEstimatesTheLegItIsOn)
{
    // The carrier lies at (6.4, 0), the stockpile island at (-3.2, 0), the
    // barque at the origin. State 1: 6.4 units, 0.2 x 100 x 0.001 / 10 x
    // 3600 x 2 = 14.4. Idle, from the stockpile to the carrier: 9.6 units,
    // 21.6. State 2, to the stockpile: 3.2 units, 7.2. Unloading: none.
    auto ship = MakeShip();
    GiveCarrier(0, qlr::Vector3(6.4f, 0.0f, 0.0f));
    BarqueBasic barque;
    barque.SetPlayer(&Player(0));
    barque.SetEntity(ship.get());
    EXPECT_EQ(barque.GetRemainingTravelTime(), 0.0f) << "no stockpile";
    map.stockpile = 7;
    const struct {
        std::uint32_t state;
        float seconds;
    } cases[] = {
        {BarqueBasic::ToCarrier, 14.4f},
        {BarqueBasic::Idle, 21.6f},
        {BarqueBasic::ToStockpile, 7.2f},
        {BarqueBasic::Unloading, 0.0f},
    };
    for (const auto& c : cases) {
        barque.SetBarqueState(c.state);
        EXPECT_NEAR(barque.GetRemainingTravelTime(), c.seconds, 1e-3f) << c.state;
    }
    barque.DetachEntity();
}

TEST_F(NavalMapTest, RadarRangeIsDoubledOutsideACampaignBeforeTheFloor)
{
    // A new carrier starts with the default range 3200 x 0.01 on the map.
    EXPECT_FLOAT_EQ(CarrierBasic().GetRadarRange(), 32.0f);
    // R = min(visibility, 3200) x 0.01, doubled outside a campaign, never
    // below the floor 320 x 0.01 = 3.2.
    const struct {
        bool campaign;
        bool entity;
        float visibility;
        float radar;
    } cases[] = {
        {true, false, 0.0f, 32.0f},     // no entity: the default range
        {false, false, 0.0f, 64.0f},    // doubled
        {true, true, 1000.0f, 10.0f},   // the weather's range
        {false, true, 1000.0f, 20.0f},
        {true, true, 9000.0f, 32.0f},   // never above the default
        {true, true, 200.0f, 3.2f},     // 2: floored
        {false, true, 200.0f, 4.0f},    // 2 doubled is 4, above the floor
        {false, true, 100.0f, 3.2f},    // 1 doubled is 2: floored
    };
    for (const auto& c : cases) {
        game.campaign = c.campaign;
        map.hasVisibility = true;
        map.visibility = c.visibility;
        auto ship = MakeShip();
        CarrierBasic carrier;
        carrier.SetPlayer(&Player(0));
        carrier.CreateMapObject(-1);
        if (c.entity)
            carrier.SetEntity(ship.get());
        carrier.RequestRefresh();
        carrier.Process();
        EXPECT_NEAR(carrier.GetRadarRange(), c.radar, 1e-4f) << c.campaign << c.entity << c.visibility;
        auto* object = static_cast<game::StandInStrategyMapObject*>(carrier.GetMapObject());
        EXPECT_NEAR(object->radarCircle, c.radar, 1e-4f);
        carrier.DetachEntity();
    }
    game.campaign = false;
}

TEST_F(NavalMapTest, FuelRangeMovesTowardsItsValueOverTheTimeSliceAboveTheFloor)
{
    CarrierBasic carrier;
    carrier.CreateMapObject(-1);
    carrier.SetFuelRangeValue(10.0f);
    map.slice = 0.25f;
    carrier.SetFuelRange(30.0f, false);
    EXPECT_FLOAT_EQ(carrier.GetFuelRange(), 15.0f) << "a quarter of the way";
    carrier.SetFuelRange(0.0f, false);
    EXPECT_FLOAT_EQ(carrier.GetFuelRange(), 11.25f);
    carrier.SetFuelRangeValue(4.0f);
    carrier.SetFuelRange(0.0f, false);
    EXPECT_FLOAT_EQ(carrier.GetFuelRange(), 3.2f) << "the floor";
    map.slice = 5.0f;
    carrier.SetFuelRange(20.0f, false);
    EXPECT_FLOAT_EQ(carrier.GetFuelRange(), 20.0f) << "a long slice goes all the way, not past it";
    EXPECT_FLOAT_EQ(static_cast<game::StandInStrategyMapObject*>(carrier.GetMapObject())->rangeCircle, 20.0f);
}

TEST_F(NavalMapTest, TheEnemyCarrierIsReportedOnceWhenItComesAndOnceWhenItGoes)
{
    // The enemy distance is 16 map units: the enemy comes from 30 to 10,
    // stays, and goes back to 20.
    Player(1).local = true;
    CarrierBasic& own = GiveCarrier(1, qlr::Vector3(0.0f, 0.0f, 0.0f));
    own.CreateMapObject(-1);
    CarrierBasic& enemy = GiveCarrier(2, qlr::Vector3(30.0f, 0.0f, 0.0f));
    map.warp.running = true;
    const float path[] = {30.0f, 10.0f, 12.0f, 5.0f, 20.0f, 40.0f};
    for (float x : path) {
        enemy.m_center = qlr::Vector3(x, 0.0f, 0.0f);
        own.Process();
    }
    EXPECT_EQ(map.events, (std::vector<std::string>{"carrierenemydetected", "carrierenemyleaved"}));
    EXPECT_EQ(map.warpStops.size(), 3u) << "the time warp stops while the enemy is near";
    EXPECT_FALSE(own.IsEnemyDetected());

    // A dead or destroyed enemy is never near.
    enemy.m_center = qlr::Vector3(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(own.IsEnemyNear());
    enemy.SetHealth(0.0f);
    EXPECT_FALSE(own.IsEnemyNear());
    enemy.SetHealth(1.0f);
    enemy.MarkDestroyed();
    EXPECT_FALSE(own.IsEnemyNear());

    // The other side's carrier sees the controlled player's near, but only
    // the local player hears of it.
    enemy.ClearFlags(game::EntityBasic::Destroyed);
    enemy.SetHealth(1.0f);
    enemy.CreateMapObject(-1);
    map.events.clear();
    enemy.Process();
    EXPECT_TRUE(enemy.IsEnemyNear());
    EXPECT_TRUE(map.events.empty());
    EXPECT_FALSE(enemy.IsEnemyDetected());
}

TEST_F(NavalMapTest, TheBarqueShuttlesBetweenTheCarrierAndTheStockpile)
{
    // The carrier lies at (1000, 0) off island 5 at the origin; the barque
    // sets off from the stockpile island 7 with a world slice of 1 second.
    // The log tells each change of its state once.
    LogCapture log;
    Player(0).local = true;
    CarrierBasic& carrier = GiveCarrier(0, qlr::Vector3(1000.0f, 0.0f, 0.0f));
    carrier.SetIsland(5);
    map.stockpile = 7;
    BarqueBasic barque;
    barque.SetPlayer(&Player(0));
    barque.CreateMapObject(-1);
    barque.SetIsland(7);

    // 0 -> 1: loaded at the stockpile it sets off from, planned to 75
    // units before the carrier on its island's side; a re-plan on the way
    // loads nothing more.
    barque.SendToCarrier();
    EXPECT_EQ(map.loads, 1u);
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::ToCarrier);
    ASSERT_EQ(map.plans.size(), 1u);
    EXPECT_EQ(map.plans[0].target, qlr::Vector3(925.0f, 0.0f, 0.0f));
    EXPECT_FALSE(map.plans[0].append);
    EXPECT_FALSE(map.plans[0].issue);

    // Short of the carrier (81 away, it lies still: 80 counts) the re-plan
    // timer goes to 0 and the next step plans again, with the timer back
    // at 3.
    barque.m_center = qlr::Vector3(919.0f, 0.0f, 0.0f);
    barque.Process();
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::ToCarrier);
    EXPECT_EQ(barque.GetReplanTimer(), 0.0f);
    barque.Process();
    EXPECT_EQ(map.plans.size(), 2u);
    EXPECT_EQ(barque.GetReplanTimer(), 3.0f);
    EXPECT_EQ(map.loads, 1u);

    // Within 80 of a still carrier it arrives: the game's arrival makes
    // the local player's barque unload for 5 seconds.
    barque.m_center = qlr::Vector3(921.0f, 0.0f, 0.0f);
    barque.Process();
    EXPECT_EQ(map.barqueArrivals, 1u);
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::Unloading);
    EXPECT_EQ(barque.GetUnloadTimer(), 5.0f);
    EXPECT_EQ(barque.GetReplanTimer(), 2.0f) << "the arrival step counted the timer down";

    // 3 -> 2 after five seconds: unloaded, at the carrier's island, sent
    // to the stockpile's dock point, with a leg waiting for its search.
    map.makesLegs = true;
    for (int second = 0; second < 4; ++second)
        barque.Process();
    EXPECT_EQ(map.unloads, 0u);
    barque.Process();
    EXPECT_EQ(map.unloads, 1u);
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::ToStockpile);
    EXPECT_EQ(barque.GetIsland(), 5);
    ASSERT_EQ(map.plans.size(), 3u);
    EXPECT_EQ(map.plans[2].target, qlr::Vector3(-3.0f, 1.0f, 0.0f));
    EXPECT_TRUE(map.plans[2].issue);

    // 2 -> 0 once no legs wait for a search and the follower is idle: the
    // game loads it at the stockpile.
    ASSERT_EQ(barque.GetPendingLegs().size(), 1u);
    barque.Process();
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::ToStockpile);
    barque.GetPendingLegs().clear();
    barque.Process();
    EXPECT_EQ(barque.GetBarqueState(), BarqueBasic::Idle);
    EXPECT_EQ(map.loads, 2u);

    // Idle away from the stockpile island it sets off unloaded; while the
    // owner has none it is loaded wherever it sets off.
    barque.SetIsland(5);
    barque.SendToCarrier();
    EXPECT_EQ(map.loads, 2u);
    barque.SetBarqueState(BarqueBasic::Idle);
    map.stockpile = -1;
    barque.SendToCarrier();
    EXPECT_EQ(map.loads, 3u);
    std::vector<std::string> states;
    for (const std::string& line : log.lines)
        if (line.rfind("0 Barque state ", 0) == 0)
            states.push_back(line.substr(2));
    EXPECT_EQ(states, (std::vector<std::string>{"Barque state 0 -> 1 (to the carrier)", "Barque state 1 -> 0 (idle)",
                                                "Barque state 0 -> 3 (unloading)", "Barque state 3 -> 2 (to the stockpile)",
                                                "Barque state 2 -> 0 (idle)", "Barque state 0 -> 1 (to the carrier)",
                                                "Barque state 0 -> 1 (to the carrier)"}));
}

TEST_F(NavalMapTest, ABarqueArrivesFartherFromACruisingCarrier)
{
    // 300 from a carrier that cruises, 80 from one that lies still.
    const struct {
        bool cruising;
        float distance;
        bool arrives;
    } cases[] = {
        {true, 299.0f, true}, {true, 301.0f, false}, {false, 79.0f, true}, {false, 81.0f, false}, {false, 299.0f, false},
    };
    for (const auto& c : cases) {
        CarrierBasic& carrier = GiveCarrier(0, qlr::Vector3(0.0f, 0.0f, 0.0f));
        carrier.SetIsland(5);
        if (c.cruising) {
            Follower(carrier).AddPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
            Follower(carrier).AddPoint(qlr::Vector3(0.0f, 500.0f, 0.0f));
            carrier.StartPath(1.0f);
        }
        BarqueBasic barque;
        barque.SetPlayer(&Player(0));
        barque.SetBarqueState(BarqueBasic::ToCarrier);
        barque.SetIsland(9);
        barque.m_center = qlr::Vector3(c.distance, 0.0f, 0.0f);
        map.barqueArrivals = 0;
        barque.Process();
        EXPECT_EQ(map.barqueArrivals == 1, c.arrives) << c.cruising << " " << c.distance;
    }
}

TEST_F(NavalMapTest, PassedPathPointsAreTakenOffAsTheShipSails)
{
    // The first point lies at the ship; it is taken off in the step in
    // which the distance first grows. A point at 0,0,0 is passed at once.
    auto ship = MakeShip();
    BarqueBasic barque;
    barque.SetEntity(ship.get());
    barque.SetPathState(NavalBasic::PathStraight);
    barque.GetPath() = {qlr::Vector3(100.0f, 0.0f, 0.0f), qlr::Vector3(200.0f, 0.0f, 0.0f)};
    barque.m_center = qlr::Vector3(100.0f, 0.0f, 0.0f);
    barque.Process();
    EXPECT_EQ(barque.GetPath().size(), 2u) << "distance 0: still approaching";
    barque.Process();
    EXPECT_EQ(barque.GetPath().size(), 2u) << "unchanged distance";
    barque.m_center = qlr::Vector3(101.0f, 0.0f, 0.0f);
    barque.Process();
    ASSERT_EQ(barque.GetPath().size(), 1u) << "the distance grew";
    EXPECT_FLOAT_EQ(barque.GetBestDistance(), 99.0f) << "the next point is measured at once";

    barque.GetPath() = {qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(300.0f, 0.0f, 0.0f)};
    barque.SetBestDistance(-1.0f);
    barque.Process();
    ASSERT_EQ(barque.GetPath().size(), 1u) << "a point at the origin counts as passed";
    EXPECT_EQ(barque.GetPath()[0].x, 300.0f);

    // With the path gone the route's first entry is next: passed, it takes
    // the ship's place and the route is processed on (a straight entry
    // that stays: its point becomes the path, the entry turns searched).
    barque.GetPath().clear();
    barque.AddRouteEntry(qlr::Vector3(50.0f, 0.0f, 0.0f), NavalBasic::RouteStraightThenSearch);
    barque.m_center = qlr::Vector3(50.0f, 0.0f, 0.0f);
    barque.SetBestDistance(-1.0f);
    barque.Process();
    EXPECT_EQ(barque.GetRouteEntries()[0].kind, NavalBasic::RouteStraightThenSearch) << "still approaching";
    barque.m_center = qlr::Vector3(52.0f, 0.0f, 0.0f);
    barque.Process();
    ASSERT_EQ(barque.GetRouteEntries().size(), 1u);
    EXPECT_EQ(barque.GetRouteEntries()[0].kind, NavalBasic::RouteSearch);
    EXPECT_EQ(barque.GetRouteEntries()[0].position, qlr::Vector3(52.0f, 0.0f, 0.0f));
    EXPECT_EQ(barque.GetPath(), (std::vector<qlr::Vector3>{qlr::Vector3(52.0f, 0.0f, 0.0f)}));

    // A route entry at the map's origin with the ship there is passed over
    // and over: the step ends all the same.
    barque.GetPath().clear();
    barque.m_center = qlr::Vector3(0.0f, 0.0f, 0.0f);
    barque.GetRouteEntries()[0].position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    barque.SetPathState(NavalBasic::PathStraight);
    barque.Process();
    ASSERT_FALSE(barque.GetRouteEntries().empty());
    EXPECT_EQ(barque.GetRouteEntries()[0].position, qlr::Vector3(0.0f, 0.0f, 0.0f));
    barque.DetachEntity();
}

TEST_F(NavalMapTest, ThePathFollowerMovesTheCarrierToItsTargetIsland)
{
    // The follower sails 2 map units a strategic second; the time scale 2
    // halves the step. At the end of the path at the target island the
    // arrival is raised once.
    game.strategicStep = 4.0f;
    auto ship = MakeShip();
    CarrierBasic carrier;
    carrier.SetPlayer(&Player(0));
    carrier.CreateMapObject(-1);
    carrier.SetEntity(ship.get());
    carrier.SetIsland(5);
    carrier.SetStrategyTarget(5);
    navaltest::LinearPathFollower& follower = Follower(carrier);
    follower.AddPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
    follower.AddPoint(qlr::Vector3(6.0f, 0.0f, 0.0f));
    carrier.StartPath(2.0f);
    auto* object = static_cast<game::StandInStrategyMapObject*>(carrier.GetMapObject());
    EXPECT_TRUE(object->flags & NavalBasic::MapFollowing);
    carrier.Process();
    EXPECT_FLOAT_EQ(carrier.GetCenter().x, 4.0f);
    EXPECT_TRUE(carrier.IsCruising());
    EXPECT_TRUE(map.arrivals.empty());
    carrier.Process();
    EXPECT_FLOAT_EQ(carrier.GetCenter().x, 6.0f);
    EXPECT_FALSE(carrier.IsCruising());
    EXPECT_FALSE(object->flags & NavalBasic::MapFollowing);
    EXPECT_EQ(ship->sailsStopped, 1u);
    EXPECT_EQ(map.arrivals, (std::vector<int>{5}));
    carrier.Process();
    carrier.Process();
    EXPECT_EQ(map.arrivals.size(), 1u) << "raised once";
    EXPECT_EQ(carrier.GetStrategyTarget(), -1);

    // A destination reached while the other side's carrier is at another
    // island only forgets the destination and the target.
    GiveCarrier(1, qlr::Vector3(50.0f, 0.0f, 0.0f)).SetIsland(7);
    carrier.SetStrategyTarget(5);
    carrier.SetDestination(qlr::Vector3(6.5f, 0.0f, 0.0f));
    carrier.ArriveAtIsland();
    EXPECT_EQ(map.arrivals.size(), 1u);
    EXPECT_EQ(carrier.GetStrategyTarget(), -1);
    EXPECT_EQ(carrier.GetDestination(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    carrier.DetachEntity();
}

TEST_F(NavalMapTest, ACarrierWhoseSailsStopItsRecordStillArrivesAtTheEndOfItsPath)
{
    // The carrier takes its sails in at the end of the path and so stops
    // its record, forgetting where it was sent; the island it sailed for is
    // still the one it arrives at, once.
    game.strategicStep = 4.0f;
    auto ship = MakeShip();
    CarrierBasic carrier;
    ship->stops = &carrier;
    carrier.SetPlayer(&Player(0));
    carrier.CreateMapObject(-1);
    carrier.SetEntity(ship.get());
    carrier.SetIsland(5);
    carrier.SetStrategyTarget(5);
    carrier.GetRouteEntries().push_back({qlr::Vector3(4.0f, 0.0f, 0.0f), 0});
    navaltest::LinearPathFollower& follower = Follower(carrier);
    follower.AddPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
    follower.AddPoint(qlr::Vector3(2.0f, 0.0f, 0.0f));
    carrier.StartPath(2.0f);
    carrier.Process();
    EXPECT_EQ(ship->sailsStopped, 1u);
    EXPECT_TRUE(carrier.GetRouteEntries().empty()) << "the stop cleared the route";
    EXPECT_EQ(map.arrivals, (std::vector<int>{5}));
    EXPECT_EQ(carrier.GetStrategyTarget(), -1);
    carrier.Process();
    EXPECT_EQ(map.arrivals.size(), 1u) << "raised once";
    carrier.DetachEntity();
}

TEST_F(NavalMapTest, ACarrierThatTookItsRecordInTheWorldSailsTheRouteItIsGiven)
{
    // The carrier's entity took its record where it stood in the world: the
    // record has no map object. A route given then puts the record on the
    // map where the entity is and the strategic step sails it from there.
    game.strategicStep = 4.0f;
    auto ship = MakeShip();
    ship->SetOrigin(qlr::Vector3(1.0f, 2.0f, 0.0f));
    CarrierBasic carrier;
    carrier.SetPlayer(&Player(0));
    carrier.SetEntity(ship.get());
    ASSERT_EQ(carrier.GetMapObject(), nullptr);
    carrier.AddRouteEntry(qlr::Vector3(9.0f, 2.0f, 0.0f), NavalBasic::RouteStraight);
    carrier.AddRouteEntry(qlr::Vector3(9.0f, 8.0f, 0.0f), NavalBasic::RouteStraight);
    ASSERT_TRUE(carrier.ProcessRoute());
    ASSERT_NE(carrier.GetMapObject(), nullptr);
    EXPECT_EQ(carrier.GetMapObject()->GetPosition(), qlr::Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(Follower(carrier).GetPoints().front(), qlr::Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_TRUE(carrier.IsCruising());
    // 1 map unit a strategic second, the step of 4 halved by the time scale.
    carrier.Process();
    EXPECT_EQ(carrier.GetCenter(), qlr::Vector3(3.0f, 2.0f, 0.0f));

    // A record that has its map object keeps it where it is.
    const auto* object = carrier.GetMapObject();
    carrier.AddRouteEntry(qlr::Vector3(0.0f, 2.0f, 0.0f), NavalBasic::RouteStraight);
    carrier.AddRouteEntry(qlr::Vector3(0.0f, 5.0f, 0.0f), NavalBasic::RouteStraight);
    ASSERT_TRUE(carrier.ProcessRoute());
    EXPECT_EQ(carrier.GetMapObject(), object);
    EXPECT_EQ(Follower(carrier).GetPoints().front(), qlr::Vector3(3.0f, 2.0f, 0.0f));
    carrier.DetachEntity();
}

TEST_F(NavalMapTest, OrdersPlanANavalPathOnlyWhereThereIsSomewhereToGo)
{
    BarqueBasic barque;
    barque.SetPlayer(&Player(0));
    barque.SendToIsland(7);
    EXPECT_TRUE(map.plans.empty()) << "no map object";
    barque.CreateMapObject(-1);
    barque.SendToIsland(5);
    EXPECT_TRUE(map.plans.empty()) << "an island without dock points";
    barque.SendToStockpile();
    EXPECT_TRUE(map.plans.empty()) << "no stockpile";
    barque.SendToIsland(7);
    ASSERT_EQ(map.plans.size(), 1u);
    EXPECT_TRUE(map.plans[0].issue);

    // A carrier on its island's place goes to the carrier itself.
    GiveCarrier(0, qlr::Vector3(0.0f, 0.0f, 0.0f)).SetIsland(5);
    barque.SendToCarrier();
    ASSERT_EQ(map.plans.size(), 2u);
    EXPECT_EQ(map.plans[1].target, qlr::Vector3(0.0f, 0.0f, 0.0f));

    // A stop clears the route and the path of a cruising ship only, unless
    // forced; the carrier's forced stop forgets its target too.
    CarrierBasic& carrier = *static_cast<CarrierBasic*>(Player(0).carrier.get());
    carrier.AddRouteEntry(qlr::Vector3(1.0f, 1.0f, 0.0f), 0);
    carrier.SetStrategyTarget(7);
    carrier.Stop(false);
    EXPECT_EQ(carrier.GetRouteEntries().size(), 1u);
    carrier.Stop(true);
    EXPECT_TRUE(carrier.GetRouteEntries().empty());
    EXPECT_EQ(carrier.GetStrategyTarget(), -1);
}

TEST_F(NavalMapTest, ShipsSpawnOnTheirOwnSideOfTheIsland)
{
    // Owner 10 of 3 players: 10 x pi / 3; the offset is (sin, cos) x scale
    // x 960.
    BarqueBasic barque;
    EXPECT_EQ(barque.GetSpawnAngle(), 0.0f) << "no owner";
    barque.SetPlayer(&Player(1));
    const float angle = barque.GetSpawnAngle();
    EXPECT_NEAR(angle, 10.0f * 3.1415927f / 3.0f, 1e-5f);
    const qlr::Vector2 offset = NavalBasic::GetSpawnOffset(angle, 0.5f);
    EXPECT_NEAR(offset.x, std::sin(angle) * 480.0f, 1e-3f);
    EXPECT_NEAR(offset.y, std::cos(angle) * 480.0f, 1e-3f);
}

TEST_F(NavalMapTest, ACarrierNearItsPathLineIsWithinItsOwnTolerance)
{
    // Tolerances 0.32 for the barque and 0.64 for the carrier; no line:
    // near.
    CarrierBasic carrier;
    BarqueBasic barque;
    EXPECT_TRUE(carrier.IsNearPath(qlr::Vector2(50.0f, 50.0f)));
    for (NavalBasic* record : {static_cast<NavalBasic*>(&carrier), static_cast<NavalBasic*>(&barque)})
        record->MakePathLine().points = {qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(10.0f, 0.0f, 0.0f)};
    EXPECT_TRUE(carrier.IsNearPath(qlr::Vector2(5.0f, 0.5f)));
    EXPECT_FALSE(barque.IsNearPath(qlr::Vector2(5.0f, 0.5f)));
    EXPECT_TRUE(barque.IsNearPath(qlr::Vector2(5.0f, 0.3f)));
    EXPECT_FALSE(carrier.IsNearPath(qlr::Vector2(10.7f, 0.0f))) << "past the line's end";
}

TEST_F(NavalMapTest, ThePlayersBarqueNativesGoByItsBarqueRecord)
{
    // No barque record: no estimate. With one bound for the stockpile 3.2
    // units away: 0.1 x 100 x 0.001 / 10 x 3600 x 2 = 7.2.
    VHPlayer bare(3, "Bare");
    EXPECT_EQ(bare.EstimateBarqueArrivalTime(), 0.0f);
    bare.SpawnBarque();
    EXPECT_TRUE(bare.GetSwitch(VHPlayer::SwitchBarqueSent));

    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    auto* barque = dynamic_cast<BarqueBasic*>(player.GetBarqueBasic());
    ASSERT_NE(barque, nullptr);
    auto ship = MakeShip();
    barque->SetEntity(ship.get());
    map.stockpile = 7;
    barque->SetBarqueState(BarqueBasic::ToStockpile);
    EXPECT_NEAR(player.EstimateBarqueArrivalTime(), 7.2f, 1e-4f);
    EXPECT_FALSE(player.GetSwitch(VHPlayer::SwitchBarqueSent));
    barque->DetachEntity();
}

// The side's barque, when it appears idle, sets off for the carrier (75
// units short of it on its island's side); one that appears under way to
// the stockpile keeps its course.
TEST_F(NavalMapTest, TheSidesBarqueSetsOffForTheCarrierOnlyWhenItAppearsIdle)
{
    auto ship = MakeShip();
    ShipSpawner spawner;
    spawner.ship = ship.get();
    game::UnitRecordSession::Install(&spawner);
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    game::EntityBasic* carrier = player.GetCarrierBasic();
    auto* barque = dynamic_cast<BarqueBasic*>(player.GetBarqueBasic());
    ASSERT_NE(carrier, nullptr);
    ASSERT_NE(barque, nullptr);
    carrier->m_center = qlr::Vector3(1000.0f, 0.0f, 0.0f);
    carrier->SetIsland(5);
    barque->SetIsland(5);

    player.SpawnBarque();
    EXPECT_EQ(spawner.spawns, 1u);
    EXPECT_TRUE(player.GetSwitch(VHPlayer::SwitchBarqueSent));
    EXPECT_EQ(barque->GetBarqueState(), BarqueBasic::ToCarrier);
    ASSERT_EQ(map.plans.size(), 1u);
    EXPECT_EQ(map.plans[0].target, qlr::Vector3(925.0f, 0.0f, 0.0f));

    barque->SetBarqueState(BarqueBasic::ToStockpile);
    player.SpawnBarque();
    EXPECT_EQ(spawner.spawns, 2u);
    EXPECT_EQ(barque->GetBarqueState(), BarqueBasic::ToStockpile);
    EXPECT_EQ(map.plans.size(), 1u);

    // A spawn the game refuses sends nothing.
    spawner.ship = nullptr;
    barque->DetachEntity();
    barque->SetBarqueState(BarqueBasic::Idle);
    player.SpawnBarque();
    EXPECT_EQ(barque->GetBarqueState(), BarqueBasic::Idle);
    EXPECT_EQ(map.plans.size(), 1u);
    game::UnitRecordSession::Install(nullptr);
}

TEST_F(NavalMapTest, ABarqueSpawnsBesideItsIslandOnItsOwnersSide)
{
    // Owner 10 of 3 players: the angle 10 pi / 3, the offset (sin, cos) x
    // 960 from island 5 at the origin; new to the map it is turned towards
    // the island and its map object marked placed (0x90: spawned 16 and a
    // barque's 128); bound for the carrier, it plans again at once.
    auto ship = MakeShip();
    ShipSpawner spawner;
    spawner.ship = ship.get();
    game::UnitRecordSession::Install(&spawner);
    map.islands[5].spawnScale = 0.5f;
    BarqueBasic barque;
    barque.SetPlayer(&Player(1));
    barque.SetIsland(5);
    barque.SetBarqueState(BarqueBasic::ToCarrier);
    barque.SetFuel(0.25f);
    ASSERT_EQ(identity::SerialOf(barque.SpawnEntity(qlr::Matrix43(true), false, false, false, false)),
              identity::SerialOf(ship.get()));
    game::UnitRecordSession::Install(nullptr);

    const float angle = 10.0f * 3.1415927f / 3.0f;
    const qlr::Vector3 point(std::sin(angle) * 480.0f, std::cos(angle) * 480.0f, 0.0f);
    EXPECT_NEAR(barque.GetCenter().x, point.x, 1e-2f);
    EXPECT_NEAR(barque.GetCenter().y, point.y, 1e-2f);
    float towards = std::atan2(-point.y, -point.x) * 180.0f / 3.1415927f;
    if (towards < 0.0f)
        towards += 360.0f;
    EXPECT_NEAR(barque.GetMapHeading(), towards, 1e-3f);
    const auto* object = static_cast<const game::StandInStrategyMapObject*>(barque.GetMapObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->flags, 0x90u);
    EXPECT_NEAR(ship->GetOrigin().x, point.x, 1e-2f) << "the ship is placed there too";
    EXPECT_TRUE(barque.IsActive());
    EXPECT_FALSE(barque.IsDestroyed());
    EXPECT_EQ(barque.GetFuel(), 1.0f) << "a full tank for a barque new to the map";
    EXPECT_TRUE(barque.IsReplanRequested());

    // Spawned again with its map object it keeps its place.
    barque.m_center = qlr::Vector3(7.0f, 8.0f, 0.0f);
    static_cast<game::StandInStrategyMapObject*>(barque.GetMapObject())->position = barque.m_center;
    barque.SetFuel(0.5f);
    game::UnitRecordSession::Install(&spawner);
    barque.SpawnEntity(qlr::Matrix43(true), false, false, false, false);
    game::UnitRecordSession::Install(nullptr);
    EXPECT_EQ(barque.GetCenter(), qlr::Vector3(7.0f, 8.0f, 0.0f));
    EXPECT_EQ(barque.GetFuel(), 0.5f);
    barque.DetachEntity();
}

TEST_F(NavalMapTest, TheLocalCarrierIsPromptedOnceForEachIslandItComesTo)
{
    // In a campaign the local player's still carrier at island 7 (not the
    // current island, no destination) arrives: the arrival is shown once,
    // not in every step; a new target asks again.
    game.campaign = true;
    game.currentIsland = 5;
    Player(1).local = true;
    CarrierBasic& carrier = GiveCarrier(1, qlr::Vector3(-3.0f, 0.0f, 0.0f));
    carrier.CreateMapObject(-1);
    carrier.SetIsland(7);
    carrier.Process();
    carrier.Process();
    ASSERT_EQ(map.shown.size(), 1u);
    EXPECT_EQ(map.shown[0], (std::pair<int, unsigned>{7, 0x30060u}));
    EXPECT_TRUE(carrier.IsDockingPrompted());
    carrier.SetStrategyTarget(5);
    carrier.Process();
    EXPECT_EQ(map.shown.size(), 2u);

    // At the current island nothing is shown; a time warp aimed there stops
    // once the carrier is docked.
    map.shown.clear();
    carrier.SetIsland(5);
    map.warp = {true, false, 5};
    carrier.m_center = qlr::Vector3(10.0f, 0.0f, 0.0f);
    carrier.Process();
    EXPECT_TRUE(map.shown.empty());
    EXPECT_EQ(map.warpStops, (std::vector<bool>{false}));
    game.campaign = false;
}

// The game's follower of a naval record: the record's points become a
// route that the ship's NavalVehicle row sails (Acc 50 a second up to Speed
// 100, SlowSpeed 25 without fuel, Dcc 2), turning the record's map heading
// toward the route; a ship turned 30 degrees or more away does not move
// until it has turned, and the end is reached under Dcc.
TEST_F(NavalMapTest, TheRouteFollowerSailsTheRecordByItsShipsRow)
{
    CNavalVehicleTemplate row{};
    row.ID = 1;
    row.Speed = 100.0f;
    row.SlowSpeed = 25.0f;
    row.Acc = 50.0f;
    row.Dcc = 2.0f;
    const struct Case {
        const char* what;
        bool withRow;
        float fuel;
        float heading;
        bool arrives;
        float topSpeed;
    } cases[] = {
        {"no row: it never moves", false, 1.0f, 0.0f, false, 0.0f},
        {"fuelled, along the route", true, 1.0f, 0.0f, true, 100.0f},
        {"out of fuel: slow", true, 0.0f, 0.0f, true, 25.0f},
        {"turned away: it turns first", true, 1.0f, 90.0f, true, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ship = MakeShip();
        ship->row = c.withRow ? &row : nullptr;
        CarrierBasic carrier;
        carrier.SetEntity(ship.get());
        carrier.SetFuel(c.fuel);
        carrier.SetMapHeading(c.heading);
        strategymap::NavalRouteFollower follower(carrier);
        follower.Reserve(3);
        follower.SetStart(qlr::Vector3(0.0f, 0.0f, 0.0f));
        follower.AddPoint(qlr::Vector3(0.0005f, 0.0f, 0.0f));
        follower.AddPoint(qlr::Vector3(120.0f, 0.0f, 0.0f));
        EXPECT_EQ(follower.GetRouteFollower().GetRoute().GetControlCount(), 2) << "a point within 0.001 is one";
        follower.Start();
        ASSERT_TRUE(follower.IsMoving());
        ASSERT_TRUE(follower.GetRouteFollower().GetRoute().IsBuilt());

        follower.Advance(0.1f, 1.0f);
        if (c.heading >= 30.0f)
            EXPECT_EQ(follower.GetProgress(), 0.0f) << "a ship turned 30 degrees away stands";
        float fastest = follower.GetSpeed();
        int steps = 1;
        for (; steps < 5000 && follower.IsMoving(); ++steps) {
            follower.Advance(0.1f, 1.0f);
            fastest = std::max(fastest, follower.GetSpeed());
        }
        EXPECT_EQ(!follower.IsMoving(), c.arrives) << steps << " steps";
        EXPECT_LE(fastest, c.topSpeed);
        if (!c.arrives) {
            EXPECT_EQ(follower.GetPosition(), qlr::Vector3(0.0f, 0.0f, 0.0f));
            carrier.DetachEntity();
            continue;
        }
        EXPECT_EQ(fastest, c.topSpeed) << "it came up to its top speed";
        EXPECT_NEAR(follower.GetPosition().x, 120.0f, 1e-3f);
        EXPECT_NEAR(follower.GetPosition().y, 0.0f, 1e-3f);
        EXPECT_NEAR(AngleValue::Delta(carrier.GetMapHeading(), 0.0f), 0.0f, 1e-3f) << "the route's heading at its end";
        EXPECT_FALSE(follower.HasPath()) << "a finished route is freed";
        carrier.DetachEntity();
    }
}

// The follower's block is the route follower's record; one read back while
// its route was built is under way where the saved one was.
TEST_F(NavalMapTest, ASavedRouteFollowerReadsBackUnderWay)
{
    CNavalVehicleTemplate row{};
    row.ID = 1;
    row.Speed = 100.0f;
    row.Acc = 50.0f;
    row.Dcc = 2.0f;
    auto ship = MakeShip();
    ship->row = &row;
    CarrierBasic carrier;
    carrier.SetEntity(ship.get());
    carrier.SetFuel(1.0f);
    strategymap::NavalRouteFollower saved(carrier);
    saved.Reserve(2);
    saved.SetStart(qlr::Vector3(0.0f, 0.0f, 0.0f));
    saved.AddPoint(qlr::Vector3(80.0f, 0.0f, 0.0f));
    saved.Start();
    for (int i = 0; i < 20; ++i)
        saved.Advance(0.1f, 1.0f);
    ASSERT_TRUE(saved.IsMoving());
    ASSERT_GT(saved.GetProgress(), 0.0f);

    if (!qlr::SerializeFactory::IsRegistered("FollowerRecord"))
        qlr::SerializeFactory::Register("FollowerRecord", [](qlr::uint, const char*) -> void* { return nullptr; });
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* previousStrings = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        static const int object = 0;
        out.BeginObject(qlr::MakeTypeCode('F', 'O', 'L', 'L'), "FollowerRecord", &object);
        saved.Write(out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    strategymap::NavalRouteFollower read(carrier);
    struct Reader : qlr::SerializeInputAdapter {
        Reader(qlr::CInputStream* s, qlr::StaticBuffer* pool, strategymap::NavalRouteFollower& f)
            : qlr::SerializeInputAdapter(qlr::MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, s, pool), target(f)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override { return &target; }
        void RestoreObject(void*, qlr::uint, const char*) override { ok = target.Read(*this); }
        strategymap::NavalRouteFollower& target;
        bool ok = false;
    };
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(&input, pool.get(), read);
    const bool made = reader.IsValid() && reader.CreateAllObjects();
    if (made)
        reader.RestoreAllObjects();
    qlr::g_pStatic = previousStrings;
    ASSERT_TRUE(made && reader.ok);
    EXPECT_TRUE(read.IsMoving());
    EXPECT_EQ(read.GetProgress(), saved.GetProgress());
    EXPECT_EQ(read.GetSpeed(), saved.GetSpeed());
    // Its place is the route's at the progress read.
    strategymap::StrategicRoute route = saved.GetRouteFollower().GetRoute();
    EXPECT_EQ(read.GetPosition(), route.PositionAt(saved.GetProgress()));
    carrier.DetachEntity();
}

} // namespace
