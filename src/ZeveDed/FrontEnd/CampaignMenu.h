// What the two campaign menus share: the layout (with its form for a
// controller), the buttons to continue or start, restart (a confirmation,
// user id 777), load a save and leave the campaign, their texts as the menu
// shows, and leaving (the game manager forgets the campaign). A campaign's
// menu says how it starts or continues and answers the confirmation.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class CampaignMenu : public MenuScreen {
public:
    ~CampaignMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool Close() override;

protected:
    // What tells the campaigns' menus apart: names and text keys.
    struct Look {
        const char* campaign;  // the game manager's campaign
        const char* layout;    // under "gui/layouts/"
        const char* padLayout; // the same for a controller
        const char* window;    // the widget that fades in as the menu shows
        const char* title;
        const char* newGame;      // the first button without a save
        const char* continueGame; // and with one
        const char* restart;      // null: the layout's own text
        const char* restartCaption;
        const char* restartMessage;
    };

    CampaignMenu(MenuScreen* parent, const Look& look) : MenuScreen(parent, 5), m_look(look) {}

    // The first button: continue the latest save or start the campaign.
    virtual void StartOrContinue() = 0;
    // Once the layout's widgets are found.
    virtual void OnWidgetsFound() {}
    // What takes the focus as the menu shows (nothing when null).
    virtual qlr::Widget* FirstFocus() const { return m_newContinue; }
    // A click on a widget only this campaign's menu has; false when the
    // widget is not one of those.
    virtual bool OnOwnClick(qlr::Widget*) { return false; }

    qlr::Widget* m_label = nullptr;
    qlr::Widget* m_newContinue = nullptr;
    qlr::Widget* m_restart = nullptr;
    qlr::Widget* m_loadGame = nullptr;
    qlr::Widget* m_exit = nullptr;

private:
    Look m_look;
};
