#include "ZeveDed/Shell/Framework.h"

#include <strings.h>

#include "AILib/AIScriptSetUp.h"
#include "AILib/ExpertClass.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/CustomSerializable.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameModeScriptClass.h"
#include "ZeveDed/Shell/VHCampaign.h"
#include "ZeveDed/Shell/VHCampaignClass.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "ZeveDed/Shell/GameEntityService.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/Profiles.h"
#include "ZeveDed/Shell/PublishedPart.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "ZeveDed/Shell/StepTimes.h"
#include "ZeveDed/Shell/TemplateCacheLifecycle.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/ScriptConstants.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_stringtable.h"
#include "files/qlr_xml.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "shell/qlr_engine.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {
Framework* g_framework = nullptr;
// The language is loaded at the first settings change of the process only.
bool g_languageLoaded = false;

// A part the framework makes: made by its maker when there is one and not
// made before, and published.
template <class Part> void MakeFrameworkPart(Part* (*maker)(), Part*& slot, void (*publish)(Part*))
{
    if (slot || !maker)
        return;
    slot = maker();
    publish(slot);
}

} // namespace

Framework* GetFramework()
{
    return g_framework;
}

Framework* CreateFramework(qlr::Engine* engine)
{
    auto* framework = new Framework(engine);
    if (engine)
        engine->InsertModule(framework);
    return framework;
}

ImpactManager* GetImpactManager()
{
    return g_framework ? g_framework->m_impactManager : nullptr;
}

qlr::Instance* GetCampaign()
{
    return g_framework ? g_framework->m_campaign : nullptr;
}

qlr::Instance* GetTeleControl()
{
    return g_framework ? g_framework->m_teleControl : nullptr;
}

bool IsGameMode(const char* text)
{
    GameApplication* application = GetGameApplication();
    const char* mode = application ? application->GetGameMode() : nullptr;
    return mode && text && strcasecmp(mode, text) == 0;
}

namespace {

// The instance a game module function answered; null when there is no
// such function or it answered none.
qlr::Instance* ResultInstance(const qlr::Variable* result)
{
    return result && result->kind == qlr::VT_CLASS ? static_cast<qlr::Instance*>(result->value.p) : nullptr;
}

} // namespace

int SetUIEventHandler(qlr::Instance* handler)
{
    if (UIManager* ui = GetUIManager())
        ui->SetScriptEventHandler(handler);
    return 1;
}

void ShutdownFramework()
{
    Framework* framework = g_framework;
    if (!framework)
        return;
    // Inserted by CreateFramework, it leaves the engine it was made for.
    if (framework->GetEngine() && framework->GetShellEngine())
        framework->GetShellEngine()->RemoveModule(framework);
    delete framework;
}

Framework::Framework(qlr::Engine* engine) : m_engine(engine)
{
    // The pools' entities are the ones the game's set-up makes.
    m_impactManager = new ImpactManager([](ImpactEntity kind) -> qlr::Entity* {
        const GameParts& parts = GetGameParts();
        return parts.createImpactEntity ? parts.createImpactEntity(kind) : nullptr;
    });
    m_stringTable = qlr::CreateStringTable(false);
    m_strings = [this](const char* file, const char* language) {
        return m_stringTable ? m_stringTable->Load(file, language) : 0;
    };
    if (!g_framework)
        g_framework = this;
}

