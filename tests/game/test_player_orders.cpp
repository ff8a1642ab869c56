// The side's group and its orders on a recording dispatcher: the group by
// kind, the followers' holding test, the gate of every order (a carrier
// with its units allowed, a record not destroyed), the orders on a target,
// the assists and the emergency's filter, the selection in a rectangle, the
// capture queue, the waypoint shown once its entity is found in the game's
// world, and the free slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Strategy/PlayerOrdersImpl.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "ZeveDed/Strategy/PlayerWaypointMarkers.h"
#include "ZeveDed/Strategy/UnitOrders.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/bench_game.h"
#include "world/qlr_entitysource.h"
#include "support/bench_world.h"
#include "support/chosen_for_test.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/shipped_carrier_rows.h"
#include "linear_path_follower.h"
#include "script/qlr_scriptcontext.h"

namespace {

using game::EntityBasic;

// The units' dispatcher, writing down what it is asked: "<slot> <kind>"
// for a dispatch (with the target's name), "hold <slot>", "continue
// <slot>", "carrier <slot>".
class RecordingOrders : public UnitOrders {
public:
    RecordingOrders() : m_before(UnitOrders::Get()) { UnitOrders::Choose(this); }
    ~RecordingOrders() override { UnitOrders::Choose(m_before); }
    RecordingOrders(const RecordingOrders&) = delete;
    RecordingOrders& operator=(const RecordingOrders&) = delete;

    void Dispatch(game::InteractiveEntity* unit, int kind, qlr::Entity* target, bool queue, bool report,
                  const qlr::Vector3& point, int index) override
    {
        std::string line = Slot(unit) + " order " + std::to_string(kind) + " at " + std::to_string(int(point.x));
        if (target && target->GetName())
            line += std::string(" on ") + target->GetName();
        line += queue ? " queued" : "";
        line += report ? " reported" : "";
        line += " index " + std::to_string(index);
        heard.push_back(line);
    }
    bool HasAI(game::InteractiveEntity* unit) const override { return noAI.count(Slot(unit)) == 0; }
    bool HasOrder(game::InteractiveEntity* unit) const override { return withOrder.count(Slot(unit)) != 0; }
    bool IsHolding(game::InteractiveEntity* unit) const override { return holding.count(Slot(unit)) != 0; }
    void Hold(game::InteractiveEntity* unit) override { heard.push_back("hold " + Slot(unit)); }
    void Continue(game::InteractiveEntity* unit) override { heard.push_back("continue " + Slot(unit)); }
    void Assist(game::InteractiveEntity* unit, game::InteractiveEntity*) override
    {
        heard.push_back("assist " + Slot(unit));
    }
    void SendToCarrier(game::InteractiveEntity* unit, bool) override { heard.push_back("carrier " + Slot(unit)); }
    float GroundHeight(const qlr::Vector3&) const override { return 10.0f; }
    bool IsReady(game::InteractiveEntity* unit) const override { return ready.count(Slot(unit)) != 0; }
    int TakeCaptureTarget(game::InteractiveEntity* unit, game::GameEntity*) override
    {
        heard.push_back("take " + Slot(unit));
        return refuses.count(Slot(unit)) ? -2 : 0;
    }
    bool StartCapture(game::InteractiveEntity* unit, game::GameEntity*) override
    {
        heard.push_back("offer " + Slot(unit));
        return starts.count(Slot(unit)) != 0;
    }

    static std::string Slot(const game::InteractiveEntity* unit)
    {
        const EntityBasic* record = unit ? unit->GetOwner() : nullptr;
        return record ? std::to_string(record->GetSlotIndex()) : "?";
    }

