// The live feed's animated view changes, its static noise and its click,
// over the shipped "livefeed.layout" with a game the test answers for: the
// growth to the whole screen in ln 7 / 6 s, the at-once changes, a 3 s burst
// that stays visible and fades over its length, the link's noise colour,
// and the clicks the small and the full feed take or swallow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/HUD/LiveFeedHost.h"
#include "hud_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widgetevent.h"

namespace {

class FeedHost : public LiveFeedHost {
public:
    bool IsTimeWarp() const override { return timeWarp; }
    float GetTimeScale() const override { return timeScale; }
    bool IsGameOver() const override { return gameOver; }
    float GetLinkNoise() const override { return linkNoise; }
    void EnterActionView(bool flag) override { calls.push_back(flag ? "action entered" : "action"); }
    void EnterMapView() override { calls.push_back("map"); }
    void BeginMapView() override { calls.push_back("to map"); }
    bool IsRadarClick(int, int) const override { return radar; }
    void OpenMapOnUnit() override { calls.push_back("OnMap"); }

    bool timeWarp = false;
    float timeScale = 1.0f;
    bool gameOver = false;
    float linkNoise = 0.0f;
    bool radar = false;
    std::vector<std::string> calls;
};

class LiveFeedMotionTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fsfix::Write(folder.File(std::string("data/") + LiveFeed::LAYOUT),
                     bridge_test::ReadDataRoot(LiveFeed::LAYOUT));
        feed = std::make_unique<LiveFeed>(widgets.get());
        ASSERT_TRUE(feed->Load()) << LogText();
        feed->SetHost(&host);
        ASSERT_NE(feed->GetNoise(), nullptr);
    }
    void DropObjects() override { feed.reset(); }
    // Real seconds until the animation ends, in steps of a millisecond.
    float TimeToFinish()
    {
        float t = 0.0f;
        for (int i = 0; i < 2000 && feed->IsAnimating(); ++i) {
            feed->Update(0.001f);
            t += 0.001f;
        }
        return t;
    }
    unsigned NoiseAlpha() const { return feed->GetNoise()->GetColor() >> 24; }

    FeedHost host;
    std::unique_ptr<LiveFeed> feed;
};

} // namespace

TEST_F(LiveFeedMotionTest, GrowingAndShrinkingTakeLnSevenOverSixSeconds)
{
    feed->GoFull(false, true);
    EXPECT_TRUE(feed->IsAnimating());
    feed->Update(0.001f);
    EXPECT_NEAR(feed->GetProgress(), 0.007f, 1e-4f) << "seven a second at first";
    EXPECT_NEAR(TimeToFinish() + 0.001f, std::log(7.0f) / 6.0f, 0.003f);
    EXPECT_TRUE(feed->IsFull());
    EXPECT_FLOAT_EQ(feed->GetTarget()->GetRect().width, 1280.0f);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"action entered"}));

    host.calls.clear();
    feed->GoSmall(false);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"to map"}));
    EXPECT_NEAR(TimeToFinish(), std::log(7.0f) / 6.0f, 0.003f);
    EXPECT_TRUE(feed->IsSmall());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"to map", "map"}));
    EXPECT_FLOAT_EQ(feed->GetTarget()->GetRect().width, feed->GetSmallRect().width);
}

TEST_F(LiveFeedMotionTest, AtOnceJumpsOrFinishesTheRunningChange)
{
    feed->GoFull(true, false);
    EXPECT_TRUE(feed->IsFull());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"action"}));
    feed->GoSmall(false);
    feed->Update(0.01f);
    host.calls.clear();
    // At once while shrinking ends the shrinking, in the corner.
    feed->GoSmall(true);
    EXPECT_TRUE(feed->IsSmall());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"map"}));
}

