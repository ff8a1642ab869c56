// The classic campaign's menu: continue the latest save or start anew
// through the strategy game set-up, restart (deleting the saves, user id
// 777), load a save, or leave the campaign.
#pragma once

#include "ZeveDed/FrontEnd/CampaignMenu.h"

class ClassicCampaignMenu : public CampaignMenu {
public:
    explicit ClassicCampaignMenu(MenuScreen* parent);

    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;

protected:
    void StartOrContinue() override;
};
