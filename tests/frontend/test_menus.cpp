#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/GameOverMenu.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/MultiplayerLobbyMenu.h"
#include "ZeveDed/FrontEnd/StrategyGameSetupMenu.h"
#include "frontend_fixture.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_xcomboboxwidget.h"

namespace fronttest {

namespace {

const char* const kMainButtons[] = {"SingleCampaign", "ClassicCarrierCampaign", "Multiplayer", "ReturnToGame",
                                    "SkipCutscene", "PlayCutsceneAgain", "Options", "Profiles", "Credits",
                                    "OptionsIngame", "ExitGame", "LoadGame", "SaveGame", "ButtonClose1"};

std::string MainLayout()
{
    std::string body = Widget("TextWidget", "ProfileName") + Widget("ImageWidget", "MainMenuWindow") +
                       Widget("TextWidget", "BuildVersionText");
    for (const char* name : kMainButtons)
        body += Widget("ButtonWidget", name);
    return Widget("WindowWidget", "MainMenu", body);
}

std::string Narrow(const qlr::WString& text)
{
    std::string out;
    for (const qlr::wchar* c = text.cstr(); c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

std::string Text(qlr::Widget* widget)
{
    if (auto* button = qlr::ButtonWidget::SafeCast(widget)) {
        return Narrow(button->GetText());
    }
    return "";
}

} // namespace

struct Menus : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        for (const char* name : {"mainmenu_full", "ingamemenu_full", "ingamemenu_full_cutscene"})
            WriteLayout(name, MainLayout());
    }
    MainMenu* Main() { return ui->GetMainMenu(); }
    // The shown buttons, in the layout's order, "-" marking a disabled one.
    std::string Shown()
    {
        std::string out;
        for (const char* name : kMainButtons) {
            qlr::Widget* w = FindIn(Main()->GetRoot(), name);
            if (w && w->IsVisible())
                out += std::string(out.empty() ? "" : " ") + (w->IsFlagSet(qlr::WF_DISABLED) ? "-" : "") + name;
        }
        return out;
    }
};

TEST_F(Menus, MainMenuButtonsFollowTheGameState)
{
    struct Case {
        const char* name;
        bool inGame, cutscene, over, canSkip, canSave, hasSaves;
        const char* shown;
        const char* focus;
    } const cases[] = {
        {"title", false, false, false, false, false, false,
         "SingleCampaign ClassicCarrierCampaign Multiplayer Options Profiles Credits ExitGame", "SingleCampaign"},
        {"in game", true, false, false, false, true, true,
         "ReturnToGame Options Profiles OptionsIngame ExitGame LoadGame SaveGame ButtonClose1", "ReturnToGame"},
        {"cutscene", true, true, false, false, false, true,
         "ReturnToGame -SkipCutscene PlayCutsceneAgain Options Profiles OptionsIngame ExitGame ButtonClose1",
         "ReturnToGame"},
        {"skippable cutscene", true, true, false, true, false, false,
         "ReturnToGame SkipCutscene PlayCutsceneAgain Options Profiles OptionsIngame ExitGame ButtonClose1",
         "ReturnToGame"},
        {"game over", true, false, true, false, true, true, "Options Profiles OptionsIngame ExitGame LoadGame",
         "LoadGame"},
        {"game over without saves", true, false, true, false, false, false,
         "Options Profiles OptionsIngame ExitGame -LoadGame", "Options"},
        {"no save allowed", true, false, false, false, false, false,
         "ReturnToGame Options Profiles OptionsIngame ExitGame -LoadGame -SaveGame ButtonClose1", "ReturnToGame"},
    };
    for (const Case& c : cases) {
        game.cutscene = c.cutscene;
        game.over = c.over;
        game.canSkip = c.canSkip;
        game.canSave = c.canSave;
        saves.saves = c.hasSaves;
        widgets->SetFocus(nullptr, true);
        Main()->SetInGame(c.inGame);
        Main()->SetVisible(true);
        ASSERT_NE(Main()->GetRoot(), nullptr) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
        qlr::Widget* focus = widgets->GetFocus();
        EXPECT_EQ(focus ? std::string(focus->GetName().cstr()) : "", c.focus ? c.focus : "") << c.name;
        EXPECT_EQ(Text(FindIn(Main()->GetRoot(), "ExitGame")),
                  c.inGame ? "#ingame_menu_leave_game" : "#main_menu_exit")
            << c.name;
        EXPECT_TRUE(ui->IsMainMenuOpen());
        Main()->SetVisible(false);
        EXPECT_EQ(Main()->GetRoot(), nullptr);
        EXPECT_FALSE(ui->IsMainMenuOpen());
    }
}

TEST_F(Menus, TheCutsceneLayoutIsChosenInACutscene)
{
    EXPECT_EQ(MainMenu::LayoutPath(false), "gui/layouts/mainmenu_full.layout");
    EXPECT_EQ(MainMenu::LayoutPath(true), "gui/layouts/ingamemenu_full.layout");
    game.cutscene = true;
    EXPECT_EQ(MainMenu::LayoutPath(true), "gui/layouts/ingamemenu_full_cutscene.layout");
    // The cutscene layout alone exists: showing the in-game menu reads it.
    std::filesystem::remove(root / "data/gui/layouts/ingamemenu_full.layout");
    Main()->SetInGame(true);
    Main()->SetVisible(true);
    EXPECT_NE(Main()->GetRoot(), nullptr);
    Main()->SetVisible(false);
}

TEST_F(Menus, AMenuWithoutItsLayoutOnlyKeepsItsState)
{
    std::filesystem::remove(root / "data/gui/layouts/mainmenu_full.layout");
    Main()->SetVisible(true);
    EXPECT_EQ(Main()->GetRoot(), nullptr);
    EXPECT_TRUE(Main()->IsVisibleState());
    EXPECT_FALSE(Main()->IsVisible());
    Main()->SetVisible(false);
}

TEST_F(Menus, ExitAsksAndLeavingTheGameGoesBackToTheTitle)
{
    Main()->SetVisible(true);
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ExitGame")));
    ModalDialog* dialog = ui->GetDialog();
    ASSERT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetRoot()->GetUserID(), 667u);
    EXPECT_EQ(dialog->GetKind(), 1);
    // No: nothing happens, the menu stays.
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bNo")));
    EXPECT_TRUE(Main()->IsVisible());
    Main()->SetVisible(false);
    Main()->SetInGame(true);
    Main()->SetVisible(true);
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ExitGame")));
    EXPECT_EQ(dialog->GetRoot()->GetUserID(), 2u);
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bYes")));
    EXPECT_FALSE(Main()->IsInGame());
    EXPECT_EQ(Main()->GetRoot(), nullptr);
    EXPECT_EQ(widgets->GetModal(), nullptr);
    EXPECT_EQ(saves.mainSaves, 0) << "no campaign, no main save";
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);

    // Leaving a campaign's game makes its main save first.
    manager->Request(CGameManager::FLAG_CLASSIC);
    Main()->SetInGame(true);
    Main()->SetVisible(true);
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ExitGame")));
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bNo")));
    EXPECT_EQ(saves.mainSaves, 0) << "No keeps the game";
    EXPECT_TRUE(Main()->IsInGame());
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ExitGame")));
    EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), "bYes")));
    EXPECT_EQ(saves.mainSaves, 1);
    EXPECT_FALSE(Main()->IsInGame());
}