    std::vector<std::string> heard;
    std::set<std::string> withOrder, holding, ready, refuses, starts, noAI;

private:
    UnitOrders* m_before;
};

// A side with its shipped records, each Roridu (1 to 4) and Rizir (5 to 8)
// slot holding a unit in the world, and a carrier entity.
class Orders : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.BuildAssemblies(ShippedCarrierRows());
        for (unsigned slot = 1; slot <= 8; ++slot) {
            EntityBasic* record = player.GetAssembly(slot);
            record->ClearFlags(EntityBasic::Destroyed | EntityBasic::Parked);
            record->SetFlags(EntityBasic::Active);
            units.emplace_back(nullptr, nullptr);
            qlr::ScriptContext::RegisterInstance(&units.back());
            record->Adopt(&units.back());
        }
        qlr::ScriptContext::RegisterInstance(&carrier);
        player.SetCarrier(&carrier);
        player.SetCurrentObject(Unit(1), true, false, false);
    }
    void TearDown() override
    {
        player.Shutdown();
        for (const game::Unit& unit : units)
            qlr::ScriptContext::UnregisterInstance(&unit);
        qlr::ScriptContext::UnregisterInstance(&carrier);
    }
    game::InteractiveEntity* Unit(unsigned slot) { return player.GetAssembly(slot)->GetEntity(); }
    void Follow(std::initializer_list<unsigned> slots)
    {
        for (unsigned slot : slots)
            player.GetAssembly(slot)->SetFlags(VHPlayer::RecordFollower);
    }

    RecordingOrders orders;
    std::deque<game::Unit> units;
    game::Unit carrier{nullptr, nullptr};
    VHPlayer player{1, "Me"};
};

std::vector<unsigned> GroupSlots(VHPlayer& player)
{
    std::vector<unsigned> slots;
    for (unsigned slot = 1; slot <= 8; ++slot)
        if (player.IsInGroup(player.GetAssembly(slot)->GetEntity()))
            slots.push_back(slot);
    return slots;
}

} // namespace

// From a Roridu: the first toggle takes the other Roridu, the second every
// Roridu and Rizir, the third (all of them grouped) lets every other unit
// go; toggling off lets them go at once. Members carry the in-group bit.
TEST_F(Orders, ToggleByKindTakesTheKindThenEveryUnitThenLetsThemGo)
{
    player.ToggleGroupByKind(true);
    EXPECT_EQ(GroupSlots(player), (std::vector<unsigned>{2, 3, 4}));
    EXPECT_NE(player.GetAssembly(2)->GetFlags() & VHPlayer::RecordInGroup, 0u);
    player.ToggleGroupByKind(true);
    EXPECT_EQ(GroupSlots(player), (std::vector<unsigned>{2, 3, 4, 5, 6, 7, 8}));
    player.ToggleGroupByKind(true);
    EXPECT_TRUE(GroupSlots(player).empty());
    EXPECT_EQ(player.GetAssembly(2)->GetFlags() & VHPlayer::RecordInGroup, 0u);

    player.ToggleGroupByKind(true);
    player.ToggleGroupByKind(false);
    EXPECT_TRUE(GroupSlots(player).empty());
    player.ToggleGroupByKind(true);
    player.ClearGroup();
    EXPECT_EQ(player.GetGroupCount(), 0u);
}

// From the carrier the toggle first takes the next unit that takes orders
// (the first Roridu) and groups that unit's kind; with no such unit left to
// take, nothing changes.
TEST_F(Orders, ToggleByKindFromTheCarrierTakesTheNextUnitFirst)
{
    player.GetAssembly(0)->Adopt(&carrier);
    player.SelectSlot(0, true, true);
    ASSERT_EQ(player.GetCurrentAssembly(), player.GetAssembly(0));
    player.ToggleGroupByKind(true);
    EXPECT_EQ(player.GetCurrentAssembly(), player.GetAssembly(1));
    EXPECT_EQ(GroupSlots(player), (std::vector<unsigned>{2, 3, 4}));

    player.ClearGroup();
    for (unsigned slot = 1; slot <= 8; ++slot)
        player.GetAssembly(slot)->MarkDestroyed();
    player.SelectSlot(0, true, true);
    player.ToggleGroupByKind(true);
    EXPECT_EQ(player.GetCurrentAssembly(), player.GetAssembly(0));
    EXPECT_TRUE(GroupSlots(player).empty());
}