Framework::~Framework()
{
    ReleaseGameScripts();
    DeletePublishedPart(m_music, GetMusicPlayer, SetMusicPlayer);
    DeletePublishedPart(m_multiplayer, GetGameNetwork, SetGameNetwork);
    DeletePublishedPart(m_saves, GetSaveManager, SetSaveManager);
    DeletePublishedPart(m_ui, GetUIManager, SetUIManager);
    if (m_engine && m_input && m_input->GetModule())
        m_engine->RemoveModule(m_input->GetModule());
    DeletePublishedPart(m_input, GetInputManager, SetInputManager);
    if (m_gameManager) {
        if (m_engine)
            m_engine->RemoveModule(m_gameManager);
        delete m_gameManager;
        m_gameManager = nullptr;
    }
    // Its tables hold rows of the static data.
    if (m_impactManager)
        m_impactManager->Shutdown();
    // The caches hold rows of the static data and materials.
    if (m_templateCaches) {
        m_templateCaches->Release();
        delete m_templateCaches;
        m_templateCaches = nullptr;
    }
    delete m_store;
    m_store = nullptr;
    delete m_impactManager;
    m_impactManager = nullptr;
    if (qlr::g_pWidgetManager && m_stringTable && qlr::g_pWidgetManager->GetStringTable() == m_stringTable)
        qlr::g_pWidgetManager->SetStringTable(nullptr);
    if (m_stringTable)
        qlr::ReleaseRef(m_stringTable);
    m_stringTable = nullptr;
    if (g_framework == this)
        g_framework = nullptr;
}

bool Framework::Init()
{
    const DatabaseSettings database =
        ReadDatabaseSettings(m_engine ? m_engine->GetSettingsElement(qlr::CStr("database")) : nullptr,
                             m_engine ? m_engine->GetParam(qlr::CStr("localdb")) : nullptr,
                             m_engine ? m_engine->GetParam(qlr::CStr("localstart")) : nullptr);
    m_localDatabase = database.localDatabase;
    m_localStrategicData = database.localStrategicData;
    m_forcePreload = database.forcePreload;

    GetStepTimes().Begin();
    if (!CreateDatabase())
        return false;
    GetStepTimes().End("Framework::CreateDatabase");
    const GameParts& parts = GetGameParts();
    GetStepTimes().Begin();
    MakeFrameworkPart(parts.createInputManager, m_input, SetInputManager);
    // Controls that are an engine module read their settings as the engine
    // inserts them.
    if (m_engine && m_input && m_input->GetModule())
        m_engine->InsertModule(m_input->GetModule());
    GetStepTimes().End("Framework::CreateInputManager");
    if (Achievements* achievements = GetAchievements())
        achievements->Init();
    m_gameManager = new CGameManager();
    SetGameManager(m_gameManager);
    m_gameManager->SetQuitHandler([] {
        if (GameApplication* application = GetGameApplication())
            application->RequestQuit();
    });
    m_gameManager->SetMenuStart(m_menuStart);
    if (m_engine)
        m_engine->InsertModule(m_gameManager);
    GetStepTimes().Begin();
    MakeFrameworkPart(parts.createUIManager, m_ui, SetUIManager);
    GetStepTimes().End("Framework::CreateUIManager");
    MakeFrameworkPart(parts.createSaveManager, m_saves, SetSaveManager);
    MakeFrameworkPart(parts.createMusicPlayer, m_music, SetMusicPlayer);
    MakeFrameworkPart(parts.createNetwork, m_multiplayer, SetGameNetwork);
    m_scriptContext = m_engine ? m_engine->GetScriptContext() : nullptr;
    GameApplication* application = GetGameApplication();
    m_gameManager->SetGameMode(application ? application->GetGameMode() : "full");
    return true;
}

