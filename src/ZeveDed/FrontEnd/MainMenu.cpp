#include "ZeveDed/FrontEnd/MainMenu.h"

#include <string>

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/OpenCampaignJob.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "script/qlr_scriptmodule.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

// The menu's buttons in the order they stand in the menu.
const char* const kButtons[] = {"SingleCampaign", "ClassicCarrierCampaign", "Multiplayer", "ReturnToGame",
                                "SkipCutscene", "PlayCutsceneAgain", "Options", "Profiles", "Credits",
                                "OptionsIngame", "ExitGame", "LoadGame", "SaveGame", "ButtonClose1"};

} // namespace

MainMenu::~MainMenu()
{
    Destroy();
}

std::string MainMenu::LayoutPath(bool inGame)
{
    SessionMenus* game = GetSessionMenus();
    std::string path = "gui/layouts/";
    path += inGame ? "ingamemenu_full" : "mainmenu_full";
    if (game && game->InCutscene())
        path += "_cutscene";
    return path + ".layout";
}

bool MainMenu::Create()
{
    if (m_root)
        return false;
    if (!LoadRoot(LayoutPath(m_inGame).c_str()))
        return false;
    if (auto* profile = qlr::TextWidget::SafeCast(Find("ProfileName"))) {
        CGameManager* manager = GetGameManager();
        const char* values[] = {manager ? manager->GetProfile().c_str() : "", nullptr};
        profile->SetTextEx("#main_menu_profile_name", values);
    }
    if (qlr::Widget* window = Find("MainMenuWindow")) {
        ClearFades();
        AddFade(window, 0.0f, 1.0f);
        UpdateFades(0.0f);
    }
    return true;
}

void MainMenu::DropWidgets()
{
    if (!m_root)
        return;
    frontend::UIManagerImpl* ui = UI();
    if (qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr)
        widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
    ClearFades();
}

void MainMenu::DropWhenOpen()
{
    if (!IsOpen())
        return;
    ForgetSaved();
    DropWidgets();
}

void MainMenu::SetVisible(bool visible)
{
    if (visible) {
        // The layout follows the game's state: made anew at each showing.
        if (m_root) {
            MenuScreen::SetVisible(false);
            DropWidgets();
        }
        Create();
    }
    MenuScreen::SetVisible(visible);
    SessionMenus* game = GetSessionMenus();
    const bool inCutscene = game && m_inGame && game->InCutscene();
    const bool gameOver = game && game->IsSessionOver();
    CGameManager* manager = GetGameManager();
    const bool beta = manager && (manager->GetFlags() & CGameManager::FLAG_BETA);
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    if (m_root && visible) {
        m_root->Show(true);
        auto show = [this](const char* name, bool shown) {
            qlr::Widget* widget = Find(name);
            if (widget)
                widget->Show(shown);
            return widget;
        };
        auto focus = [widgets](qlr::Widget* widget) {
            if (widget && widgets)
                widgets->SetFocus(widget, true);
        };
        if (qlr::Widget* version = show("BuildVersionText", true); version && ui)
            ui->SetVersionText(qlr::TextWidget::SafeCast(version));
        Enable(show("SingleCampaign", !m_inGame), !beta);
        qlr::Widget* classic = show("ClassicCarrierCampaign", !m_inGame);
        if (beta)
            focus(classic);
        show("Multiplayer", !m_inGame);
        focus(show("ReturnToGame", m_inGame && !gameOver) && m_inGame && !gameOver ? Find("ReturnToGame") : nullptr);
        Enable(show("SkipCutscene", inCutscene && !gameOver), inCutscene && game->CanSkipCurrentCutscene());
        show("PlayCutsceneAgain", inCutscene && !gameOver);
        show("Options", true);
        show("Profiles", true);
        show("Credits", !m_inGame);
        SetMenuText(show("OptionsIngame", m_inGame), "#main_menu_options");
        SetMenuText(show("ExitGame", true), m_inGame ? "#ingame_menu_leave_game" : "#main_menu_exit");
        SaveManager* saves = GetSaveManager();
        qlr::Widget* load = show("LoadGame", m_inGame && !inCutscene);
        const bool loadEnabled = m_inGame && saves && saves->HasSaves();
        Enable(load, loadEnabled);
        if (gameOver && load && load->IsVisible() && loadEnabled)
            focus(load);
        Enable(show("SaveGame", !gameOver && m_inGame && !inCutscene), game && game->CanSaveNow());
        show("ButtonClose1", m_inGame && !gameOver);
        // The window's activation focused its first control, which the
        // state may have hidden or disabled: Return would press it. The
        // focus moves to the first button that can be pressed.
        qlr::Widget* focused = widgets ? widgets->GetFocus() : nullptr;
        if (focused && (!focused->IsVisible() || focused->IsFlagSet(qlr::WF_DISABLED))) {
            qlr::Widget* next = nullptr;
            for (const char* name : kButtons) {
                qlr::Widget* widget = Find(name);
                if (widget && widget->IsVisible() && !widget->IsFlagSet(qlr::WF_DISABLED)) {
                    next = widget;
                    break;
                }
            }
            widgets->SetFocus(next, true);
        }
    }
    if (!visible) {
        Destroy();
        return;
    }
    if (m_showGameMessage) {
        m_showGameMessage = false;
        const char* caption = game ? game->GetMessageCaption() : "";
        const char* text = game ? game->GetMessageText() : "";
        if (ui && caption && *caption && text && *text) {
            UpdateFades(1000.0f);
            ui->ShowDialog(caption, text, nullptr, 0, -1, this);
        }
    }
}