// Holding: false with no unit that has an order; true only when every
// unit with an order holds; a docked unit is not asked.
TEST_F(Orders, FollowersHoldOnlyWhenEveryUnitWithAnOrderHolds)
{
    struct Case {
        const char* what;
        std::set<std::string> withOrder, holding;
        bool holds;
    };
    const Case cases[] = {
        {"no orders", {}, {}, false},
        {"holding without an order", {}, {"2"}, false},
        {"one of two holds", {"2", "3"}, {"2"}, false},
        {"both hold", {"2", "3"}, {"2", "3"}, true},
    };
    for (const Case& c : cases) {
        orders.withOrder = c.withOrder;
        orders.holding = c.holding;
        EXPECT_EQ(player.AreFollowersHolding(), c.holds) << c.what;
    }
    orders.withOrder = {"2", "3"};
    orders.holding = {"2"};
    player.GetAssembly(3)->SetFlags(EntityBasic::Dummy);
    EXPECT_TRUE(player.AreFollowersHolding()) << "the docked unit is not asked";
}

// The followers' move and attack reach the dispatcher with the queue and
// report flags and their slots; the current unit continues after its order.
// With the carrier's units disabled, without a carrier or without a current
// assembly nothing is ordered; a destroyed record is passed over.
TEST_F(Orders, FollowerOrdersGoThroughTheGateOfTheCarrierAndItsSwitch)
{
    Follow({1, 2, 6});
    qlr::RTEntitySource named(nullptr, qlr::CStr("Tower"));
    game::Unit target(nullptr, &named);
    target.SetOrigin(qlr::Vector3(50.0f, 0.0f, 0.0f));

    player.OrderMove(qlr::Vector3(7.0f, 0.0f, 0.0f));
    player.OrderAttack(&target);
    EXPECT_EQ(orders.heard, (std::vector<std::string>{
                                "1 order 1 at 7 queued reported index 1", "continue 1",
                                "2 order 1 at 7 queued reported index 2", "6 order 1 at 7 queued reported index 6",
                                "1 order 3 at 50 on Tower queued reported index 1", "continue 1",
                                "2 order 3 at 50 on Tower queued reported index 2",
                                "6 order 3 at 50 on Tower queued reported index 6"}));

    struct Case {
        const char* what;
        void (*arrange)(VHPlayer&);
        size_t heard;
        bool canOrder;
    };
    const Case cases[] = {
        {"carrier units disabled", [](VHPlayer& p) { p.EnableCarrierUnits(false); }, 0, false},
        {"no carrier", [](VHPlayer& p) { p.SetCarrier(nullptr); }, 0, false},
        {"no current assembly", [](VHPlayer& p) { p.SetCurrentAssembly(nullptr); }, 0, true},
        {"a destroyed follower", [](VHPlayer& p) { p.GetAssembly(2)->MarkDestroyed(); }, 3, true},
    };
    for (const Case& c : cases) {
        orders.heard.clear();
        c.arrange(player);
        player.OrderMove(qlr::Vector3(7.0f, 0.0f, 0.0f));
        player.OrderHold();
        EXPECT_EQ(orders.heard.size(), c.heard) << c.what;
        EXPECT_EQ(player.CanOrder(player.GetAssembly(6)), c.canOrder) << c.what;
        // Back to a side that may order.
        player.EnableCarrierUnits(true);
        player.SetCarrier(&carrier);
        player.SetCurrentAssembly(player.GetAssembly(1));
        player.GetAssembly(2)->ClearFlags(EntityBasic::Destroyed);
    }
}

// Hold and continue go to the followers with an order that are not
// docked: hold to those not holding, continue to those holding.
TEST_F(Orders, HoldAndContinueGoToTheFollowersWithAnOrder)
{
    Follow({2, 3, 5});
    orders.withOrder = {"2", "3", "5"};
    orders.holding = {"3"};
    player.GetAssembly(5)->SetFlags(EntityBasic::Dummy);
    player.OrderHold();
    player.OrderContinue();
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"hold 2", "continue 3"}));
    player.ReleaseFollowers();
    orders.heard.clear();
    player.OrderHold();
    EXPECT_TRUE(orders.heard.empty());
}

// The first free Roridu and Rizir slots are the first of their range that
// is neither active nor destroyed.
TEST_F(Orders, TheFirstFreeSlotOfEachKind)
{
    EXPECT_EQ(player.FirstFreeRoriduSlot(), -1);
    EXPECT_EQ(player.FirstFreeRizirSlot(), -1);
    player.GetAssembly(3)->ClearFlags(EntityBasic::Active);
    player.GetAssembly(6)->MarkDestroyed();
    player.GetAssembly(6)->ClearFlags(EntityBasic::Active);
    player.GetAssembly(7)->ClearFlags(EntityBasic::Active);
    EXPECT_EQ(player.FirstFreeRoriduSlot(), 3);
    EXPECT_EQ(player.FirstFreeRizirSlot(), 7);
    EXPECT_TRUE(player.IsSlotSelectable(-1));
    EXPECT_TRUE(player.IsSlotSelectable(3));
}

