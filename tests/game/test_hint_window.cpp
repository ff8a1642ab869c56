// The hint window and the balloon tip over their shipped layouts: the hint's
// quarter-second slide, its display time (-1 stays), its numbers and
// HintIsVisible's -1, a picture that fails to load laid out as none, the
// argument list cut at the first empty one, and the balloon's place by the
// pointer with its flip at the right and bottom edges and an empty text
// hiding it. Layouts without their named widgets load and run silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/HUD/BalloonHost.h"
#include "ZeveDed/HUD/BalloonTip.h"
#include "ZeveDed/HUD/HintArguments.h"
#include "ZeveDed/HUD/HintWindow.h"
#include "hud_fixture.h"
#include "widgets/qlr_imagewidget.h"

namespace {

class FixedBalloonHost : public BalloonHost {
public:
    bool AllowsBalloonTip() const override { return allows; }
    void GetPointer(float& px, float& py) const override
    {
        px = x;
        py = y;
    }
    bool allows = true;
    float x = 0.0f, y = 0.0f;
};

class HintTest : public HudTest {
protected:
    void DropObjects() override
    {
        hint.reset();
        balloon.reset();
    }
    void Ship(const char* layout)
    {
        fsfix::Write(folder.File(std::string("data/") + layout), bridge_test::ReadDataRoot(layout));
    }
    void LoadHint()
    {
        Ship(HintWindow::LAYOUT);
        hint = std::make_unique<HintWindow>(widgets.get(), nullptr);
        ASSERT_TRUE(hint->Load()) << LogText();
    }
    int Show(float displayTime, const char* image = nullptr, float width = -1.0f)
    {
        const int id = hint->ShowHint("#hint_text", image, displayTime, width);
        hint->SetVisible(true);
        return id;
    }
    float RootX() const { return hint->GetRootWidget()->GetRect().x; }

    std::unique_ptr<HintWindow> hint;
    std::unique_ptr<BalloonTip> balloon;
    FixedBalloonHost host;
};

} // namespace

// The shipped root lies at x 16 and is 340 wide: hidden it waits at -340,
// and a slide covers the 356 between in a quarter of a second.
TEST_F(HintTest, AHintSlidesInStaysItsTimeAndSlidesOut)
{
    LoadHint();
    EXPECT_FALSE(hint->GetRootWidget()->IsVisible());
    Show(2.0f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SLIDING_IN);
    hint->Update(0.125f);
    EXPECT_FLOAT_EQ(RootX(), -340.0f + 0.5f * 356.0f);
    EXPECT_TRUE(hint->GetRootWidget()->IsVisible());
    hint->Update(0.125f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SHOWN) << "in after 0.25 s";
    EXPECT_FLOAT_EQ(RootX(), 16.0f);
    hint->Update(1.0f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SHOWN);
    hint->Update(1.0f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SLIDING_OUT) << "its two seconds are over";
    hint->Update(0.125f);
    EXPECT_FLOAT_EQ(RootX(), -340.0f + 0.5f * 356.0f);
    hint->Update(0.125f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_HIDDEN);
    EXPECT_FALSE(hint->GetRootWidget()->IsVisible());
    EXPECT_FALSE(hint->IsHintVisible(-1)) << "a hint slid out is not on screen";
}

TEST_F(HintTest, AHintOfTimeMinusOneStaysUntilHidden)
{
    LoadHint();
    Show(-1.0f);
    for (int i = 0; i < 600; ++i)
        hint->Update(0.5f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SHOWN);
    EXPECT_TRUE(hint->GetRootWidget()->IsVisible());
    hint->Hide();
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_HIDDEN);
    EXPECT_FALSE(hint->GetRootWidget()->IsVisible());
}

TEST_F(HintTest, HintNumbersAndWhichAreVisible)
{
    LoadHint();
    const int first = Show(-1.0f);
    const int second = Show(-1.0f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SLIDING_IN) << "a new hint restarts the slide";
    const struct {
        int asked;
        bool visible;
    } shown[] = {{-1, true}, {second, true}, {first, false}, {0, false}};
    for (const auto& c : shown)
        EXPECT_EQ(hint->IsHintVisible(c.asked), c.visible) << c.asked;
    // Hiding at once keeps the slide's state and forgets the number.
    hint->Update(0.5f);
    hint->SetVisible(false);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_SHOWN);
    EXPECT_EQ(hint->GetHintId(), 0);
    for (int asked : {-1, second})
        EXPECT_FALSE(hint->IsHintVisible(asked)) << asked;
}