void MainMenu::AskExitToWindows()
{
    if (frontend::UIManagerImpl* ui = UI())
        ui->ShowDialog("#main_menu_exit_to_windows_dialog_caption", "#main_menu_exit_to_windows_dialog_text", nullptr,
                       1, 667, this);
}

void MainMenu::HostGame(const char* world)
{
    m_inGame = true;
    CloseChild();
    if (SessionMenus* game = GetSessionMenus())
        game->HostGame(world);
    if (CGameManager* manager = GetGameManager())
        manager->NewGame();
}

void MainMenu::JoinGame()
{
    m_inGame = true;
    if (SessionMenus* game = GetSessionMenus())
        game->JoinGame();
}

void MainMenu::PreinitClassicCampaign(float captured, float captured2, float resources, float income, float enemy,
                                      bool victory1, bool victory2, int techLevel)
{
    m_inGame = true;
    CloseChild();
    Framework* framework = GetFramework();
    if (framework && framework->m_gameModule)
        framework->m_gameModule->CallFunction("PreinitClassicCampaign", static_cast<double>(captured),
                                              static_cast<double>(captured2), static_cast<double>(resources),
                                              static_cast<double>(income), static_cast<double>(enemy), victory1,
                                              victory2, techLevel);
    if (CGameManager* manager = GetGameManager())
        manager->ResetSwitchesAndStart();
}

void MainMenu::PreinitNerithCampaign(bool flag)
{
    m_inGame = true;
    CloseChild();
    Framework* framework = GetFramework();
    if (framework && framework->m_gameModule)
        framework->m_gameModule->CallFunction("PreinitNerithCampaign", flag);
    if (CGameManager* manager = GetGameManager())
        manager->ResetSwitchesAndStart();
}

bool MainMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    const std::string name = event.m_pWidget ? event.m_pWidget->GetName().cstr() : "";
    frontend::UIManagerImpl* ui = UI();
    SessionMenus* game = GetSessionMenus();
    if (name == "SingleCampaign" || name == "ClassicCarrierCampaign") {
        const int type = name == "SingleCampaign" ? 1 : 2;
        if (ui)
            ui->PostDeferredCall([this, type]() { OpenCampaignMenu(this, type); }, this, false);
    } else if (name == "Multiplayer") {
        OpenSubMenu(this, MultiplayerLobby);
    } else if (name == "Profiles") {
        OpenSubMenu(this, Profiles);
    } else if (name == "Credits") {
        OpenSubMenu(this, Credits);
    } else if (name == "Options" || name == "OptionsIngame") {
        OpenSubMenu(this, Options);
    } else if (name == "ExitGame") {
        if (m_inGame && ui)
            ui->ShowDialog("#main_menu_exit_game_dialog_caption", "#main_menu_exit_game_dialog_message", nullptr, 1,
                           2, this);
        else
            AskExitToWindows();
    } else if (name == "ReturnToGame" || name == "ButtonClose1") {
        if (game)
            game->CloseInGameMenu();
    } else if (name == "LoadGame") {
        OpenSubMenu(this, LoadGame);
    } else if (name == "SaveGame") {
        OpenSubMenu(this, SaveGame);
    } else if (name == "SkipCutscene") {
        if (game) {
            game->CloseInGameMenu();
            if (game->InCutscene() && game->CanSkipCurrentCutscene())
                game->SkipCurrentCutscene();
        }
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}

bool MainMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    const int userId = static_cast<int>(event.m_Words[0]);
    const int answer = static_cast<int>(event.m_Words[1]);
    if (answer != ModalDialog::CodeYes)
        return false;
    CGameManager* manager = GetGameManager();
    if (userId == 667) {
        DropWhenOpen();
        GameApplication* application = GetGameApplication();
        const bool edition = manager && (manager->GetFlags() & (CGameManager::FLAG_BETA | CGameManager::FLAG_PREVIEW));
        if (edition && application && !application->SkipsSplash() && application->ShowQuitSplashScreens()) {
            manager->Cancel(CGameManager::FLAG_MAINMENU);
            manager->ApplyFlagChanges();
        } else if (manager) {
            manager->ExitGame();
        }
    } else if (userId == 2) {
        if (manager)
            manager->SaveProgress(true);
        DropWhenOpen();
        m_inGame = false;
        if (manager)
            manager->EnterMainMenu(true);
    }
    return false;
}

bool MainMenu::OnController(const qlr::WidgetEventController& event)
{
    if ((event.m_iCode == 16 || event.m_iCode == 17) && event.m_iValue < 0)
        return true;
    return MenuScreen::OnController(event);
}
