// The scripts' remote control of the controlled player's units: the
// scripts' choice of the units in two passes, the orders the strategy layer
// is given with their radio messages, the views the natives switch, and the
// announcements the radio merges and cancels; the events reach the scripts'
// own classes that extend "VHTeleControl".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControl.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "bridge_fixture.h"
#include "recording_player_orders.h"
#include "standins/GameStandIns.h"
#include "standins/StandInStrategicView.h"
#include "support/identity.h"
#include "support/recording_ui.h"
#include "world/qlr_baseworld.h"
#include "script/qlr_scriptcontext.h"

using namespace bridge_test;
using game::EntityBasic;

namespace {

// Two tele-control classes whose event methods stand at different places
// of their classes: each must hear its own events. The units are known to
// the scripts by the globals u0 to u4 (u0 the carrier); the scripts accept
// the units whose "accept" flag is set, and those whose "late" flag is set
// only when asked a second time in one choice.
const char* const kTeleScript = R"(
proto string itoa(int i);
_entity u0;
_entity u1;
_entity u2;
_entity u3;
_entity u4;
string heard;
int accept0;
int accept1;
int accept2;
int accept3;
int accept4;
int late1;
int asked1;
string Name(_entity e)
{
    if (!e)
        return "none";
    if (e == u0)
        return "u0";
    if (e == u1)
        return "u1";
    if (e == u2)
        return "u2";
    if (e == u3)
        return "u3";
    if (e == u4)
        return "u4";
    return "other";
}
int Accepts(_entity e)
{
    if (e == u0)
        return accept0;
    if (e == u1)
    {
        asked1 = asked1 + 1;
        if (late1 && asked1 > 1)
            return 1;
        return accept1;
    }
    if (e == u2)
        return accept2;
    if (e == u3)
        return accept3;
    if (e == u4)
        return accept4;
    return 0;
}
class Tele extends VHTeleControl
{
    int OnBasicSelect(_entity unit, _entity current, int order)
    {
        heard = heard + "select " + Name(unit) + " " + Name(current) + " " + itoa(order) + ";";
        return Accepts(unit);
    }
    void OnBasicProcess(_entity unit, _entity current, int order)
    {
        heard = heard + "process " + Name(unit) + " " + Name(current) + " " + itoa(order) + ";";
    }
}
class OtherTele extends VHTeleControl
{
    void First()
    {
    }
    void Second()
    {
    }
    void OnBasicProcess(_entity unit, _entity current, int order)
    {
        heard = heard + "other process " + Name(unit) + ";";
    }
    int OnBasicSelect(_entity unit, _entity current, int order)
    {
        heard = heard + "other select " + Name(unit) + ";";
        return 0;
    }
}
class NoTele
{
}
int answer;
void Forget()
{
    heard = "";
}
void Give(VHTeleControl t, int code, _entity target)
{
    if (code == 1)
        t.Move();
    if (code == 2)
        t.Attack(target);
    if (code == 5)
        t.Assist();
    if (code == 6)
        t.Emergency();
    if (code == 7)
        t.Offensive();
    if (code == 8)
        t.Defensive();
    if (code == 9)
        t.Hold();
    if (code == 10)
        t.Continue();
}
int inMap;
int inAction;
int canSwitch;
int direct;
void Views(VHTeleControl t)
{
    inMap = t.IsInMap();
    inAction = t.IsInAction();
    canSwitch = t.CanSwitchToMap();
    direct = t.HasDirectControl();
}
void ToMap(VHTeleControl t)
{
    t.Map();
}
void ToAction(VHTeleControl t)
{
    t.Action();
}
void Menu(VHTeleControl t, int on)
{
    t.ContextMenu(on);
}
void Define(VHTeleControl t, int kind, int id, string text, float idle)
{
    t.AddAnnouncement(kind, id, text, idle);
}
void Single(VHTeleControl t, int id)
{
    t.AnnounceSingle(id);
}
void Merge(VHTeleControl t, int a, int b)
{
    t.CreateMultipleAnnouncement(a, b);
}
void Contains(VHTeleControl t, int a, int b)
{
    answer = t.ContainAnnouncement(a, b);
}
void Cancel(VHTeleControl t, int a, int b)
{
    t.CancelAnnouncement(a, b);
}
)";

