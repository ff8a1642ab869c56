// The carrier's script natives and its island operations, on a carrier
// whose game services record what it asks: deploy orders answer their
// place in the list, the island and dock point operations go through the
// islands the test lays out, the repair zones answer by their index's
// kind (none past the ten), and the telemetry is the record's radar range
// in world units.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"
#include "support/recording_carrier_game_services.h"
#include "carrier_bench.h"
#include "support/identity.h"
#include "support/memory_save.h"

namespace {

using carrier_test::BenchCarrier;
using game::Carrier;
using NativeIslands = testsupport::RecordingCarrierGameServices;

// Objects the natives pass on and compare, never read: each a tag of its
// own value, which tells the test which one it sees.
qlr::Instance* CarrierHandle(int& tag)
{
    return reinterpret_cast<qlr::Instance*>(&tag);
}

// The value of the tag behind a handle; 0 for none.
int TagOf(const qlr::Instance* handle)
{
    return handle ? *reinterpret_cast<const int*>(handle) : 0;
}

// The game's answer to where an island lies: one island, its circle
// around the centre given.
class CarrierHarbourSession : public game::UnitRecordSession {
public:
    game::InteractiveEntity* SpawnUnit(game::EntityBasic&, const qlr::Matrix43&, bool, unsigned, unsigned) override
    {
        return nullptr;
    }
    bool IsLoadingGame() override { return false; }
    bool IsClient() override { return false; }
    bool IsTimeWarp() override { return false; }
    void SendUnitSwitch(game::GameEntity*) override {}
    void QueueRadio(int) override {}
    void RaiseAssemblyResurrect(game::EntityBasic&) override {}
    bool GetIslandCircle(qlr::Instance* island, const qlr::Vector3&, qlr::Vector3& centre, float& radius) override
    {
        if (island && TagOf(island) != TagOf(object))
            return false;
        centre = qlr::Vector3(0.0f, 0.0f, 0.0f);
        radius = 100.0f;
        return true;
    }
    qlr::Instance* object = nullptr;
};

class CarrierNativesTest : public carrier_test::CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        game::CarrierGameServices::Install(&services);
        carrier = MakeCarrier();
        side = game.players[1].get();
        other = game.players[2].get();
    }
    void TearDown() override
    {
        game::UnitRecordSession::Install(nullptr);
        carrier.reset();
        game::CarrierGameServices::Install(nullptr);
        CarrierTest::TearDown();
    }
    // An island of the area with dock points (name, side, position).
    NativeIslands::Island& AddIsland(int& tag, int area, const game::UnitOwner* owner = nullptr)
    {
        NativeIslands::Island island;
        island.object = CarrierHandle(tag);
        island.area = area;
        island.owner = owner;
        services.islands.push_back(island);
        return services.islands.back();
    }
    static void AddDockPoint(NativeIslands::Island& island, int& tag, const char* name, const game::UnitOwner* owner,
                             const qlr::Vector3& at)
    {
        island.dockPoints.push_back({CarrierHandle(tag), name, owner, at});
    }
    std::vector<unsigned char> Saved() { return MemorySave::WriteRecord(*carrier); }

    NativeIslands services;
    std::unique_ptr<BenchCarrier> carrier;
    game::UnitOwner* side = nullptr;
    game::UnitOwner* other = nullptr;
    int islandA = 1, islandB = 2, pointA = 3, pointB = 4, pointC = 5;
};

TEST_F(CarrierNativesTest, AssemblyDeployAnswersTheSlotsPlaceInTheList)
{
    EXPECT_EQ(carrier->AssemblyDeployIndex(6), 0);
    EXPECT_EQ(carrier->AssemblyDeployIndex(2), 1);
    EXPECT_EQ(carrier->AssemblyDeployIndex(6), 0) << "queued once";
    EXPECT_EQ(carrier->AssemblyDeployIndex(8), 2);
    EXPECT_EQ(carrier->GetPendingDeploys(), (std::vector<int>{6, 2, 8}));
}

TEST_F(CarrierNativesTest, InvokeStrategicAIChangesNothing)
{
    carrier->AssemblyDeploy(3);
    const std::vector<unsigned char> before = Saved();
    carrier->InvokeStrategicAI();
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(services.assignments.empty());
    EXPECT_TRUE(services.started.empty());
    EXPECT_TRUE(services.placings.empty());
}

