// The carrier's launches: the hammerhead's refusals and the missiles it
// uses, the decoy flare, the UAV, and the defence drones' spawn points,
// formation orders and recall, the units asked of the game, and the camera
// a launch selects.
#include <gtest/gtest.h>

#include <cmath>

#include "AILib/UnitAI/UnitAction.h"
#include "AILib/WPMoveAction.h"
#include "AILib/WaitAction.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "datalib/DataTemplateStore.h"

#include "carrier_launch_bench.h"

namespace carrier_test {
namespace {

using game::Carrier;

game::StandInCarrierViewServices& Views()
{
    return static_cast<game::StandInCarrierViewServices&>(game::CarrierViewServices::Get());
}

TEST_F(CarrierLaunchTest, TheHammerheadIsRefusedOrFiredAsTheCarrierStands)
{
    const struct {
        const char* name;
        bool zoneDestroyed, ownIsland, local, launcher;
        std::uint32_t missiles;
        std::vector<std::string> events;
        std::vector<std::string> gameEvents;
        std::vector<std::string> orders;
        std::uint32_t left;
    } cases[] = {
        {"fired", false, false, true, true, 2, {"hammerlaunch"}, {"hammerlaunch"},
         {"ammo 1", "trigger 1 0", "trigger 0 0"}, 1},
        {"fired for another owner: the game is not told", false, false, false, true, 1, {"hammerlaunch"}, {},
         {"ammo 1", "trigger 1 0", "trigger 0 0"}, 0},
        {"launcher zone destroyed", true, false, true, true, 2, {"hammerdestroyed"}, {"hammerdestroyed"}, {}, 2},
        {"at the owner's own island", false, true, true, true, 2, {"hammeronplayersisland"},
         {"hammeronplayersisland"}, {}, 2},
        {"no missile in storage", false, false, true, true, 0, {}, {}, {}, 0},
        {"no launcher fitted: nothing used", false, false, true, false, 2, {"hammerlaunch"}, {"hammerlaunch"}, {},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto carrier = Make();
        NotingItem* launcher = c.launcher ? Fit(*carrier, Carrier::HammerheadItem, false) : nullptr;
        if (!c.launcher)
            Fit(*carrier, 777, false);
        Carriers().SetZone(carrier.get(), Carrier::RepairZoneKind(Carrier::HammerheadZone),
                           c.zoneDestroyed ? 0.0f : 1.0f);
        game.players[1]->local = c.local;
        game.hasIsland = true;
        game.islandOwner = c.ownIsland ? game.players[1].get() : game.players[2].get();
        game.events.clear();
        storage.counts = {{Carrier::HammerheadItem, c.missiles}};
        carrier->LaunchHammerHead();
        EXPECT_EQ(carrier->events, c.events);
        EXPECT_EQ(game.events, c.gameEvents);
        if (launcher)
            EXPECT_EQ(launcher->orders, c.orders);
        EXPECT_EQ(storage.GetItemCount(Carrier::HammerheadItem), c.left);
        EXPECT_FALSE(carrier->IsHammerViewPending()) << "no hammerhead part flies";
        carrier.reset();
        Carriers().Reset();
        game.players[1]->carrier.reset();
    }
}

TEST_F(CarrierLaunchTest, ACarrierWithoutRackLaunchesNothing)
{
    auto carrier = Make();
    storage.counts = {{Carrier::HammerheadItem, 1}};
    carrier->LaunchHammerHead();
    carrier->LaunchDecoyFlare();
    EXPECT_TRUE(carrier->events.empty());
    EXPECT_EQ(storage.GetItemCount(Carrier::HammerheadItem), 1);
}

TEST_F(CarrierLaunchTest, TheDecoyFlareFiresOnceAndLeavesTheStorage)
{
    auto carrier = Make();
    NotingItem* launcher = Fit(*carrier, Carrier::DecoyFlareItem, false);
    storage.counts = {{Carrier::DecoyFlareItem, 3}};
    carrier->LaunchDecoyFlare();
    EXPECT_EQ(launcher->orders, (std::vector<std::string>{"trigger 1 0", "trigger 0 0"}));
    EXPECT_EQ(storage.GetItemCount(Carrier::DecoyFlareItem), 3) << "the decoy's own ammunition counts";
    EXPECT_TRUE(carrier->events.empty());
}

TEST_F(CarrierLaunchTest, DronesComeUpBehindTheCarrierOneStepFurtherEach)
{
    auto carrier = Make();
    // Heading along +y: behind is -y.
    qlr::Matrix43 frame(true);
    frame.m[0] = qlr::Vector3(0.0f, 1.0f, 0.0f);
    frame.m[1] = qlr::Vector3(-1.0f, 0.0f, 0.0f);
    frame.m[2] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    frame.m[3] = qlr::Vector3(1000.0f, 2000.0f, 48.0f);
    carrier->SetMatrix(frame);
    storage.counts = {{Carrier::DefenceDroneItem, 7}};
    // Two already fly.
    carrier->LaunchDrones();
    ASSERT_EQ(carrier->GetDefenceDroneCount(), 4u);
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 3);
    carrier->OnEntityRemoved(carrier->GetDefenceDrone(3));
    carrier->OnEntityRemoved(carrier->GetDefenceDrone(2));
    ASSERT_EQ(carrier->GetDefenceDroneCount(), 2u);
    carrier->spawns.clear();
    storage.counts = {{Carrier::DefenceDroneItem, 5}};
    carrier->SpawnDefenceDrones();
    ASSERT_EQ(carrier->spawns.size(), 2u);
    const float behind[] = {3820.0f, 3980.0f};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(carrier->spawns[i].templateId, Carrier::DefenceDroneTemplate);
        EXPECT_FLOAT_EQ(carrier->spawns[i].at.m[3].x, 1000.0f);
        EXPECT_FLOAT_EQ(carrier->spawns[i].at.m[3].y, 2000.0f - behind[i]);
        EXPECT_FLOAT_EQ(carrier->spawns[i].at.m[3].z, 48.0f + 512.0f);
        EXPECT_FLOAT_EQ(carrier->spawns[i].at.m[0].y, 1.0f) << "with the carrier's orientation";
    }
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 3);
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 4u);
    // Four fly: no more are made while items remain.
    carrier->spawns.clear();
    carrier->SpawnDefenceDrones();
    EXPECT_TRUE(carrier->spawns.empty());
}