namespace {

// The HUD's markers as the players set them: each call noted as
// "<call> <player> <name> <entity's name>", the custom entity kept.
class WaypointMarkersRecord : public PlayerWaypointMarkers {
public:
    void SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity) override
    {
        Note("custom", player, name, entity);
        custom = entity;
    }
    void ClearWaypoint(unsigned player) override
    {
        Note("clear", player, "", nullptr);
        custom = nullptr;
    }
    qlr::Entity* GetCustomWaypoint(unsigned) const override { return custom; }
    void SetTargetWaypoint(unsigned player, const char* name, qlr::Entity* entity) override
    {
        Note("target", player, name, entity);
    }
    void ClearTargetWaypoint(unsigned player) override { Note("untarget", player, "", nullptr); }

    std::vector<std::string> calls;
    qlr::Entity* custom = nullptr;

private:
    void Note(const char* what, unsigned player, const char* name, const qlr::Entity* entity)
    {
        const char* entityName = entity ? entity->GetName() : nullptr;
        calls.push_back(std::string(what) + " " + std::to_string(player) + " " + (name ? name : "") + " " +
                        (entityName ? entityName : ""));
    }
};

} // namespace

// A waypoint kept by name is shown on the next update once its entity is in
// the game's world, and only once; a name the world lacks is dropped with
// one line; a waypoint on an unnamed entity keeps no name, and the update
// shows nothing. The HUD's markers are the controlled side's: another side
// neither sets, reads nor clears them.
TEST(PlayerWaypoints, TheNextUpdateShowsTheWaypointOnItsEntityOnce)
{
    BenchWorld world;
    BenchGame game;
    game.world = &world;
    WaypointMarkersRecord markers;
    ChosenForTest<PlayerWaypointMarkers> chosen(markers);
    qlr::RTEntitySource named(nullptr, qlr::CStr("Beacon"));
    game::Unit beacon(nullptr, &named), unnamed(nullptr, nullptr);
    VHPlayer player(1, "Me");
    player.SetControlled(true);

    struct Case {
        const char* what;
        const char* waypoint;
        qlr::Entity* entity;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"named entity", "north", &beacon, {"custom 1 north Beacon"}},
        {"unnamed entity", "south", &unnamed, {}},
    };
    for (const Case& c : cases) {
        markers.calls.clear();
        player.SetNextWaypoint(c.waypoint, c.entity);
        player.Update(0.0f);
        player.Update(0.0f);
        EXPECT_EQ(markers.calls, c.calls) << c.what;
        EXPECT_EQ(player.GetWaypointEntityName(), "") << c.what;
    }
    EXPECT_EQ(identity::SerialOf(player.GetNextWaypoint()), identity::SerialOf(&beacon));

    // A name the world does not hold (a waypoint read from a save).
    LogCapture log;
    markers.calls.clear();
    player.SetWaypoint("west", "Nowhere");
    player.Update(0.0f);
    EXPECT_EQ(player.GetWaypointEntityName(), "");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "3 !!! Cannot find entity \"Nowhere\" for waypoint"), 1);
    EXPECT_TRUE(markers.calls.empty());

    VHPlayer other(2, "Them");
    other.SetNextWaypoint("north", &beacon);
    other.Update(0.0f);
    other.ClearWaypoint();
    EXPECT_EQ(other.GetNextWaypoint(), nullptr);
    EXPECT_TRUE(markers.calls.empty()) << "another side's waypoint is not the HUD's";
    EXPECT_EQ(identity::SerialOf(player.GetNextWaypoint()), identity::SerialOf(&beacon));

    player.ClearWaypoint();
    EXPECT_EQ(markers.calls, std::vector<std::string>{"clear 1  "});
    EXPECT_EQ(player.GetNextWaypoint(), nullptr);
}

