// The title screen's credits: a sub-menu that hosts the scrolling credits
// screen until the credits end, then closes itself; the menu music plays
// again as it goes.
#pragma once

#include <memory>

#include "ZeveDed/FrontEnd/MenuScreen.h"

class CreditsScreen;

class CreditsMenu : public MenuScreen {
public:
    explicit CreditsMenu(MenuScreen* parent);
    ~CreditsMenu() override;

    bool Create() override;
    void Destroy() override;
    void Update(float timeSlice) override;
    void SetVisible(bool visible) override { MenuScreen::SetVisible(visible); }
    // The state bit: the menu has no widgets of its own.
    bool IsVisible() const override { return m_visibleState; }
    CreditsScreen* GetCredits() const { return m_credits.get(); }

private:
    std::unique_ptr<CreditsScreen> m_credits;
};