// The game as the tele-control sees it, with its views, their switch, the
// controller's designated entity and the context menu as the test sets and
// records them; the player, its records and the orders are the game's own.
class TeleGame : public CGame {
public:
    bool IsTeleMapShown() override { return map; }
    bool IsTeleActionShown() override { return action; }
    bool HasTeleDirectControl() override { return direct; }
    bool SwitchTeleView() override
    {
        ++switches;
        return true;
    }
    qlr::Entity* GetTeleDesignatedEntity() override { return designated; }
    void SetTeleContextMenu(bool on) override { contextMenu.push_back(on); }

    bool map = false;
    bool action = false;
    bool direct = false;
    int switches = 0;
    qlr::Entity* designated = nullptr;
    std::vector<bool> contextMenu;
};

class TeleControlTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kTeleScript)) << LogText();
        qlr::BaseWorld::MakeCurrent(nullptr);
        // The game's strategic interface is the stand-in (the bridge's
        // tear-down restores the parts).
        GameParts parts = GetGameParts();
        parts.createStrategicView = gamestandins::MakeStrategicView;
        SetGameParts(parts);
        {
            const game::RecordingPlayerOrders::Chosen recorder;
            game = std::make_unique<TeleGame>();
        }
        SetGame(game.get());
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        me = game->AddPlayer("Me", 0u, 0u, 0u);
        game->SetControlledPlayer(1);
        ASSERT_EQ(game->GetControlledPlayer(), me);
        // The carrier, two Roridu and two Rizir, then the mirror and the
        // barque, which have no entity.
        me->BuildAssemblies({{1, 3211}, {1, 3213}, {1, 3213}, {1, 3212}, {1, 3212}});
        ASSERT_EQ(me->GetAssemblyCount(), 7u);
        for (unsigned i = 0; i < 5; ++i) {
            units.push_back(std::make_unique<game::InteractiveEntity>(nullptr, nullptr));
            qlr::ScriptContext::RegisterInstance(units.back().get());
            EntityBasic* record = me->GetAssembly(i);
            record->ClearFlags(~0u);
            record->SetFlags(EntityBasic::Active);
            record->Adopt(units.back().get());
            Global(("u" + std::to_string(i)).c_str())->value.p = static_cast<qlr::Instance*>(units.back().get());
        }
        me->SetCurrentUnit(units[0].get());
        tele = context->New("Tele", true, nullptr);
        control = VHTeleControl::From(tele);
        ASSERT_NE(control, nullptr) << LogText();
    }
    void TearDown() override
    {
        for (const auto& unit : units)
            qlr::ScriptContext::UnregisterInstance(unit.get());
        if (tele)
            tele->Delete();
        if (me)
            me->SetCurrentUnit(nullptr);
        for (unsigned i = 0; i < units.size(); ++i) {
            Global(("u" + std::to_string(i)).c_str())->value.p = nullptr;
            me->GetAssembly(i)->Unbind();
            units[i]->SetOwner(nullptr);
        }
        units.clear();
        SetGame(nullptr);
        game.reset();
        BridgeTest::TearDown();
    }
    EntityBasic* Record(unsigned i) { return me->GetAssembly(i); }
    void Accept(std::initializer_list<int> which)
    {
        for (int i = 0; i < 5; ++i)
            Global(("accept" + std::to_string(i)).c_str())->value.i = 0;
        for (int i : which)
            Global(("accept" + std::to_string(i)).c_str())->value.i = 1;
    }
    std::string Heard()
    {
        std::string text = TextOf("heard");
        EXPECT_NE(context->CallFunction("Forget"), nullptr);
        return text == "<null>" ? "" : text;
    }
    // The records 0 to 4 whose selection mark is set, as their numbers.
    std::string Marked()
    {
        std::string text;
        for (unsigned i = 0; i < 5; ++i)
            if (Record(i)->GetFlags() & EntityBasic::Selected)
                text += std::to_string(i);
        return text;
    }
    std::vector<game::RecordingPlayerOrders::Order>& Orders()
    {
        return static_cast<game::RecordingPlayerOrders*>(game->GetTeleOrders())->orders;
    }
    bool Call(const char* function, int a) { return context->CallFunction(function, tele, a) != nullptr; }
    bool Call(const char* function, int a, int b) { return context->CallFunction(function, tele, a, b) != nullptr; }

    std::unique_ptr<TeleGame> game;
    VHPlayer* me = nullptr;
    std::vector<std::unique_ptr<game::InteractiveEntity>> units;
    qlr::Instance* tele = nullptr;
    VHTeleControl* control = nullptr;
};

} // namespace

