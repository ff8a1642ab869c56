// The second campaign's menu: continue or start (posted for the end of the
// frame), restart (user ids 777 and 778), delete the saves and refresh
// (779), load a save, or leave the campaign.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class NerithCampaignMenu : public MenuScreen {
public:
    explicit NerithCampaignMenu(MenuScreen* parent) : MenuScreen(parent, 5) {}
    ~NerithCampaignMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool Close() override;

private:
    qlr::Widget* m_label = nullptr;
    qlr::Widget* m_newContinue = nullptr;
    qlr::Widget* m_newContinue2 = nullptr;
    qlr::Widget* m_restart = nullptr;
    qlr::Widget* m_loadGame = nullptr;
    qlr::Widget* m_exit = nullptr;
};

// With usable storage and a latest save, loads it; otherwise the second
// campaign starts anew.
void ContinueNerithCampaign();