TEST_F(Menus, ReturnToGameClosesTheInGameMenuAndOtherButtonsAreSwallowed)
{
    Main()->SetInGame(true);
    Main()->SetVisible(true);
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ReturnToGame"), 1));
    EXPECT_TRUE(game.calls.empty());
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "ReturnToGame")));
    EXPECT_EQ(game.calls, std::vector<std::string>{"CloseInGameMenu"});
}

TEST_F(Menus, AFailedLoadsMessageShowsWithTheNextShowing)
{
    game.caption = "#load_failed_caption";
    game.text = "#load_failed_text";
    ui->RequestGameMessage();
    Main()->SetVisible(true);
    ASSERT_TRUE(ui->GetDialog()->IsShown());
    EXPECT_EQ(static_cast<int>(ui->GetDialog()->GetRoot()->GetUserID()), -1);
    EXPECT_EQ(ui->GetDialog()->GetKind(), 0);
    EXPECT_FALSE(Main()->WantsGameMessage());
    // Answered, the dialog gives the modal widget back to the menu.
    EXPECT_TRUE(Click(ui->GetDialog(), FindIn(ui->GetDialog()->GetRoot(), "bOK")));
    EXPECT_EQ(identity::SerialOf(widgets->GetModal()), identity::SerialOf(Main()->GetRoot()));
}