TEST_F(CarrierNativesTest, DockToIslandMakesTheIslandsAreaTheStrategyTarget)
{
    AddIsland(islandA, 17);
    EXPECT_EQ(carrier->DockToIsland(CarrierHandle(islandA)), 17);
    EXPECT_EQ(Record()->GetStrategyTarget(), 17);
    EXPECT_EQ(carrier->DockToIsland(nullptr), 0) << "no island";
    EXPECT_EQ(Record()->GetStrategyTarget(), 17) << "kept";
    // An object that is no known island has no area.
    EXPECT_EQ(carrier->DockToIsland(CarrierHandle(islandB)), -1);
    EXPECT_EQ(Record()->GetStrategyTarget(), -1);
}

TEST_F(CarrierNativesTest, OnToDockPointPlacesTheRecordAtTheSidesNearestDockPoint)
{
    Record()->m_center = qlr::Vector3(100.0f, 0.0f, 0.0f);
    NativeIslands::Island& a = AddIsland(islandA, 4);
    // The nearest serves the other side; of the side's own the nearer is B.
    AddDockPoint(a, pointA, "north", other, qlr::Vector3(100.0f, 10.0f, 0.0f));
    AddDockPoint(a, pointB, "east", side, qlr::Vector3(150.0f, 0.0f, 0.0f));
    AddDockPoint(a, pointC, "west", nullptr, qlr::Vector3(-300.0f, 0.0f, 0.0f));
    AddIsland(islandB, 9);
    const struct {
        const char* what;
        qlr::Instance* island;
        int recordIsland;
        int result;
        qlr::Instance* placedAt;
    } cases[] = {
        {"the island given", CarrierHandle(islandA), -1, 1, CarrierHandle(pointB)},
        {"none given: the record's island", nullptr, 4, 1, CarrierHandle(pointB)},
        {"none given, the record has none", nullptr, -1, 0, nullptr},
        {"an island without dock points", CarrierHandle(islandB), 4, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.placings.clear();
        Record()->SetIsland(c.recordIsland);
        EXPECT_EQ(carrier->OnToDockPoint(c.island), c.result);
        if (c.placedAt) {
            ASSERT_EQ(services.placings.size(), 1u);
            EXPECT_EQ(identity::SerialOf(services.placings[0].record), identity::SerialOf(Record()));
            EXPECT_EQ(TagOf(services.placings[0].dockPoint), TagOf(c.placedAt));
        } else {
            EXPECT_TRUE(services.placings.empty());
        }
    }
}

TEST_F(CarrierNativesTest, LaunchAssaultTakesTheSidesIslandUnlessItIsLoadedForAnotherPlayer)
{
    AddIsland(islandA, 4);
    AddIsland(islandB, 9);
    const struct {
        const char* what;
        qlr::Instance* current;
        qlr::Instance* loaded;
        const game::UnitOwner* controlled;
        bool assigned;
    } cases[] = {
        {"an island away from the loaded one", CarrierHandle(islandA), CarrierHandle(islandB), other, true},
        {"the loaded island, the controlled player", CarrierHandle(islandA), CarrierHandle(islandA), side, true},
        {"the loaded island, another player", CarrierHandle(islandA), CarrierHandle(islandA), other, false},
        {"no current island", nullptr, CarrierHandle(islandA), side, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.assignments.clear();
        services.currentIslands = {{side, c.current}};
        services.gameIsland = c.loaded;
        services.controlled = c.controlled;
        carrier->LaunchAssault();
        if (c.assigned) {
            ASSERT_EQ(services.assignments.size(), 1u);
            EXPECT_EQ(TagOf(services.assignments[0].island), TagOf(c.current));
            EXPECT_EQ(identity::SerialOf(services.assignments[0].owner), identity::SerialOf(side));
            EXPECT_EQ(services.assignments[0].mode, 1) << "assault mode";
        } else {
            EXPECT_TRUE(services.assignments.empty());
        }
    }
}

TEST_F(CarrierNativesTest, HarbourAndStockpileAreTheRecordDockedAtAnIsland)
{
    CarrierHarbourSession session;
    session.object = CarrierHandle(islandA);
    game::UnitRecordSession::Install(&session);
    services.stockpiles = {{side, CarrierHandle(islandA)}};
    // Within five radii of the island's centre, not cruising.
    Record()->m_center = qlr::Vector3(300.0f, 0.0f, 0.0f);
    EXPECT_TRUE(carrier->IsAtHarbour());
    EXPECT_TRUE(carrier->IsAtStockpile());
    // The side's stockpile is another island.
    services.stockpiles = {{side, CarrierHandle(islandB)}};
    EXPECT_TRUE(carrier->IsAtHarbour());
    EXPECT_FALSE(carrier->IsAtStockpile());
    services.stockpiles.clear();
    EXPECT_FALSE(carrier->IsAtStockpile()) << "no stockpile";
    // Far out, or under way.
    Record()->m_center = qlr::Vector3(600.0f, 0.0f, 0.0f);
    EXPECT_FALSE(carrier->IsAtHarbour());
    Record()->m_center = qlr::Vector3(300.0f, 0.0f, 0.0f);
    SetCruising(true);
    EXPECT_FALSE(carrier->IsAtHarbour());
}

TEST_F(CarrierNativesTest, ARepairZoneAnswersByItsIndexesKindAndNothingPastTheTen)
{
    int zones[11] = {};
    for (int kind = 0; kind <= 10; ++kind)
        zones[kind] = 100 + kind;
    for (int kind = 0; kind <= 10; ++kind)
        services.zones.push_back({carrier->GetSerial(), kind, CarrierHandle(zones[kind])});
    const int kinds[] = {10, 1, 4, 5, 6, 7, 8, 2, 3, 9};
    for (int index = 0; index < 10; ++index)
        EXPECT_EQ(TagOf(carrier->GetLocalRepairZone(index)), 100 + kinds[index]) << index;
    for (int index : {-1, 10, 11, 1000, -2147483647 - 1})
        EXPECT_EQ(carrier->GetLocalRepairZone(index), nullptr) << index;
    // Another carrier's zones are not this one's.
    services.zones.clear();
    services.zones.push_back({carrier->GetSerial() + 1, 10, CarrierHandle(zones[10])});
    EXPECT_EQ(carrier->GetLocalRepairZone(0), nullptr);
}

TEST_F(CarrierNativesTest, TheTelemetryIsTheRadarRangeInWorldUnits)
{
    // The record's default radar range: the game constant in 1/32 units,
    // times 32 and the map's scale.
    EXPECT_FLOAT_EQ(carrier->GetCarrierTelemetry(), Record()->GetRadarRange() * 100.0f);
    carrier->SetOwner(nullptr);
    EXPECT_EQ(carrier->GetCarrierTelemetry(), 0.0f) << "no record";
    Record()->Adopt(carrier.get());
}

TEST_F(CarrierNativesTest, AnAssaultStartsFromTheLoadedIslandsNearestDockPoint)
{
    Record()->m_center = qlr::Vector3(0.0f, 0.0f, 0.0f);
    NativeIslands::Island& island = AddIsland(islandA, 4, other);
    AddDockPoint(island, pointA, "DP_South", side, qlr::Vector3(0.0f, -50.0f, 0.0f));
    AddDockPoint(island, pointB, "DP_North", other, qlr::Vector3(0.0f, 400.0f, 0.0f));
    services.gameIsland = CarrierHandle(islandA);
    services.aiObjects = {"DP_North_Assault"};
    EXPECT_FALSE(carrier->LaunchAssaultAt()) << "the nearest point's object is missing";
    EXPECT_TRUE(services.started.empty());
    services.aiObjects.push_back("DP_South_Assault");
    EXPECT_TRUE(carrier->LaunchAssaultAt());
    ASSERT_EQ(services.started.size(), 1u);
    EXPECT_EQ(services.started[0].name, "DP_South_Assault");
    EXPECT_EQ(identity::SerialOf(services.started[0].owner), identity::SerialOf(side));
    // The side's own island is not assaulted; nor is there one without a
    // loaded island.
    services.started.clear();
    services.islands[0].owner = side;
    EXPECT_FALSE(carrier->LaunchAssaultAt());
    services.gameIsland = nullptr;
    EXPECT_FALSE(carrier->LaunchAssaultAt());
    EXPECT_TRUE(services.started.empty());
}

} // namespace
