#include "ZeveDed/FrontEnd/StrategyGameSetupMenu.h"

#include <algorithm>

#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_xcomboboxwidget.h"

namespace {

// The other slider may hold at most what this one leaves of the maximum.
void LimitOther(const qlr::SliderWidget* moved, qlr::SliderWidget* other)
{
    if (!moved || !other)
        return;
    const float limit = std::max(0.0f, std::min(moved->GetMax(), moved->GetMax() - moved->GetCurrent()));
    if (other->GetCurrent() > limit)
        other->SetCurrent(limit);
}

float Share(const qlr::SliderWidget* slider)
{
    return slider && slider->GetMax() != 0.0f ? slider->GetCurrent() / slider->GetMax() : 0.0f;
}

} // namespace

StrategyGameSetupMenu::~StrategyGameSetupMenu()
{
    Destroy();
}

bool StrategyGameSetupMenu::Create()
{
    if (m_root)
        return false;
    SessionMenus* game = GetSessionMenus();
    const bool pad = game && game->PrefersController();
    if (!LoadRoot(pad ? "gui/layouts/startclassic_pad.layout" : "gui/layouts/startclassic.layout"))
        return false;
    m_captured = qlr::SliderWidget::SafeCast(Find("CapturedProgress"));
    m_captured2 = qlr::SliderWidget::SafeCast(Find("CapturedProgress2"));
    m_resources = qlr::SliderWidget::SafeCast(Find("ResourcesProgress"));
    m_income = qlr::SliderWidget::SafeCast(Find("IncomeProgress"));
    m_enemyStrength = qlr::SliderWidget::SafeCast(Find("EnemyStrengthProgress"));
    m_startButton = Find("StartButton");
    m_victory1 = qlr::XComboBoxWidget::SafeCast(Find("GameVictoryCondition1"));
    m_victory2 = qlr::XComboBoxWidget::SafeCast(Find("GameVictoryCondition2"));
    if (m_victory1)
        m_victory1->SetCurrentItem(1);
    if (m_victory2)
        m_victory2->SetCurrentItem(1);
    CGameManager* manager = GetGameManager();
    if (manager && (manager->GetFlags() & CGameManager::FLAG_BETA)) {
        Enable(m_resources, false);
        Enable(m_income, false);
    }
    AddFade(Find("StartClassicCarrier"), 0.0f, 1.0f);
    UpdateFades(0.0f);
    return true;
}

void StrategyGameSetupMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (!visible)
        return;
    UpdateStartButton();
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    qlr::Widget* focus = m_startButton ? m_startButton : m_captured;
    if (widgets && focus)
        widgets->SetFocus(focus, true);
}

void StrategyGameSetupMenu::UpdateStartButton()
{
    if (!m_victory1)
        return;
    const bool startable = m_victory1->GetCurrentItem() == 1 || (m_victory2 && m_victory2->GetCurrentItem() == 1);
    Enable(m_startButton, startable);
    if (qlr::Widget* hint = Find("PadHintA"))
        hint->Show(startable);
}

bool StrategyGameSetupMenu::OnEvent(const qlr::WidgetEvent& event)
{
    if (event.GetTypeID() == 16 && event.m_pWidget) {
        if (event.m_pWidget == m_captured) {
            LimitOther(m_captured, m_captured2);
            return true;
        }
        if (event.m_pWidget == m_captured2) {
            LimitOther(m_captured2, m_captured);
            return true;
        }
    }
    return MenuScreen::OnEvent(event);
}

bool StrategyGameSetupMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    if (widget && widget->GetName() == qlr::CStr("StartButton")) {
        StartGame();
        return true;
    }
    if (widget && widget->GetName() == qlr::CStr("BackButton")) {
        Close();
        return true;
    }
    if (widget && (widget == m_victory1 || widget == m_victory2))
        UpdateStartButton();
    return MenuScreen::OnClick(event);
}

bool StrategyGameSetupMenu::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_iCode == 1 && event.m_iValue < 0) {
        StartGame();
        return true;
    }
    return MenuScreen::OnController(event);
}

void StrategyGameSetupMenu::StartGame()
{
    const auto* tech = qlr::SliderWidget::SafeCast(Find("TechLevelProgress"));
    const int techLevel = tech ? static_cast<int>(tech->GetCurrent()) : 2;
    const float captured = Share(m_captured), captured2 = Share(m_captured2), resources = Share(m_resources),
                income = Share(m_income), enemy = Share(m_enemyStrength);
    const bool victory1 = m_victory1 && m_victory1->GetCurrentItem() == 1;
    const bool victory2 = m_victory2 && m_victory2->GetCurrentItem() == 1;
    frontend::UIManagerImpl* ui = UI();
    MainMenu* main = ui ? ui->GetMainMenu() : nullptr;
    // The main menu closes its sub-menus, this one among them.
    if (main)
        main->PreinitClassicCampaign(captured, captured2, resources, income, enemy, victory1, victory2, techLevel);
}