TEST_F(TeleControlTest, TheScriptsChooseTheUnitsAndTheCurrentOneOnlyForItsOrders)
{
    // Assist leaves the current unit (the carrier) out; the marks follow
    // the scripts' answers.
    Accept({2, 3});
    Record(1)->SetFlags(EntityBasic::Selected);
    EXPECT_EQ(control->Select(VHTeleControl::OrderAssist, false, true), 2);
    EXPECT_EQ(Heard(), "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;");
    EXPECT_EQ(Marked(), "23");

    // Hold takes the current unit in: it alone chosen is enough.
    Accept({0});
    EXPECT_EQ(control->Select(VHTeleControl::OrderHold, false, true), 1);
    EXPECT_EQ(Heard(), "select u0 u0 9;select u1 u0 9;select u2 u0 9;select u3 u0 9;select u4 u0 9;");
    EXPECT_EQ(Marked(), "0");

    // Without the mark the records keep theirs.
    Accept({1, 4});
    EXPECT_EQ(control->Select(VHTeleControl::OrderHold, false, false), 2);
    EXPECT_EQ(Marked(), "0");
}

TEST_F(TeleControlTest, WhenNoUnitIsChosenASecondPassWithoutTheCurrentUnitAsksAgain)
{
    // Nothing chosen: the second pass clears the marks and, with the
    // highlight, switches the highlights off.
    for (unsigned i = 1; i < 5; ++i) {
        Record(i)->SetFlags(EntityBasic::Selected);
        units[i]->SetHighlight(true);
        ASSERT_TRUE(units[i]->IsHighlighted());
    }
    Accept({});
    EXPECT_EQ(control->Select(VHTeleControl::OrderHold, true, true), 0);
    EXPECT_EQ(Heard(), "select u0 u0 9;select u1 u0 9;select u2 u0 9;select u3 u0 9;select u4 u0 9;"
                       "select u1 u0 9;select u2 u0 9;select u3 u0 9;select u4 u0 9;");
    EXPECT_EQ(Marked(), "");
    for (unsigned i = 1; i < 5; ++i)
        EXPECT_FALSE(units[i]->IsHighlighted()) << i;

    // A unit the scripts take on the second asking is the choice, marked
    // and highlighted; the others are not.
    Global("late1")->value.i = 1;
    Global("asked1")->value.i = 0;
    EXPECT_EQ(control->Select(VHTeleControl::OrderAssist, true, true), 1);
    EXPECT_EQ(Heard(), "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;"
                       "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;");
    EXPECT_EQ(Marked(), "1");
    EXPECT_TRUE(units[1]->IsHighlighted());
    EXPECT_FALSE(units[2]->IsHighlighted());
}

