#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/CreditsMenu.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/PressAnyKeyScreen.h"
#include "ZeveDed/Shell/CreditsScreen.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/LoadingAnimation.h"
#include "ZeveDed/Shell/LoadingScreen.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/SplashScreens.h"
#include "ZeveDed/Shell/SplashVideo.h"
#include "frontend_fixture.h"
#include "math/qlr_random.h"
#include "standins/GameStandIns.h"
#include "standins/StandInMusicPlayer.h"
#include "widgets/qlr_multilinetextwidget.h"

namespace fronttest {

// The API module's loading animation, counted, and the script's credits.
class CountingApplication : public GameApplication {
public:
    CountingApplication() { SetGameApplication(this); }
    ~CountingApplication() override { SetGameApplication(nullptr); }
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    void BeginLoadingAnimation() override { ++depth; }
    void EndLoadingAnimation() override { --depth; }
    bool CallScript(const char* name) override
    {
        if (std::string(name) == "InitCredits" && fill)
            fill();
        return true;
    }
    void SetVolume(int index, float value) override
    {
        if (index == 1)
            volume = value;
    }
    int depth = 0;
    float volume = 1.0f;
    std::function<void()> fill;
};

struct Splashes : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("splash1", Widget("ImageWidget", "Logo"));
        WriteLayout("splash2",
                    Widget("ImageWidget", "Links",
                           Widget("ButtonWidget", "WebLinkButton1", Prop("text", "https://example.org/tide")) +
                               Widget("ButtonWidget", "WebLinkButton2", Prop("text", "javascript:alert(1)")) +
                               Widget("ButtonWidget", "WebLinkButton3", Prop("text", "http://a b")) +
                               Widget("ButtonWidget", "WebLinkButton4", Prop("text", "")) +
                               Widget("ButtonWidget", "ExitAppButton") + Widget("ButtonWidget", "Plain")));
        splashes = std::make_unique<SplashScreens>(widgets);
        splashes->SetLauncher([this](const std::vector<std::string>& args) {
            std::string line;
            for (const std::string& arg : args)
                line += (line.empty() ? "" : "|") + arg;
            launched.push_back(line);
        });
    }
    void TearDown() override
    {
        splashes.reset();
        FrontEnd::TearDown();
    }
    std::unique_ptr<SplashScreens> splashes;
    std::vector<std::string> launched;
};

