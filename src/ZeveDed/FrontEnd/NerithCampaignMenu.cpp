#include "ZeveDed/FrontEnd/NerithCampaignMenu.h"

#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "widgets/qlr_widget.h"

NerithCampaignMenu::NerithCampaignMenu(MenuScreen* parent)
    : CampaignMenu(parent, {"nerith", "gui/layouts/nerithcampaignmenu_full.layout",
                            "gui/layouts/nerithcampaignmenu_full_pad.layout", "CampaignMenuWindow",
                            "#campaign_menu_title", "#campaign_menu_new", "#campaign_menu_continue_game", nullptr,
                            "#campaign_restart_dialog_caption", "#campaign_restart_dialog_message"})
{
}

void NerithCampaignMenu::OnWidgetsFound()
{
    m_newContinue2 = Find("NewContinueGame2");
    if (m_newContinue2)
        m_newContinue2->Show(false);
}

qlr::Widget* NerithCampaignMenu::FirstFocus() const
{
    if (m_newContinue && m_newContinue->IsVisible())
        return m_newContinue;
    return m_restart && m_restart->IsVisible() ? m_restart : nullptr;
}

void NerithCampaignMenu::StartOrContinue()
{
    if (frontend::UIManagerImpl* ui = UI())
        ui->PostDeferredCall(ContinueNerithCampaign, this, false);
}

bool NerithCampaignMenu::OnOwnClick(qlr::Widget* widget)
{
    // Kept hidden; it does nothing.
    return widget == m_newContinue2;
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
    frontend::UIManagerImpl* ui = UI();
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

void ContinueNerithCampaign()
{
    SaveManager* saves = GetSaveManager();
    if (saves && saves->GetLatestSaveId() >= 0) {
        saves->LoadLatestSave();
        return;
    }
    frontend::UIManagerImpl* ui = frontend::GetFrontEnd();
    if (MainMenu* main = ui ? ui->GetMainMenu() : nullptr)
        main->PreinitNerithCampaign(false);
}
