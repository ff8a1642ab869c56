#include "ZeveDed/Shell/GameManager.h"

#include <cstring>
#include <strings.h>

#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/Profiles.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "shell/qlr_engine.h"

namespace {
CGameManager* g_gameManager = nullptr;
GameSession* g_game = nullptr;
// Starts above 0, so that a remembered count of 0 is never current.
unsigned g_gameChanges = 1;
} // namespace

GameSession* GetGame()
{
    return g_game;
}

void SetGame(GameSession* game)
{
    g_game = game;
    if (++g_gameChanges == 0)
        g_gameChanges = 1;
}

unsigned GetGameChanges()
{
    return g_gameChanges;
}

SessionFrame* GetSessionFrame()
{
    return g_game;
}

SessionMenus* GetSessionMenus()
{
    return g_game;
}

CGameManager* GetGameManager()
{
    return g_gameManager;
}

void SetGameManager(CGameManager* manager)
{
    g_gameManager = manager;
}

CGameManager::CGameManager()
{
    if (!g_gameManager)
        g_gameManager = this;
}

CGameManager::~CGameManager()
{
    if (g_gameManager == this)
        g_gameManager = nullptr;
}

GameSession* CGameManager::Session() const
{
    return m_session ? m_session : GetGame();
}

void CGameManager::Request(unsigned bits)
{
    m_requestedFlags |= bits;
    if (bits & FLAG_CAMPAIGNS)
        m_flags |= bits & FLAG_CAMPAIGNS;
}

void CGameManager::Cancel(unsigned bits)
{
    m_requestedFlags &= ~bits;
    if (bits & FLAG_CAMPAIGNS)
        m_flags &= ~(bits & FLAG_CAMPAIGNS);
}

bool CGameManager::ApplyFlagChanges()
{
    const unsigned leave = m_flags & ~m_requestedFlags;
    if (leave && !Leave(leave))
        return false;
    const unsigned enter = m_requestedFlags & ~m_flags;
    m_flags = m_requestedFlags;
    return !enter || Enter(enter);
}

bool CGameManager::Leave(unsigned bits)
{
    GameSession* game = Session();
    if (!game)
        return true;
    if (bits & FLAG_NETWORK)
        game->StopNetwork();
    if (bits & FLAG_MAINMENU) {
        if (game->HasMenuWorld())
            game->LeaveMainMenu();
        game->UnloadMenuWorld();
    }
    if (bits & FLAG_RUNNING) {
        game->StopNetwork();
        game->DestroyWorld();
        if (!game->ClearSessionState())
            return false;
    }
    if ((bits & FLAG_NEWGAME) && !game->ResetSession())
        return false;
    return true;
}

bool CGameManager::Enter(unsigned bits)
{
    GameSession* game = Session();
    if (!game)
        return false;
    if (bits & FLAG_MAINMENU) {
        if (!game->LoadMenuWorld())
            return false;
        game->EnterMainMenu();
    }
    if (bits & FLAG_NEWCAMPAIGN) {
        game->MarkNewGamePending();
        Cancel(FLAG_NEWCAMPAIGN);
    }
    if (bits & FLAG_NEWGAME) {
        if (!game->StartNewGame() || !game->InitStrategic())
            return false;
        if (InCampaign() && !(m_flags & FLAG_LOADING)) {
            if (!game->EnterCampaign(m_worldName.c_str(), m_menuStart))
                return false;
            m_enteredCampaign = true;
        }
    }
    if (bits & FLAG_RUNNING) {
        if (!game->ActivateStrategic())
            return false;
        if (m_flags & FLAG_CLIENT)
            game->LoadCustomWorld(m_worldName.c_str());
        if (m_enteredCampaign && !(bits & FLAG_LOADING)) {
            m_enteredCampaign = false;
            if (game->HasWorldRequest()) {
                if (!game->ProcessWorldRequest())
                    return false;
                if (!game->ActivateCampaign(m_worldName.c_str(), m_menuStart))
                    return false;
            }
        }
    }
    if (bits & FLAG_LOADING) {
        m_enteredCampaign = false;
        AfterLoad(game->LoadGame(m_loadName.c_str()));
    }
    if ((bits & FLAG_HOST) && !game->HostGame(m_worldName.c_str()))
        return false;
    if ((bits & FLAG_CLIENT) && !game->JoinGame())
        return false;
    return true;
}