// On a target the first Roridu of the group (in the group's order) takes
// the special action and every other member moves to the target; on a
// command centre that no member may work on, every member moves.
TEST_F(Orders, OnATargetTheFirstRoriduTakesTheSpecialActionAndTheOthersMove)
{
    qlr::RTEntitySource named(nullptr, qlr::CStr("Tower"));
    game::Unit target(nullptr, &named);
    target.SetOrigin(qlr::Vector3(50.0f, 0.0f, 0.0f));
    for (unsigned slot : {5u, 2u, 3u})
        player.AddToGroup(Unit(slot));
    player.OrderGroupOnTarget(&target);
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"5 order 1 at 50 reported index -1",
                                                      "2 order 7 at 50 on Tower reported index -1",
                                                      "3 order 1 at 50 reported index -1"}));

    orders.heard.clear();
    qlr::RTEntitySource centreSource(nullptr, qlr::CStr("Centre"));
    game::CommandCenter centre(nullptr, &centreSource);
    centre.SetOrigin(qlr::Vector3(80.0f, 0.0f, 0.0f));
    player.OrderGroupOnTarget(&centre);
    EXPECT_EQ(orders.heard,
              (std::vector<std::string>{"5 order 1 at 80 reported index -1", "2 order 1 at 80 reported index -1",
                                        "3 order 1 at 80 reported index -1"}));

    orders.heard.clear();
    player.EnableCarrierUnits(false);
    player.OrderGroupOnTarget(&target);
    EXPECT_TRUE(orders.heard.empty());
}

// The followers assist the current object (not itself) and continue; the
// group assists a unit other than themselves. A leader without an AI is
// assisted by nobody.
TEST_F(Orders, AssistGoesToTheFollowersOrTheGroupButNeverToTheLeaderItself)
{
    Follow({1, 2, 6});
    player.OrderAssist();
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"assist 2", "continue 2", "assist 6", "continue 6"}));

    orders.heard.clear();
    for (unsigned slot : {2u, 4u, 6u})
        player.AddToGroup(Unit(slot));
    player.OrderGroupAssist(Unit(4));
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"assist 2", "continue 2", "assist 6", "continue 6"}));

    orders.heard.clear();
    orders.noAI = {"1", "4"};
    player.OrderAssist();
    player.OrderGroupAssist(Unit(4));
    EXPECT_TRUE(orders.heard.empty());
    for (unsigned slot : {2u, 6u})
        EXPECT_EQ(player.GetAssembly(slot)->GetAssistSlot(), -1) << slot;

    // A follower without an AI is not asked: its record keeps the current
    // unit's slot to assist; the others assist as before.
    orders.noAI = {"2"};
    player.OrderAssist();
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"assist 6", "continue 6"}));
    EXPECT_EQ(player.GetAssembly(2)->GetAssistSlot(), 1);
    EXPECT_EQ(player.GetAssembly(6)->GetAssistSlot(), -1);
}