bool Framework::CreateDatabase()
{
    if (m_store)
        return false;
    qlr::FileSystem* fs = m_engine ? m_engine->GetFileSystem() : nullptr;
    const char* cache = "db/dbexport.bin";
    if (m_localDatabase) {
        void* data = nullptr;
        int size = 0;
        if (!fs || fs->Load(cache, &data, &size, false) <= 0 || !data || size <= 0) {
            qlr::LogSeamF(4, "Cannot load static data: %s is missing or empty", cache);
            if (data)
                qlr::MemoryManager::Free(data);
            return false;
        }
        m_store = new DataTemplateStore("", data, static_cast<std::size_t>(size), "1.5.0026");
        qlr::MemoryManager::Free(data);
    } else {
        m_store = new DataTemplateStore("", nullptr, 0, "1.5.0026");
    }
    if (m_store->Result != DataTemplateStore::RESULT_LOADED) {
        qlr::LogSeamF(4, "Cannot load static data from %s: store status %d",
                      m_localDatabase ? cache : "the development database", m_store->Result);
        return false;
    }
    RunTimeTables* tables = GetRunTimeTables();
    // The session's tables name rows of the data loaded before.
    GetSessionTables().FreeSessionPreloads();
    if (qlr::g_pResources)
        qlr::g_pResources->DisableLoad();
    if (tables)
        tables->LoadGameConstants();
    if (!m_templateCaches && GetGameParts().createTemplateCaches)
        m_templateCaches = GetGameParts().createTemplateCaches();
    if (m_templateCaches)
        m_templateCaches->Preload();
    if (qlr::g_pResources)
        qlr::g_pResources->EnableLoad();
    // Every template name of the constant lists becomes a script integer
    // holding the template's ID (names that are no identifiers are skipped).
    for (const ScriptConstant& constant : CollectScriptConstants(*m_store))
        RegisterScriptConstant(constant.Table, constant.Name.c_str(), constant.Value);
    if (tables)
        tables->BuildEquipmentTables();
    return true;
}

bool Framework::RegisterScriptConstant(const char* category, const char* name, int value)
{
    qlr::QuellarScriptContext* context = m_engine ? m_engine->GetScriptContext() : nullptr;
    if (!context || !name)
        return false;
    if (qlr::Variable* existing = context->GetVariable(name)) {
        qlr::LogSeamF(0, "!!! Attempt to duplicate variable [%s][%s == %d], already defined as [%s == %d]",
                      category ? category : "", name, value, existing->name ? existing->name : name,
                      existing->value.i);
        return false;
    }
    qlr::Variable* variable = context->AddVariable(name, context->FindType("int", false), 1, qlr::VF_CONST);
    if (!variable)
        return false;
    variable->value.i = value;
    return true;
}

bool Framework::InitGameScripts()
{
    qlr::QuellarScriptContext* context = m_engine ? m_engine->GetScriptContext() : nullptr;
    if (context) {
        m_gameModule = context->CreateModule("scripts/VHGame.c", context, 0xC0000);
        if (m_gameModule)
            DeclareGameModuleClasses(m_gameModule);
        if (m_gameModule && context->CompileModule("scripts/VHGame.c", m_gameModule, true)) {
            // The game module's entity classes publish their events and
            // methods into the entity definitions.
            if (auto* entities = dynamic_cast<GameEntityService*>(qlr::g_pEntityManager))
                entities->PublishGameEntities(m_gameModule);
            // The impact tables name the projectiles' classes of the module.
            if (m_impactManager && m_store)
                m_impactManager->Init(*m_store, m_gameModule);
            m_gameModule->LinkFunction("SetUIEventHandler", &SetUIEventHandler);
            const GameParts& parts = GetGameParts();
            MakeFrameworkPart(parts.createEnvironmentManager, m_environment, SetEnvironmentManager);
            ReleaseGame();
            // The game module's "CreateGame" makes the session object as a
            // script instance; the script owns it.
            m_game = dynamic_cast<GameSession*>(ResultInstance(m_gameModule->CallFunction("CreateGame")));
            if (m_game) {
                SetGame(m_game);
                MakeFrameworkPart(parts.createAIManager, m_ai, SetAIManager);
                if (m_ai && m_ai->SetUp(context, m_gameModule))
                    return true;
                if (m_ai)
                    qlr::LogSeamF(4, "Failed to load game scripts!");
            }
        } else {
            qlr::LogSeamF(4, "Failed to load game scripts!");
        }
    }
    ReleaseGameScripts();
    return false;
}

void Framework::ReleaseGame()
{
    // The session's tables end with the session and the framework.
    GetSessionTables().FreeSessionPreloads();
    if (!m_game)
        return;
    // The session lets go of its worlds while the engine's world manager
    // still holds them, its network host first; then the object itself
    // ends, its script destructors and its own running while the scripts
    // and the engine's systems it holds parts of are still there. The
    // script variables that named it are never read again.
    m_game->StopNetwork();
    m_game->DestroyWorld();
    m_game->ClearSessionState();
    m_game->ResetSession();
    m_game->WithdrawServices();
    if (GetGame() == m_game)
        SetGame(nullptr);
    if (auto* instance = dynamic_cast<qlr::Instance*>(m_game))
        instance->Delete();
    m_game = nullptr;
}