TEST_F(Menus, ASubMenuClosedGivesBackItsParentAndTheFocus)
{
    WriteLayout("mp_lobby", Widget("WindowWidget", "Lobby",
                                   Widget("ButtonWidget", "StartServer") + Widget("ButtonWidget", "Back")));
    Main()->SetVisible(true);
    qlr::Widget* options = FindIn(Main()->GetRoot(), "Options");
    widgets->SetFocus(options, true);
    ASSERT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(options));
    EXPECT_TRUE(Click(Main(), FindIn(Main()->GetRoot(), "Multiplayer")));
    MenuScreen* lobby = Main()->GetChild();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->IsVisible());
    EXPECT_EQ(identity::SerialOf(widgets->GetModal()), identity::SerialOf(lobby->GetRoot()));
    EXPECT_EQ(ScreenSerial(Main()->DeepestVisible()), ScreenSerial(lobby));
    EXPECT_TRUE(ui->IsMainMenuOpen());
    // Controller B goes back.
    EXPECT_TRUE(lobby->OnEvent(qlr::WidgetEventController(nullptr, 2, -1)));
    EXPECT_EQ(Main()->GetChild(), nullptr);
    ASSERT_NE(Main()->GetRoot(), nullptr);
    EXPECT_TRUE(Main()->IsVisible());
    EXPECT_EQ(identity::SerialOf(widgets->GetModal()), identity::SerialOf(Main()->GetRoot()));
    EXPECT_EQ(input.playerMask, -1);
}

struct Lobby : Menus {
    Framework framework{nullptr};
    MultiplayerLobbyMenu* lobby = nullptr;
    void SetUp() override
    {
        Menus::SetUp();
        std::string body;
        for (const char* name : {"StartServer", "JoinGame", "PortMinus", "PortPlus", "MapMinus", "MapPlus",
                                 "ModeMinus", "ModePlus", "Back"})
            body += Widget("ButtonWidget", name);
        for (const char* name : {"PortNumber", "PlayerName", "MapName", "ModeName"})
            body += Widget("TextWidget", name);
        WriteLayout("mp_lobby", Widget("WindowWidget", "Lobby", body));
        Main()->SetVisible(true);
        lobby = static_cast<MultiplayerLobbyMenu*>(MenuScreen::OpenSubMenu(Main(), MenuScreen::MultiplayerLobby));
        ASSERT_NE(lobby, nullptr);
    }
    void TearDown() override
    {
        Main()->CloseChild();
        Menus::TearDown();
    }
    bool Press(const char* name) { return Click(lobby, FindIn(lobby->GetRoot(), name)); }
    std::string Shows(const char* name)
    {
        auto* text = qlr::TextWidget::SafeCast(FindIn(lobby->GetRoot(), name));
        return Narrow(text->GetText());
    }
};

TEST_F(Lobby, ThePortStaysWithinZeroAnd32768)
{
    struct Case {
        int start;
        const char* button;
        int port;
    } const cases[] = {{9234, "PortPlus", 9235}, {0, "PortMinus", 0}, {1, "PortMinus", 0},
                       {32767, "PortPlus", 32768}, {32768, "PortPlus", 32768}, {32768, "PortMinus", 32767}};
    for (const Case& c : cases) {
        lobby->SetPort(c.start);
        EXPECT_TRUE(Press(c.button));
        EXPECT_EQ(lobby->GetPort(), c.port) << c.start << c.button;
        EXPECT_EQ(framework.m_networkPort, c.port);
        EXPECT_EQ(Shows("PortNumber"), std::to_string(c.port));
    }
    EXPECT_TRUE(framework.m_networkStart);
}

TEST_F(Lobby, ArenasWrapModesStopAndAnEmptyListStartsNothing)
{
    EXPECT_EQ(Shows("MapName"), "#multi_menu_no_areas_available");
    EXPECT_EQ(Shows("ModeName"), "#multi_menu_no_modes_available");
    EXPECT_TRUE(Press("StartServer"));
    EXPECT_TRUE(game.calls.empty());
    framework.AddArena("Reef", "worlds/Reef.ent");
    framework.AddArena("Strait", "worlds/Strait.ent");
    framework.AddArena("Atoll", "worlds/Atoll.ent");
    EXPECT_TRUE(Press("MapMinus"));
    EXPECT_EQ(Shows("MapName"), "Atoll");
    EXPECT_EQ(framework.m_selectedArena, 2);
    EXPECT_TRUE(Press("MapPlus"));
    EXPECT_EQ(Shows("MapName"), "Reef");
    EXPECT_TRUE(Press("MapPlus"));
    EXPECT_EQ(Shows("MapName"), "Strait");
    framework.AddMode("Deathmatch");
    framework.AddMode("Capture");
    EXPECT_TRUE(Press("ModePlus"));
    EXPECT_EQ(Shows("ModeName"), "Capture");
    EXPECT_TRUE(Press("ModePlus"));
    EXPECT_EQ(Shows("ModeName"), "Capture");
    EXPECT_EQ(framework.m_selectedMode, 1);
    EXPECT_TRUE(Press("ModeMinus"));
    EXPECT_TRUE(Press("ModeMinus"));
    EXPECT_EQ(framework.m_selectedMode, 0);
    EXPECT_TRUE(Press("StartServer"));
    EXPECT_EQ(game.calls, std::vector<std::string>{"HostGame worlds/Strait.ent"});
    EXPECT_EQ(framework.m_modeMinutes1, 15);
    EXPECT_EQ(framework.m_modeMinutes2, 10);
    EXPECT_TRUE(Main()->IsInGame());
}

