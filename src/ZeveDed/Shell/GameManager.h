// The game manager: which top-level situation the game is in (main menu,
// new game, running, loading a save, network host or client, campaign,
// edition). Callers request flags; the running frame applies the change
// once, leaving and entering states in a fixed order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/qlr_module.h"

class GameSession;
struct CIslandTemplate;

// True when one of the islands names the world file (compared without case).
bool IslandNamesWorld(const std::vector<CIslandTemplate*>& islands, const char* world);

class CGameManager : public qlr::Module {
    QLR_TYPE_INFO(CGameManager, qlr::Module, 110001)
public:
    enum : unsigned {
        FLAG_MAINMENU = 2,
        FLAG_PREVIEW = 4,
        FLAG_BETA = 8,
        FLAG_AUTOEXIT = 16,
        FLAG_NEWGAME = 128,
        FLAG_RUNNING = 256,
        FLAG_LOADING = 512,
        FLAG_CLASSIC = 1024,
        FLAG_SECOND = 2048,
        FLAG_CAMPAIGNS = 3072,
        FLAG_HOST = 32768,
        FLAG_CLIENT = 65536,
        FLAG_NETMODE3 = 131072,
        FLAG_NETMODE4 = 262144,
        FLAG_NETWORK = 491520,
        FLAG_NEWCAMPAIGN = 524288,
        // Every state bit except the edition and automatic-exit bits.
        FLAG_ALLSTATES = 1019843,
    };

    CGameManager();
    ~CGameManager() override;

    // The session the steps act on (null: GetGame()) and what a quit
    // request does; both replaceable for tests.
    void SetSession(GameSession* session) { m_session = session; }
    void SetQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    // The framework's menu-start flag (no campaign island while set).
    void SetMenuStart(bool menuStart) { m_menuStart = menuStart; }

    void Request(unsigned bits);
    void Cancel(unsigned bits);
    unsigned GetFlags() const { return m_flags; }
    unsigned GetRequestedFlags() const { return m_requestedFlags; }

    bool IsPreview() const { return m_flags & FLAG_PREVIEW; }
    bool IsScriptUpdateEnabled() const { return m_flags & FLAG_RUNNING; }
    bool IsLoading() const { return m_flags & FLAG_LOADING; }
    bool InCampaign() const { return InCampaign(m_flags); }
    bool NotInCampaign() const { return !InCampaign(m_flags); }
    bool IsClassicCampaign() const { return IsClassicCampaign(m_flags); }
    bool IsSecondCampaign() const { return IsSecondCampaign(m_flags); }
    static bool InCampaign(unsigned flags) { return flags & FLAG_CAMPAIGNS; }
    static bool IsClassicCampaign(unsigned flags) { return flags & FLAG_CLASSIC; }
    static bool IsSecondCampaign(unsigned flags) { return flags & FLAG_SECOND; }

    bool HasFlagChange() const { return m_flags != m_requestedFlags; }
    bool ApplyFlagChanges();

    bool HasProfileChange() const { return m_requestedProfile != m_profile; }
    void RequestProfile(const std::string& name) { m_requestedProfile = name; }
    const std::string& GetRequestedProfile() const { return m_requestedProfile; }
    // The save the last LoadGame asked for.
    const std::string& GetLoadName() const { return m_loadName; }
    // A sign-in names the requested profile; a sign-out empties it.
    // The engine's pause: the application counts as inactive while paused.
    void OnEvent(const qlr::Event& event) override;
    void OnPaused(bool paused);
    // True when an island template of the static data names the world file
    // (compared without case).
    bool IsIslandWorld(const char* world) const;
    void ApplyProfileChange(bool startGame);
    bool IsProfileLoaded() const { return !m_loadedProfile.empty() && m_loadedProfile == m_profile; }
    void LoadProfileData();
    const std::string& GetProfile() const { return m_profile; }

    void SetGameMode(const char* word);
    void SetCampaign(const char* word);
    const std::string& GetCampaignName() const { return m_campaignName; }
    void SetWorld(const char* name) { m_worldName = name ? name : ""; }
    const std::string& GetWorldName() const { return m_worldName; }
    void ArmAutoExit();

    void EnterMainMenu(bool fade);
    void NewGame();
    void LoadGame(const char* name);
    void CancelCampaign();
    void HostGame();
    void JoinGame();
    // The network session ended from the other side: the campaign is
    // cancelled and the third network mode with a new game is requested.
    void RequestNetworkMode3();
    void ResetSwitchesAndStart();
    void ExitGame();
    void AfterLoad(bool succeeded);
    // Shows the loading screen at once (no tip text) and, when asked and a
    // campaign is in force, makes the save manager's main save; the save's
    // answer, else false.
    bool SaveProgress(bool save);

private:
    GameSession* Session() const;
    bool Leave(unsigned bits);
    bool Enter(unsigned bits);
    void ReleaseProfileData();

    std::string m_profile, m_loadedProfile, m_requestedProfile;
    int m_requestedLanguage = -1, m_language = -1;
    unsigned m_flags = 0;
    unsigned m_requestedFlags = 0;
    std::string m_worldName, m_loadName, m_campaignName;
    bool m_enteredCampaign = false;
    bool m_menuStart = true;
    GameSession* m_session = nullptr;
    std::function<void()> m_quit;
};

CGameManager* GetGameManager();
void SetGameManager(CGameManager* manager);
