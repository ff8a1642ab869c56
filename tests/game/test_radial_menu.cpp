// The radial command menu over the shipped "radialmenu.layout" with a game
// that records what the menu asks of it: which sectors each of the
// followers' abilities enables, the unit list with its leading blanks,
// closing on a sector (the order given, the sector fading out), on a
// disabled one (no order, still fading) and on none (hidden at once), and
// "none" after a sector clearing the marker and the highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/HUD/RadialMenu.h"
#include "ZeveDed/HUD/RadialMenuServices.h"
#include "hud_fixture.h"
#include "widgets/qlr_imagewidget.h"

namespace {

class RecordingRadialServices : public RadialMenuServices {
public:
    bool ChooseAttackTarget() override { return target; }
    bool AreFollowersHolding() const override { return holding; }
    bool CanFollowersTakeOrders() const override { return takeOrders; }
    bool CanFollowersDock() const override { return dock; }
    bool CanFollowersUndock() const override { return undock; }
    bool IsActionViewShown() const override { return actionView; }
    bool CanAssist() const override { return assist; }
    bool CanHold() const override { return hold; }
    bool CanContinue() const override { return resume; }
    bool CanEmergency() const override { return emergency; }
    bool HasCurrentUnit() const override { return unit; }
    void TeleOrder(int order, bool commit) override
    {
        calls.push_back((commit ? "order " : "preview ") + std::to_string(order));
    }
    void PlaceMoveMarker() override { calls.push_back("marker DST"); }
    void ClearOrderMarker() override { calls.push_back("marker cleared"); }
    void ClearHighlight() override { calls.push_back("highlight cleared"); }
    void RaiseGameEvent(const char* name) override { calls.push_back(std::string("event ") + name); }
    void RefreshSelection() override {}
    std::vector<int> GetFollowerNumbers() const override { return numbers; }
    int GetEffectiveUnitNumber() const override { return effective; }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }

    bool target = false, holding = false, takeOrders = true, dock = true, undock = true, actionView = true;
    bool assist = true, hold = true, resume = true, emergency = true, unit = true;
    std::vector<int> numbers;
    int effective = 0;
    std::vector<std::string> calls;
};

class RadialMenuTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + RadialMenu::LAYOUT),
                     bridge_test::ReadDataRoot(RadialMenu::LAYOUT));
        menu = std::make_unique<RadialMenu>(widgets.get(), &game);
        ASSERT_TRUE(menu->Load()) << LogText();
    }
    void DropObjects() override { menu.reset(); }
    std::vector<bool> Enabled() const
    {
        std::vector<bool> out;
        for (int i = 0; i < RadialMenu::SECTORS; ++i)
            out.push_back(menu->GetSector(i).enabled);
        return out;
    }

    RecordingRadialServices game;
    std::unique_ptr<RadialMenu> menu;
};

} // namespace