void CGameManager::ReleaseProfileData()
{
    m_loadedProfile.clear();
}

void CGameManager::ApplyProfileChange(bool startGame)
{
    if (!HasProfileChange())
        return;
    GameSession* game = Session();
    const bool worldActive = game && game->IsWorldActive();
    const bool menuVisible = !worldActive && game && game->IsMainMenuShown();
    ReleaseProfileData();
    m_profile = m_requestedProfile;
    m_language = m_requestedLanguage;
    if (!startGame || menuVisible)
        return;
    UIManager* ui = GetUIManager();
    if (ui)
        ui->CloseModalDialog();
    if (worldActive)
        SaveProgress(false);
    if (ui) {
        ui->DropMainMenuWidgets();
        ui->SetMainMenuInGame(false);
    }
    if (worldActive) {
        EnterMainMenu(false);
    } else if (game) {
        if (!game->HasMenuWorld())
            game->LoadMenuWorld();
        game->EnterMainMenu();
    }
}

bool CGameManager::SaveProgress(bool save)
{
    GameApplication* application = GetGameApplication();
    if (application)
        application->SetLoadingText("");
    if (UIManager* ui = GetUIManager())
        ui->ShowLoadingScreen(4);
    if (application)
        application->RenderScreenOnly();
    if (!save || !InCampaign())
        return false;
    SaveManager* saves = GetSaveManager();
    return saves && saves->SaveMain();
}

void CGameManager::LoadProfileData()
{
    ReleaseProfileData();
    if (SaveManager* saves = GetSaveManager())
        saves->MarkListDirty();
    if (Achievements* achievements = GetAchievements())
        achievements->SelectProfile(m_profile);
    m_loadedProfile = m_profile;
}

void CGameManager::SetGameMode(const char* word)
{
    const bool preview = word && std::strcmp(word, "preview") == 0;
    const bool beta = word && std::strcmp(word, "beta") == 0;
    preview ? Request(FLAG_PREVIEW) : Cancel(FLAG_PREVIEW);
    beta ? Request(FLAG_BETA) : Cancel(FLAG_BETA);
}

void CGameManager::SetCampaign(const char* word)
{
    Cancel(FLAG_CAMPAIGNS);
    if (!word)
        return;
    if (std::strcmp(word, "nerith") == 0)
        Request(FLAG_SECOND);
    else if (std::strcmp(word, "classic") == 0)
        Request(FLAG_CLASSIC);
    m_campaignName = word;
}

void CGameManager::ArmAutoExit()
{
    qlr::LogSeamF(0, "PREPARING FOR AUTOEXIT...");
    Request(FLAG_AUTOEXIT);
}

void CGameManager::EnterMainMenu(bool)
{
    Cancel(FLAG_NEWGAME | FLAG_RUNNING | FLAG_NETWORK);
    Request(FLAG_MAINMENU);
}

void CGameManager::NewGame()
{
    Request(FLAG_NEWGAME | FLAG_RUNNING);
    Cancel(FLAG_MAINMENU);
    if (GameSession* game = Session()) {
        game->UnloadMenuWorld();
        if (game->IsMainMenuShown())
            game->LeaveMainMenu();
    }
}

void CGameManager::LoadGame(const char* name)
{
    m_loadName = name ? name : "";
    Request(FLAG_NEWGAME | FLAG_RUNNING | FLAG_LOADING);
    GameSession* game = Session();
    if (game)
        game->UnloadMenuWorld();
    Cancel(FLAG_MAINMENU);
    if (game && game->IsMainMenuShown())
        game->LeaveMainMenu();
}

