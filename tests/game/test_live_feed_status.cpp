// The live feed's status panel over the shipped "livefeed.layout" and a
// subject the test describes: the lines each mode stacks (the time warp's
// empty bottom slot), which changes rebuild them, a name shown once for an
// unlimited item, the unit number, the resources in red at the limit, the
// barque bar only under way, the objective on the task text and the HUD
// frame, the small icons and the time split; and a
// layout without the panel's widgets that loads and runs without a word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/HUD/HudImage.h"
#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/HUD/LiveFeedHost.h"
#include "ZeveDed/HUD/LiveFeedStatus.h"
#include "ZeveDed/HUD/StatusLine.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "hud_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_widget.h"

namespace {

class FeedSubject : public LiveFeedStatus {
public:
    void DescribeSubject(LiveFeedSubject& out) const override { out = subject; }
    LiveFeedSubject subject;
};

LiveFeedItem FeedItem(int kind, const char* icon, int count, int capacity, const char* name = "Cannon")
{
    LiveFeedItem item;
    item.kind = kind;
    item.listed = true;
    item.icon = icon;
    item.name = name;
    item.count = count;
    item.capacity = capacity;
    return item;
}

class LiveFeedStatusTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + LiveFeed::LAYOUT),
                     bridge_test::ReadDataRoot(LiveFeed::LAYOUT));
        feed = std::make_unique<LiveFeed>(widgets.get());
        ASSERT_TRUE(feed->Load()) << LogText();
        feed->SetStatus(&status);
    }
    void DropObjects() override { feed.reset(); }
    void Step(float dt = 0.1f) { feed->Update(dt); }
    std::string LineText(std::size_t i) const { return HudText(feed->GetLine(i).GetTextWidget()); }
    float LineY(std::size_t i) const { return feed->GetLine(i).GetWidget()->GetRect().y; }
    std::string Overlay(const char* name) const { return HudText(feed->GetOverlayWidget(name)); }

    FeedSubject status;
    std::unique_ptr<LiveFeed> feed;
};

} // namespace

// Line heights are the templates' 20 units: position i lies at
// -35 - i * 22.
TEST_F(LiveFeedStatusTest, EachModeStacksItsLinesFromTheBottomSlot)
{
    LiveFeedTurret turret0{0, "set:vhgui_quellar image:Icon40Gun", 10, 20};
    LiveFeedTurret later0{0, "set:vhgui_quellar image:Icon40Rocket", 3, 4};
    LiveFeedTurret turret4{4, "set:vhgui_quellar image:Icon40Flak", 1, 2};
    LiveFeedTurret outside{7, "set:vhgui_quellar image:Icon40Flak", 1, 2};
    struct Case {
        const char* what;
        int slot;
        bool timeWarp;
        std::vector<LiveFeedItem> equipment;
        std::vector<LiveFeedTurret> turrets;
        int mode;
        std::vector<float> ys;
        std::vector<std::string> texts;
    };
    const std::vector<Case> cases = {
        {"no current assembly", -1, false, {}, {}, LiveFeed::MODE_NONE, {}, {}},
        {"the time warp leaves the bottom slot empty", 3, true, {}, {}, LiveFeed::MODE_TIME_WARP, {-57, -79}, {}},
        {"the carrier", 0, false, {}, {}, LiveFeed::MODE_CARRIER, {-35}, {}},
        {"the carrier's defences: the last weapon of a place, places past 4 left out",
         9,
         false,
         {},
         {turret0, later0, turret4, outside},
         LiveFeed::MODE_DEFENCES,
         {-35, -57, -79, -101, -123},
         {"3/4", "1/2"}},
        {"a Roridu: health, energy, one line per place in use",
         3,
         false,
         {FeedItem(1, "set:vhgui_quellar image:Icon40Gun", 5, 10), FeedItem(3, "", 2, 3),
          FeedItem(3, "set:vhgui_quellar image:Icon40Mine", 7, 8)},
         {},
         LiveFeed::MODE_UNIT,
         {-35, -57, -79, -101},
         {"", "", "5/10", "7/8"}},
    };
    for (const Case& c : cases) {
        status.subject = LiveFeedSubject();
        status.subject.slot = c.slot;
        status.subject.timeWarp = c.timeWarp;
        status.subject.equipment = c.equipment;
        status.subject.turrets = c.turrets;
        Step();
        EXPECT_EQ(feed->GetStatusMode(), c.mode) << c.what;
        ASSERT_EQ(feed->GetLineCount(), c.ys.size()) << c.what;
        for (std::size_t i = 0; i < c.ys.size(); ++i)
            EXPECT_FLOAT_EQ(LineY(i), c.ys[i]) << c.what << ", line " << i;
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            if (!c.texts[i].empty())
                EXPECT_EQ(LineText(i), c.texts[i]) << c.what << ", line " << i;
    }
}