// Without a font the text is 0 high: the box is the text's top margin twice
// (8 + 8) high and its width the text's plus the image's left margin twice.
TEST_F(HintTest, APictureThatFailsToLoadIsLaidOutAsNone)
{
    LoadHint();
    const struct {
        const char* image;
        float width;
        float boxWidth;
    } cases[] = {
        {nullptr, -1.0f, 320.0f + 16.0f},
        {"", 200.0f, 200.0f + 16.0f},
        {"set:vhgui_quellar image:NoSuchPicture", -1.0f, 320.0f + 16.0f},
        {"textures/none/missing.dds", 120.0f, 120.0f + 16.0f},
    };
    for (const auto& c : cases) {
        Show(3.0f, c.image, c.width);
        EXPECT_FALSE(hint->HasImage()) << (c.image ? c.image : "none");
        EXPECT_FALSE(hint->GetImage()->IsVisible());
        EXPECT_FLOAT_EQ(hint->GetRootWidget()->GetRect().width, c.boxWidth);
        EXPECT_FLOAT_EQ(hint->GetRootWidget()->GetRect().height, 16.0f);
        EXPECT_FLOAT_EQ(hint->GetText()->GetRect().x, 8.0f) << "the text where the picture would be";
    }
}

TEST_F(HintTest, ArgumentsStopAtTheFirstEmptyOne)
{
    const struct {
        std::vector<const char*> given;
        std::vector<std::string> taken;
    } cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, {}},
        {{"", "b", "c", "d"}, {}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {{"a", "", "c", "d"}, {"a"}},
        {{"a", "b", nullptr, "d"}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        const HintArguments args(c.given[0], c.given[1], c.given[2], c.given[3]);
        std::vector<std::string> taken;
        for (const char* const* v = args.Get(); v && *v; ++v)
            taken.emplace_back(*v);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(args.Get() == nullptr, c.taken.empty()) << "no list at all without arguments";
    }
}

TEST_F(HintTest, TheBalloonFollowsThePointerAndFlipsAtTheEdges)
{
    Ship(BalloonTip::LAYOUT);
    balloon = std::make_unique<BalloonTip>(widgets.get(), nullptr, &host);
    ASSERT_TRUE(balloon->Load()) << LogText();
    balloon->SetText("#balloon");
    ASSERT_TRUE(balloon->GetRootWidget()->IsVisible());
    // The content is at least 32 wide: the box is 40 wide and, without a
    // font, the margin of 8 high.
    const struct {
        float mx, my;
        float x, y;
    } cases[] = {
        {100.0f, 100.0f, 122.0f, 122.0f},
        {1250.0f, 100.0f, 1250.0f - 22.0f - 40.0f, 122.0f},
        {100.0f, 715.0f, 122.0f, 715.0f - 22.0f - 8.0f},
        {1250.0f, 715.0f, 1188.0f, 685.0f},
    };
    for (const auto& c : cases) {
        host.x = c.mx;
        host.y = c.my;
        balloon->Update(0.02f);
        balloon->Update(0.02f);
        const qlr::Rect2D& r = balloon->GetRootWidget()->GetRect();
        EXPECT_FLOAT_EQ(r.x, c.x) << c.mx << "," << c.my;
        EXPECT_FLOAT_EQ(r.y, c.y) << c.mx << "," << c.my;
        EXPECT_FLOAT_EQ(r.width, 40.0f);
    }
    balloon->SetText("");
    EXPECT_FALSE(balloon->GetRootWidget()->IsVisible()) << "an empty text hides it";
    balloon->SetText("#balloon");
    host.allows = false;
    balloon->Update(0.02f);
    EXPECT_FALSE(balloon->IsVisibleState()) << "off the strategic map it hides";
}

TEST_F(HintTest, LayoutsWithoutTheirNamedWidgetsRunSilent)
{
    WriteLayout(HintWindow::LAYOUT, W("WindowWidget", "HintWindowRoot", "16 120", "340 96"));
    WriteLayout(BalloonTip::LAYOUT, W("WindowWidget", "BalloonTipRoot", "0 0", "240 40"));
    hint = std::make_unique<HintWindow>(widgets.get(), nullptr);
    balloon = std::make_unique<BalloonTip>(widgets.get(), nullptr, &host);
    ASSERT_TRUE(hint->Load());
    ASSERT_TRUE(balloon->Load());
    EXPECT_EQ(Show(1.0f, "set:vh_hud image:Any"), 1);
    for (int i = 0; i < 20; ++i)
        hint->Update(0.25f);
    EXPECT_EQ(hint->GetState(), HintWindow::STATE_HIDDEN);
    balloon->SetText("#text", "a");
    balloon->Update(0.02f);
    EXPECT_EQ(LogText().find("!!!"), std::string::npos) << LogText();
}

TEST_F(HintTest, MissingLayoutsLoadNothing)
{
    hint = std::make_unique<HintWindow>(widgets.get(), nullptr);
    balloon = std::make_unique<BalloonTip>(widgets.get(), nullptr, &host);
    EXPECT_FALSE(hint->Load());
    EXPECT_FALSE(balloon->Load());
    EXPECT_FALSE(hint->IsHintVisible(-1));
}