TEST_F(Lobby, OpeningLeavesTheCampaignAndLeavingClearsTheNetworkFlags)
{
    EXPECT_EQ(manager->GetRequestedFlags() & CGameManager::FLAG_NETMODE4, CGameManager::FLAG_NETMODE4);
    manager->Request(CGameManager::FLAG_HOST);
    EXPECT_TRUE(Press("Back"));
    EXPECT_EQ(manager->GetRequestedFlags() & 0x78000u, 0u);
    EXPECT_EQ(Main()->GetChild(), nullptr);
    lobby = nullptr;
}

TEST_F(Lobby, TheJoinFlagSwitchesTheStartButtons)
{
    game.join = true;
    lobby->UpdateButtons();
    EXPECT_TRUE(FindIn(lobby->GetRoot(), "StartServer")->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_FALSE(FindIn(lobby->GetRoot(), "JoinGame")->IsFlagSet(qlr::WF_DISABLED));
    game.join = false;
    // The buttons follow once a second of the menu's frames has passed.
    lobby->Update(0.6f);
    EXPECT_TRUE(FindIn(lobby->GetRoot(), "StartServer")->IsFlagSet(qlr::WF_DISABLED));
    lobby->Update(0.6f);
    EXPECT_FALSE(FindIn(lobby->GetRoot(), "StartServer")->IsFlagSet(qlr::WF_DISABLED));
}

struct GameOver : Menus {
    void SetUp() override
    {
        Menus::SetUp();
        WriteLayout("gameover", Widget("WindowWidget", "GameOver",
                                       Widget("MultilineTextWidget", "Message") + Widget("ButtonWidget", "Resume") +
                                           Widget("ButtonWidget", "LoadGame") +
                                           Widget("ButtonWidget", "BackToMain")));
        game.over = true;
        Main()->SetInGame(true);
    }
    GameOverMenu* Open()
    {
        ui->ShowInGameMenu();
        return static_cast<GameOverMenu*>(Main()->GetChild());
    }
    std::string State(GameOverMenu* menu)
    {
        std::string out;
        for (const char* name : {"Resume", "LoadGame", "BackToMain"})
            out += std::string(FindIn(menu->GetRoot(), name)->IsFlagSet(qlr::WF_DISABLED) ? "-" : "+") + name + " ";
        qlr::Widget* focus = widgets->GetFocus();
        return out + "focus " + (focus ? focus->GetName().cstr() : "none");
    }
};

TEST_F(GameOver, ResumeFollowsTheSaveThatWasLatestAtTheStart)
{
    struct Case {
        const char* name;
        int latestAtCreation;
        int latestAtShow;
        bool saves;
        const char* state;
    } const cases[] = {
        {"same save", 4, 4, true, "+Resume +LoadGame +BackToMain focus Resume"},
        {"a save made since", 4, 5, true, "-Resume +LoadGame +BackToMain focus LoadGame"},
        {"no saves at all", -1, -1, false, "-Resume -LoadGame +BackToMain focus BackToMain"},
    };
    for (const Case& c : cases) {
        saves.latest = c.latestAtCreation;
        saves.saves = c.saves;
        GameOverMenu* menu = Open();
        ASSERT_NE(menu, nullptr) << c.name;
        EXPECT_EQ(menu->GetContinueSaveId(), c.latestAtCreation);
        saves.latest = c.latestAtShow;
        menu->SetVisible(false);
        menu->SetVisible(true);
        EXPECT_EQ(State(menu), c.state) << c.name;
        Main()->CloseChild();
    }
}

TEST_F(GameOver, BCannotCloseItAndBackToMainEndsTheGameOver)
{
    GameOverMenu* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->OnEvent(qlr::WidgetEventController(nullptr, 2, -1)));
    EXPECT_EQ(ScreenSerial(Main()->GetChild()), ScreenSerial(menu));
    EXPECT_TRUE(menu->IsVisible());
    saves.latest = 3;
    EXPECT_TRUE(Click(menu, FindIn(menu->GetRoot(), "Resume")));
    EXPECT_EQ(saves.loads, 1);
    EXPECT_TRUE(Click(menu, FindIn(menu->GetRoot(), "BackToMain")));
    EXPECT_EQ(Main()->GetChild(), nullptr);
    EXPECT_FALSE(game.over);
    EXPECT_FALSE(Main()->IsInGame());
}