TEST_F(LiveFeedStatusTest, AnotherSlotRebuildsTheLinesTheSameSlotKeepsThem)
{
    // An unlimited item writes its name once: a later name shows only once
    // the lines are made again.
    status.subject.slot = 3;
    status.subject.health = 0.5f;
    status.subject.equipment = {FeedItem(1, "set:vhgui_quellar image:Icon40Gun", 0, -1, "Hook")};
    Step();
    ASSERT_EQ(feed->GetLineCount(), 3u);
    EXPECT_EQ(LineText(2), "Hook");
    EXPECT_FLOAT_EQ(feed->GetLine(0).GetBar()->GetCurrent(), 0.5f);

    status.subject.equipment[0].name = "Winch";
    status.subject.health = 0.25f;
    Step();
    EXPECT_EQ(LineText(2), "Hook") << "the same slot keeps its lines and the name written";
    EXPECT_FLOAT_EQ(feed->GetLine(0).GetBar()->GetCurrent(), 0.25f) << "values still follow";

    status.subject.slot = 4;
    Step();
    EXPECT_EQ(LineText(2), "Winch") << "another slot rebuilds the lines";

    status.subject.equipment[0].name = "Crane";
    feed->Refresh();
    Step();
    EXPECT_EQ(LineText(2), "Crane") << "a refresh rebuilds them too";

    status.subject.destroyed = true;
    Step();
    EXPECT_FLOAT_EQ(feed->GetLine(0).GetBar()->GetCurrent(), 0.0f) << "a destroyed record shows no health";
}

TEST_F(LiveFeedStatusTest, TheUnitNumberIsTheSlotPlusOneAndTheMirrorShowsZero)
{
    const struct {
        int slot;
        const char* shown;
    } cases[] = {{3, "4"}, {9, "0"}, {0, "1"}, {-1, "0"}, {8, "9"}};
    for (const auto& c : cases) {
        status.subject.slot = c.slot;
        Step();
        EXPECT_EQ(Overlay("UnitNumberText"), c.shown) << "slot " << c.slot;
    }
}

