#include "ZeveDed/FrontEnd/MultiplayerLobbyMenu.h"

#include <cstdio>

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "widgets/qlr_widget.h"

MultiplayerLobbyMenu::~MultiplayerLobbyMenu()
{
    Destroy();
}

bool MultiplayerLobbyMenu::Create()
{
    if (m_root || !LoadRoot("gui/layouts/mp_lobby.layout"))
        return false;
    m_startServer = Find("StartServer");
    m_joinGame = Find("JoinGame");
    m_portMinus = Find("PortMinus");
    m_portPlus = Find("PortPlus");
    m_portText = Find("PortNumber");
    m_playerNameText = Find("PlayerName");
    m_fragCountText = Find("FragCount");
    m_timeLimitText = Find("TimeLimit");
    m_mapMinus = Find("MapMinus");
    m_mapPlus = Find("MapPlus");
    m_mapText = Find("MapName");
    m_modeMinus = Find("ModeMinus");
    m_modePlus = Find("ModePlus");
    m_modeText = Find("ModeName");
    Framework* framework = GetFramework();
    SetPort(framework ? framework->m_networkPort : 0);
    SetPlayerName(framework ? framework->m_playerName.c_str() : "");
    return true;
}

void MultiplayerLobbyMenu::SetPort(int port)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", port);
    SetMenuText(m_portText, text);
    m_port = port;
}

void MultiplayerLobbyMenu::SetPlayerName(const char* name)
{
    SetMenuText(m_playerNameText, name ? name : "");
    m_playerName = name ? name : "";
}

void MultiplayerLobbyMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (Framework* framework = GetFramework())
        framework->InitMultiplayerLobby();
    UpdateMode(0);
    UpdateMap();
    UpdateButtons();
}

bool MultiplayerLobbyMenu::OnOpened()
{
    if (CGameManager* manager = GetGameManager()) {
        manager->CancelCampaign();
        manager->Request(CGameManager::FLAG_NETMODE4);
    }
    return true;
}

bool MultiplayerLobbyMenu::Close()
{
    if (CGameManager* manager = GetGameManager())
        manager->Cancel(CGameManager::FLAG_HOST | CGameManager::FLAG_CLIENT | CGameManager::FLAG_NETMODE3 |
                        CGameManager::FLAG_NETMODE4);
    return MenuScreen::Close();
}

void MultiplayerLobbyMenu::Update(float timeSlice)
{
    m_buttonTimer += timeSlice;
    if (m_buttonTimer > 1.0f) {
        m_buttonTimer = 0.0f;
        UpdateButtons();
    }
}

void MultiplayerLobbyMenu::UpdateMode(int index)
{
    Framework* framework = GetFramework();
    const size_t count = framework ? framework->GetModes().size() : 0;
    if (count == 0) {
        SetMenuText(m_modeText, "#multi_menu_no_modes_available");
        return;
    }
    if (static_cast<unsigned>(index) >= count)
        index = static_cast<int>(count) - 1;
    SetMenuText(m_modeText, framework->GetModes()[static_cast<size_t>(index)].c_str());
    framework->m_selectedMode = index;
}

void MultiplayerLobbyMenu::UpdateMap()
{
    Framework* framework = GetFramework();
    const size_t count = framework ? framework->GetArenas().size() : 0;
    if (count == 0) {
        SetMenuText(m_mapText, "#multi_menu_no_areas_available");
        return;
    }
    framework->m_selectedArena = m_selectedArena;
    const bool exists = m_selectedArena >= 0 && static_cast<size_t>(m_selectedArena) < count;
    SetMenuText(m_mapText, exists ? framework->GetArenas()[static_cast<size_t>(m_selectedArena)].first.c_str() : "...");
}

void MultiplayerLobbyMenu::UpdateButtons()
{
    SessionMenus* game = GetSessionMenus();
    const bool join = game && game->IsJoinPending();
    Enable(m_startServer, !join);
    Enable(m_joinGame, join);
}

bool MultiplayerLobbyMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    Framework* framework = GetFramework();
    frontend::UIManagerImpl* ui = UI();
    MainMenu* main = ui ? ui->GetMainMenu() : nullptr;
    const int arenas = framework ? static_cast<int>(framework->GetArenas().size()) : 0;
    if (!widget) {
        return MenuScreen::OnClick(event);
    } else if (widget == m_startServer) {
        if (framework && framework->m_selectedArena >= 0 && framework->m_selectedArena < arenas) {
            framework->m_modeMinutes1 = m_duration1;
            framework->m_modeMinutes2 = m_duration2;
            const std::string world = framework->GetArenas()[static_cast<size_t>(framework->m_selectedArena)].second;
            if (main)
                main->HostGame(world.c_str());
        }
    } else if (widget == m_joinGame) {
        if (main)
            main->JoinGame();
    } else if (widget->GetName() == qlr::CStr("Back")) {
        Close();
        if (CGameManager* manager = GetGameManager())
            manager->EnterMainMenu(true);
    } else if (widget == m_portMinus || widget == m_portPlus) {
        int port = m_port;
        if (widget == m_portMinus && m_port != 0)
            port = m_port - 1;
        if (widget == m_portPlus && m_port < 0x8000)
            port = m_port + 1;
        SetPort(port);
        if (framework) {
            framework->m_networkPort = port;
            framework->m_networkStart = true;
        }
    } else if (widget == m_mapPlus) {
        m_selectedArena = arenas > 0 ? (m_selectedArena + 1) % arenas : 0;
        UpdateMap();
    } else if (widget == m_mapMinus) {
        m_selectedArena = m_selectedArena - 1 < 0 ? arenas - 1 : m_selectedArena - 1;
        UpdateMap();
    } else if (widget == m_modePlus) {
        UpdateMode(framework ? framework->m_selectedMode + 1 : 0);
    } else if (widget == m_modeMinus) {
        const int mode = framework ? framework->m_selectedMode : 0;
        UpdateMode(mode == 0 ? 0 : mode - 1);
    } else {
        return MenuScreen::OnClick(event);
    }
    return true;
}
