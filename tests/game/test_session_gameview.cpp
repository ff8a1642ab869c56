// The game view over the data root's "gui/layouts/game.layout": its widgets
// found by name and hidden, the views each operation shows, the worlds its
// targets show and draw, the map under the pointer, the interlace line's
// scroll, and a damaged layout: a missing widget named and left out, no
// layout at all refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/LayoutGameView.h"
#include "bridge_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_world.h"
#include "support/identity.h"

namespace {

class GameViewLayout : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        WriteLayout(bridge_test::ReadDataRoot(LayoutGameView::LAYOUT));
        widgets.reset(dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
        ASSERT_NE(widgets, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        widgets.reset();
        BridgeTest::TearDown();
    }
    void WriteLayout(const std::string& text) { fsfix::Write(folder.File(std::string("data/") + LayoutGameView::LAYOUT), text); }
    // The seven widgets in a fixed order: the three targets, then the four
    // images.
    std::vector<qlr::Widget*> Widgets() const
    {
        return {view->GetMainMenuTarget(), view->GetBridgeTarget(), view->GetMapTarget(), view->GetBridgeNoise(),
                view->GetInterlaceLine(),  view->GetLeftLight(),    view->GetRightLight()};
    }
    std::string Shown() const
    {
        std::string shown;
        for (const qlr::Widget* widget : Widgets())
            shown += widget->IsVisible() ? '1' : '0';
        return shown;
    }
    void PointerAt(int x, int y)
    {
        const unsigned buttons[3] = {0, 0, 0};
        widgets->ReportMouse(x, y, buttons, 0, nullptr);
    }

    std::unique_ptr<qlr::IWidgetManager> widgets;
    std::unique_ptr<LayoutGameView> view = std::make_unique<LayoutGameView>();
};

} // namespace

