#include "ZeveDed/FrontEnd/NerithCampaignMenu.h"

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/UIManager.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

NerithCampaignMenu::~NerithCampaignMenu()
{
    Destroy();
}

bool NerithCampaignMenu::Create()
{
    if (CGameManager* manager = GetGameManager())
        manager->SetCampaign("nerith");
    if (SaveManager* saves = GetSaveManager())
        saves->MarkListDirty();
    if (m_root)
        return true;
    GameSession* game = GetGame();
    const bool pad = game && game->PrefersController();
    if (!LoadRoot(pad ? "gui/layouts/nerithcampaignmenu_full_pad.layout"
                      : "gui/layouts/nerithcampaignmenu_full.layout"))
        return false;
    m_label = Find("MenuLabel");
    m_newContinue = Find("NewContinueGame");
    m_newContinue2 = Find("NewContinueGame2");
    m_restart = Find("RestartGame");
    m_loadGame = Find("LoadGame");
    m_exit = Find("Exit");
    if (m_newContinue2)
        m_newContinue2->Show(false);
    return true;
}

void NerithCampaignMenu::SetVisible(bool visible)
{
    if (visible) {
        SaveManager* saves = GetSaveManager();
        const bool resume = saves && saves->GetLatestSaveId() >= 0;
        SetMenuText(m_label, "#campaign_menu_title");
        SetMenuText(m_newContinue, resume ? "#campaign_menu_continue_game" : "#campaign_menu_new");
        Enable(m_restart, resume);
        Enable(m_loadGame, saves && saves->HasSaves());
        qlr::Widget* focus = m_newContinue && m_newContinue->IsVisible()
                                 ? m_newContinue
                                 : (m_restart && m_restart->IsVisible() ? m_restart : nullptr);
        frontend::UIManager* ui = UI();
        if (ui && ui->GetWidgetManager() && focus)
            ui->GetWidgetManager()->SetFocus(focus, true);
        AddFade(Find("CampaignMenuWindow"), 0.0f, 1.0f);
        AdvanceFades(0.0f);
    }
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
}

bool NerithCampaignMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    if (!widget)
        return MenuScreen::OnClick(event);
    frontend::UIManager* ui = UI();
    if (widget == m_newContinue) {
        if (ui)
            ui->PostDeferredCall(ContinueNerithCampaign, this, false);
    } else if (widget == m_newContinue2) {
        // Kept hidden; it does nothing.
    } else if (widget == m_restart) {
        if (ui)
            ui->ShowDialog("#campaign_restart_dialog_caption", "#campaign_restart_dialog_message", nullptr, 1, 777,
                           this);
    } else if (widget == m_exit) {
        Close();
    } else if (widget == m_loadGame) {
        OpenSubMenu(this, LoadGame);
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}

bool NerithCampaignMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    if (event.m_Words[1] != static_cast<unsigned>(ModalDialog::CodeYes))
        return false;
    const int userId = static_cast<int>(event.m_Words[0]);
    if (userId != 777 && userId != 778 && userId != 779)
        return false;
    if (SaveManager* saves = GetSaveManager())
        saves->DeleteAllSaves();
    frontend::UIManager* ui = UI();
    MainMenu* main = ui ? ui->GetMainMenu() : nullptr;
    if (userId == 779) {
        SetVisible(false);
        SetVisible(true);
    } else if (main) {
        // The main menu closes its sub-menus: this menu goes.
        main->PreinitNerithCampaign(userId == 778);
    }
    return true;
}

bool NerithCampaignMenu::OnController(const qlr::WidgetEventController& event)
{
    if ((event.m_iCode == 16 || event.m_iCode == 17) && event.m_iValue < 0)
        return true;
    return MenuScreen::OnController(event);
}

bool NerithCampaignMenu::Close()
{
    if (CGameManager* manager = GetGameManager())
        manager->CancelCampaign();
    return MenuScreen::Close();
}

void ContinueNerithCampaign()
{
    SaveManager* saves = GetSaveManager();
    if (saves && saves->GetLatestSaveId() >= 0) {
        saves->LoadLatestSave();
        return;
    }
    frontend::UIManager* ui = frontend::GetFrontEnd();
    if (MainMenu* main = ui ? ui->GetMainMenu() : nullptr)
        main->PreinitNerithCampaign(false);
}