TEST_F(CarrierLaunchTest, DronesAreMadeOnlyFromStorageAndOnlyThoseMadeAreUsed)
{
    const struct {
        const char* name;
        std::uint32_t items;
        bool refused;
        unsigned flying;
        std::uint32_t left;
    } cases[] = {
        {"no drones in storage", 0, false, 0, 0},
        {"fewer items than slots", 3, false, 3, 0},
        {"the game makes none", 4, true, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto carrier = Make();
        carrier->refuseSpawns = c.refused;
        storage.counts = {{Carrier::DefenceDroneItem, c.items}};
        carrier->LaunchDrones();
        EXPECT_TRUE(carrier->AreDronesLaunched());
        EXPECT_EQ(carrier->GetDefenceDroneCount(), c.flying);
        EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), c.left);
        carrier.reset();
        game.players[1]->carrier.reset();
    }
}

TEST_F(CarrierLaunchTest, ADroneIsOrderedToItsSlotOnlyBeyondTheOrderDistance)
{
    auto carrier = Make();
    carrier->SetMatrix(qlr::Matrix43(true));
    storage.counts = {{Carrier::DefenceDroneItem, 4}};
    carrier->LaunchDrones();
    ASSERT_EQ(carrier->GetDefenceDroneCount(), 4u);
    // The slots in the carrier's frame.
    const qlr::Vector3 slots[] = {{3000.0f, 0.0f, 160.0f}, {-3000.0f, 0.0f, 160.0f}, {0.0f, -1600.0f, 160.0f},
                                  {0.0f, 1600.0f, 160.0f}};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ((carrier->GetDroneTarget(i) - slots[i]).Length(), 0.0f) << i;
    const struct {
        const char* name;
        qlr::Vector3 offset; // from the slot
        bool withAI, busy;
        bool ordered;
    } cases[] = {
        {"at 192 on the ground plane", {192.0f, 0.0f, 0.0f}, true, false, false},
        {"just beyond 192", {0.0f, 193.0f, 0.0f}, true, false, true},
        {"height does not count", {100.0f, 100.0f, 5000.0f}, true, false, false},
        {"without an AI object", {1000.0f, 0.0f, 0.0f}, false, false, false},
        {"its AI holds an order", {1000.0f, 0.0f, 0.0f}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game::InteractiveEntity* drone = carrier->GetDefenceDrone(0);
        drone->DeleteAI();
        if (c.withAI) {
            drone->CreateAI(static_cast<game::GameEntity*>(nullptr));
            drone->GetAI()->m_hasHandler = true;
            if (c.busy)
                drone->GetAI()->PlanAction(std::make_unique<WaitAction>(60000.0f), 1);
        }
        drone->SetOrigin(slots[0] + c.offset);
        carrier->UpdateDroneFormation(true);
        const game::EntityAI* ai = drone->GetAI();
        const bool ordered = ai && !c.busy && ai->HasActions();
        EXPECT_EQ(ordered, c.ordered);
        if (ordered) {
            UnitAction* move = ai->GetActions().back();
            EXPECT_NE(dynamic_cast<WPMoveAction*>(move), nullptr) << "a move";
            EXPECT_EQ((move->GetDestination() - slots[0]).Length(), 0.0f);
        }
        // Without orders nobody is sent.
        if (ai && !c.busy) {
            drone->GetAI()->ClearAllActions();
            carrier->UpdateDroneFormation(false);
            EXPECT_FALSE(ai->HasActions());
        }
    }
}

TEST_F(CarrierLaunchTest, ARecallReturnsTheDronesToStorageAndDeletesThem)
{
    auto carrier = Make();
    storage.counts = {{Carrier::DefenceDroneItem, 3}};
    carrier->LaunchDrones();
    ASSERT_EQ(carrier->GetDefenceDroneCount(), 3u);
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 0);
    carrier->RequestDronesDock();
    EXPECT_TRUE(carrier->IsDronesDockRequested());
    // The next frame recalls them.
    carrier->UpdateLaunches();
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 3);
    EXPECT_EQ(storage.sources, (std::vector<int>{5})) << "booked as every storage addition";
    EXPECT_EQ(carrier->deleted.size(), 3u);
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 0u);
    EXPECT_FALSE(carrier->DronesOut());
    EXPECT_FALSE(carrier->AreDronesLaunched());
    EXPECT_FALSE(carrier->IsDronesDockRequested());
    EXPECT_EQ(carrier->events, (std::vector<std::string>{"defensedock"}));
    // Without drones a recall is not even requested, and a dock clears the
    // flags without an event.
    carrier->RequestDronesDock();
    EXPECT_FALSE(carrier->IsDronesDockRequested());
    storage.counts.clear();
    carrier->LaunchDrones();
    EXPECT_TRUE(carrier->AreDronesLaunched());
    carrier->DefenseDronesDock();
    EXPECT_FALSE(carrier->AreDronesLaunched());
    EXPECT_EQ(carrier->events.size(), 1u);
}