TEST_F(RadialMenuTest, SectorsAreEnabledByTheFollowersAbilities)
{
    using RS = RecordingRadialServices;
    const struct {
        const char* what;
        bool RS::*flag;
        std::vector<bool> enabled;
    } cases[] = {
        {"all", nullptr, {true, true, true, true, true, true, true, true}},
        {"no orders", &RS::takeOrders, {false, false, true, false, true, false, true, false}},
        {"map shown", &RS::actionView, {false, true, true, true, true, true, true, true}},
        {"no assist", &RS::assist, {true, false, true, true, true, true, true, true}},
        {"no undock", &RS::undock, {true, true, false, true, true, true, true, true}},
        {"no hold", &RS::hold, {true, true, true, true, false, true, true, true}},
        {"no dock", &RS::dock, {true, true, true, true, true, true, false, true}},
        {"no emergency", &RS::emergency, {true, true, true, true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        game = RecordingRadialServices();
        if (c.flag)
            game.*c.flag = false;
        menu->SetVisible(true);
        EXPECT_EQ(Enabled(), c.enabled) << c.what;
        menu->SetVisible(false);
    }
    // Holding followers make sector 4 "continue", enabled by its own test.
    game = RecordingRadialServices();
    game.holding = true;
    game.resume = false;
    menu->SetVisible(true);
    EXPECT_EQ(menu->GetSector(4).order, RadialMenu::ORDER_CONTINUE);
    EXPECT_FALSE(menu->GetSector(4).enabled);
    EXPECT_EQ(menu->GetSector(0).order, RadialMenu::ORDER_MOVE);
    menu->SetVisible(false);
    game.target = true;
    menu->SetVisible(true);
    EXPECT_EQ(menu->GetSector(0).order, RadialMenu::ORDER_ATTACK);
}

TEST_F(RadialMenuTest, TheUnitListKeepsEachRecordsPlace)
{
    // Records at positions 2 and 4 pass (numbers 3 and 5), the effective
    // unit is number 2.
    game.numbers = {0, 0, 3, 0, 5};
    game.effective = 2;
    menu->SetVisible(true);
    menu->SelectSector(1);
    EXPECT_EQ(menu->GetUnitList(), " 3 5 -> 2");
    EXPECT_EQ(HudText(menu->GetDescriptionText()), "#radial_action_assist");
    EXPECT_TRUE(menu->GetUnitPanel()->IsVisible());
    menu->SelectSector(3);
    EXPECT_EQ(menu->GetUnitList(), " 3 5") << "the arrow only for assist";
    game.numbers = {1, 0, 3};
    menu->SelectSector(1);
    EXPECT_EQ(menu->GetUnitList(), "1 3 -> 2");
    game.numbers = {0, 0};
    menu->SelectSector(5);
    EXPECT_EQ(menu->GetUnitList(), "");
    EXPECT_FALSE(menu->GetUnitPanel()->IsVisible());
}

TEST_F(RadialMenuTest, ClosingOnASectorGivesItsOrderAndFadesItOut)
{
    menu->SetVisible(true);
    menu->SelectSector(4);
    EXPECT_TRUE(game.Called("preview 9")) << "focusing previews the order";
    game.calls.clear();
    menu->SetVisible(false);
    EXPECT_TRUE(game.Called("order 9"));
    EXPECT_TRUE(game.Called("event radmnu_hold"));
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_EQ(menu->GetSelected(), RadialMenu::NO_SECTOR);
    EXPECT_FALSE(menu->GetSector(0).visible) << "the others hide at once";
    menu->Update(0.25f);
    EXPECT_TRUE(menu->GetRootWidget()->IsVisible());
    EXPECT_FLOAT_EQ(menu->GetSector(4).fade, 0.5f);
    menu->Update(0.25f);
    menu->Update(0.01f);
    EXPECT_FALSE(menu->IsClosing());
    EXPECT_FALSE(menu->GetRootWidget()->IsVisible()) << "hidden after half a second";
}

TEST_F(RadialMenuTest, ADisabledSectorGivesNoOrderButStillFades)
{
    game.dock = false;
    menu->SetVisible(true);
    menu->SelectSector(6);
    EXPECT_FALSE(game.Called("preview 3"));
    menu->SetVisible(false);
    EXPECT_FALSE(game.Called("order 3"));
    EXPECT_FALSE(game.Called("event radmnu_dock"));
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_TRUE(menu->GetRootWidget()->IsVisible());
    for (int i = 0; i < 10; ++i)
        menu->Update(0.1f);
    EXPECT_FALSE(menu->GetRootWidget()->IsVisible());
}

TEST_F(RadialMenuTest, ClosingOnNoneHidesAtOnceAndNoneClearsTheMarker)
{
    menu->SetVisible(true);
    menu->SelectSector(0);
    EXPECT_TRUE(game.Called("marker DST")) << "a move previews its destination";
    game.calls.clear();
    menu->SelectSector(RadialMenu::NO_SECTOR);
    EXPECT_TRUE(game.Called("marker cleared"));
    EXPECT_TRUE(game.Called("highlight cleared"));
    EXPECT_FALSE(menu->GetDescriptionPanel()->IsVisible());
    game.calls.clear();
    menu->SetVisible(false);
    EXPECT_FALSE(menu->IsClosing());
    EXPECT_FALSE(menu->GetRootWidget()->IsVisible());
    for (const std::string& call : game.calls)
        EXPECT_EQ(call.rfind("order", 0), std::string::npos) << call;
}

TEST_F(RadialMenuTest, MoveAndAttackNeedACurrentUnitAndKeepTheMenuOpen)
{
    const struct {
        int order;
        bool unit;
        std::vector<std::string> calls;
        bool answer;
    } cases[] = {
        {RadialMenu::ORDER_MOVE, true, {"order 1", "event radmnu_move"}, false},
        {RadialMenu::ORDER_MOVE, false, {}, false},
        {RadialMenu::ORDER_ATTACK, false, {"marker cleared"}, false},
        {RadialMenu::ORDER_DOCK_ALL, false, {"marker cleared", "order 3", "event radmnu_dock"}, true},
        {RadialMenu::ORDER_HOLD, false, {"marker cleared", "event radmnu_hold"}, true},
        {RadialMenu::ORDER_ASSIST, true, {"marker cleared", "order 5", "event radmnu_assist"}, true},
    };
    for (const auto& c : cases) {
        game.unit = c.unit;
        game.calls.clear();
        EXPECT_EQ(menu->Order(c.order, true), c.answer) << c.order;
        EXPECT_EQ(game.calls, c.calls) << c.order << " unit " << c.unit;
    }
}

TEST_F(RadialMenuTest, ALayoutWithoutItsNamedWidgetsRunsSilent)
{
    menu.reset();
    WriteLayout(RadialMenu::LAYOUT, W("WindowWidget", "RadialMenuRoot", "0 0", "1280 720"));
    menu = std::make_unique<RadialMenu>(widgets.get(), &game);
    ASSERT_TRUE(menu->Load());
    menu->SetVisible(true);
    for (int s : {1, 4, 9, 2})
        menu->SelectSector(s);
    menu->SetVisible(false);
    for (int i = 0; i < 10; ++i)
        menu->Update(0.1f);
    EXPECT_EQ(LogText().find("!!!"), std::string::npos) << LogText();
}
