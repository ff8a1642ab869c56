// The screen handler base over layouts of the test's own: panels sliding in
// from one panel height below as the fade list runs, the demo label and the
// hints fading with the first panel, the game-pad button hints, and the close
// button and pad "back" handling against the UI manager's state.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Shell/LayoutFiles.h"
#include "ZeveDed/Shell/ScreenHandler.h"
#include "hud_fixture.h"
#include "support/recording_ui.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widgetevent.h"

namespace {

class FadingScreen : public ScreenHandler {
public:
    explicit FadingScreen(qlr::IWidgetManager* widgets) : ScreenHandler(3), m_widgets(widgets) {}
    ~FadingScreen() override
    {
        if (m_root)
            m_root->DestroyWithChildren();
    }
    bool Build(const char* path)
    {
        m_root = CreateLayoutFile(m_widgets, path, false);
        if (m_root)
            m_root->SetHandler(this);
        return m_root != nullptr;
    }
    qlr::Widget* Find(const char* name) const { return m_root->FindAnyWidget(qlr::CStr(name)); }
    void SetFadeDelay(unsigned frames) { m_fadeDelay = frames; }

private:
    qlr::IWidgetManager* m_widgets;
};

class ScreenHandlerTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        SetUIManager(&ui);
    }
    void DropObjects() override
    {
        screen.reset();
        SetUIManager(nullptr);
    }
    FadingScreen& Make(const std::string& layout)
    {
        WriteLayout("gui/layouts/test_screen.layout", layout);
        screen = std::make_unique<FadingScreen>(widgets.get());
        EXPECT_TRUE(screen->Build("gui/layouts/test_screen.layout")) << LogText();
        return *screen;
    }
    std::string Hints(bool withXIcon = true)
    {
        std::string hints;
        for (const char* b : {"A", "B", "X", "Y"}) {
            hints += W("TextWidget", (std::string("PadHint") + b).c_str(), "0 0", "40 20");
            if (withXIcon || std::string(b) != "X")
                hints += W("ImageWidget", (std::string("PadHint") + b + "_icon").c_str(), "0 0", "20 20");
        }
        return W("WindowWidget", "PadHint", "0 680", "400 40", hints);
    }

    RecordingUIManager ui;
    std::unique_ptr<FadingScreen> screen;
};

} // namespace

// Two panels of heights 100 and 40 at speeds 1 and 0.5: the first call with
// 0 puts each one panel height below its place and the label's alpha at 0;
// then each rises with a quadratic ease-out, the first in place after
// 0.25 s, the second after 0.5 s, and the list empties on the update after.
TEST_F(ScreenHandlerTest, FadesSlidePanelsUpFromOneHeightBelow)
{
    FadingScreen& s =
        Make(W("WindowWidget", "Root", "0 0", "1280 720",
               W("WindowWidget", "Big", "10 0", "300 100") + W("WindowWidget", "Small", "20 0", "300 40") +
                   W("TextWidget", "DemoLabel", "0 0", "100 20")));
    qlr::Widget* big = s.Find("Big");
    qlr::Widget* small = s.Find("Small");
    s.AddFade(big, 0.0f, 1.0f);
    s.AddFade(small, 0.0f, 0.5f);
    s.UpdateFades(0.0f);
    ASSERT_NE(s.GetDemoLabel(), nullptr);
    EXPECT_EQ(s.GetDemoLabel()->GetColor() >> 24, 0u);
    EXPECT_FLOAT_EQ(big->GetPos().y, 100.0f);
    EXPECT_FLOAT_EQ(small->GetPos().y, 40.0f);
    EXPECT_FLOAT_EQ(big->GetPos().x, 10.0f) << "x is kept";

    const struct {
        int steps; // of 1/16 s
        float bigY, smallY;
        int count;
    } cases[] = {
        {2, 25.0f, 22.5f, 2}, // 0.125 s: values 0.5 and 0.25
        {4, 0.0f, 10.0f, 2},  // 0.25 s: the first in place, the second a quarter below
        {8, 0.0f, 0.0f, 2},   // 0.5 s: both in place
        {9, 0.0f, 0.0f, 0},   // nothing changed: the list empties
    };
    int done = 0;
    for (const auto& c : cases) {
        for (; done < c.steps; ++done)
            s.UpdateFades(0.0625f);
        EXPECT_FLOAT_EQ(big->GetPos().y, c.bigY) << c.steps;
        EXPECT_FLOAT_EQ(small->GetPos().y, c.smallY) << c.steps;
        EXPECT_EQ(s.GetFadeCount(), c.count) << c.steps;
    }
    EXPECT_EQ(s.GetDemoLabel()->GetColor() >> 24, 255u);
}

// The list holds five panels; Update runs it only after more frames than
// the fade delay, and Clear empties it.
TEST_F(ScreenHandlerTest, TheFadeListHoldsFiveAndWaitsForItsDelay)
{
    FadingScreen& s = Make(W("WindowWidget", "Root", "0 0", "1280 720", W("WindowWidget", "P", "0 0", "100 100")));
    for (int i = 0; i < 7; ++i)
        s.AddFade(s.Find("P"), 0.0f, 1.0f);
    EXPECT_EQ(s.GetFadeCount(), ScreenHandler::MAX_FADES);
    s.SetFadeDelay(2);
    s.Update(0.0625f);
    s.Update(0.0625f);
    EXPECT_FLOAT_EQ(s.GetFade(0).value, 0.0f) << "two frames of delay";
    s.Update(0.0625f);
    EXPECT_FLOAT_EQ(s.GetFade(0).value, 0.25f);
    s.Clear();
    EXPECT_EQ(s.GetFadeCount(), 0);
}

