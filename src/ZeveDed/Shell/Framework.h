// The framework module: the static data, the game script module
// ("scripts/VHGame.c") and the game object it creates, the game's other
// modules, and the per-frame step of the controls.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Shell/CustomObjectSet.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "core/qlr_module.h"

namespace qlr {
class Engine;
class Instance;
class ScriptModule;
class StringTable;
} // namespace qlr
class AIManager;
class CGameManager;
class DataTemplateStore;
class EnvironmentManager;
class GameNetwork;
class ImpactManager;
class TemplateCacheLifecycle;
class GameSession;
class InputManager;
class MusicPlayer;
class SaveManager;
class UIManager;

class Framework : public qlr::Module {
public:
    QLR_MEMORY_OPERATORS
    static constexpr qlr::uint TYPE_ID = 12345;
    bool HasType(qlr::uint id) const override { return id == TYPE_ID || qlr::Module::HasType(id); }
    qlr::uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "CFramework"; }

    explicit Framework(qlr::Engine* engine);
    ~Framework() override;

    // The engine the framework was made for.
    qlr::Engine* GetShellEngine() const { return m_engine; }

    void OnInsert(qlr::SettingsElement* root) override;
    bool OnChangeSettings(qlr::SettingsElement* root) override;
    // A sign-in applies the settings again (the new profile's); a storage
    // change marks the save list for a new scan and reloads the statistics
    // of the current profile's achievements.
    void OnEvent(const qlr::Event& event) override;

    bool Init();
    bool InitGameScripts();
    void Update();
    bool CreateDatabase();
    // Adds a constant integer script variable; false (and a log line) when
    // the name is taken.
    bool RegisterScriptConstant(const char* category, const char* name, int value);

    // Loads a string file into the string table under a language name and
    // answers the strings read: the framework's own table unless another
    // loader is set (none: no language loads).
    using StringFileLoader = std::function<int(const char* file, const char* language)>;
    void SetStringLoader(StringFileLoader loader) { m_strings = std::move(loader); }
    // The localised texts, made with the framework.
    qlr::StringTable* GetStringTable() const { return m_stringTable; }
    // The settings' developer switch for the free camera's teleport and
    // capture actions.
    bool AllowsDeveloperActions() const { return m_misc.developerActions; }
    int GetLanguageCount() const { return static_cast<int>(m_misc.languages.size()); }
    // The name, or "English" for an index outside the list.
    const char* GetLanguageName(int index) const;
    // Loads the language's string file; on failure logs it, loads the
    // English file instead and answers false.
    bool LoadLanguage(const char* name);
    // Selects and loads a language of the list (an index outside it loads
    // English); nothing happens for the loaded one unless forced.
    bool SetLanguage(int index, bool force);

    // The script singletons of the game module. InitCampaign calls its
    // "InitCampaign" with true unless the game manager's second campaign
    // is set, InitTeleControl its "InitTeleControl"; each keeps the result
    // and answers whether there is one (a failed call leaves the slot
    // empty). The releases empty the slots.
    bool InitCampaign();
    bool InitTeleControl();
    void ReleaseCampaign();
    void ReleaseTeleControl();
    // The campaign object's custom objects; none without a campaign object
    // of the native class "VHCampaign".
    CustomObjectSet* GetCampaignCustomObjects();

    // The multiplayer modes and arenas the lobby's script lists.
    void AddMode(const char* name);
    void AddArena(const char* name, const char* world);
    // Empties both lists and lets the game module's "InitMultiPlayerLobby"
    // fill them again; false when it has no such function.
    bool InitMultiplayerLobby();
    // The game mode of the lobby's selected mode from the network module's
    // "InitMultiPlayerMode"; false without a module or a mode.
    bool InitMultiplayerMode();
    // The match begins with the two durations (m_modeMinutes1 first).
    bool StartMultiplayerMode();
    const std::vector<std::string>& GetModes() const { return m_modes; }
    const std::vector<std::pair<std::string, std::string>>& GetArenas() const { return m_arenas; }

    bool m_localDatabase = false;
    bool m_localStrategicData = false;
    bool m_forcePreload = false;
    bool m_menuStart = true;
    // Set once the session has loaded its menu world.
    bool m_menuWorldLoaded = false;
    bool m_networkStart = false;
    int m_networkPort = 9234;
    // The multiplayer lobby's choices: the mode and arena indices, the two
    // mode durations in minutes, and the player's name.
    int m_selectedMode = 0;
    int m_selectedArena = 0;
    int m_modeMinutes1 = 15;
    int m_modeMinutes2 = 10;
    std::string m_playerName;
    qlr::ScriptModule* m_gameModule = nullptr;
    // The game's network module, made with the framework's set-up.
    GameNetwork* m_multiplayer = nullptr;
    qlr::Instance* m_campaign = nullptr;
    qlr::Instance* m_teleControl = nullptr;
    // Made with the framework and deleted with it (GetImpactManager).
    ImpactManager* m_impactManager = nullptr;
    qlr::ScriptModule* m_scriptContext = nullptr;
    MiscSettings m_misc;

    // Declares the game module's native classes "VHCampaign",
    // "GameModeScript", "ScriptedExpert" and "CustomSerializable" before its scripts are
    // compiled.
    static void DeclareGameModuleClasses(qlr::ScriptModule* module);

private:
    void ReleaseGame();
    void ReleaseGameScripts();

    qlr::Engine* m_engine;
    StringFileLoader m_strings;
    qlr::StringTable* m_stringTable = nullptr;
    std::vector<std::string> m_modes;
    std::vector<std::pair<std::string, std::string>> m_arenas;
    DataTemplateStore* m_store = nullptr;
    // Filled from m_store; emptied before it goes.
    TemplateCacheLifecycle* m_templateCaches = nullptr;
    CGameManager* m_gameManager = nullptr;
    // The parts the framework makes (GameParts) and deletes.
    InputManager* m_input = nullptr;
    UIManager* m_ui = nullptr;
    SaveManager* m_saves = nullptr;
    MusicPlayer* m_music = nullptr;
    EnvironmentManager* m_environment = nullptr;
    GameSession* m_game = nullptr;
    AIManager* m_ai = nullptr;
};

Framework* GetFramework();
// Allocates the framework and inserts it into the engine.
Framework* CreateFramework(qlr::Engine* engine);
// The framework teardown: removes the game manager and the framework and
// deletes them. Safe to run again.
void ShutdownFramework();
// The native of the game scripts' "SetUIEventHandler": the UI manager, when
// there is one, takes the handler. Answers 1.
int SetUIEventHandler(qlr::Instance* handler);
// The campaign and tele-control script objects; null until made.
qlr::Instance* GetCampaign();
qlr::Instance* GetTeleControl();
// The API module's game mode word is the text, without case.
bool IsGameMode(const char* text);