TEST_F(Splashes, ASkippableSplashEndsOnTheReleaseNotThePress)
{
    splashes->AddSplashScreen("gui/layouts/splash1.layout", 500.0f, 100.0f, 100.0f, true);
    splashes->AddSplashScreen("gui/layouts/splash1.layout", 100.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(splashes->ShowNextSplash(0));
    EXPECT_FLOAT_EQ(splashes->GetOverlay(), 1.0f);
    // Half the fade-in: half black.
    EXPECT_FALSE(splashes->Update(0.5f, false, false));
    EXPECT_FLOAT_EQ(splashes->GetOverlay(), 0.5f);
    // Held: it stays.
    EXPECT_FALSE(splashes->Update(0.1f, true, false));
    EXPECT_FALSE(splashes->Update(0.1f, true, false));
    EXPECT_EQ(splashes->GetIndex(), 0);
    // Let go: the next entry shows, clear (it has no fade-in).
    EXPECT_FALSE(splashes->Update(0.1f, false, false));
    EXPECT_EQ(splashes->GetIndex(), 1);
    EXPECT_FLOAT_EQ(splashes->GetOverlay(), 0.0f);
    // The unskippable one runs its second; then the sequence ends.
    EXPECT_FALSE(splashes->Update(0.5f, true, false));
    EXPECT_FALSE(splashes->Update(0.4f, false, false));
    EXPECT_TRUE(splashes->Update(0.2f, false, false));
    EXPECT_EQ(splashes->GetCount(), 0u);
    EXPECT_EQ(splashes->GetLayout(), nullptr);
}

TEST_F(Splashes, AMissingLayoutOrAVideoIsSkipped)
{
    splashes->AddSplashScreen("gui/layouts/none.layout", 100.0f, 0.0f, 0.0f, false);
    splashes->AddSplashVideo("videos/intro.wmv", "", 0.0f, 0.0f, 0.0f, true);
    splashes->AddSplashScreen("gui/layouts/splash1.layout", 100.0f, 0.0f, 0.0f, false);
    ASSERT_TRUE(splashes->ShowNextSplash(0));
    EXPECT_EQ(splashes->GetIndex(), 2);
    EXPECT_TRUE(splashes->IsLastShown());
    SplashScreens empty(widgets);
    EXPECT_FALSE(empty.ShowNextSplash(0));
}

// A splash video that records its orders and plays for a set number of
// steps.
struct CountedVideo : SplashVideo {
    bool Start(const char* video, const char* cutscene) override
    {
        orders().push_back(std::string("start ") + video + " " + cutscene);
        return std::string(video) != "videos/broken.wmv";
    }
    bool Update(float) override { return ++steps < 3; }
    void Stop() override { orders().push_back("stop"); }
    static std::vector<std::string>& orders()
    {
        static std::vector<std::string> list;
        return list;
    }
    int steps = 0;
};

TEST_F(Splashes, AVideoPlaysThroughItsCutsceneUntilItEndsOrIsSkipped)
{
    const GameParts saved = GetGameParts();
    GameParts parts = saved;
    parts.createSplashVideo = []() -> SplashVideo* { return new CountedVideo(); };
    SetGameParts(parts);
    CountedVideo::orders().clear();
    splashes->AddSplashVideo("videos/broken.wmv", "", 0.0f, 0.0f, 0.0f, true);
    splashes->AddSplashVideo("videos/intro.wmv", "", 0.0f, 0.0f, 0.0f, true);
    splashes->AddSplashVideo("videos/outro.wmv", "cutscenes/outro.cut", 0.0f, 0.0f, 0.0f, true);
    ASSERT_TRUE(splashes->ShowNextSplash(0));
    EXPECT_EQ(splashes->GetIndex(), 1) << "a video whose cutscene cannot start is skipped";
    // Without times it lasts as long as it plays: two steps, the third ends.
    EXPECT_FALSE(splashes->Update(0.1f, false, false));
    EXPECT_FALSE(splashes->Update(0.1f, false, false));
    EXPECT_EQ(splashes->GetIndex(), 1);
    EXPECT_FALSE(splashes->Update(0.1f, false, false));
    EXPECT_EQ(splashes->GetIndex(), 2);
    // A key let go skips the next one.
    EXPECT_FALSE(splashes->Update(0.1f, true, false));
    EXPECT_TRUE(splashes->Update(0.1f, false, false));
    EXPECT_EQ(CountedVideo::orders(),
              (std::vector<std::string>{"start videos/broken.wmv cutscenes/empty.cut", "start videos/intro.wmv cutscenes/empty.cut",
                                        "stop", "start videos/outro.wmv cutscenes/outro.cut", "stop"}));
    SetGameParts(saved);
}

TEST_F(Splashes, WebLinksOpenOnlyWebAddressesThroughTheOpenersArguments)
{
    splashes->AddSplashScreen("gui/layouts/splash2.layout", 100.0f, 0.0f, 0.0f, true);
    ASSERT_TRUE(splashes->ShowNextSplash(0));
    // Links with text are kept in order; their buttons lose the text.
    EXPECT_EQ(splashes->GetWebLinks(),
              (std::vector<std::string>{"https://example.org/tide", "javascript:alert(1)", "http://a b"}));
    qlr::Widget* layout = splashes->GetLayout();
    // A plain button (user id 0 like the first link's) opens nothing.
    EXPECT_TRUE(Click(splashes.get(), FindIn(layout, "Plain")));
    EXPECT_FALSE(splashes->ExitRequested());
    for (const char* name : {"WebLinkButton2", "WebLinkButton3"}) {
        EXPECT_TRUE(Click(splashes.get(), FindIn(layout, name)));
        EXPECT_TRUE(splashes->ExitRequested());
        splashes->ClearExitRequest();
    }
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(Click(splashes.get(), FindIn(layout, "WebLinkButton1")));
    EXPECT_EQ(launched, std::vector<std::string>{"xdg-open|https://example.org/tide"});
    EXPECT_TRUE(splashes->ExitRequested());
    splashes->ClearExitRequest();
    EXPECT_TRUE(Click(splashes.get(), FindIn(layout, "ExitAppButton")));
    EXPECT_TRUE(splashes->ExitRequested());
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(FrontEnd, TheLoadingAnimationNestsAndShowsOnce)
{
    WriteLayout("loadinganim", Widget("ImageWidget", "Anim",
                                      Widget("ImageWidget", "LoadingAnimWidgetLayer1") +
                                          Widget("ImageWidget", "LoadingAnimWidgetLayer2") +
                                          Widget("TextWidget", "LoadingAnimText") +
                                          Widget("ImageWidget", "LoadingAnimTextBack")));
    LoadingAnimation animation(widgets);
    animation.Begin();
    animation.Begin();
    EXPECT_TRUE(animation.IsShown());
    EXPECT_EQ(animation.GetDepth(), 2);
    animation.Update(100.0f);
    EXPECT_FLOAT_EQ(animation.GetAngle(), -3.0f);
    animation.End();
    EXPECT_TRUE(animation.IsShown());
    animation.End();
    EXPECT_FALSE(animation.IsShown());
    // An end too many is no begin owed.
    animation.End();
    animation.Begin();
    EXPECT_TRUE(animation.IsShown());
    animation.SetText("");
    EXPECT_FALSE(FindIn(animation.GetRoot(), "LoadingAnimTextBack")->IsVisible());
    animation.SetText("#loading");
    EXPECT_TRUE(FindIn(animation.GetRoot(), "LoadingAnimTextBack")->IsVisible());
}

struct Loading : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("loadingscreen", Widget("ImageWidget", "Loading",
                                            Widget("MultilineTextWidget", "TipText") +
                                                Widget("ImageWidget", "TipImage") +
                                                Widget("RichTextWidget", "AnyKeyToContinueText") +
                                                Widget("ImageWidget", "ConsoleImage") +
                                                Widget("TextWidget", "BuildVersionText")));
    }
    CountingApplication application;
};

