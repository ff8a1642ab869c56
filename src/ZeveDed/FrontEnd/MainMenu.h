// The root of every front-end menu (kind 5): the title-screen menu, and the
// in-game pause menu while a game runs. It loads its layout each time it
// shows, so that its buttons follow the game's state (in game, in a
// cutscene, game over, saves present), opens the sub-menus, resumes or
// leaves the game, and quits through confirmation dialogs (user ids 667
// exit to the system, 2 leave the game, -1 the game's message).
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class MainMenu : public MenuScreen {
public:
    MainMenu() : MenuScreen(nullptr, 5) {}
    ~MainMenu() override;

    void SetInGame(bool inGame) { m_inGame = inGame; }
    bool IsInGame() const { return m_inGame; }
    void RequestGameMessage() { m_showGameMessage = true; }
    bool WantsGameMessage() const { return m_showGameMessage; }
    int GetGammaImageIndex() const { return m_gammaImageIndex; }
    void SetGammaImageIndex(int index) { m_gammaImageIndex = index; }
    void AskExitToWindows();
    void HostGame(const char* world);
    void JoinGame();
    // The campaign starts through the game script's preparation.
    void PreinitClassicCampaign(float captured, float captured2, float resources, float income, float enemy,
                                bool victory1, bool victory2, int techLevel);
    void PreinitNerithCampaign(bool flag);
    // The layout this menu loads now.
    static std::string LayoutPath(bool inGame);

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    // When open: forgets the saved focus, active window and modal widget
    // and destroys the widgets.
    void DropWhenOpen();

private:
    void DropWidgets();

    bool m_inGame = false;
    int m_gammaImageIndex = 0;
    bool m_showGameMessage = false;
};
