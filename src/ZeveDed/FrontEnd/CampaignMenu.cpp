#include "ZeveDed/FrontEnd/CampaignMenu.h"

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

CampaignMenu::~CampaignMenu()
{
    Destroy();
}

bool CampaignMenu::Create()
{
    if (CGameManager* manager = GetGameManager())
        manager->SetCampaign(m_look.campaign);
    if (SaveManager* saves = GetSaveManager())
        saves->MarkListDirty();
    if (m_root)
        return true;
    SessionMenus* game = GetSessionMenus();
    const bool pad = game && game->PrefersController();
    if (!LoadRoot(pad ? m_look.padLayout : m_look.layout))
        return false;
    m_label = Find("MenuLabel");
    m_newContinue = Find("NewContinueGame");
    m_restart = Find("RestartGame");
    m_loadGame = Find("LoadGame");
    m_exit = Find("Exit");
    OnWidgetsFound();
    return true;
}

void CampaignMenu::SetVisible(bool visible)
{
    if (visible) {
        SaveManager* saves = GetSaveManager();
        const bool resume = saves && saves->GetLatestSaveId() >= 0;
        SetMenuText(m_label, m_look.title);
        SetMenuText(m_newContinue, resume ? m_look.continueGame : m_look.newGame);
        if (m_look.restart)
            SetMenuText(m_restart, m_look.restart);
        Enable(m_restart, resume);
        Enable(m_loadGame, saves && saves->HasSaves());
        qlr::Widget* focus = FirstFocus();
        frontend::UIManagerImpl* ui = UI();
        if (ui && ui->GetWidgetManager() && focus)
            ui->GetWidgetManager()->SetFocus(focus, true);
        AddFade(Find(m_look.window), 0.0f, 1.0f);
        UpdateFades(0.0f);
    }
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
}

bool CampaignMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    if (!widget)
        return MenuScreen::OnClick(event);
    if (widget == m_newContinue) {
        StartOrContinue();
    } else if (OnOwnClick(widget)) {
        // the campaign's own menu took it
    } else if (widget == m_restart) {
        if (frontend::UIManagerImpl* ui = UI())
            ui->ShowDialog(m_look.restartCaption, m_look.restartMessage, nullptr, 1, 777, this);
    } else if (widget == m_exit) {
        Close();
    } else if (widget == m_loadGame) {
        OpenSubMenu(this, LoadGame);
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}

bool CampaignMenu::OnController(const qlr::WidgetEventController& event)
{
    if ((event.m_iCode == 16 || event.m_iCode == 17) && event.m_iValue < 0)
        return true;
    return MenuScreen::OnController(event);
}

bool CampaignMenu::Close()
{
    if (CGameManager* manager = GetGameManager())
        manager->CancelCampaign();
    return MenuScreen::Close();
}
