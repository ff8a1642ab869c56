// The classic campaign's menu: continue the latest save or start anew
// through the strategy game set-up, restart (deleting the saves, user id
// 777), load a save, or leave the campaign.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class ClassicCampaignMenu : public MenuScreen {
public:
    explicit ClassicCampaignMenu(MenuScreen* parent) : MenuScreen(parent, 5) {}
    ~ClassicCampaignMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool Close() override;

private:
    qlr::Widget* m_label = nullptr;
    qlr::Widget* m_newContinue = nullptr;
    qlr::Widget* m_restart = nullptr;
    qlr::Widget* m_loadGame = nullptr;
    qlr::Widget* m_exit = nullptr;
};
