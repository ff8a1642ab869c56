#include "ZeveDed/FrontEnd/GameOverMenu.h"

#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_widget.h"

namespace {

bool Enabled(const qlr::Widget* widget)
{
    return widget && !widget->IsFlagSet(qlr::WF_DISABLED);
}

} // namespace

GameOverMenu::~GameOverMenu()
{
    Destroy();
}

bool GameOverMenu::Create()
{
    if (m_root || !LoadRoot("gui/layouts/gameover.layout"))
        return false;
    if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->AddChild(m_root);
    if (auto* message = qlr::MultilineTextWidget::SafeCast(Find("Message"))) {
        SessionMenus* game = GetSessionMenus();
        message->SetTextEx(0, game ? game->GetSessionOverText() : "", 3, nullptr);
    }
    m_resume = Find("Resume");
    m_loadGame = Find("LoadGame");
    m_backToMain = Find("BackToMain");
    SaveManager* saves = GetSaveManager();
    m_continueSaveId = saves ? saves->GetLatestSaveId() : -1;
    return true;
}

void GameOverMenu::UpdateResume()
{
    SaveManager* saves = GetSaveManager();
    const int latest = saves ? saves->GetLatestSaveId() : -1;
    if (latest >= 0 && latest == m_continueSaveId) {
        Enable(m_resume, true);
        return;
    }
    if (Enabled(m_resume)) {
        frontend::UIManagerImpl* ui = UI();
        qlr::Widget* focus = Enabled(m_loadGame) ? m_loadGame : m_backToMain;
        if (ui && ui->GetWidgetManager() && focus)
            ui->GetWidgetManager()->SetFocus(focus, true);
    }
    Enable(m_resume, false);
}

void GameOverMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (!visible)
        return;
    SaveManager* saves = GetSaveManager();
    Enable(m_loadGame, saves && saves->HasSaves());
    UpdateResume();
    qlr::Widget* focus = Enabled(m_resume) ? m_resume : (Enabled(m_loadGame) ? m_loadGame : m_backToMain);
    frontend::UIManagerImpl* ui = UI();
    if (ui && ui->GetWidgetManager() && focus)
        ui->GetWidgetManager()->SetFocus(focus, true);
    AddFade(Find("GameOverMenuWindow"), 0.0f, 1.0f);
    UpdateFades(0.0f);
}

bool GameOverMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (!qlr::ButtonWidget::SafeCast(event.m_pWidget))
        return false;
    if (event.m_pWidget == m_backToMain) {
        MenuScreen* parent = m_parent;
        auto* main = dynamic_cast<MainMenu*>(parent);
        // The parent deletes this menu.
        if (parent)
            parent->CloseChild();
        if (SessionMenus* game = GetSessionMenus())
            game->EndSessionOver();
        if (main)
            main->SetInGame(false);
        if (CGameManager* manager = GetGameManager())
            manager->EnterMainMenu(true);
    } else if (event.m_pWidget == m_loadGame) {
        OpenSubMenu(this, LoadGame);
    } else if (event.m_pWidget == m_resume) {
        if (SaveManager* saves = GetSaveManager(); saves && saves->GetLatestSaveId() >= 0)
            saves->LoadLatestSave();
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}