void CGameManager::CancelCampaign()
{
    Cancel(FLAG_CAMPAIGNS);
    m_campaignName.clear();
}

void CGameManager::HostGame()
{
    CancelCampaign();
    Request(FLAG_HOST);
    NewGame();
}

void CGameManager::JoinGame()
{
    CancelCampaign();
    Request(FLAG_CLIENT);
}

void CGameManager::RequestNetworkMode3()
{
    CancelCampaign();
    Request(FLAG_NETMODE3 | FLAG_NEWGAME);
}

void CGameManager::ResetSwitchesAndStart()
{
    Request(FLAG_NEWCAMPAIGN);
    NewGame();
}

void CGameManager::ExitGame()
{
    Leave(FLAG_ALLSTATES);
    m_flags = 0;
    m_requestedFlags = 0;
    if (GameSession* game = Session())
        game->m_started = false;
    if (m_quit)
        m_quit();
}

void CGameManager::AfterLoad(bool succeeded)
{
    Cancel(FLAG_LOADING);
    GameSession* game = Session();
    if (succeeded) {
        Cancel(FLAG_MAINMENU);
        // The loaded game takes the screen: the main menu now belongs to a
        // game, the frame state machine shows the loading animation until
        // the textures are in, and the game fades in from black.
        if (UIManager* ui = GetUIManager())
            ui->SetMainMenuInGame(true);
        if (GameApplication* application = GetGameApplication())
            application->BeginLoadingState();
        FadeInFromBlack(game);
        return;
    }
    UIManager* ui = GetUIManager();
    if (ui && ui->IsLoadingScreenVisible()) {
        ui->SetLoadingScreenWaitForKey(false);
        ui->HideLoadingScreen();
    }
    if (game && game->IsWorldActive()) {
        // The running game goes on; the player reads why nothing loaded.
        game->CloseInGameMenu();
        if (ui)
            ui->ShowDialog(game->GetMessageCaption(), game->GetMessageText(), 0, -1);
        return;
    }
    EnterMainMenu(true);
    if (ui) {
        ui->SetMainMenuInGame(false);
        ui->RequestGameMessage();
    }
}

bool IslandNamesWorld(const std::vector<CIslandTemplate*>& islands, const char* world)
{
    if (!world || !*world)
        return false;
    for (const CIslandTemplate* island : islands)
        if (island && strcasecmp(island->WorldFile.c_str(), world) == 0)
            return true;
    return false;
}

bool CGameManager::IsIslandWorld(const char* world) const
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CIslandTemplateList* islands = store ? store->GetIslandList() : nullptr;
    return islands && IslandNamesWorld(islands->GetRecords(), world);
}

void CGameManager::OnEvent(const qlr::Event& event)
{
    qlr::Module::OnEvent(event);
    if (event.GetTypeID() == qlr::TYPEID_SETPAUSEDEVENT) {
        OnPaused(static_cast<const qlr::SetPausedEvent&>(event).m_bPaused);
        return;
    }
    if (event.GetTypeID() != qlr::TYPEID_SIGNSTATUSEVENT)
        return;
    const auto& sign = static_cast<const qlr::SignStatusEventBase&>(event);
    // Events of the engine's own layout carry no sign-out.
    const auto* game = dynamic_cast<const SignStatusEvent*>(&event);
    const bool signedIn = !game || game->m_signedIn;
    m_requestedProfile = signedIn && sign.m_pText ? sign.m_pText : "";
}

void CGameManager::OnPaused(bool paused)
{
    GameApplication* application = GetGameApplication();
    if (!application)
        return;
    application->OnActivate(!paused);
    // The current cutscene's video stops with the engine and goes on after
    // it, unless the main menu is open over it.
    GameSession* game = Session();
    UIManager* ui = GetUIManager();
    if (game && game->IsCutsceneRunning() && !(ui && ui->IsMainMenuOpen()))
        game->PauseCutsceneVideo(paused);
    application->UpdateSoundListeners();
}