// The emergency goes to every follower but the current one; with the
// filter only to those that report themselves ready.
TEST_F(Orders, TheEmergencyFilterKeepsOnlyTheReadyFollowers)
{
    Follow({1, 2, 3});
    orders.ready = {"3"};
    player.OrderEmergency(qlr::Vector3(9.0f, 0.0f, 0.0f));
    player.OrderEmergency(qlr::Vector3(4.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(orders.heard,
              (std::vector<std::string>{"2 order 1 at 9 reported index 2", "3 order 1 at 9 reported index 3",
                                        "3 order 1 at 4 reported index 3"}));
}

// Followers take orders from a current unit that is neither the carrier nor
// a wreck, and only while the control mode allows both kinds of unit.
TEST_F(Orders, FollowersTakeOrdersOnlyFromAUnitUnderFullControl)
{
    struct Mode : PlayerSelectionSession {
        unsigned bits = 0x6;
        unsigned GetControlModeBits() override { return bits; }
    } mode;
    PlayerSelectionSession* before = PlayerSelectionSession::Get();
    PlayerSelectionSession::Install(&mode);
    EXPECT_TRUE(player.CanFollowersTakeOrders());
    mode.bits = 0x4;
    EXPECT_FALSE(player.CanFollowersTakeOrders()) << "no Rizir control";
    mode.bits = 0x6;
    Unit(1)->SetTraits(Unit(1)->GetTraits() | game::InteractiveEntity::Wreck);
    EXPECT_FALSE(player.CanFollowersTakeOrders()) << "a wreck";
    Unit(1)->SetTraits(Unit(1)->GetTraits() & ~game::InteractiveEntity::Wreck);
    player.SetCarrier(Unit(1));
    EXPECT_FALSE(player.CanFollowersTakeOrders()) << "the carrier";
    player.SetCarrier(&carrier);
    player.SetCurrentObject(nullptr);
    EXPECT_FALSE(player.CanFollowersTakeOrders()) << "no current object";
    PlayerSelectionSession::Install(before);
}

// The rectangle (its corners in either order) takes the units whose map
// markers lie inside: the first Roridu or Rizir in slot order becomes the
// current object, the others its group; a marker outside or a record
// without one is left out.
TEST_F(Orders, TheRectangleSelectsTheUnitsWhoseMarkersLieInside)
{
    const struct {
        unsigned slot;
        bool marker;
        float x, y;
    } markers[] = {{2, true, 10, 10}, {3, true, 500, 500}, {4, false, 12, 12}, {6, true, 20, 25}, {7, true, 5, 29}};
    for (const auto& m : markers) {
        EntityBasic* record = player.GetAssembly(m.slot);
        record->m_hasMarker = m.marker;
        record->m_markerPosition = qlr::Vector3(m.x, m.y, 0.0f);
    }
    player.AddToGroup(Unit(3));
    player.SelectInRectangle(qlr::Vector3(30.0f, 30.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(player.GetCurrentUnit(), Unit(2));
    EXPECT_EQ(GroupSlots(player), (std::vector<unsigned>{6, 7}));

    // Nothing inside changes nothing.
    player.SelectInRectangle(qlr::Vector3(-30.0f, -30.0f, 0.0f), qlr::Vector3(-10.0f, -10.0f, 0.0f));
    EXPECT_EQ(player.GetCurrentUnit(), Unit(2));
    EXPECT_EQ(GroupSlots(player), (std::vector<unsigned>{6, 7}));
}

// The capture queue: a unit that takes the building joins it once (asked
// once), a unit that refuses is answered with its refusal, a full queue
// refuses with one line. An offer goes to the queued units in order until
// one starts; that one leaves the queue.
TEST_F(Orders, TheCaptureQueueOffersTheBuildingToItsUnitsInOrder)
{
    game::Unit building(nullptr, nullptr);
    orders.refuses = {"4"};
    EXPECT_EQ(player.RegisterCaptureUnit(Unit(2), &building), 0);
    EXPECT_EQ(player.RegisterCaptureUnit(Unit(3), &building), 1);
    EXPECT_EQ(player.RegisterCaptureUnit(Unit(2), &building), 0);
    EXPECT_EQ(player.RegisterCaptureUnit(Unit(4), &building), -2);
    EXPECT_EQ(player.GetCaptureQueueSize(), 2u);
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"take 2", "take 3", "take 4"}));

    orders.heard.clear();
    orders.starts = {"3"};
    EXPECT_TRUE(player.OfferCapture(&building));
    EXPECT_FALSE(player.OfferCapture(&building));
    EXPECT_EQ(orders.heard, (std::vector<std::string>{"offer 2", "offer 3", "offer 2"}));
    EXPECT_EQ(player.GetCaptureQueueSize(), 1u);

    // Unregistering a unit not queued changes nothing; a deleted unit
    // leaves the queue.
    player.UnregisterCaptureUnit(Unit(5));
    EXPECT_EQ(player.GetCaptureQueueSize(), 1u);
    player.OnEntityRemoved(Unit(2), true, false);
    EXPECT_EQ(player.GetCaptureQueueSize(), 0u);

    std::deque<game::Unit> extra;
    for (unsigned i = 0; i < VHPlayer::MaxCaptureQueue; ++i) {
        extra.emplace_back(nullptr, nullptr);
        ASSERT_EQ(player.RegisterCaptureUnit(&extra.back(), &building), int(i));
    }
    LogCapture log;
    EXPECT_EQ(player.RegisterCaptureUnit(Unit(6), &building), -1);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(player.GetCaptureQueueSize(), VHPlayer::MaxCaptureQueue);
}

// The orders of the map and the tele-control, as the player carries them
// out for its group: a move of a kind (queued with the append flag), an
// attack, docking and boarding at a unit as the order on a picked entity,
// and a move to the carrier sending the group's carrier units back.
TEST_F(Orders, TheMapsOrdersReachTheGroupThroughThePlayer)
{
    qlr::RTEntitySource named(nullptr, qlr::CStr("Tower"));
    game::Unit target(nullptr, &named);
    target.SetOrigin(qlr::Vector3(50.0f, 0.0f, 0.0f));
    for (unsigned slot : {2u, 6u})
        player.AddToGroup(Unit(slot));
    PlayerOrdersImpl given;
    const qlr::Vector3 point(30.0f, 0.0f, 0.0f);
    struct Case {
        const char* what;
        void (*give)(PlayerOrdersImpl&, VHPlayer&, game::GameEntity*, const qlr::Vector3&);
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"move appended",
         [](PlayerOrdersImpl& o, VHPlayer& p, game::GameEntity*, const qlr::Vector3& at) {
             o.OrderMove(&p, game::PlayerOrders::MoveToPoint, 1u, at);
         },
         {"2 order 1 at 30 queued reported index -1", "6 order 1 at 30 queued reported index -1"}},
        {"move replacing",
         [](PlayerOrdersImpl& o, VHPlayer& p, game::GameEntity*, const qlr::Vector3& at) {
             o.OrderMove(&p, game::PlayerOrders::MoveToPoint, 0u, at);
         },
         {"2 order 1 at 30 reported index -1", "6 order 1 at 30 reported index -1"}},
        {"attack",
         [](PlayerOrdersImpl& o, VHPlayer& p, game::GameEntity* t, const qlr::Vector3&) { o.OrderAttack(&p, t); },
         {"2 order 3 at 50 on Tower reported index -1", "6 order 3 at 50 on Tower reported index -1"}},
        {"dock",
         [](PlayerOrdersImpl& o, VHPlayer& p, game::GameEntity* t, const qlr::Vector3&) { o.OrderDock(&p, t); },
         {"2 order 8 at 50 on Tower reported index -1", "6 order 8 at 50 on Tower reported index -1"}},
        {"to the carrier",
         [](PlayerOrdersImpl& o, VHPlayer& p, game::GameEntity*, const qlr::Vector3& at) {
             o.OrderMove(&p, game::PlayerOrders::MoveToCarrier, 1u, at);
         },
         {"carrier 2", "carrier 6"}},
    };
    for (const Case& c : cases) {
        orders.heard.clear();
        c.give(given, player, &target, point);
        EXPECT_EQ(orders.heard, c.heard) << c.what;
    }
}

