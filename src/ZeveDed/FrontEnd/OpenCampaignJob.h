// Opening a campaign's menu from the main menu (a call posted for the end
// of the UI manager's frame): the profile's data is loaded when the
// campaign type or the profile changed, the busy screen shows for at least
// a second, and the campaign's menu (1 the second campaign, 2 the classic
// one) becomes the main menu's sub-menu.
#pragma once

#include "ZeveDed/Shell/BusyJob.h"

class MenuScreen;

class OpenCampaignJob : public BusyJob {
public:
    OpenCampaignJob(MenuScreen* menu, int type) : m_menu(menu), m_type(type) { m_minimumMs = 1000; }
    // The worker only keeps the busy screen up: the menu's widgets are made
    // on the main thread, which draws the busy screen meanwhile.
    bool DoWork(void*) override { return true; }
    // Hides the menu and makes the campaign's menu its child (main thread).
    void BuildMenu();

private:
    MenuScreen* m_menu;
    int m_type;
};

void OpenCampaignMenu(MenuScreen* menu, int type);
// The campaign type of the last opening (-1 before the first).
int GetOpenedCampaignType();
void ResetOpenedCampaignType();