struct Setup : Menus {
    StrategyGameSetupMenu* setup = nullptr;
    void SetUp() override
    {
        Menus::SetUp();
        auto slider = [](const char* name, const char* value) {
            return Widget("SliderWidget", name, Prop("minimum", "0") + Prop("maximum", "100") + Prop("current", value));
        };
        WriteLayout("startclassic",
                    Widget("WindowWidget", "Setup",
                           slider("CapturedProgress", "20") + slider("CapturedProgress2", "50") +
                               slider("ResourcesProgress", "50") + slider("IncomeProgress", "25") +
                               slider("EnemyStrengthProgress", "100") + Widget("ButtonWidget", "StartButton") +
                               Widget("XComboBoxWidget", "GameVictoryCondition1") +
                               Widget("XComboBoxWidget", "GameVictoryCondition2") + Widget("ImageWidget", "PadHintA")));
        Main()->SetVisible(true);
        setup = static_cast<StrategyGameSetupMenu*>(MenuScreen::OpenSubMenu(Main(), MenuScreen::StrategySetup));
        ASSERT_NE(setup, nullptr);
    }
    qlr::SliderWidget* Slider(const char* name)
    {
        return qlr::SliderWidget::SafeCast(FindIn(setup->GetRoot(), name));
    }
};

TEST_F(Setup, TheTwoCapturedSlidersNeverExceedTheirMaximumTogether)
{
    qlr::SliderWidget* captured = Slider("CapturedProgress");
    qlr::SliderWidget* captured2 = Slider("CapturedProgress2");
    ASSERT_TRUE(captured && captured2);
    ASSERT_FLOAT_EQ(captured->GetMax(), 100.0f);
    captured->SetCurrent(70.0f);
    EXPECT_TRUE(setup->OnEvent(qlr::WidgetEventChange(captured, 0, 0)));
    EXPECT_FLOAT_EQ(captured2->GetCurrent(), 30.0f);
    // The other way round; a value under the limit stays.
    captured2->SetCurrent(90.0f);
    EXPECT_TRUE(setup->OnEvent(qlr::WidgetEventChange(captured2, 0, 0)));
    EXPECT_FLOAT_EQ(captured->GetCurrent(), 10.0f);
    captured->SetCurrent(5.0f);
    EXPECT_TRUE(setup->OnEvent(qlr::WidgetEventChange(captured, 0, 0)));
    EXPECT_FLOAT_EQ(captured2->GetCurrent(), 90.0f);
}

TEST_F(Setup, TheStartButtonNeedsAVictoryConditionButControllerAStarts)
{
    qlr::Widget* start = FindIn(setup->GetRoot(), "StartButton");
    EXPECT_FALSE(start->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(start));
    auto* victory1 = qlr::XComboBoxWidget::SafeCast(FindIn(setup->GetRoot(), "GameVictoryCondition1"));
    auto* victory2 = qlr::XComboBoxWidget::SafeCast(FindIn(setup->GetRoot(), "GameVictoryCondition2"));
    victory1->SetCurrentItem(0);
    victory2->SetCurrentItem(2);
    setup->UpdateStartButton();
    EXPECT_TRUE(start->IsFlagSet(qlr::WF_DISABLED));
    EXPECT_FALSE(FindIn(setup->GetRoot(), "PadHintA")->IsVisible());
    // Controller A still starts: the main menu closes its sub-menus and the
    // game manager starts.
    EXPECT_TRUE(setup->OnEvent(qlr::WidgetEventController(nullptr, 1, -1)));
    EXPECT_EQ(Main()->GetChild(), nullptr);
    EXPECT_TRUE(Main()->IsInGame());
}

} // namespace fronttest
