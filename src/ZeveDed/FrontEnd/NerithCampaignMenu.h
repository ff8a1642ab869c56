// The second campaign's menu: continue or start (posted for the end of the
// frame), restart (user ids 777 and 778), delete the saves and refresh
// (779), load a save, or leave the campaign.
#pragma once

#include "ZeveDed/FrontEnd/CampaignMenu.h"

class NerithCampaignMenu : public CampaignMenu {
public:
    explicit NerithCampaignMenu(MenuScreen* parent);

    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;

protected:
    void StartOrContinue() override;
    // The layout's second start button stays hidden.
    void OnWidgetsFound() override;
    // The first button, else the restart button, whichever shows.
    qlr::Widget* FirstFocus() const override;
    bool OnOwnClick(qlr::Widget* widget) override;

private:
    qlr::Widget* m_newContinue2 = nullptr;
};

// With usable storage and a latest save, loads it; otherwise the second
// campaign starts anew.
void ContinueNerithCampaign();