TEST_F(TeleControlTest, UnitsOutOfPlayAreNeverOfferedAndADummyCurrentUnitStopsTheChoice)
{
    Accept({0, 1, 2, 3, 4});
    Record(1)->SetFlags(EntityBasic::Destroyed);
    Record(2)->SetFlags(EntityBasic::Kept);
    // A dummy that cannot deploy (it is active) is left out; one that can
    // is offered.
    Record(3)->SetFlags(EntityBasic::Dummy);
    Record(4)->ClearFlags(EntityBasic::Active);
    Record(4)->SetFlags(EntityBasic::Dummy);
    EXPECT_EQ(control->Select(VHTeleControl::OrderAssist, false, true), 1);
    EXPECT_EQ(Heard(), "select u4 u0 5;");
    units[4]->AddTraits(game::InteractiveEntity::Wreck);
    EXPECT_EQ(control->Select(VHTeleControl::OrderAssist, false, true), 0) << "a wreck is not offered";
    EXPECT_EQ(Heard(), "");

    // The current unit's record a dummy that cannot deploy: no choice but
    // for the recall and the launch.
    Record(0)->SetFlags(EntityBasic::Dummy);
    EXPECT_EQ(control->Select(VHTeleControl::OrderHold, false, true), 0);
    EXPECT_EQ(Heard(), "");
    EXPECT_EQ(control->Select(VHTeleControl::OrderRecall, false, true), 0);
    EXPECT_EQ(Heard(), "") << "the dummy itself is not offered either";
    Record(3)->ClearFlags(EntityBasic::Dummy);
    EXPECT_EQ(control->Select(VHTeleControl::OrderLaunch, false, true), 1);
    EXPECT_EQ(Heard(), "select u3 u0 4;");

    // Without a current unit nothing is chosen and the scripts are not
    // asked.
    me->SetCurrentUnit(nullptr);
    EXPECT_EQ(control->Select(VHTeleControl::OrderRecall, false, true), 0);
    EXPECT_EQ(Heard(), "");
}

TEST_F(TeleControlTest, EachOrderReachesTheStrategyLayerWithItsRadioMessage)
{
    game::InteractiveEntity target(nullptr, nullptr), aim(nullptr, nullptr);
    aim.SetOrigin(qlr::Vector3(30.0f, 40.0f, 5.0f));
    units[0]->SetOrigin(qlr::Vector3(-7.0f, 8.0f, 0.0f));
    game->designated = &aim;
    struct Case {
        int code;
        const char* order;
        int radio;
        bool native;
    } cases[] = {
        {VHTeleControl::OrderMove, "move", -1, true},
        {VHTeleControl::OrderAttack, "attack", -1, true},
        {VHTeleControl::OrderRecall, "recall", 74, false},
        {VHTeleControl::OrderLaunch, "launch", 73, false},
        {VHTeleControl::OrderAssist, "assist", 71, true},
        {VHTeleControl::OrderEmergency, "emergency", 75, true},
        {VHTeleControl::OrderOffensive, "offensive", 77, true},
        {VHTeleControl::OrderDefensive, "defensive", 78, true},
        {VHTeleControl::OrderHold, "hold", 79, true},
        {VHTeleControl::OrderContinue, "continue", 80, true},
    };
    RadioProtocol& radio = *game->GetRadio();
    // The order given the way of the radial menu (the scripts choose and
    // hear it), then by the native at once.
    auto check = [&](const Case& c, const char* way) {
        ASSERT_EQ(Orders().size(), 1u) << c.order << " " << way;
        const game::RecordingPlayerOrders::Order& given = Orders()[0];
        EXPECT_EQ(given.what, c.order) << way;
        EXPECT_EQ(given.player, me) << c.order << " " << way;
        if (c.code == VHTeleControl::OrderMove) {
            EXPECT_EQ(given.kind, game::PlayerOrders::MoveToPoint);
            EXPECT_EQ(given.position.x, 30.0f);
            EXPECT_EQ(given.position.y, 40.0f);
        }
        if (c.code == VHTeleControl::OrderEmergency) {
            EXPECT_EQ(given.position.x, -7.0f) << "at the current unit";
            EXPECT_EQ(given.position.y, 8.0f);
        }
        if (c.code == VHTeleControl::OrderAttack)
            EXPECT_EQ(identity::SerialOf(given.target), identity::SerialOf(&target));
        EXPECT_EQ(radio.GetQueue(), c.radio < 0 ? std::deque<int>{} : std::deque<int>{c.radio})
            << c.order << " " << way;
        EXPECT_EQ(VHTeleControl::RadioMessageOf(c.code), c.radio);
        Orders().clear();
        while (radio.TakeNext() >= 0) {
        }
    };
    Accept({});
    for (const Case& c : cases) {
        control->Order(c.code, true, &target);
        check(c, "order");
        if (c.native) {
            ASSERT_NE(context->CallFunction("Give", tele, c.code, static_cast<qlr::Instance*>(&target)), nullptr)
                << LogText();
            check(c, "native");
        }
    }
    Heard();

    // Not executed: the choice alone.
    control->Order(VHTeleControl::OrderAssist, false);
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(radio.GetQueue().empty());
    EXPECT_EQ(Heard(), "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;"
                       "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;");
    // A move with nothing designated, an emergency without a current unit
    // and an attack on nothing give no order.
    game->designated = nullptr;
    control->Move();
    control->Attack(nullptr);
    me->SetCurrentUnit(nullptr);
    control->Emergency();
    EXPECT_TRUE(Orders().empty());
    EXPECT_TRUE(radio.GetQueue().empty());
}