// A time warp that begins calls the controlled carrier's drones home; a
// carrier with none out is not asked.
TEST_F(CarrierLaunchTest, AWarpsBeginningCallsTheControlledCarriersDronesHome)
{
    auto carrier = Make();
    GameSession* previous = GetGame();
    {
        CGame session;
        SetGame(&session);
        session.AddPlayer("Neutral", 0u, 0u, 0u);
        session.CreatePlayers();
        session.SetControlledPlayer(1);
        VHPlayer* me = session.GetPlayer(1);
        ASSERT_NE(me, nullptr);
        me->SetCarrier(carrier.get());
        frontend::GameTimeWarpHost host;
        host.OnEnterTimeWarp(-1, -1);
        EXPECT_FALSE(carrier->IsDronesDockRequested()) << "no drone out";
        storage.counts = {{Carrier::DefenceDroneItem, 2}};
        carrier->LaunchDrones();
        ASSERT_EQ(carrier->GetDefenceDroneCount(), 2u);
        host.OnEnterTimeWarp(-1, -1);
        EXPECT_TRUE(carrier->IsDronesDockRequested());
        carrier->UpdateLaunches();
        EXPECT_EQ(carrier->GetDefenceDroneCount(), 0u) << "the next frame docks them";
        me->SetCarrier(nullptr);
    }
    SetGame(previous);
}

