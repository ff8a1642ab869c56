#include "ZeveDed/FrontEnd/ClassicCampaignMenu.h"

#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/Shell/SaveManager.h"

ClassicCampaignMenu::ClassicCampaignMenu(MenuScreen* parent)
    : CampaignMenu(parent,
                   {"classic", "gui/layouts/classiccampaignmenu.layout",
                    "gui/layouts/classiccampaignmenu_pad.layout", "ClassicCampaignMenu", "#strat_game_menu_title",
                    "#strat_game_menu_new", "#strat_game_menu_continue", "#strat_game_menu_restart",
                    "#strat_game_restart_dialog_caption", "#strat_game_restart_dialog_message"})
{
}

void ClassicCampaignMenu::StartOrContinue()
{
    SaveManager* saves = GetSaveManager();
    if (saves && saves->GetLatestSaveId() >= 0)
        saves->LoadLatestSave();
    else
        OpenSubMenu(this, StrategySetup);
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
