// The menu that replaces the in-game menu once the game is over (kind 7):
// the game-over message, resume from the save that was the latest when the
// menu was made, load another save, or back to the title screen. The
// controller's B does not close it.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class GameOverMenu : public MenuScreen {
public:
    explicit GameOverMenu(MenuScreen* parent) : MenuScreen(parent, 7) {}
    ~GameOverMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool CanGoBack() const override { return false; }
    int GetContinueSaveId() const { return m_continueSaveId; }

private:
    void UpdateResume();

    qlr::Widget* m_resume = nullptr;
    qlr::Widget* m_loadGame = nullptr;
    qlr::Widget* m_backToMain = nullptr;
    int m_continueSaveId = -1;
};