// The game is asked for launched units that keep their side (trait bit 8);
// a unit it does not make costs no item.
TEST_F(CarrierLaunchTest, TheGameSpawnsTheDronesAsUnitsThatKeepTheirSide)
{
    auto carrier = MakeCarrier<BenchCarrier>();
    storage.counts = {{Carrier::DefenceDroneItem, 2}};
    game.unitSpawns.clear();
    carrier->LaunchDrones();
    ASSERT_EQ(game.unitSpawns.size(), 1u) << "the first refusal ends the launch";
    EXPECT_EQ(game.unitSpawns[0].style, Carrier::DefenceDroneTemplate);
    EXPECT_EQ(game.unitSpawns[0].traits, game::InteractiveEntity::FixedOwner);
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 2);
}

// A hammerhead launched from the local player's carrier selects its camera
// again; another side's launch switches no camera of this player.
TEST_F(CarrierLaunchTest, OnlyTheLocalPlayersHammerheadSelectsTheCamera)
{
    for (bool controlled : {true, false}) {
        SCOPED_TRACE(controlled ? "the local player's carrier" : "another carrier");
        Views().Reset();
        auto carrier = Make();
        Fit(*carrier, Carrier::HammerheadItem, false);
        storage.counts = {{Carrier::HammerheadItem, 1}};
        game.hasIsland = false;
        game.localUnit = controlled ? carrier.get() : nullptr;
        carrier->LaunchHammerHead();
        EXPECT_EQ(carrier->events, (std::vector<std::string>{"hammerlaunch"}));
        EXPECT_EQ(Views().cameras, controlled ? std::vector<std::string>{"cam_extern"} : std::vector<std::string>{});
        EXPECT_EQ(Views().layouts.size(), controlled ? 1u : 0u);
        game.localUnit = nullptr;
    }
    Views().Reset();
}

// The hammerhead view: reported while the carrier holds the launcher and
// its side has a hammerhead in flight, whatever view is stored; it looks
// from the launcher (no bridge row here: the launcher's own matrix), a
// launch then keeps it pending, and its end selects the camera once.
TEST_F(CarrierLaunchTest, TheHammerheadViewLastsWhileTheSidesHammerheadFlies)
{
    auto carrier = Make();
    carrier->SetMatrix(qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, 90.0f, 1.0f),
                                     qlr::Vector3(500.0f, 0.0f, 48.0f)));
    game::UnitOwner* side = game.players[1].get();
    ASSERT_EQ(carrier->GetOwner()->GetPlayer(), side);
    storage.counts = {{Carrier::HammerheadItem, 2}};
    Carriers().storage = {Carrier::HammerheadItem};
    carrier->SetViewState(Carrier::ViewExternal);
    Fit(*carrier, 777, false);
    game.players[1]->hammerhead = carrier.get();
    EXPECT_EQ(carrier->GetCurrentViewState(), Carrier::ViewExternal) << "no launcher, no hammerhead view";

    NotingItem* launcher = Fit(*carrier, Carrier::HammerheadItem, false);
    launcher->SetMatrix(qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 20.0f, 45.0f, 1.0f),
                                      qlr::Vector3(100.0f, 200.0f, 300.0f)));
    game.players[1]->hammerhead = nullptr;
    EXPECT_EQ(carrier->GetCurrentViewState(), Carrier::ViewExternal);
    EXPECT_TRUE(carrier->CheckStorageItem6223());

    game.players[1]->hammerhead = launcher;
    EXPECT_EQ(carrier->GetCurrentViewState(), Carrier::ViewHammerhead);
    EXPECT_EQ(carrier->GetViewState(), Carrier::ViewExternal) << "the stored view stays";
    EXPECT_FALSE(carrier->CheckStorageItem6223()) << "the launcher is busy";
    const qlr::Matrix43 view = carrier->GetCameraMatrix();
    for (int row = 0; row < 4; ++row) {
        EXPECT_NEAR(view.m[row].x, launcher->IGetMatrix().m[row].x, 1e-4f) << row;
        EXPECT_NEAR(view.m[row].y, launcher->IGetMatrix().m[row].y, 1e-4f) << row;
        EXPECT_NEAR(view.m[row].z, launcher->IGetMatrix().m[row].z, 1e-4f) << row;
    }

    // Launched from the local player's carrier: the view is pending while
    // the hammerhead flies and ends once with the camera selected again.
    Views().Reset();
    game.hasIsland = false;
    game.localUnit = carrier.get();
    carrier->LaunchHammerHead();
    EXPECT_TRUE(carrier->IsHammerViewPending());
    EXPECT_TRUE(carrier->IsBusy());
    Views().Reset();
    carrier->UpdateHammerView();
    EXPECT_TRUE(carrier->IsHammerViewPending());
    EXPECT_TRUE(Views().cameras.empty());
    game.players[1]->hammerhead = nullptr;
    carrier->UpdateHammerView();
    EXPECT_FALSE(carrier->IsHammerViewPending());
    EXPECT_EQ(Views().cameras, (std::vector<std::string>{"cam_extern"}));
    carrier->UpdateHammerView();
    EXPECT_EQ(Views().cameras.size(), 1u);
    game.localUnit = nullptr;
    Views().Reset();
}