TEST_F(TeleControlTest, AnExecutedOrderTellsTheScriptsOfEveryUnitItIsCarriedOutOn)
{
    Accept({1});
    Record(2)->SetFlags(EntityBasic::Kept);
    control->Order(VHTeleControl::OrderAssist, true);
    EXPECT_EQ(Heard(), "select u1 u0 5;select u3 u0 5;select u4 u0 5;"
                       "process u1 u0 5;process u3 u0 5;process u4 u0 5;")
        << "every unit in play hears it, chosen or not; the current one does not";
    control->Order(VHTeleControl::OrderHold, true);
    EXPECT_EQ(Heard(), "select u0 u0 9;select u1 u0 9;select u3 u0 9;select u4 u0 9;"
                       "process u0 u0 9;process u1 u0 9;process u3 u0 9;process u4 u0 9;");

    // The owner's own operations tell the listed units only.
    Record(3)->SetListed(true);
    Record(2)->SetListed(true);
    control->Process(VHTeleControl::OrderSuspend, true);
    EXPECT_EQ(Heard(), "process u2 u0 11;process u3 u0 11;");
}

TEST_F(TeleControlTest, TheRadialMenuAsksWhetherAnOrderFindsUnits)
{
    Record(2)->SetFlags(EntityBasic::Selected);
    Accept({});
    for (int code : {VHTeleControl::OrderAssist, VHTeleControl::OrderEmergency, VHTeleControl::OrderHold,
                     VHTeleControl::OrderContinue})
        EXPECT_FALSE(control->CanOrder(code)) << code;
    Accept({3});
    for (int code : {VHTeleControl::OrderAssist, VHTeleControl::OrderEmergency, VHTeleControl::OrderHold,
                     VHTeleControl::OrderContinue})
        EXPECT_TRUE(control->CanOrder(code)) << code;
    EXPECT_EQ(Marked(), "2") << "the question leaves the marks";
    Heard();
    EXPECT_FALSE(control->CanOrder(VHTeleControl::OrderMove)) << "not asked for the move";
    EXPECT_EQ(Heard(), "");
}