void Framework::DeclareGameModuleClasses(qlr::ScriptModule* module)
{
    // The campaign's native class, whose instances the scripts' campaign
    // extends, and the base of the scripts' custom-serialisable objects
    // (under the language's root class), whose live instances saves reach.
    // The campaign's native part holds the campaign's custom objects.
    if (!module->FindType("VHCampaign", false)) {
        VHCampaignClass* campaign = VHCampaignClass::MakeRoot(module);
        if (!module->AddClass(campaign, qlr::CF_OPEN))
            delete campaign;
    }
    // The multiplayer game mode's native class, which the scripts' modes
    // extend.
    if (!module->FindType("GameModeScript", false)) {
        GameModeScriptClass* mode = GameModeScriptClass::MakeRoot(module);
        if (!module->AddClass(mode, qlr::CF_OPEN))
            delete mode;
    }
    // The experts the scripts' globals hold: the native part of an expert
    // (its last solution, saved after its script variables) under every
    // class derived from "ScriptedExpert".
    if (!module->FindType("ScriptedExpert", false)) {
        qlr::VarType* root = module->FindType("class", false);
        auto* base = root && root->GetVType() == qlr::VT_CLASS ? static_cast<qlr::Class*>(root) : nullptr;
        auto* expert = new ExpertClass(module, "ScriptedExpert", base, true);
        if (!module->AddClass(expert, qlr::CF_OPEN))
            delete expert;
    }
    if (!module->FindType("CustomSerializable", false)) {
        qlr::VarType* root = module->FindType("class", false);
        auto* base = root && root->GetVType() == qlr::VT_CLASS ? static_cast<qlr::Class*>(root) : nullptr;
        auto* serializable = new CustomSerializableClass(module, "CustomSerializable", base);
        if (!module->AddClass(serializable, qlr::CF_OPEN))
            delete serializable;
    }
}

bool Framework::InitCampaign()
{
    ReleaseCampaign();
    CGameManager* manager = GetGameManager();
    const int firstCampaign = manager && manager->IsSecondCampaign() ? 0 : 1;
    m_campaign = m_gameModule ? ResultInstance(m_gameModule->CallFunction("InitCampaign", firstCampaign)) : nullptr;
    return m_campaign != nullptr;
}

bool Framework::InitTeleControl()
{
    ReleaseTeleControl();
    m_teleControl = m_gameModule ? ResultInstance(m_gameModule->CallFunction("InitTeleControl")) : nullptr;
    return m_teleControl != nullptr;
}

void Framework::ReleaseCampaign()
{
    // The campaign's objects stay with the campaign object, which deletes
    // them when it is deleted.
    m_campaign = nullptr;
}

void Framework::ReleaseTeleControl()
{
    m_teleControl = nullptr;
}

void Framework::AddMode(const char* name)
{
    m_modes.emplace_back(name ? name : "");
}

void Framework::AddArena(const char* name, const char* world)
{
    m_arenas.emplace_back(name ? name : "", world ? world : "");
}

bool Framework::InitMultiplayerMode()
{
    return m_multiplayer && m_multiplayer->InitGameMode(m_selectedMode);
}

bool Framework::StartMultiplayerMode()
{
    return m_multiplayer && m_multiplayer->EnterGame(m_modeMinutes1, m_modeMinutes2);
}

bool Framework::InitMultiplayerLobby()
{
    m_modes.clear();
    m_arenas.clear();
    return m_gameModule && m_gameModule->CallFunction("InitMultiPlayerLobby") != nullptr;
}

void Framework::ReleaseGameScripts()
{
    ReleaseCampaign();
    ReleaseTeleControl();
    ReleaseGame();
    DeletePublishedPart(m_environment, GetEnvironmentManager, SetEnvironmentManager);
    DeletePublishedPart(m_ai, GetAIManager, SetAIManager);
    // The AI script module (and its behaviours) goes before the game's.
    tideai::ReleaseAIScripts();
    m_gameModule = nullptr;
}

