// The carrier's natives as the scripts call them: each is declared with
// the game's classes and linked to the carrier's operation, and answers
// through the script's result.
#include <gtest/gtest.h>

#include <memory>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierGameServices.h"
#include "bridge_fixture.h"

using namespace bridge_test;

namespace {

const char* const kCarrierScript = R"(
int docked;
int deployable;
int first;
int second;
int docking;
int placed;
int harbour;
InteractiveRepairZone zone;
InteractiveRepairZone past;
float telemetry;
void Use(Carrier c, IslandModel island)
{
    docked = c.GetDockedUnitCnt(4);
    deployable = c.CanDeployUnits();
    first = c.AssemblyDeploy(6);
    second = c.AssemblyDeploy(3);
    c.InvokeStrategicAI();
    docking = c.DockToIsland(island);
    placed = c.OnToDockPoint(island);
    c.LaunchAssault();
    harbour = c.IsAtHarbour();
    zone = c.GetLocalRepairZone(2);
    past = c.GetLocalRepairZone(10);
    telemetry = c.GetCarrierTelemetry();
    c.SetMinimalEngineRatio(0.25);
}
)";

class CarrierScript : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        game::CarrierGameServices::Install(&services);
    }
    void TearDown() override
    {
        game::CarrierGameServices::Install(nullptr);
        BridgeTest::TearDown();
    }
    game::StandInCarrierGameServices services;
};

} // namespace

TEST_F(CarrierScript, TheScriptsCallEachNativeOnTheCarrier)
{
    ASSERT_TRUE(LoadAndBind(kCarrierScript)) << LogText();
    auto* carrier = New<game::Carrier>("Carrier");
    ASSERT_NE(carrier, nullptr);
    qlr::Instance* island = context->New("IslandModel", true, nullptr);
    qlr::Instance* zone = context->New("InteractiveRepairZone", true, nullptr);
    ASSERT_NE(island, nullptr);
    ASSERT_NE(zone, nullptr);
    game::CarrierBasic record;
    carrier->SetOwner(&record);
    int dockPoint = 0;
    game::StandInCarrierGameServices::Island entry;
    entry.object = island;
    entry.area = 12;
    entry.dockPoints.push_back({reinterpret_cast<qlr::Instance*>(&dockPoint), "DP", nullptr, qlr::Vector3(0, 0, 0)});
    services.islands.push_back(entry);
    // Index 2 is the zone of kind 4.
    services.zones.push_back({carrier->GetSerial(), 4, zone});

    ASSERT_NE(context->CallFunction("Use", static_cast<qlr::Instance*>(carrier), island), nullptr) << LogText();
    EXPECT_EQ(IntOf("docked"), 0) << "no side, no stored unit";
    EXPECT_EQ(IntOf("deployable"), 0) << "no side allows it";
    EXPECT_EQ(IntOf("first"), 0);
    EXPECT_EQ(IntOf("second"), 1);
    EXPECT_EQ(carrier->GetPendingDeploys(), (std::vector<int>{6, 3}));
    EXPECT_EQ(IntOf("docking"), 12);
    EXPECT_EQ(record.GetStrategyTarget(), 12);
    EXPECT_EQ(IntOf("placed"), 1);
    ASSERT_EQ(services.placings.size(), 1u);
    EXPECT_EQ(services.placings[0].record, &record);
    EXPECT_TRUE(services.assignments.empty()) << "a carrier of no side assaults nothing";
    EXPECT_EQ(IntOf("harbour"), 0) << "the game knows no island circle";
    EXPECT_EQ(static_cast<qlr::Instance*>(Global("zone")->value.p), zone);
    EXPECT_EQ(Global("past")->value.p, nullptr);
    EXPECT_FLOAT_EQ(FloatOf("telemetry"), record.GetRadarRange() * 100.0f);
    EXPECT_FLOAT_EQ(carrier->GetMinimalEngineRatio(), 0.25f);

    Global("zone")->value.p = nullptr;
    carrier->SetOwner(nullptr);
    carrier->Delete();
    zone->Delete();
    island->Delete();
}