// The group goes back to the carrier unless its record is busy: while the
// carrier sails to the island it was sent to on the map nobody is sent; a
// target with the follower idle, or a path without a target, is no course.
TEST_F(Orders, TheGroupGoesBackToTheCarrierOnlyWhileItsRecordIsNotBusy)
{
    navaltest::LinearFollowers followers;
    auto* record = dynamic_cast<game::CarrierBasic*>(player.GetAssembly(0));
    ASSERT_NE(record, nullptr);
    game::PathFollower* follower = record->EnsurePathFollower();
    ASSERT_NE(follower, nullptr);
    follower->AddPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
    follower->AddPoint(qlr::Vector3(50.0f, 0.0f, 0.0f));
    for (unsigned slot : {2u, 6u})
        player.AddToGroup(Unit(slot));
    struct Case {
        const char* what;
        int target;
        bool moving;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"lying still", -1, false, {"carrier 2", "carrier 6"}},
        {"sent, not yet moving", 3, false, {"carrier 2", "carrier 6"}},
        {"moving without a target", -1, true, {"carrier 2", "carrier 6"}},
        {"sailing to its island", 3, true, {}},
    };
    for (const Case& c : cases) {
        record->SetStrategyTarget(c.target);
        c.moving ? follower->Start() : follower->Stop();
        EXPECT_EQ(record->IsBusy(), c.heard.empty()) << c.what;
        orders.heard.clear();
        player.OrderGroupToCarrier(nullptr, false);
        EXPECT_EQ(orders.heard, c.heard) << c.what;
    }
    follower->Stop();
}
