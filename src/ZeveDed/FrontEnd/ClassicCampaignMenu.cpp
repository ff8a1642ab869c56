#include "ZeveDed/FrontEnd/ClassicCampaignMenu.h"

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/UIManager.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

ClassicCampaignMenu::~ClassicCampaignMenu()
{
    Destroy();
}

bool ClassicCampaignMenu::Create()
{
    if (CGameManager* manager = GetGameManager())
        manager->SetCampaign("classic");
    if (SaveManager* saves = GetSaveManager())
        saves->MarkListDirty();
    if (m_root)
        return true;
    GameSession* game = GetGame();
    const bool pad = game && game->PrefersController();
    if (!LoadRoot(pad ? "gui/layouts/classiccampaignmenu_pad.layout" : "gui/layouts/classiccampaignmenu.layout"))
        return false;
    m_label = Find("MenuLabel");
    m_newContinue = Find("NewContinueGame");
    m_restart = Find("RestartGame");
    m_loadGame = Find("LoadGame");
    m_exit = Find("Exit");
    return true;
}

void ClassicCampaignMenu::SetVisible(bool visible)
{
    if (visible) {
        SaveManager* saves = GetSaveManager();
        const bool resume = saves && saves->GetLatestSaveId() >= 0;
        SetMenuText(m_label, "#strat_game_menu_title");
        SetMenuText(m_newContinue, resume ? "#strat_game_menu_continue" : "#strat_game_menu_new");
        SetMenuText(m_restart, "#strat_game_menu_restart");
        Enable(m_restart, resume);
        Enable(m_loadGame, saves && saves->HasSaves());
        frontend::UIManager* ui = UI();
        if (ui && ui->GetWidgetManager() && m_newContinue)
            ui->GetWidgetManager()->SetFocus(m_newContinue, true);
        AddFade(Find("ClassicCampaignMenu"), 0.0f, 1.0f);
        AdvanceFades(0.0f);
    }
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
}

bool ClassicCampaignMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    if (!widget)
        return MenuScreen::OnClick(event);
    SaveManager* saves = GetSaveManager();
    if (widget == m_newContinue) {
        if (saves && saves->GetLatestSaveId() >= 0)
            saves->LoadLatestSave();
        else
            OpenSubMenu(this, StrategySetup);
    } else if (widget == m_restart) {
        if (frontend::UIManager* ui = UI())
            ui->ShowDialog("#strat_game_restart_dialog_caption", "#strat_game_restart_dialog_message", nullptr, 1,
                           777, this);
    } else if (widget == m_exit) {
        Close();
    } else if (widget == m_loadGame) {
        OpenSubMenu(this, LoadGame);
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}

bool ClassicCampaignMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    if (event.m_Words[0] != 777u || event.m_Words[1] != static_cast<unsigned>(ModalDialog::CodeYes))
        return false;
    if (SaveManager* saves = GetSaveManager())
        saves->DeleteAllSaves();
    OpenSubMenu(this, StrategySetup);
    return true;
}

bool ClassicCampaignMenu::OnController(const qlr::WidgetEventController& event)
{
    if ((event.m_iCode == 16 || event.m_iCode == 17) && event.m_iValue < 0)
        return true;
    return MenuScreen::OnController(event);
}

bool ClassicCampaignMenu::Close()
{
    if (CGameManager* manager = GetGameManager())
        manager->CancelCampaign();
    return MenuScreen::Close();
}
