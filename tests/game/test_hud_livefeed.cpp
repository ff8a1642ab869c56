// The live feed over the data root's "gui/layouts/livefeed.layout": its
// render target and frame taken out of the layout as top-level widgets, the
// small picture's place in the layout and the whole screen by state, the
// world it is given, what a cutscene and the full screen hide, and layouts
// that are missing or lack the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/HUD/LiveFeedHost.h"
#include "bridge_fixture.h"
#include "support/bench_game.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_world.h"

namespace {

class CutsceneGame : public IdleGame {
public:
    bool InCutscene() const override { return cutscene; }
    bool cutscene = false;
};

class LiveFeedTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        WriteLayout(bridge_test::ReadDataRoot(LiveFeed::LAYOUT));
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
        SetGame(&game);
    }
    void TearDown() override
    {
        SetGame(nullptr);
        feed.reset();
        widgets.reset();
        BridgeTest::TearDown();
    }
    void WriteLayout(const std::string& text)
    {
        fsfix::Write(folder.File(std::string("data/") + LiveFeed::LAYOUT), text);
    }
    static std::string Rect(const qlr::Widget* widget)
    {
        const qlr::Rect2D& r = widget->GetRect();
        return std::to_string(int(r.x)) + " " + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) +
               " " + std::to_string(int(r.height));
    }

    CutsceneGame game;
    std::unique_ptr<qlr::IWidgetManager> widgets;
    std::unique_ptr<LiveFeed> feed;
};

} // namespace

// The target and the frame leave the layout's root and draw on their own;
// the small picture is the target's place in the layout, the full state
// the whole workspace, the frame two units around the picture (hidden at
// full screen); a cutscene hides the picture.
TEST_F(LiveFeedTest, TheFeedLiesInItsCornerOrOverTheScreenAndACutsceneHidesIt)
{
    feed = std::make_unique<LiveFeed>(widgets.get());
    ASSERT_TRUE(feed->Load()) << LogText();
    ASSERT_TRUE(feed->IsBuilt());
    qlr::RenderTargetWidget* target = feed->GetTarget();
    qlr::Widget* frame = feed->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(target->GetParent(), nullptr) << "a top-level widget";
    EXPECT_EQ(frame->GetParent(), nullptr) << "a top-level widget";
    EXPECT_EQ(feed->GetState(), LiveFeed::STATE_SMALL);

    const struct {
        int state;
        bool cutscene;
        const char* picture;
        const char* around;
        bool pictureShown;
        bool frameShown;
    } cases[] = {
        {LiveFeed::STATE_SMALL, false, "960 40 288 162", "958 38 294 168", true, true},
        {LiveFeed::STATE_FULL, false, "0 0 1280 720", "-2 -2 1286 726", true, false},
        {LiveFeed::STATE_FULL, true, "0 0 1280 720", "-2 -2 1286 726", false, false},
        {LiveFeed::STATE_SMALL, true, "960 40 288 162", "958 38 294 168", false, true},
        {LiveFeed::STATE_SMALL, false, "960 40 288 162", "958 38 294 168", true, true},
    };
    for (const auto& c : cases) {
        game.cutscene = c.cutscene;
        feed->SetState(c.state);
        const std::string name = std::to_string(c.state) + (c.cutscene ? " in a cutscene" : "");
        EXPECT_EQ(Rect(target), c.picture) << name;
        EXPECT_EQ(Rect(frame), c.around) << name;
        EXPECT_EQ(target->IsVisible(), c.pictureShown) << name;
        EXPECT_EQ(frame->IsVisible(), c.frameShown) << name;
    }
}

// The time warp's tunnel takes the picture's place once the warp is past
// its start countdown: the picture shows in the warp's states 0 and 1 only.
TEST_F(LiveFeedTest, TheTimeWarpHidesThePictureFromItsSpeedUpOn)
{
    struct WarpHost : LiveFeedHost {
        int state = 0;
        bool IsTimeWarp() const override { return state > 1; }
        int GetTimeWarpState() const override { return state; }
        float GetTimeScale() const override { return 1.0f; }
        bool IsGameOver() const override { return false; }
        float GetLinkNoise() const override { return 0.0f; }
        void EnterActionView(bool) override {}
        void EnterMapView() override {}
        void BeginMapView() override {}
        bool IsRadarClick(int, int) const override { return false; }
        void OpenMapOnUnit() override {}
    } host;
    feed = std::make_unique<LiveFeed>(widgets.get());
    ASSERT_TRUE(feed->Load()) << LogText();
    feed->SetHost(&host);
    const struct {
        int state;
        bool shown;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {0, true}};
    for (const auto& c : cases) {
        host.state = c.state;
        feed->UpdateVisibility();
        EXPECT_EQ(feed->GetTarget()->IsVisible(), c.shown) << c.state;
    }
}

// The target draws the world the feed is given, through its camera; null
// takes the world away again, and so does the feed's end.
TEST_F(LiveFeedTest, TheTargetDrawsTheWorldItIsGivenUntilItIsTaken)
{
    feed = std::make_unique<LiveFeed>(widgets.get());
    ASSERT_TRUE(feed->Load());
    qlr::World* world = new qlr::World();
    world->SetName("island");
    feed->SetWorld(world);
    ASSERT_NE(feed->GetWorld(), nullptr);
    EXPECT_STREQ(feed->GetWorld()->GetName().cstr(), "island");
    EXPECT_EQ(feed->GetTarget()->GetCamera(), 0u);
    feed->SetWorld(nullptr);
    EXPECT_EQ(feed->GetWorld(), nullptr);
    feed->SetWorld(world);
    feed.reset();
    EXPECT_EQ(widgets->GetFirstChild(), nullptr) << "the feed's widgets go with it";
    world->Release();
}

// Without its layout, or with a layout that has no render target "LiveFeed",
// the feed stays unbuilt (the second named in the log) and its operations
// do nothing.
TEST_F(LiveFeedTest, AMissingLayoutOrTargetLeavesTheFeedUnbuilt)
{
    const struct {
        const char* name;
        const char* layout;
        const char* logged;
    } cases[] = {
        {"no layout", nullptr, nullptr},
        {"no target",
         "<?xml version=\"1.0\" ?><layout><widget class=\"WindowWidget\" name=\"LiveFeedRoot\">"
         "<widget class=\"FrameWidget\" name=\"LiveFeedFrame\"/></widget></layout>",
         "lacks the live feed's widget 'LiveFeed'"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        if (c.layout)
            WriteLayout(c.layout);
        else
            std::filesystem::remove(folder.File(std::string("data/") + LiveFeed::LAYOUT));
        feed = std::make_unique<LiveFeed>(widgets.get());
        EXPECT_FALSE(feed->Load()) << c.name;
        EXPECT_FALSE(feed->IsBuilt()) << c.name;
        if (c.logged) {
            EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.name << LogText();
        }
        feed->SetState(LiveFeed::STATE_FULL);
        feed->SetWorld(nullptr);
        EXPECT_EQ(feed->GetWorld(), nullptr) << c.name;
        feed.reset();
    }
}