TEST_F(TeleControlTest, EachClassOfTheScriptsHearsItsOwnEvents)
{
    qlr::Instance* other = context->New("OtherTele", true, nullptr);
    VHTeleControl* second = VHTeleControl::From(other);
    ASSERT_NE(second, nullptr);
    Accept({1});
    // Turn by turn, so that each raise meets the other class last.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(control->Select(VHTeleControl::OrderAssist, false, false), 1);
        EXPECT_EQ(Heard(), "select u1 u0 5;select u2 u0 5;select u3 u0 5;select u4 u0 5;");
        EXPECT_EQ(second->Select(VHTeleControl::OrderAssist, false, false), 0);
        EXPECT_EQ(Heard(), "other select u1;other select u2;other select u3;other select u4;"
                           "other select u1;other select u2;other select u3;other select u4;");
        second->Process(VHTeleControl::OrderSuspend, true);
        Record(4)->SetListed(true);
        second->Process(VHTeleControl::OrderSuspend, true);
        EXPECT_EQ(Heard(), "other process u4;");
        Record(4)->SetListed(false);
    }
    other->Delete();

    // An object of a class that does not extend the tele-control is none.
    qlr::Instance* stranger = context->New("NoTele", true, nullptr);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(VHTeleControl::From(stranger), nullptr);
    EXPECT_EQ(VHTeleControl::From(nullptr), nullptr);
    stranger->Delete();
}

TEST_F(TeleControlTest, TheNativesAnswerTheViewsAndSwitchOnlyFromTheOtherOne)
{
    struct Case {
        bool map, action, campaign;
        int toMap, toAction;
    } cases[] = {
        {true, false, true, 0, 1},
        {false, true, true, 1, 0},
        {false, true, false, 0, 0}, // to the map only in a campaign
        {true, false, false, 0, 1},
        {false, false, true, 0, 0},
    };
    Framework framework{nullptr};
    for (const Case& c : cases) {
        game->map = c.map;
        game->action = c.action;
        game->direct = c.action;
        framework.m_campaign = c.campaign ? tele : nullptr;
        ASSERT_TRUE(context->CallFunction("Views", tele) != nullptr) << LogText();
        EXPECT_EQ(IntOf("inMap"), c.map ? 1 : 0);
        EXPECT_EQ(IntOf("inAction"), c.action ? 1 : 0);
        EXPECT_EQ(IntOf("canSwitch"), 1);
        EXPECT_EQ(IntOf("direct"), c.action ? 1 : 0);
        game->switches = 0;
        ASSERT_TRUE(context->CallFunction("ToMap", tele) != nullptr);
        EXPECT_EQ(game->switches, c.toMap) << c.map << c.action << c.campaign;
        game->switches = 0;
        ASSERT_TRUE(context->CallFunction("ToAction", tele) != nullptr);
        EXPECT_EQ(game->switches, c.toAction) << c.map << c.action << c.campaign;
    }
    framework.m_campaign = nullptr;
    ASSERT_TRUE(Call("Menu", 1));
    ASSERT_TRUE(Call("Menu", 0));
    EXPECT_EQ(game->contextMenu, (std::vector<bool>{true, false}));
}

TEST_F(TeleControlTest, TheGameSetsTheContextMenuOfTheStrategicInterfaceWhileOneIsShown)
{
    auto* view = dynamic_cast<gamestandins::StandInStrategicView*>(game->GetStrategicView());
    ASSERT_NE(view, nullptr);
    // The game's own forward, past the test's recording of it.
    game->CGame::SetTeleContextMenu(true);
    EXPECT_FALSE(view->m_contextMenu) << "without the UI manager no interface is shown";
    RecordingUIManager ui;
    SetUIManager(&ui);
    game->CGame::SetTeleContextMenu(true);
    EXPECT_TRUE(view->m_contextMenu);
    game->CGame::SetTeleContextMenu(false);
    EXPECT_FALSE(view->m_contextMenu);
    SetUIManager(nullptr);
}