TEST_F(CarrierLaunchTest, ADroneThatWentIsReplacedOnTheTickWhileItemsRemain)
{
    auto carrier = Make();
    storage.counts = {{Carrier::DefenceDroneItem, 5}};
    carrier->LaunchDrones();
    ASSERT_EQ(carrier->GetDefenceDroneCount(), 4u);
    // A drone destroyed in flight: its tracking reference goes empty.
    const unsigned lost = identity::SerialOf(carrier->GetDefenceDrone(1));
    ASSERT_NE(lost, 0u);
    for (auto& unit : carrier->made)
        if (unit && identity::SerialOf(unit.get()) == lost)
            unit.reset();
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 3u);
    carrier->EOnTick(nullptr, 0);
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 4u);
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 0);
    // Not launched: the tick makes none.
    carrier->DefenseDronesDock();
    storage.counts = {{Carrier::DefenceDroneItem, 5}};
    carrier->spawns.clear();
    carrier->EOnTick(nullptr, 0);
    EXPECT_TRUE(carrier->spawns.empty());
}

TEST_F(CarrierLaunchTest, ASavedDroneListTakesAtMostFourDistinctDrones)
{
    auto carrier = Make();
    std::vector<std::unique_ptr<unit_test::BenchUnit>> drones;
    for (int i = 0; i < 5; ++i)
        drones.push_back(MakeUnit<unit_test::BenchUnit>());
    EXPECT_FALSE(carrier->AdoptDefenceDrone(nullptr));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(carrier->AdoptDefenceDrone(drones[std::size_t(i)].get())) << i;
    EXPECT_FALSE(carrier->AdoptDefenceDrone(drones[4].get())) << "a fifth";
    drones[1].reset();
    EXPECT_FALSE(carrier->AdoptDefenceDrone(drones[0].get())) << "listed already";
    EXPECT_TRUE(carrier->AdoptDefenceDrone(drones[4].get())) << "in the place of one that went";
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 4u);
}