TEST_F(LiveFeedStatusTest, ResourcesAtTheLimitAreRedAndTheBarqueBarShowsOnlyUnderWay)
{
    status.subject.hasProduction = true;
    status.subject.resourcesLimit = 500.0f;
    const struct {
        float resources;
        const char* shown;
        unsigned colour;
    } cases[] = {{499.9f, "499", 0xFFFFFFFFu}, {500.0f, "500", 0xFFFF0000u}, {620.0f, "620", 0xFFFF0000u},
                 {12.0f, "12", 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        status.subject.resources = c.resources;
        Step();
        EXPECT_EQ(Overlay("ResourceCount"), c.shown);
        EXPECT_EQ(feed->GetOverlayWidget("ResourceCount")->GetColor(), c.colour) << c.resources;
    }

    qlr::Widget* barque = feed->GetOverlayWidget("BarqueBarContainer");
    qlr::Widget* slider = feed->GetOverlayWidget("BarqueBarSlider");
    ASSERT_NE(barque, nullptr);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(barque->IsVisible()) << "hidden as it loads";
    status.subject.barqueSailing = true;
    status.subject.barqueShare = 0.5f;
    Step();
    EXPECT_TRUE(barque->IsVisible());
    EXPECT_FLOAT_EQ(slider->GetRect().y, 77.0f) << "half the slider area's 154";
    status.subject.barqueShare = 3.0f;
    Step();
    EXPECT_FLOAT_EQ(slider->GetRect().y, 154.0f) << "the share is kept within 0..1";
    status.subject.barqueSailing = false;
    Step();
    EXPECT_FALSE(barque->IsVisible());
}

TEST_F(LiveFeedStatusTest, AtFullScreenTheLinesStayAsTheyWere)
{
    status.subject.slot = 0;
    Step();
    ASSERT_EQ(feed->GetLineCount(), 1u);
    feed->SetState(LiveFeed::STATE_FULL);
    status.subject.slot = 3;
    Step();
    EXPECT_EQ(feed->GetStatusMode(), LiveFeed::MODE_CARRIER);
    EXPECT_EQ(feed->GetLineCount(), 1u);
    feed->SetState(LiveFeed::STATE_SMALL);
    Step();
    EXPECT_EQ(feed->GetStatusMode(), LiveFeed::MODE_UNIT);
}

// The campaign's objective reaches the feed's task text and the HUD frame's
// objective text; a new objective is written to both again, and a frame
// without the text (or a host without a frame) changes nothing.
TEST_F(LiveFeedStatusTest, TheObjectiveReachesTheTaskTextAndTheHudFrame)
{
    struct FrameHost : LiveFeedHost {
        bool IsTimeWarp() const override { return false; }
        float GetTimeScale() const override { return 1.0f; }
        bool IsGameOver() const override { return false; }
        float GetLinkNoise() const override { return 0.0f; }
        void EnterActionView(bool) override {}
        void EnterMapView() override {}
        void BeginMapView() override {}
        bool IsRadarClick(int, int) const override { return false; }
        void OpenMapOnUnit() override {}
        qlr::Widget* GetFrameObjectiveText() const override { return frameText; }
        qlr::Widget* frameText = nullptr;
    } host;
    WriteLayout("gui/layouts/frame_objective.layout",
                "<widget class=\"TextWidget\" name=\"CurrentObjective\"><property name=\"size\" value=\"200 16\"/>"
                "</widget>");
    qlr::Widget* frame = CreateLayoutFile(widgets.get(), "gui/layouts/frame_objective.layout", false);
    ASSERT_NE(frame, nullptr) << LogText();
    feed->SetHost(&host);

    const struct {
        bool withFrame;
        const char* objective;
        const char* task;
        const char* frameShows;
    } steps[] = {
        {false, "Take the north island", "Take the north island", ""},
        {true, "Take the north island", "Take the north island", ""},
        {true, "Hold the west island", "Hold the west island", "Hold the west island"},
        {true, "", "", ""},
    };
    for (const auto& c : steps) {
        host.frameText = c.withFrame ? frame : nullptr;
        status.subject.objective = c.objective;
        Step();
        EXPECT_EQ(Overlay("CurrentTaskText"), c.task) << c.objective;
        EXPECT_EQ(HudText(frame), c.frameShows) << c.objective << " (written only when it changes)";
    }
    feed->SetHost(nullptr);
    frame->DestroyWithChildren();
}

TEST(LiveFeedText, SmallIconsAndTheTimeSplit)
{
    const struct {
        const char* icon;
        const char* small;
    } icons[] = {
        {"set:vhgui_quellar image:Icon40Cannon", "set:vhgui_quellar image:Icon28Cannon"},
        {"set:vh_hud image:Icon40Hook", "set:vhgui_quellar image:Icon28Hook"},
        {"", "set:vhgui_quellar image:Icon28EmptySlot"},
        {"set:vhgui_quellar image:Cannon", "set:vhgui_quellar image:MarkFailed"},
    };
    for (const auto& c : icons)
        EXPECT_EQ(LiveFeed::SmallIcon(c.icon), c.small) << c.icon;

    const struct {
        float seconds;
        bool up;
        float hoursPerDay;
        int days, hours, minutes;
    } times[] = {
        {0.0f, false, 24.0f, 0, 0, 0},     {59.0f, false, 24.0f, 0, 0, 0},    {59.0f, true, 24.0f, 0, 0, 1},
        {3660.0f, false, 24.0f, 0, 1, 1},  {90000.0f, false, 24.0f, 1, 1, 0}, {90000.0f, false, 10.0f, 2, 5, 0},
        {3599.5f, true, 24.0f, 0, 1, 0},
    };
    for (const auto& c : times) {
        int d = -1, h = -1, m = -1;
        LiveFeed::SplitTime(c.seconds, c.up, c.hoursPerDay, d, h, m);
        EXPECT_EQ(d, c.days) << c.seconds;
        EXPECT_EQ(h, c.hours) << c.seconds;
        EXPECT_EQ(m, c.minutes) << c.seconds;
    }
}

// A layout with the target alone: no templates, no overlay; the panel makes
// no lines and says nothing.
TEST_F(HudTest, ALiveFeedLayoutWithoutThePanelsWidgetsRunsSilently)
{
    WriteLayout(LiveFeed::LAYOUT, W("WindowWidget", "LiveFeedRoot", "0 0", "1280 720",
                                    W("RenderTargetWidget", "LiveFeed", "960 40", "288 162")));
    FeedSubject status;
    status.subject.slot = 3;
    status.subject.hasProduction = true;
    status.subject.resources = 12.0f;
    status.subject.barqueSailing = true;
    status.subject.equipment = {FeedItem(1, "set:vhgui_quellar image:Icon40Gun", 1, 2)};
    LiveFeed feed(widgets.get());
    ASSERT_TRUE(feed.Load());
    feed.SetStatus(&status);
    const std::size_t logged = log.lines.size();
    for (int i = 0; i < 10; ++i)
        feed.Update(0.1f);
    EXPECT_EQ(feed.GetLineCount(), 0u);
    EXPECT_EQ(feed.GetStatusMode(), LiveFeed::MODE_UNIT);
    EXPECT_EQ(log.lines.size(), logged) << LogText();
}

// A text template without its icon shows no icon and takes none later; a
// line's icon that does not load shows the failed mark.
TEST_F(HudTest, ALineWithoutItsIconIgnoresIcons)
{
    const std::string textItem =
        W("WindowWidget", "LiveFeedTextItem", "0 0", "180 20", W("TextWidget", "LiveFeedTextItemText", "24 2", "156 16"));
    WriteLayout(LiveFeed::LAYOUT,
                W("WindowWidget", "LiveFeedRoot", "0 0", "1280 720",
                  W("FrameWidget", "LiveFeedFrame", "958 38", "294 168") +
                      W("RenderTargetWidget", "LiveFeed", "960 40", "288 162") + textItem));
    FeedSubject status;
    status.subject.slot = 9;
    status.subject.turrets = {LiveFeedTurret{1, "set:vhgui_quellar image:Icon40Gun", 2, 3}};
    LiveFeed feed(widgets.get());
    ASSERT_TRUE(feed.Load());
    feed.SetStatus(&status);
    feed.Update(0.1f);
    ASSERT_EQ(feed.GetLineCount(), 4u) << "a turret, the two drones and the hammerhead";
    EXPECT_EQ(feed.GetLine(0).GetIcon(), nullptr);
    EXPECT_EQ(HudText(feed.GetLine(0).GetTextWidget()), "2/3");
    const_cast<StatusLine&>(feed.GetLine(0)).SetIcon("set:vhgui_quellar image:Icon28Gun");
    EXPECT_EQ(feed.GetLine(0).GetIcon(), nullptr);
}

// An image of a set the manager does not hold is not asked for: no image,
// no message.
TEST_F(HudTest, AnImageOfASetTheManagerLacksIsNotAskedFor)
{
    auto* image = qlr::ImageWidget::SafeCast(
        widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, nullptr, qlr::Rect2D{0.0f, 0.0f, 20.0f, 20.0f}, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    const std::size_t logged = log.lines.size();
    EXPECT_FALSE(LoadHudImage(image, 0, "set:vh_hud image:Radialmenu1"));
    EXPECT_FALSE(LoadHudImage(image, 1, "set:vhgui_quellar image:MarkFailed"));
    EXPECT_FALSE(LoadHudImage(nullptr, 0, "set:vh_hud image:Radialmenu1"));
    EXPECT_EQ(log.lines.size(), logged) << LogText();
    image->DestroyWithChildren();
}