void Framework::OnInsert(qlr::SettingsElement* root)
{
    OnChangeSettings(root);
}

bool Framework::OnChangeSettings(qlr::SettingsElement* element)
{
    qlr::TiXmlElement* root = qlr::TiXmlElement::From(element);
    if (!root)
        return false;
    const int loaded = m_misc.loadedLanguage;
    m_misc = ApplyMiscSettings(root);
    m_misc.loadedLanguage = loaded;
    // An inserted controls module has the engine's settings changes itself.
    if (InputManager* input = GetInputManager()) {
        if (qlr::Module* module = input->GetModule())
            module->OnChangeSettings(element);
        else
            input->ReadSettings(root->FirstChildElement("controls"));
    }
    if (!g_languageLoaded) {
        g_languageLoaded = true;
        LoadLanguage(GetLanguageName(m_misc.selectedLanguage));
    }
    return false;
}

const char* Framework::GetLanguageName(int index) const
{
    if (index < 0 || index >= GetLanguageCount())
        return "English";
    return m_misc.languages[static_cast<std::size_t>(index)].c_str();
}

bool Framework::LoadLanguage(const char* name)
{
    if (!m_strings || !name)
        return false;
    // The widgets show the texts of the framework's table.
    if (qlr::g_pWidgetManager && m_stringTable)
        qlr::g_pWidgetManager->SetStringTable(m_stringTable);
    const std::string language = name;
    const std::string file = GetLanguageFile(language);
    const int strings = m_strings(file.c_str(), language.c_str());
    if (strings > 0) {
        qlr::LogSeamF(0, "Language %s loaded: %d strings", language.c_str(), strings);
        m_misc.loadedLanguage = -1;
        for (int i = 0; i < GetLanguageCount(); ++i)
            if (m_misc.languages[static_cast<std::size_t>(i)] == language)
                m_misc.loadedLanguage = i;
        return true;
    }
    qlr::LogSeamF(4, "Cannot load localized file %s, using default one (English)", file.c_str());
    m_strings(GetLanguageFile("English").c_str(), "English");
    return false;
}

bool Framework::SetLanguage(int index, bool force)
{
    if (index < 0 || index >= GetLanguageCount())
        return LoadLanguage("English");
    if (!force && index == m_misc.loadedLanguage)
        return false;
    m_misc.selectedLanguage = index;
    return LoadLanguage(GetLanguageName(index));
}

void Framework::Update()
{
    GameSession* game = GetGame();
    if (!game)
        return;
    if (InputManager* input = GetInputManager())
        input->Update(static_cast<float>(game->GetWorldTimeSlice()));
}

void Framework::OnEvent(const qlr::Event& event)
{
    switch (event.GetTypeID()) {
    case qlr::TYPEID_SIGNSTATUSEVENT: {
        // Events of the engine's own layout carry no sign-out.
        const auto* sign = dynamic_cast<const SignStatusEvent*>(&event);
        if ((!sign || sign->m_signedIn) && m_engine && m_engine->GetSettings())
            OnChangeSettings(m_engine->GetSettings()->RootElement());
        break;
    }
    case qlr::TYPEID_STORAGEEVENT: {
        if (SaveManager* saves = GetSaveManager())
            saves->MarkListDirty();
        CGameManager* manager = GetGameManager();
        Achievements* achievements = GetAchievements();
        if (m_engine && static_cast<int>(m_engine->GetStorageStatus()) == 1 && achievements && manager &&
            !manager->GetProfile().empty() && achievements->IsProfile(manager->GetProfile()))
            achievements->ReloadStatistics();
        break;
    }
    default:
        break;
    }
}

CustomObjectSet* Framework::GetCampaignCustomObjects()
{
    auto* campaign = dynamic_cast<VHCampaign*>(m_campaign);
    return campaign ? &campaign->GetObjects() : nullptr;
}