TEST_F(Loading, TipsNeverRepeatAndASingleTextAlwaysShows)
{
    qlr::SetRandomState(12345);
    LoadingScreen screen(widgets);
    screen.AddTipGroup(1);
    for (const char* text : {"#tip_a", "#tip_b", "#tip_c"})
        screen.AddTipText(1, text);
    for (const char* picture : {"a.dds", "b.dds"})
        screen.AddTipPicture(1, picture);
    EXPECT_FALSE(screen.AddTipText(2, "#no_group"));
    ui->ShowLoadingScreen(0);
    std::vector<std::string> texts, pictures;
    for (int i = 0; i < 40; ++i) {
        screen.ShowNextTip();
        texts.push_back(screen.GetShownText());
        pictures.push_back(screen.GetShownPicture());
    }
    // The first text of the set is never the first shown.
    EXPECT_NE(texts[0], "#tip_a");
    EXPECT_NE(pictures[0], "a.dds");
    for (size_t i = 1; i < texts.size(); ++i) {
        EXPECT_NE(texts[i], texts[i - 1]) << i;
        EXPECT_NE(pictures[i], pictures[i - 1]) << i;
    }
    int previous = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LoadingScreen::ChooseIndex(1, previous), 0);
    EXPECT_EQ(previous, 0);
}

TEST_F(Loading, FlagsChooseWhatShowsAndFlag16LeavesTheAnimation)
{
    struct Case {
        unsigned flags;
        int depthShown;
        bool tipImage, tipText;
        int depthHidden;
    } const cases[] = {{0, 1, true, true, 0},     {4, 1, true, false, 0}, {32, 1, false, false, 0},
                       {16, 0, false, false, 0}, {8, 1, true, true, 1},  {9, 1, true, true, 1}};
    for (const Case& c : cases) {
        application.depth = 0;
        ui->ShowLoadingScreen(c.flags);
        LoadingScreen* screen = ui->GetLoadingScreen();
        ASSERT_TRUE(ui->IsLoadingScreenVisible()) << c.flags;
        EXPECT_EQ(ui->GetPointerShape(), 18);
        EXPECT_EQ(application.depth, c.depthShown) << c.flags;
        EXPECT_EQ(FindIn(screen->GetRoot(), "TipImage")->IsVisible(), c.tipImage) << c.flags;
        EXPECT_EQ(FindIn(screen->GetRoot(), "TipText")->IsVisible(), c.tipText) << c.flags;
        EXPECT_FALSE(FindIn(screen->GetRoot(), "AnyKeyToContinueText")->IsVisible());
        EXPECT_EQ(ui->LoadingScreenWaitsForKey(), (c.flags & 8) != 0) << c.flags;
        ui->HideLoadingScreen();
        EXPECT_FALSE(ui->IsLoadingScreenVisible());
        EXPECT_EQ(application.depth, c.depthHidden) << c.flags;
    }
}

