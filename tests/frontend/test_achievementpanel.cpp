// The notification panel of earned achievements in the widget workspace:
// made from its layout, sliding in from the left to
// its layout place, staying, sliding out and going, then the next one; an
// achievement whose layout does not load leaves the queue unshown.
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/AchievementInfoPanel.h"
#include "frontend_fixture.h"

using namespace fronttest;

namespace {

struct AchievementPanelTest : FrontEnd {
    std::unique_ptr<VHAchievements> achievements;
    frontend::AchievementInfoPanel* panel = nullptr;

    void SetUp() override
    {
        FrontEnd::SetUp();
        achievements = std::make_unique<VHAchievements>();
        achievements->LoadDefinitions({{10, "ACH_FIRST", "First blood", "", "", 1, false, 1},
                                       {11, "ACH_SECOND", "Second wind", "", "", 1, false, 2}},
                                      [](const AchievementDefinition&) { return true; });
        auto owned = std::make_unique<frontend::AchievementInfoPanel>();
        panel = owned.get();
        achievements->SetPanel(std::move(owned));
    }
    void TearDown() override
    {
        achievements.reset();
        FrontEnd::TearDown();
    }
    void WritePanelLayout()
    {
        WriteLayout("achievement_info",
                    Widget("WindowWidget", "AchievementInfo",
                           Prop("position", "300 40") + Prop("size", "200 50") +
                               Widget("MultilineTextWidget", "AchievementTitle", Prop("size", "200 30")) +
                               Widget("ImageWidget", "AchievementIcon")));
    }
    float X() { return panel->GetRoot()->GetRect().x; }
};

TEST_F(AchievementPanelTest, EarnedAchievementsSlideInStayAndGoOneAfterTheOther)
{
    WritePanelLayout();
    ASSERT_TRUE(achievements->Achieve(10));
    ASSERT_TRUE(achievements->Achieve(11));
    achievements->Update(0.0f);
    ASSERT_NE(panel->GetRoot(), nullptr);
    EXPECT_EQ(achievements->GetPending(), std::vector<int32_t>{11});
    const float width = panel->GetRoot()->GetRect().width;
    EXPECT_FLOAT_EQ(X(), -width);

    achievements->Update(0.125f); // half the slide
    const float half = X();
    achievements->Update(0.125f);
    const float place = X();
    EXPECT_GT(place, half);
    EXPECT_NEAR(half, -width + 0.5f * (place + width), 0.01f);
    EXPECT_EQ(achievements->GetPanelState(), VHAchievements::PANEL_SHOWN);

    achievements->Update(7.9f);
    EXPECT_EQ(achievements->GetPanelState(), VHAchievements::PANEL_SHOWN);
    achievements->Update(0.1f);
    EXPECT_EQ(achievements->GetPanelState(), VHAchievements::PANEL_OUT);
    achievements->Update(0.25f);
    EXPECT_EQ(panel->GetRoot(), nullptr) << "the panel goes with its children";

    // The next one comes in the frame after.
    achievements->Update(0.0f);
    ASSERT_NE(panel->GetRoot(), nullptr);
    EXPECT_TRUE(achievements->GetPending().empty());
}

TEST_F(AchievementPanelTest, WithoutItsLayoutAnAchievementLeavesTheQueueUnshown)
{
    ASSERT_TRUE(achievements->Achieve(10));
    achievements->Update(0.0f);
    EXPECT_EQ(panel->GetRoot(), nullptr);
    EXPECT_TRUE(achievements->GetPending().empty());
    EXPECT_EQ(achievements->GetPanelState(), VHAchievements::PANEL_IDLE);
    EXPECT_TRUE(achievements->IsAchieved(10));
}

} // namespace
