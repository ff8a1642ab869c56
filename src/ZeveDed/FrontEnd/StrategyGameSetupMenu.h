// The classic campaign's set-up: island shares (two sliders that together
// never exceed their maximum), resources, income, enemy strength, the
// technology level and the two victory conditions, then the campaign's
// start through the main menu.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

namespace qlr {
class SliderWidget;
class XComboBoxWidget;
} // namespace qlr

class StrategyGameSetupMenu : public MenuScreen {
public:
    explicit StrategyGameSetupMenu(MenuScreen* parent) : MenuScreen(parent, 5) {}
    ~StrategyGameSetupMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnEvent(const qlr::WidgetEvent& event) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    void UpdateStartButton();
    // Reads the sliders and the conditions and starts the campaign.
    void StartGame();

private:
    qlr::SliderWidget* m_captured = nullptr;
    qlr::SliderWidget* m_captured2 = nullptr;
    qlr::SliderWidget* m_resources = nullptr;
    qlr::SliderWidget* m_income = nullptr;
    qlr::SliderWidget* m_enemyStrength = nullptr;
    qlr::Widget* m_startButton = nullptr;
    qlr::XComboBoxWidget* m_victory1 = nullptr;
    qlr::XComboBoxWidget* m_victory2 = nullptr;
};