// The carrier with its UAV door (EntityDoor 517) and drone door (518),
// which open and close in half a second.
class CarrierBayDoorTest : public CarrierLaunchTest {
public:
    void SetUp() override
    {
        CarrierLaunchTest::SetUp();
        auto tables = CarrierTables();
        tables["Doors"][60] = {{"Speed", 1.0f}};
        tables["EntityDoor"][Carrier::UavDoorPart] = {{"Doors", 60.0f}};
        tables["EntityDoor"][Carrier::DroneDoorPart] = {{"Doors", 60.0f}};
        Store(tables);
        carrier = Make();
        game::HangarBays* bays = carrier->MakeBays();
        ASSERT_NE(bays, nullptr);
        for (int id : {Carrier::UavDoorPart, Carrier::DroneDoorPart}) {
            auto* door = New<game::Door2>("Door2");
            ASSERT_NE(door, nullptr);
            door->SetEntityDoorRow(DataTemplateStore::GetInstance()->GetEntityDoorList()->Get(id));
            door->SetMoveTime(0.5f);
            door->SetOrigin(qlr::Vector3(100.0f, 200.0f, 300.0f));
            bays->AddDoor(door);
        }
        ASSERT_NE(carrier->GetUavDoor(), nullptr);
        ASSERT_NE(carrier->GetDroneDoor(), nullptr);
    }
    void TearDown() override
    {
        carrier.reset();
        CarrierLaunchTest::TearDown();
    }
    // Frames of a tenth of a second until the door is closed again.
    void UntilClosed(game::Door2* door)
    {
        for (int frame = 0; frame < 50; ++frame) {
            carrier->TickBays(0.1f);
            carrier->UpdateLaunches();
            if (door->IsClosed())
                return;
        }
        ADD_FAILURE() << "the door never closed";
    }
    std::unique_ptr<LaunchingCarrier> carrier;
};

TEST_F(CarrierBayDoorTest, TheUavComesUpOnceItsDoorIsOpenAndOnlyOneFlies)
{
    storage.counts = {{Carrier::UavItem, 2}};
    carrier->LaunchUAV();
    EXPECT_EQ(carrier->events, (std::vector<std::string>{"uavlaunch"}));
    EXPECT_TRUE(carrier->IsUAVDoorOpening());
    EXPECT_TRUE(carrier->spawns.empty()) << "not before the door is open";
    UntilClosed(carrier->GetUavDoor());
    ASSERT_EQ(carrier->spawns.size(), 1u);
    EXPECT_EQ(carrier->spawns[0].templateId, Carrier::UavTemplate);
    EXPECT_FLOAT_EQ(carrier->spawns[0].at.m[3].z, 300.0f + 320.0f) << "above its door";
    ASSERT_NE(carrier->GetInterceptor(), nullptr);
    EXPECT_EQ(storage.GetItemCount(Carrier::UavItem), 1);
    // A second launch: the door still opens and closes, but no UAV comes.
    carrier->LaunchUAV();
    EXPECT_TRUE(carrier->IsUAVDoorOpening());
    UntilClosed(carrier->GetUavDoor());
    EXPECT_EQ(carrier->spawns.size(), 1u);
    EXPECT_EQ(storage.GetItemCount(Carrier::UavItem), 1);
}

TEST_F(CarrierBayDoorTest, TheDronesComeOutOnceTheirDoorIsOpen)
{
    storage.counts = {{Carrier::DefenceDroneItem, 2}};
    carrier->DefenseDronesUndock();
    EXPECT_EQ(carrier->events, (std::vector<std::string>{"defenseundock"}));
    EXPECT_FALSE(carrier->AreDronesLaunched());
    UntilClosed(carrier->GetDroneDoor());
    EXPECT_TRUE(carrier->AreDronesLaunched());
    EXPECT_EQ(carrier->GetDefenceDroneCount(), 2u);
    EXPECT_EQ(storage.GetItemCount(Carrier::DefenceDroneItem), 0);
}

TEST_F(CarrierLaunchTest, TheUavControlFollowsTheInterceptor)
{
    auto carrier = Make();
    carrier->ControlUAV();
    EXPECT_EQ(game.players[1]->currentObject, nullptr) << "no UAV: nothing";
    EXPECT_FALSE(carrier->IsInterceptorControlled());
    auto uav = MakeUnit<unit_test::BenchUnit>();
    carrier->SetInterceptor(uav.get());
    carrier->ControlUAV();
    EXPECT_EQ(identity::SerialOf(game.players[1]->currentObject), identity::SerialOf(uav.get()));
    // The UAV goes: the carrier forgets it.
    carrier->OnEntityRemoved(uav.get());
    EXPECT_EQ(carrier->GetInterceptor(), nullptr);
    EXPECT_FALSE(carrier->IsUAVDoorOpening()) << "no door";
    // No door: the launch does nothing.
    carrier->LaunchUAV();
    EXPECT_TRUE(carrier->events.empty());
}

} // namespace
} // namespace carrier_test
