// The multiplayer lobby: game mode and arena from the lists the game script
// fills into the framework, the network port (0 to 32768), and starting a
// server or joining one. Its choices live in the framework.
#pragma once

#include <string>

#include "ZeveDed/FrontEnd/MenuScreen.h"

class MultiplayerLobbyMenu : public MenuScreen {
public:
    explicit MultiplayerLobbyMenu(MenuScreen* parent) : MenuScreen(parent, 5) {}
    ~MultiplayerLobbyMenu() override;

    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnOpened() override;
    bool Close() override;
    void Update(float timeSlice) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult&) override { return false; }

    void SetPort(int port);
    void SetPlayerName(const char* name);
    void UpdateMode(int index);
    void UpdateMap();
    void UpdateButtons();
    int GetPort() const { return m_port; }
    int GetSelectedArena() const { return m_selectedArena; }

private:
    qlr::Widget* m_startServer = nullptr;
    qlr::Widget* m_joinGame = nullptr;
    qlr::Widget* m_portMinus = nullptr;
    qlr::Widget* m_portPlus = nullptr;
    qlr::Widget* m_portText = nullptr;
    qlr::Widget* m_playerNameText = nullptr;
    qlr::Widget* m_fragCountText = nullptr;
    qlr::Widget* m_timeLimitText = nullptr;
    qlr::Widget* m_mapMinus = nullptr;
    qlr::Widget* m_mapPlus = nullptr;
    qlr::Widget* m_mapText = nullptr;
    qlr::Widget* m_modeMinus = nullptr;
    qlr::Widget* m_modePlus = nullptr;
    qlr::Widget* m_modeText = nullptr;
    float m_buttonTimer = 0.0f;
    std::string m_playerName;
    int m_port = 0;
    int m_duration1 = 15;
    int m_duration2 = 10;
    int m_selectedArena = 0;
};