TEST_F(Loading, AFailedLoadLeavesNoWaitForAKey)
{
    ui->ShowLoadingScreen(1);
    ui->SetLoadingScreenWaitForKey(true);
    EXPECT_TRUE(ui->LoadingScreenWaitsForKey());
    // The game manager's way back after a failed load.
    manager->AfterLoad(false);
    EXPECT_FALSE(ui->IsLoadingScreenVisible());
    EXPECT_FALSE(ui->LoadingScreenWaitsForKey());
    EXPECT_EQ(application.depth, 0);
    // The main menu shows the game's message at its next showing.
    EXPECT_TRUE(ui->GetMainMenu()->WantsGameMessage());
    // Waiting for a key is kept only while the screen is there.
    ui->SetLoadingScreenWaitForKey(true);
    EXPECT_FALSE(ui->LoadingScreenWaitsForKey());
}

TEST_F(Loading, ThePressKeyTextBlinksInQuicklyAndOutSlowly)
{
    ui->ShowLoadingScreen(8);
    LoadingScreen* screen = ui->GetLoadingScreen();
    screen->ShowPressKey(true);
    EXPECT_TRUE(FindIn(screen->GetRoot(), "AnyKeyToContinueText")->IsVisible());
    EXPECT_FLOAT_EQ(screen->GetBlinkPhase(), 0.001f);
    screen->Blink(0.1f);
    EXPECT_NEAR(screen->GetBlinkPhase(), 1.001f, 1e-5);
    screen->Blink(0.1f);
    EXPECT_NEAR(screen->GetBlinkPhase(), 2.001f, 1e-5);
    screen->Blink(0.1f);
    EXPECT_NEAR(screen->GetBlinkPhase(), 2.201f, 1e-5);
    ui->SetLoadingScreenWaitForKey(false);
    ui->HideLoadingScreen();
}

struct Credits : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("credits", Widget("ImageWidget", "Credits", Widget("MultilineTextWidget", "Message")));
        SetMusicPlayer(&music);
    }
    void TearDown() override
    {
        SetMusicPlayer(nullptr);
        FrontEnd::TearDown();
    }
    CountingApplication application;
    gamestandins::StandInMusicPlayer music;
};

TEST_F(Credits, TheCreditsEndOnlyAfterTheLastLineLeavesTheTop)
{
    // No font loads here: text lines are refused; images and space count.
    application.fill = [] {
        CreditsScreen* credits = GetCreditsScreen();
        EXPECT_EQ(credits->AddTextLine("#credits_title", 0, 0xff102030u), nullptr);
        EXPECT_EQ(credits->AddTextLine("#credits_title", 4, 0xff102030u), nullptr);
        credits->AddImageLine("gui/logo.dds", 200, 100);
        credits->AddSpaceLine(50);
        credits->AddImageLine("gui/studio.dds", 300, 60);
    };
    ui->ShowCredits("");
    CreditsScreen* credits = ui->GetCredits();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->GetTotalHeight(), 210);
    EXPECT_EQ(credits->GetLines().size(), 2u);
    EXPECT_EQ(credits->GetState(), CreditsScreen::FadeIn);
    // An empty message: from the fade-in straight to scrolling, the sound
    // fading out meanwhile.
    ui->AdvanceCredits(1.0f);
    EXPECT_FLOAT_EQ(application.volume, 0.5f);
    ui->AdvanceCredits(1.0f);
    EXPECT_EQ(credits->GetState(), CreditsScreen::Scroll);
    EXPECT_TRUE(ui->IsCreditsScrolling());
    // 720 + 210 pixels at 50 a second: still running at 18.6 s.
    bool finished = false;
    for (int i = 0; i < 186 && !finished; ++i)
        finished = ui->AdvanceCredits(0.1f);
    EXPECT_FALSE(finished);
    EXPECT_NE(credits->GetLines()[1]->m_widget, nullptr);
    for (int i = 0; i < 3 && !finished; ++i)
        finished = ui->AdvanceCredits(0.1f);
    EXPECT_TRUE(finished);
    EXPECT_EQ(credits->GetState(), CreditsScreen::Idle);
    EXPECT_EQ(credits->GetLines()[0]->m_widget, nullptr);
    ui->DestroyCredits();
    EXPECT_EQ(GetCreditsScreen(), nullptr);
    EXPECT_FLOAT_EQ(application.volume, 1.0f);
}