// The base hints: only B ("back") has a text; A, X and Y are hidden with
// their icons greyed, and a missing icon is passed over.
TEST_F(ScreenHandlerTest, OnlyTheBackButtonHasAHint)
{
    FadingScreen& s = Make(W("WindowWidget", "Root", "0 0", "1280 720", Hints(false)));
    EXPECT_EQ(s.GetButtonHintText(ScreenHandler::BUTTON_B), "#equip_button_hint_back");
    s.RefreshButtonHints();
    for (const char* b : {"A", "X", "Y"}) {
        EXPECT_FALSE(s.Find((std::string("PadHint") + b).c_str())->IsVisible()) << b;
        if (qlr::Widget* icon = s.Find((std::string("PadHint") + b + "_icon").c_str()))
            EXPECT_EQ(icon->GetColor(), ScreenHandler::HINT_ICON_OFF) << b;
    }
    EXPECT_TRUE(s.Find("PadHintB")->IsVisible());
    EXPECT_EQ(s.Find("PadHintB")->GetColor(), ScreenHandler::HINT_ON);
    EXPECT_EQ(s.Find("PadHintB_icon")->GetColor(), ScreenHandler::HINT_ON);
    EXPECT_TRUE(s.ShowButtonHint(ScreenHandler::BUTTON_A, true));
    EXPECT_TRUE(s.Find("PadHintA")->IsVisible());
    EXPECT_FALSE(s.ShowButtonHint(5, true));
}

// Each update shows the hints only while the pad is preferred, no overlay
// screen is up and the main menu is closed; a layout without hints is
// left alone.
TEST_F(ScreenHandlerTest, HintsShowOnlyWhenThePadIsPreferredAndNothingCoversThem)
{
    FadingScreen& s = Make(W("WindowWidget", "Root", "0 0", "1280 720", Hints()));
    const struct {
        bool pad, overlay, mainMenu, shown;
    } cases[] = {{true, false, false, true},
                 {false, false, false, false},
                 {true, true, false, false},
                 {true, false, true, false}};
    for (const auto& c : cases) {
        ui.m_prefersJoypad = c.pad;
        ui.m_overlayScreen = c.overlay;
        ui.m_mainMenuOpen = c.mainMenu;
        s.Update(0.0f);
        EXPECT_EQ(s.Find("PadHint")->IsVisible(), c.shown) << c.pad << c.overlay << c.mainMenu;
    }
    FadingScreen& bare = Make(W("WindowWidget", "Root", "0 0", "1280 720"));
    ui.m_prefersJoypad = true;
    bare.Update(0.0f);
    bare.RefreshButtonHints();
    EXPECT_FALSE(bare.ShowButtonHint(ScreenHandler::BUTTON_B, true));
}

// "ButtonClose1" closes the menu shown, but not while the main menu is open,
// not without a menu, and not when the widget of that name is no button.
TEST_F(ScreenHandlerTest, TheCloseButtonClosesTheMenuUnlessTheMainMenuIsOpen)
{
    FadingScreen& s =
        Make(W("WindowWidget", "Root", "0 0", "1280 720",
               W("ButtonWidget", "ButtonClose1", "0 0", "40 40") + W("TextWidget", "Label", "0 40", "40 40")));
    const struct {
        const char* widget;
        bool menuShown, mainMenuOpen, closes;
    } cases[] = {{"ButtonClose1", true, false, true},
                 {"ButtonClose1", true, true, false},
                 {"ButtonClose1", false, false, false},
                 {"Label", true, false, false}};
    for (const auto& c : cases) {
        ui.m_menuShown = c.menuShown;
        ui.m_mainMenuOpen = c.mainMenuOpen;
        ui.m_menusClosed = 0;
        const bool handled = s.OnClick(qlr::WidgetEventClick(s.Find(c.widget), 0, 0, 0));
        EXPECT_EQ(handled, c.closes) << c.widget << c.menuShown << c.mainMenuOpen;
        EXPECT_EQ(ui.m_menusClosed, c.closes ? 1 : 0) << c.widget << c.menuShown << c.mainMenuOpen;
    }
}

// The pad's B press is taken whatever happens; it closes the menu only when
// this screen is the menu shown. Its release and other buttons are not.
TEST_F(ScreenHandlerTest, ThePadBackPressClosesOnlyTheCurrentMenu)
{
    FadingScreen& s = Make(W("WindowWidget", "Root", "0 0", "1280 720"));
    ui.m_menuShown = true;
    EXPECT_FALSE(s.OnController(qlr::WidgetEventController(nullptr, 2, 1)));
    EXPECT_FALSE(s.OnController(qlr::WidgetEventController(nullptr, 1, -1)));
    EXPECT_TRUE(s.OnController(qlr::WidgetEventController(nullptr, 2, -1)));
    EXPECT_EQ(ui.m_menusClosed, 0) << "another screen is the menu";
    ui.m_currentMenu = &s;
    EXPECT_TRUE(s.OnController(qlr::WidgetEventController(nullptr, 2, -1)));
    EXPECT_EQ(ui.m_menusClosed, 1);
    EXPECT_NE(s.AsScreenHandler(), nullptr);
}