TEST_F(GameViewLayout, TheLayoutLoadsHiddenAndEachViewShowsItsWidgets)
{
    // A screen made before the view still lies over it.
    qlr::Widget* screen =
        widgets->CreateWidget(qlr::WIDGETTYPE_WIDGET, nullptr, qlr::Rect2D{0.0f, 0.0f, 100.0f, 100.0f}, 1, 0, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(view->Load()) << LogText();
    ASSERT_TRUE(view->IsLoaded());
    EXPECT_NE(dynamic_cast<LayoutGameView*>(view->GetRoot()->GetHandler()), nullptr)
        << "the view handles its layout's events";
    EXPECT_EQ(identity::SerialOf(widgets->GetFirstChild()), identity::SerialOf(view->GetRoot())) << "drawn first";
    EXPECT_EQ(identity::SerialOf(view->GetRoot()->GetSibling()), screen->GetSerial());
    EXPECT_EQ(Shown(), "0000000") << "all start hidden";
    EXPECT_TRUE(view->Load()) << "loaded once";

    // The targets in order MainMenu, Bridge, Map; then BridgeNoise,
    // InterlaceLine, LeftLight, RightLight. Each step starts from the
    // state the one before left.
    const struct Step {
        const char* name;
        void (GameView::*op)(bool);
        bool on;
        const char* shown;
    } steps[] = {
        {"the map and its images", &GameView::ShowOverlay, true, "0011111"},
        {"the bridge keeps the map", &GameView::ShowBridge, true, "0111111"},
        {"the main menu hides the rest", &GameView::ShowMainMenu, true, "1000000"},
        {"the bridge hides the main menu", &GameView::ShowBridge, true, "0100000"},
        {"hiding the main menu leaves the bridge", &GameView::ShowMainMenu, false, "0100000"},
        {"the overlay again", &GameView::ShowOverlay, true, "0111111"},
        {"the overlay hidden", &GameView::ShowOverlay, false, "0100000"},
        {"the bridge hidden", &GameView::ShowBridge, false, "0000000"},
    };
    for (const Step& step : steps) {
        (view.get()->*step.op)(step.on);
        EXPECT_EQ(Shown(), step.shown) << step.name;
    }

    // The noise's alpha over white, at most 255.
    view->SetNoiseAlpha(240);
    EXPECT_EQ(view->GetBridgeNoise()->GetColor(), 0xF0FFFFFFu);
    view->SetNoiseAlpha(999);
    EXPECT_EQ(view->GetBridgeNoise()->GetColor(), 0xFFFFFFFFu);

    // The session's reset takes the widgets; the next load makes them anew.
    view->Unload();
    EXPECT_FALSE(view->IsLoaded());
    EXPECT_EQ(identity::SerialOf(widgets->GetFirstChild()), screen->GetSerial());
    view->ShowOverlay(true);
    EXPECT_FALSE(view->IsMapUnderPointer());
    ASSERT_TRUE(view->Load());
    EXPECT_EQ(Shown(), "0000000");
}

TEST_F(GameViewLayout, TargetsShowTheirWorldsWhichStopDrawingUnlessKept)
{
    ASSERT_TRUE(view->Load());
    qlr::World* strategy = new qlr::World();
    qlr::World* bridge = new qlr::World();
    view->SetWorld("Map", strategy, 0);
    view->SetWorld("Bridge", bridge, 2);
    view->SetWorld("Elsewhere", bridge, 1);
    view->SetWorld(nullptr, bridge, 1);
    EXPECT_EQ(identity::SerialOf(view->GetMapTarget()->GetWorld()), identity::SerialOf(strategy));
    EXPECT_EQ(identity::SerialOf(view->GetBridgeTarget()->GetWorld()), identity::SerialOf(bridge));
    EXPECT_EQ(view->GetBridgeTarget()->GetCamera(), 2u);
    EXPECT_EQ(view->GetMainMenuTarget()->GetWorld(), nullptr) << "an unknown target takes no world";

    const struct Case {
        const char* name;
        bool render;
        qlr::World* keep;
        bool strategyDraws;
        bool bridgeDraws;
    } cases[] = {
        {"a cutscene in the bridge", false, bridge, false, true},
        {"the same again changes nothing", false, bridge, false, true},
        {"the loading screen", false, nullptr, false, false},
        {"both again", true, nullptr, true, true},
        {"twice on stays on once", true, nullptr, true, true},
    };
    for (const Case& c : cases) {
        view->SetWorldRendering(c.render, c.keep);
        EXPECT_EQ(!strategy->IsRenderDisabled(), c.strategyDraws) << c.name;
        EXPECT_EQ(!bridge->IsRenderDisabled(), c.bridgeDraws) << c.name;
    }
    // Switched off and on once each: no count is left behind.
    strategy->DisableRender();
    EXPECT_TRUE(strategy->IsRenderDisabled());
    strategy->EnableRender();
    EXPECT_FALSE(strategy->IsRenderDisabled());

    view->SetWorld("Map", nullptr, 0);
    view->SetWorld("Bridge", nullptr, 0);
    strategy->Release();
    bridge->Release();
}

TEST_F(GameViewLayout, TheMapIsUnderThePointerOnlyWhereItsTargetShows)
{
    ASSERT_TRUE(view->Load());
    const qlr::Rect2D& map = view->GetMapTarget()->GetRect();
    const int inside[2] = {static_cast<int>(map.x + map.width / 2), static_cast<int>(map.y + map.height / 2)};
    PointerAt(inside[0], inside[1]);
    EXPECT_FALSE(view->IsMapUnderPointer()) << "hidden";
    view->ShowOverlay(true);
    PointerAt(inside[0], inside[1]);
    EXPECT_TRUE(view->IsMapUnderPointer()) << "the images over it let the pointer through";
    const qlr::Rect2D& light = view->GetLeftLight()->GetRect();
    PointerAt(static_cast<int>(light.x + light.width / 2), static_cast<int>(light.y + light.height / 2));
    EXPECT_FALSE(view->IsMapUnderPointer()) << "over a bridge light";
    view->ShowBridge(true);
    PointerAt(inside[0], inside[1]);
    EXPECT_TRUE(view->IsMapUnderPointer()) << "the map lies over the bridge";
}

TEST_F(GameViewLayout, TheInterlaceLineScrollsByItsParentsHeightAndStartsAgainAboveIt)
{
    ASSERT_TRUE(view->Load());
    qlr::ImageWidget* line = view->GetInterlaceLine();
    const float h = line->GetParent()->GetSize().y;
    const float lineHeight = line->GetSize().y;
    ASSERT_GT(h, 1.0f);
    ASSERT_GT(lineHeight, 0.0f);

    view->ScrollInterlaceLine(0.0f);
    EXPECT_EQ(view->GetScrollOffset(), 0.0f) << "a still step leaves it";
    EXPECT_TRUE(line->IsFlagSet(LayoutGameView::CustomUVFlag));

    // A step of 1.5 moves it by 0.15 of the height; its texture follows.
    view->ScrollInterlaceLine(1.5f);
    EXPECT_FLOAT_EQ(view->GetScrollOffset(), h * 0.15f);
    const float v = 0.15f;
    const float expected[qlr::ImageWidget::UV_FLOATS] = {0.0f, v + 1.0f, 1.0f, v + 1.0f, 0.0f, v, 1.0f, v};
    for (unsigned i = 0; i < qlr::ImageWidget::UV_FLOATS; ++i)
        EXPECT_NEAR(line->GetUV()[i], expected[i], 1e-5f) << i;

    // Past the height it starts again at minus its own height.
    for (int i = 0; i < 6; ++i)
        view->ScrollInterlaceLine(1.5f);
    EXPECT_FLOAT_EQ(view->GetScrollOffset(), -lineHeight);
    view->ScrollInterlaceLine(0.0f);
    EXPECT_FLOAT_EQ(view->GetScrollOffset(), -lineHeight);
}

TEST_F(GameViewLayout, AMissingWidgetIsNamedAndLeftOutAndNoLayoutAtAllIsRefused)
{
    const std::string good = bridge_test::ReadDataRoot(LayoutGameView::LAYOUT);
    auto without = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    const struct Case {
        const char* name;
        std::string layout;
        const char* message;
    } cases[] = {
        {"no map", without("name=\"Map\"", "name=\"Chart\""),
         "Layout 'gui/layouts/game.layout' lacks the game view's widget 'Map'"},
        {"the line as a target",
         without("class=\"ImageWidget\" name=\"InterlaceLine\"", "class=\"RenderTargetWidget\" name=\"InterlaceLine\""),
         "Layout 'gui/layouts/game.layout' lacks the game view's widget 'InterlaceLine'"},
        {"no right light", without("name=\"RightLight\"", "name=\"Right\""),
         "Layout 'gui/layouts/game.layout' lacks the game view's widget 'RightLight'"},
    };
    for (const Case& c : cases) {
        view->Unload();
        WriteLayout(c.layout);
        log.lines.clear();
        ASSERT_TRUE(view->Load()) << c.name;
        EXPECT_TRUE(view->IsLoaded()) << c.name;
        EXPECT_EQ(Logged(4), std::vector<std::string>{c.message}) << c.name;
        // What the missing widget would do is left out; the rest works.
        view->ShowOverlay(true);
        view->SetNoiseAlpha(10);
        view->ScrollInterlaceLine(1.0f);
        view->SetWorldRendering(false, nullptr);
        view->ShowMainMenu(true);
        EXPECT_TRUE(view->GetMainMenuTarget()->IsVisible()) << c.name;
        if (!view->GetMapTarget())
            EXPECT_FALSE(view->IsMapUnderPointer()) << c.name;
        else
            EXPECT_FALSE(view->GetMapTarget()->IsVisible()) << c.name;
        if (!view->GetInterlaceLine()) {
            EXPECT_FLOAT_EQ(view->GetScrollOffset(), 0.0f) << c.name;
        }
    }
    // No layout at all: refused, nothing left in the workspace, and every
    // operation does nothing.
    view->Unload();
    WriteLayout("<layout>");
    EXPECT_FALSE(view->Load());
    EXPECT_FALSE(view->IsLoaded());
    EXPECT_EQ(widgets->GetFirstChild(), nullptr) << "nothing is left in the workspace";
    EXPECT_EQ(view->GetMapTarget(), nullptr);
    view->ShowOverlay(true);
    view->ShowMainMenu(true);
    view->SetNoiseAlpha(10);
    view->ScrollInterlaceLine(1.0f);
    view->SetWorldRendering(false, nullptr);
    EXPECT_FALSE(view->IsMapUnderPointer());
    // Mended, it loads.
    WriteLayout(good);
    EXPECT_TRUE(view->Load());
}