TEST_F(TeleControlTest, TheScriptsDefineQueueMergeAndCancelTheRadiosAnnouncements)
{
    RadioProtocol& radio = *game->GetRadio();
    log.lines.clear();
    ASSERT_NE(context->CallFunction("Define", tele, 0, 22, "under attack", 2.5f), nullptr) << LogText();
    ASSERT_NE(context->CallFunction("Define", tele, 0, 22, "again", 1.0f), nullptr);
    ASSERT_NE(context->CallFunction("Define", tele, 2, 81, "past the end", 1.0f), nullptr);
    ASSERT_NE(context->CallFunction("Define", tele, 3, 3, "units", -1.0f), nullptr);
    ASSERT_NE(context->CallFunction("Define", tele, 2, 71, "assist", 0.5f), nullptr);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"3 !!! RadioProtocol Message [22] initialized twice.",
                                                   "4 !!! RadioProtocol Message count exceeded.",
                                                   "3 !!! RadioProtocol [fIdle == -1.00]."}));
    ASSERT_NE(radio.GetDefinition(22), nullptr);
    EXPECT_EQ(radio.GetDefinition(22)->text, "under attack") << "the first definition stays";
    EXPECT_FLOAT_EQ(radio.GetDefinition(22)->idle, 2.5f);
    EXPECT_FLOAT_EQ(radio.GetDefinition(3)->idle, 0.0f);
    EXPECT_EQ(radio.GetDefinition(81), nullptr);

    // A message is queued once.
    ASSERT_TRUE(Call("Single", 60));
    ASSERT_TRUE(Call("Single", 60));
    EXPECT_EQ(radio.GetQueue(), std::deque<int>{60});
    // The units under attack, merged into one announcement naming them in
    // descending order between the message and "units".
    radio.QueueUnitMessage(22, 13);
    radio.QueueUnitMessage(22, 15);
    radio.QueueUnitMessage(22, 13);
    radio.QueueUnitMessage(23, 14);
    ASSERT_TRUE(Call("Contains", 22, 15));
    EXPECT_EQ(IntOf("answer"), 1);
    ASSERT_TRUE(Call("Contains", 22, 14));
    EXPECT_EQ(IntOf("answer"), 0);
    ASSERT_TRUE(Call("Contains", RadioProtocol::Any, 14));
    EXPECT_EQ(IntOf("answer"), 1);
    ASSERT_TRUE(Call("Merge", 22, 22));
    // "units" is of the multiple kind: what has not started gives way.
    ASSERT_EQ(radio.GetAnnouncements().size(), 1u);
    EXPECT_EQ(radio.GetAnnouncements()[0].message, RadioProtocol::UnitsMessage);
    EXPECT_EQ(radio.GetAnnouncements()[0].parts, (std::vector<int>{22, 15, 13, 3}));
    ASSERT_TRUE(Call("Merge", 40, 40));
    EXPECT_EQ(radio.GetAnnouncements().size(), 1u) << "no unit of that message: nothing merged";

    // Cancelling takes what matches both values.
    radio.QueueUnitMessage(25, 16);
    radio.QueueUnitMessage(25, 17);
    radio.QueueUnitMessage(26, 16);
    ASSERT_TRUE(Call("Cancel", 25, 16));
    EXPECT_EQ(radio.GetQueue(), (std::deque<int>{3, 25, 26}));
    ASSERT_TRUE(Call("Cancel", RadioProtocol::Any, 16));
    EXPECT_EQ(radio.GetQueue(), (std::deque<int>{3, 25}));
    ASSERT_TRUE(Call("Contains", 25, 16));
    EXPECT_EQ(IntOf("answer"), 0);
    // An order's message of the single kind replaces the waiting ones too.
    control->Assist();
    EXPECT_EQ(radio.GetQueue(), std::deque<int>{71});
}

TEST_F(TeleControlTest, ABigMergeNamesTenUnits)
{
    RadioProtocol& radio = *game->GetRadio();
    for (int unit = 0; unit < 12; ++unit)
        radio.QueueUnitMessage(24, unit);
    ASSERT_TRUE(radio.CreateMultipleAnnouncement(24, 24));
    const RadioProtocol::Announcement& merged = radio.GetAnnouncements().back();
    EXPECT_EQ(merged.parts, (std::vector<int>{24, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 3}))
        << "the first ten queued, undefined \"units\" leaving the rest in place";
    EXPECT_EQ(radio.GetAnnouncements().size(), 13u);
}