TEST_F(Credits, AMessageShowsFirstThenFadesBeforeTheScrolling)
{
    ui->ShowCredits("#credits_thanks");
    CreditsScreen* credits = ui->GetCredits();
    ui->AdvanceCredits(2.0f);
    EXPECT_EQ(credits->GetState(), CreditsScreen::Message);
    ui->AdvanceCredits(8.0f);
    EXPECT_EQ(credits->GetState(), CreditsScreen::MessageFadeOut);
    ui->AdvanceCredits(1.0f);
    EXPECT_EQ(credits->GetMessage()->GetColor() >> 24, 128u);
    ui->AdvanceCredits(1.0f);
    EXPECT_EQ(credits->GetState(), CreditsScreen::Scroll);
    EXPECT_FALSE(credits->GetMessage()->IsVisible());
}

TEST_F(Credits, TheCreditsMenuClosesWhenTheCreditsEndAndTheMenuMusicReturns)
{
    WriteLayout("mainmenu_full", Widget("WindowWidget", "Main", Widget("ButtonWidget", "Credits")));
    MainMenu* main = ui->GetMainMenu();
    main->SetVisible(true);
    EXPECT_TRUE(Click(main, FindIn(main->GetRoot(), "Credits")));
    auto* menu = dynamic_cast<CreditsMenu*>(main->GetChild());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(ui->IsMainMenuOpen());
    gamestandins::StepLog().clear();
    for (int i = 0; i < 300 && main->GetChild(); ++i)
        ui->Update(0.1f);
    EXPECT_EQ(main->GetChild(), nullptr);
    EXPECT_TRUE(main->IsVisible());
    const std::vector<std::string>& log = gamestandins::StepLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "PlayMusic music/menumusic"), log.end());
}

} // namespace fronttest

TEST_F(FrontEnd, PressAnyKeyScreenLoadsItsTextAndIsTheProgramsUntilItGoes)
{
    WriteLayout("press_any_key", Widget("ImageWidget", "PressAnyKey", Widget("RichTextWidget", "AnyKeyToContinueText")));
    EXPECT_FALSE(ui->IsPressAnyKeyShown());
    ui->ShowPressAnyKey();
    ASSERT_TRUE(ui->IsPressAnyKeyShown());
    PressAnyKeyScreen* screen = PressAnyKeyScreen::GetCurrent();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetKind(), 23);
    ASSERT_NE(screen->GetText(), nullptr);
    EXPECT_EQ(identity::SerialOf(screen->GetText()), identity::SerialOf(FindIn(screen->GetRoot(), "AnyKeyToContinueText")));
    EXPECT_TRUE(screen->IsVisibleState());
    EXPECT_TRUE(screen->GetRoot()->IsVisible());
    EXPECT_FALSE(screen->GetPulse().IsActive());
    const auto root = identity::SerialOf(screen->GetRoot());
    ui->ShowPressAnyKey(); // shown already: the same screen stays
    ASSERT_NE(PressAnyKeyScreen::GetCurrent(), nullptr);
    EXPECT_EQ(identity::SerialOf(PressAnyKeyScreen::GetCurrent()->GetRoot()), root);
    ui->DestroyCredits();
    EXPECT_FALSE(ui->IsPressAnyKeyShown());
    EXPECT_EQ(PressAnyKeyScreen::GetCurrent(), nullptr);
}

TEST_F(FrontEnd, PressAnyKeyScreenWithoutItsLayoutHasNoWidgets)
{
    PressAnyKeyScreen screen(widgets);
    EXPECT_EQ(screen.GetRoot(), nullptr);
    EXPECT_EQ(screen.GetText(), nullptr);
    EXPECT_TRUE(screen.IsVisibleState());
    ASSERT_NE(PressAnyKeyScreen::GetCurrent(), nullptr);
    EXPECT_EQ(PressAnyKeyScreen::GetCurrent()->GetKind(), 23);
}