TEST_F(LiveFeedMotionTest, AThreeSecondBurstStaysAndFadesOverItsLength)
{
    feed->StartBurst(3.0f);
    const struct {
        float step;
        bool visible;
        unsigned alpha;
    } frames[] = {
        {0.5f, true, unsigned(2.5f / 3.0f * 255.0f)},
        {1.0f, true, unsigned(1.5f / 3.0f * 255.0f)},
        {1.0f, true, unsigned(0.5f / 3.0f * 255.0f)},
        // Its last frame shows it at nothing; the next hides it.
        {0.5f, true, 0},
        {0.01f, false, 0},
    };
    for (const auto& f : frames) {
        feed->Update(f.step);
        EXPECT_EQ(feed->GetNoise()->IsVisible(), f.visible) << f.step;
        if (f.visible)
            EXPECT_NEAR(double(NoiseAlpha()), double(f.alpha), 1.0);
    }
    // At double time scale a second burst lasts two real seconds.
    host.timeScale = 2.0f;
    feed->StartBurst(1.0f);
    feed->Update(1.0f);
    EXPECT_TRUE(feed->GetNoise()->IsVisible());
    EXPECT_NEAR(double(NoiseAlpha()), 127.0, 1.0);
    feed->Update(1.0f);
    feed->Update(0.01f);
    EXPECT_FALSE(feed->GetNoise()->IsVisible());
}

TEST_F(LiveFeedMotionTest, AWeakLinkTintsTheNoiseAndFadesAfterTheGame)
{
    host.linkNoise = 0.5f;
    feed->Update(0.02f);
    EXPECT_TRUE(feed->GetNoise()->IsVisible());
    const unsigned colour = feed->GetNoise()->GetColor();
    EXPECT_EQ(colour >> 24, 127u);
    EXPECT_EQ((colour >> 16) & 0xFFu, 104u);
    EXPECT_EQ((colour >> 8) & 0xFFu, 125u);
    EXPECT_EQ(colour & 0xFFu, 127u);
    host.gameOver = true;
    host.linkNoise = 1.0f;
    feed->Update(0.5f);
    EXPECT_EQ(feed->GetNoise()->GetColor() >> 24, unsigned(0.25f * 255.0f)) << "half of itself gone";
    host.gameOver = false;
    host.linkNoise = 0.0f;
    feed->Update(0.02f);
    EXPECT_FALSE(feed->GetNoise()->IsVisible());
}

TEST_F(LiveFeedMotionTest, ClicksOnTheFeedByStateAndTimeWarp)
{
    qlr::RenderTargetWidget* target = feed->GetTarget();
    const struct {
        bool full;
        bool timeWarp;
        bool radar;
        int button;
        bool handled;
        bool opened;
    } cases[] = {
        {false, false, false, 0, true, true},
        {false, true, false, 0, true, false},
        {false, false, false, 1, false, false},
        {true, false, true, 0, true, true},
        {true, false, false, 0, true, false},
        {true, true, true, 0, true, true},
    };
    for (const auto& c : cases) {
        feed->SetState(c.full ? LiveFeed::STATE_FULL : LiveFeed::STATE_SMALL);
        host.timeWarp = c.timeWarp;
        host.radar = c.radar;
        host.calls.clear();
        const qlr::WidgetEventMouseButtonDown down(target, 10, 10, c.button);
        EXPECT_EQ(feed->OnMouseButtonDown(down), c.handled) << c.full << c.timeWarp << c.radar << c.button;
        EXPECT_EQ(host.calls.size() == 1, c.opened) << c.full << c.timeWarp << c.radar << c.button;
    }
    feed->GoFull(false, false);
    const qlr::WidgetEventMouseButtonDown down(target, 10, 10, 0);
    EXPECT_FALSE(feed->OnMouseButtonDown(down)) << "not while it grows";
    const qlr::WidgetEventMouseButtonDown elsewhere(feed->GetFrame(), 10, 10, 0);
    EXPECT_FALSE(feed->OnMouseButtonDown(elsewhere));
}
