// The carrier's natives as the scripts call them: each is declared with
// the game's classes and linked to the carrier's operation, and answers
// through the script's result; the launches and the recall act on the
// carrier the script holds.
#include <gtest/gtest.h>

#include <memory>

#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "support/recording_carrier_game_services.h"
#include "bridge_fixture.h"
#include "carrier_launch_bench.h"
#include "datalib/DataTemplateStore.h"
#include "support/identity.h"
#include "support/instance_identity.h"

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
int outAfterLaunch;
int outAfterDock;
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
void Launch(Carrier c)
{
    c.DefenseDronesUndock();
    c.LaunchHammerHead();
    c.LaunchDecoyFlare();
    c.LaunchDrones();
    outAfterLaunch = c.DronesOut();
}
void Recall(Carrier c)
{
    c.DefenseDronesDock();
    outAfterDock = c.DronesOut();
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
    testsupport::RecordingCarrierGameServices services;
};

// The same script on a carrier of a script class that hears its game
// events, with a rack holding the hammerhead and decoy launchers (items
// that note their orders), a drone door, and the owner's storage.
class CarrierLaunchScript : public carrier_test::CarrierLaunchTest {
protected:
    using Carrier = game::Carrier;
    std::string Script() const override
    {
        return std::string(kCarrierScript) + "string heard;\n"
                                             "class EventCarrier extends Carrier\n{\n"
                                             "    void OnGameEvent(string name) { heard = heard + name + \";\"; }\n}\n";
    }
    void SetUp() override
    {
        CarrierLaunchTest::SetUp();
        auto tables = CarrierTables();
        for (int id : {5, 3211, 3212, 3213, 3214, 6223, 6427, 777})
            tables["Item"][id] = {};
        tables["Doors"][60] = {{"Speed", 1.0f}};
        tables["EntityDoor"][Carrier::DroneDoorPart] = {{"Doors", 60.0f}};
        // The carriers' list, of style 11, with a mount point for the rack.
        tables["Entity"][Carrier::DescriptorTemplateId] = {{"DefaultStyle", 11}};
        tables["EntityStyle"][11]["Entity"] = float(Carrier::DescriptorTemplateId);
        tables["EntityMountPoint"][1]["Entity"] = float(Carrier::DescriptorTemplateId);
        Store(tables);
        // Made outside the world, as the test deletes it.
        qlr::BaseWorld::MakeCurrent(nullptr);
        carrier = New<game::Carrier>("EventCarrier");
        world->SetCurrent();
        ASSERT_NE(carrier, nullptr) << LogText();
        TakeRecord(*carrier);
        game::HangarBays* bays = carrier->MakeBays();
        ASSERT_NE(bays, nullptr);
        auto* door = New<game::Door2>("Door2");
        ASSERT_NE(door, nullptr);
        door->SetEntityDoorRow(DataTemplateStore::GetInstance()->GetEntityDoorList()->Get(Carrier::DroneDoorPart));
        door->SetMoveTime(0.5f);
        bays->AddDoor(door);
        ASSERT_NE(carrier->GetDroneDoor(), nullptr);
    }
    void TearDown() override
    {
        if (carrier)
            carrier->Delete();
        carrier = nullptr;
        game.players[1]->carrier.reset();
        CarrierLaunchTest::TearDown();
    }
    game::Carrier* carrier = nullptr;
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
    testsupport::RecordingCarrierGameServices::Island entry;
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
    EXPECT_EQ(identity::SerialOf(services.placings[0].record), identity::SerialOf(&record));
    EXPECT_TRUE(services.assignments.empty()) << "a carrier of no side assaults nothing";
    EXPECT_EQ(IntOf("harbour"), 0) << "the game knows no island circle";
    EXPECT_NE(identity::InstanceSerialOf(zone), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(static_cast<qlr::Instance*>(Global("zone")->value.p)),
              identity::InstanceSerialOf(zone));
    EXPECT_EQ(Global("past")->value.p, nullptr);
    EXPECT_FLOAT_EQ(FloatOf("telemetry"), record.GetRadarRange() * 100.0f);
    EXPECT_FLOAT_EQ(carrier->GetMinimalEngineRatio(), 0.25f);

    Global("zone")->value.p = nullptr;
    carrier->SetOwner(nullptr);
    carrier->Delete();
    zone->Delete();
    island->Delete();
}

TEST_F(CarrierLaunchScript, TheScriptsLaunchAndRecallThroughTheCarrier)
{
    carrier_test::NotingItem* hammerhead = Fit(*carrier, Carrier::HammerheadItem, false);
    carrier_test::NotingItem* decoy = Fit(*carrier, Carrier::DecoyFlareItem, false);
    storage.counts = {{Carrier::HammerheadItem, 2}};
    // One drone flies; the game makes no more.
    auto drone = MakeUnit<unit_test::BenchUnit>();
    ASSERT_TRUE(carrier->AdoptDefenceDrone(drone.get()));

    ASSERT_NE(context->CallFunction("Launch", static_cast<qlr::Instance*>(carrier)), nullptr) << LogText();
    EXPECT_EQ(TextOf("heard"), "defenseundock;hammerlaunch;");
    EXPECT_EQ(carrier->GetDroneDoor()->GetDoorState(), game::Door2::OPENING);
    EXPECT_EQ(hammerhead->orders, (std::vector<std::string>{"ammo 1", "trigger 1 0", "trigger 0 0"}));
    EXPECT_EQ(storage.GetItemCount(Carrier::HammerheadItem), 1);
    EXPECT_EQ(decoy->orders, (std::vector<std::string>{"trigger 1 0", "trigger 0 0"}));
    EXPECT_TRUE(carrier->AreDronesLaunched());
    EXPECT_EQ(IntOf("outAfterLaunch"), 1) << "the drone flew";

    // The recall puts the drone back in storage and asks the game to
    // remove it.
    ASSERT_NE(context->CallFunction("Recall", static_cast<qlr::Instance*>(carrier)), nullptr) << LogText();
    EXPECT_EQ(TextOf("heard"), "defenseundock;hammerlaunch;defensedock;");
    EXPECT_EQ(IntOf("outAfterDock"), 0);
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 0u);
    EXPECT_FALSE(carrier->AreDronesLaunched());
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 1);
    EXPECT_EQ(game.deferred.GetCallCount(), 1u) << "the drone's removal";
    drone.reset();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}
