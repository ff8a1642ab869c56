// The action world: its preparation for an island, its load as a busy
// job, its activation (the AI's navigation, the entities, the scripts'
// start events in their fixed order) and its destruction with the
// session's state.
#include <cstdio>
#include <memory>
#include <strings.h>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/DebugSpawner.h"
#include "ZeveDed/Session/EntityDataJob.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/IslandForces.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/ImpactManager.h"
#include "ZeveDed/Shell/LoadingProgressHandler.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "core/qlr_timer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_engine.h"
#include "script/qlr_scriptvariable.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/WorldDraws.h"
#include "ZeveDed/World/WorldEnvironment.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"
#include "world/qlr_worldmanager.h"

namespace {

// The AI's navigation of a new world, and then its agents.
class NavigationJob : public BusyJob {
public:
    NavigationJob(AIManager& ai, qlr::BaseWorld* world) : m_ai(ai), m_world(world) {}
    bool DoWork(void*) override
    {
        if (!m_ai.BuildNavigation(m_world, 16000.0f, 7400.0f))
            return false;
        m_ai.CreateNavigationAgents();
        return true;
    }

    AIManager& m_ai;
    qlr::BaseWorld* m_world;
};

// The path meshes of the world's static entities.
class PathMeshJob : public BusyJob {
public:
    PathMeshJob(AIManager& ai, qlr::BaseWorld* world) : m_ai(ai), m_world(world) {}
    bool DoWork(void*) override
    {
        m_ai.BuildPathMeshes(m_world);
        return true;
    }

    AIManager& m_ai;
    qlr::BaseWorld* m_world;
};

// A timed section under its name.
class TimedSection {
public:
    explicit TimedSection(std::string name) : m_name(std::move(name)) { qlr::BeginTimeMeasure(); }
    ~TimedSection() { qlr::EndTimeMeasure(m_name.c_str()); }
    TimedSection(const TimedSection&) = delete;
    TimedSection& operator=(const TimedSection&) = delete;

private:
    std::string m_name;
};

} // namespace

void CGame::ReportProgress()
{
    if (m_actionWorld)
        m_actionWorld->Progress(0, false);
}

void CGame::ShowLoading(bool show)
{
    // The loading animation with the world-load progress listener; both go
    // together and always go again.
    if (m_loadingShown == show)
        return;
    m_loadingShown = show;
    if (UIManager* ui = GetUIManager())
        show ? ui->BeginLoadingAnimation() : ui->EndLoadingAnimation();
}

void CGame::SetScriptVariable(const char* name, void* value)
{
    if (!m_script)
        return;
    if (qlr::IVariable* variable = m_script->GetIVariable(name))
        variable->p = value;
}

void CGame::NoteStartEvent(const char* event)
{
    if (!m_startEvents.empty())
        m_startEvents += ' ';
    m_startEvents += event;
}

void CGame::RunDebugSpawner(unsigned flags)
{
    const qlr::Engine* engine = qlr::GetEngine();
    if (!engine || !engine->GetParam(qlr::CStr(DebugSpawner::Param)) || (flags & LoadRestore) || IsClient())
        return;
    m_spawner = std::make_unique<DebugSpawner>();
    m_spawner->CheckInteractive(*this);
    const unsigned units = m_spawner->Fill(*this, MaxMarkers);
    qlr::LogSeamF(0, "Spawner: %u units, %zu tracked, %u markers (%u own, %u other), %zu AI objects", units,
                  m_trackedEntities.size(), m_spawner->GetMarkerCount(), m_ownCount, m_otherCount, m_entityAIs.size());
    // The players have their script objects now, which a hit asks for.
    m_spawner->BeginDrill(*this);
}

bool CGame::LoadAndActivateWorld(int island, unsigned flags)
{
    m_activateInProgress = true;
    m_startEvents.clear();
    const bool mapShown = m_strategicView && m_strategicView->IsMapShown();
    const bool done = PrepareActionWorld(island, flags) && ActivateWorld(flags, mapShown);
    if (done)
        qlr::LogSeamF(0, "World %s on island %s: %s", m_lastWorld.c_str(),
                      m_currentIsland ? m_currentIsland->GetName().c_str() : "",
                      m_startEvents.empty() ? "no start events" : m_startEvents.c_str());
    if (done)
        RunDebugSpawner(flags);
    // Its readers expect the flag only while an activation runs, whatever
    // became of it.
    m_activateInProgress = false;
    return done;
}

bool CGame::PrepareActionWorld(int islandIndex, unsigned flags)
{
    if (!m_loadingGame && m_controlledPlayer)
        m_controlledPlayer->ClearWaypoint();
    // The island left is remembered while its world still stands.
    if (!m_loadingGame && m_currentIsland && m_currentIsland->GetEntity() && m_actionWorld)
        m_persistent->RecordOnLeave();
    m_gameState = (flags & RequestCutscene) ? 1 : 0;
    IslandModel* island = GetIsland(islandIndex);
    if (!island || island->GetTemplateName().empty()) {
        qlr::LogSeamF(3, "Cannot load the world of island %d: it has no template", islandIndex);
        return false;
    }
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->DropCarrierLinks();
    SetCurrentIsland(island);
    const bool campaign = InCampaign();
    if (!campaign)
        island->SetEnabledInGame(true);
    std::string file = m_requestedWorld;
    if (flags != 0 || campaign) {
        if (campaign && !(flags & (RequestCustom | RequestCutscene)))
            file = island->HasCustomWorld() && !island->GetCustomWorld().empty() ? island->GetCustomWorld()
                                                                                  : island->GetWorld();
        qlr::LogSeamF(0, "LOADING MAP: \"%s\"", file.c_str());
        DestroyWorld();
        if (qlr::g_pScript)
            qlr::g_pScript->FlushThreads();
        if (campaign)
            m_requestedWorld = file;
    }
    // At most one action world: without a world file to announce, the
    // previous one still goes before the next is made.
    if (m_actionWorld)
        DestroyWorld();
    // The world's script module is named after its file.
    qlr::BaseWorld* world = qlr::g_pWorldManager
                                ? qlr::g_pWorldManager->CreateWorld(qlr::CStr("ActionWorld"), qlr::CStr(file.c_str()))
                                : nullptr;
    if (!world)
        return false;
    world->SetListenerScene(0);
    m_actionWorld = world;
    if (EnvironmentManager* environment = GetEnvironmentManager(); environment && !environment->IsGameWorldPrepared(world))
        environment->PrepareGameWorld(world);
    return true;
}

void CGame::PlaceCarriersAtDock()
{
    if (IsClient() || !m_currentIsland)
        return;
    // A server places every player's carrier but the neutral one's.
    const unsigned count = IsServer() && m_playerCount > 1 ? m_playerCount - 1 : 1;
    for (unsigned i = 1; i <= count && i < m_playerCount; ++i) {
        qlr::Entity* carrier = m_players[i] ? m_players[i]->GetCarrier() : nullptr;
        if (!carrier)
            continue;
        // Dock points lie on the strategic map; the carrier in the action
        // world keeps its height.
        const int player = int(m_players[i]->GetIndex());
        const qlr::Vector3 at = carrier->GetOrigin();
        const int dock = m_currentIsland->FindFreeDockPoint(Action2Strategy(at), player);
        if (dock < 0)
            continue;
        m_currentIsland->HoldDockPoint(dock, player);
        const qlr::Vector3 placed = Strategy2Action(m_currentIsland->GetDockPoints()[size_t(dock)]);
        carrier->SetOrigin(qlr::Vector3(placed.x, placed.y, at.z));
    }
}

bool CGame::ActivateWorld(unsigned flags, bool stayInMap)
{
    if (flags != 0 || InCampaign()) {
        const bool showMap = stayInMap || (m_strategicView && m_strategicView->IsMapShown()) || (flags & LoadSessionStart);
        if (!WorldActionLoad(flags, showMap))
            return false;
        if (flags & LoadSessionStart)
            PlaceCarriersAtDock();
    }
    SetScriptVariable("CurrentWorld", m_actionWorld ? m_actionWorld->GetWorldEntity() : nullptr);
    SetScriptVariable("Script", m_actionWorld ? m_actionWorld->GetScriptModule() : nullptr);
    const bool campaign = InCampaign();
    if (!(flags & LoadRestore)) {
        LoadingProgressHandler progress;
        ShowLoading(true);
        if (m_actionWorld)
            m_actionWorld->SetCurrent();
        static ScriptEvent onStart("OnStart");
        onStart.Raise(m_script, campaign ? 1 : 0);
        NoteStartEvent("OnStart");
        ReportProgress();
        if (campaign) {
            qlr::Instance* islandEntity = m_gameState == 1 || !m_currentIsland ? nullptr : m_currentIsland->GetEntity();
            const bool go = CampaignEvents::OnAfterWorldLoad(islandEntity);
            NoteStartEvent("OnAfterWorldLoad");
            ReportProgress();
            if (!go) {
                if (UIManager* ui = GetUIManager())
                    ui->ReturnToMenu();
                ShowLoading(false);
                return false;
            }
            if (m_newGamePending)
                BeginNewGame();
        }
        if (!IsClient() && m_actionWorld) {
            m_actionWorld->SetCurrent();
            UIManager* ui = GetUIManager();
            const bool ready = ui && ui->IsLoadingScreenReady();
            if (ready) {
                ui->SetFade(1.0f);
                FadeIn(200.0f);
            }
            // Each named game entity, in the order the world made them: the
            // world's entity file names them.
            static ScriptEvent onLoad("OnLoad");
            qlr::Entity* worldEntity = m_actionWorld->GetWorldEntity();
            unsigned gameEntities = 0;
            for (qlr::Entity* it = boundclass::GameEntity ? m_actionWorld->GetNextEntity(nullptr, boundclass::GameEntity) : nullptr;
                 it; it = m_actionWorld->GetNextEntity(it, boundclass::GameEntity)) {
                ++gameEntities;
                auto* entity = static_cast<game::GameEntity*>(it);
                const char* name = entity->GetName();
                if (it != worldEntity && name && *name && entity->WantsActivation()) {
                    onLoad.Raise(entity, static_cast<qlr::Instance*>(worldEntity));
                    NoteStartEvent("OnLoad");
                    ReportProgress();
                }
            }
            qlr::LogSeamF(0, "World %s: %u game entities", m_requestedWorld.c_str(), gameEntities);
            if (m_cutscenes)
                m_cutscenes->InitPoints(m_actionWorld);
            if (!(flags & RequestCutscene))
                if (Achievements* achievements = GetAchievements())
                    achievements->StartMission();
            if (!ready && ui)
                ui->SetFade(0.0f);
            if (GameApplication* application = GetGameApplication())
                application->BeginLoadingState();
        }
        ShowLoading(false);
    }
    if (!m_loadingGame && m_actionWorld && m_actionWorld->GetWorldEntity()) {
        for (unsigned i = 0; i < m_playerCount; ++i) {
            m_players[i]->ReadyUnits();
            ReportProgress();
        }
        static ScriptEvent onAfterLoad("OnAfterLoad");
        if (!(flags & LoadRestore)) {
            onAfterLoad.Raise(m_actionWorld->GetWorldEntity());
            NoteStartEvent("OnAfterLoad");
        }
    }
    UIManager* ui = GetUIManager();
    if (ui)
        ui->ShowMultiplayerStats();
    m_lastWorld = m_requestedWorld;
    m_requestedWorld.clear();
    if (ui)
        ui->MarkIslandLabelsDirty();
    if (!m_loadingGame) {
        m_persistent->RestoreOnEnter();
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->UpdateIslandOwner();
        for (unsigned i = 0; i < m_playerCount; ++i)
            m_players[i]->RefreshIslandLinks();
    }
    if ((flags & LoadAutoSave) && (flags & LoadStartCamera))
        RequestAutoSave("", true);
    return true;
}

bool CGame::WorldActionLoad(unsigned flags, bool showMap)
{
    TimedSection timed("CGame::WorldActionLoad");
    LoadingProgressHandler progress;
    ShowLoading(true);
    if (!m_loadingGame)
        m_missionTime = 0.0f;
    if (!(flags & LoadSessionStart))
        m_worldLoadInProgress = true;
    UpdateWorldRendering();
    EntityDataJob job(m_requestedWorld);
    // A world that cannot be had says so once, with the reason.
    if (!RunBusyJob(job, nullptr))
        EntityDataJob::Report(m_requestedWorld, job.Reason());
    const bool activated = job.m_data && GameActionActivate(job.m_data, flags);
    if (job.m_data)
        job.m_data->Release();
    if (!activated) {
        m_worldLoadInProgress = false;
        UpdateWorldRendering();
        ShowLoading(false);
        return false;
    }
    UpdateWorldRendering();
    if (!(flags & LoadSessionStart)) {
        m_mapShown = showMap;
        m_actionShown = !showMap;
        if (m_strategicView)
            m_strategicView->ShowMap(showMap);
        // The environment follows the view the world is shown in, as a
        // switch of the view sets it (a saved game's load switches).
        if (EnvironmentManager* environment = !m_loadingGame ? GetEnvironmentManager() : nullptr)
            environment->SetMode(showMap ? EnvironmentManager::ModeMap : EnvironmentManager::ModeAction);
    }
    if (ImpactManager* impacts = GetImpactManager())
        impacts->FillPools();
    ShowLoading(false);
    m_worldLoadInProgress = false;
    return true;
}

bool CGame::GameActionActivate(qlr::EntityData* data, unsigned flags)
{
    TimedSection timed("CGame::GameActionActivate");
    // The sides' unit records come from the data's content rows once; they
    // outlive the worlds their units live in.
    const std::vector<VHPlayer::ContentRow> contentRows = VHPlayer::ReadContentRows(DataTemplateStore::GetInstance());
    for (unsigned i = 0; i < m_playerCount; ++i)
        if (m_players[i]->GetAssemblyCount() == 0)
            m_players[i]->BuildAssemblies(contentRows);
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->PrepareStatistics();
    if (!m_actionWorld) {
        m_actionWorld = qlr::g_pWorldManager
                            ? qlr::g_pWorldManager->CreateWorld(qlr::CStr("ActionWorld"), qlr::CStr(m_requestedWorld.c_str()))
                            : nullptr;
        if (!m_actionWorld)
            return false;
        m_actionWorld->SetListenerScene(0);
    }
    const bool campaign = InCampaign();
    if (!m_loadingGame && campaign) {
        qlr::Instance* islandEntity = m_gameState == 1 || !m_currentIsland ? nullptr : m_currentIsland->GetEntity();
        CampaignEvents::OnBeforeWorldLoad(islandEntity);
        NoteStartEvent("OnBeforeWorldLoad");
    }
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment && !environment->IsGameWorldPrepared(m_actionWorld))
        environment->PrepareGameWorld(m_actionWorld);
    m_actionWorld->SetCurrent();
    // A network session's replicated objects are made in the world's
    // script module, and its game mode is chosen before the world loads.
    Framework* framework = HasNetHost() ? GetFramework() : nullptr;
    if (HasNetHost()) {
        if (GameNetwork* network = GetGameNetwork())
            network->SetWorldScriptModule(m_actionWorld->GetScriptModule());
        if (framework && !framework->InitMultiplayerMode())
            qlr::LogSeamF(3, "No multiplayer game mode for mode %d", framework->m_selectedMode);
    }
    // What the world's entities will show is being loaded before the world
    // makes them.
    if (data)
        PrepareEntitySources(*data);
    if (!m_actionWorld->Load(qlr::CStr(m_requestedWorld.c_str()), data, true)) {
        EntityDataJob::Report(m_requestedWorld, EntityDataJob::Unbuilt);
        return false;
    }
    m_worldActive = true;
    WorldEnvironment::PrepareSky(m_actionWorld);
    if (environment)
        environment->AfterWorldLoad(m_actionWorld);
    AIManager* ai = GetAIManager();
    if (ai) {
        TimedSection initAI("CGame::GameActionActivate - InitAI");
        NavigationJob navigation(*ai, m_actionWorld);
        if (RunBusyJob(navigation, nullptr) && !(flags & LoadRestore)) {
            PathMeshJob meshes(*ai, m_actionWorld);
            RunBusyJob(meshes, nullptr);
        }
    }
    GameEntityActivate(data, m_actionWorld, true, !IsClient());
    if (ai && !IsClient() && !m_loadingGame) {
        TimedSection gameData("AI::LoadGameDataFromWorld");
        ai->LoadGameDataFromWorld(m_actionWorld);
    }
    if (m_hud)
        m_hud->ShowMainWorld(m_actionWorld);
    WorldDraws::Begin();
    if (environment)
        environment->AfterWorldDisplay(m_actionWorld);
    if (!m_loadingGame && m_gameState != 1)
        for (unsigned i = 0; i < m_playerCount; ++i)
            m_players[i]->SpawnStartUnits();
    if (!m_currentCamera && (!m_loadingGame || (flags & LoadStartCamera)) && m_playerController) {
        const qlr::AAB& box = m_actionWorld->GetBoundBox();
        // Over the middle of the world's box, 3200 units up (z is up).
        const qlr::Vector3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 3200.0f);
        m_currentCamera = m_playerController->CreateStartCamera(
            m_actionWorld, centre, m_controlledPlayer ? m_controlledPlayer->GetCarrier() : nullptr);
    }
    // The match begins once the world is up.
    if (framework)
        framework->StartMultiplayerMode();
    return true;
}

void CGame::GameEntityActivate(qlr::EntityData*, qlr::BaseWorld* world, bool init, bool progress)
{
    TimedSection timed(init ? "CGame::GameEntityActivate(init)" : "CGame::GameEntityActivate(deinit)");
    const bool campaign = InCampaign();
    if (init && campaign && m_currentIsland) {
        CampaignEvents::OnProcessWorldLoad(m_gameState == 1 ? -1 : FindIslandIndex(m_currentIsland->GetName().c_str()));
        NoteStartEvent("OnProcessWorldLoad");
    }
    if (world && boundclass::GameEntity) {
        for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::GameEntity); it;
             it = world->GetNextEntity(it, boundclass::GameEntity)) {
            auto* entity = static_cast<game::GameEntity*>(it);
            if (init || progress)
                world->Progress(0, false);
            if (!entity->WantsActivation()) {
                entity->Deactivate();
            } else if (init && boundclass::ForceField && entity->InstanceOf(boundclass::ForceField)) {
                entity->Activate();
            }
            if (init && !campaign && m_currentIsland) {
                if (boundclass::DockPoint && entity->InstanceOf(boundclass::DockPoint))
                    m_currentIsland->AddDockPoint(Action2Strategy(entity->GetPosition()));
                else if (boundclass::KeyPoint && entity->InstanceOf(boundclass::KeyPoint))
                    m_currentIsland->AddKeyPoint(entity->GetPosition());
            }
        }
    }
    if (!IsClient()) {
        for (size_t i = m_trackedEntities.size(); i-- > 0;) {
            game::GameEntity* entity = m_trackedEntities[i];
            const bool stays = init && entity->WantsActivation() && !(IsServer() && entity->KeepsOnServer());
            if (stays) {
                if (entity->IsDeactivated())
                    entity->Activate();
            } else {
                entity->Deactivate();
                if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity))
                    interactive->DestroyAI();
                UntrackEntity(entity);
            }
            if ((init || progress) && world)
                world->Progress(0, false);
        }
    }
    if (!init)
        ClearTracked();
}

void CGame::StopAllCutscenes(bool)
{
    if (m_cutscenes)
        m_cutscenes->StopAll();
}

void CGame::DestroyWorld()
{
    char name[320];
    std::snprintf(name, sizeof name, "CGame::DestroyWorld(\"%s\")", m_actionWorld ? m_lastWorld.c_str() : "");
    TimedSection timed(name);
    m_destroyingWorld = true;
    if (m_actionWorld) {
        // A world whose load failed ran no steps: nothing to tell of it.
        const WorldEnvironment::Counts steps = WorldEnvironment::TakeCounts(true);
        if (!m_lastWorld.empty()) {
            qlr::LogSeamF(0, "World %s: weather %u steps over %.1f s, sky %u updates%s%s, water %u updates",
                          m_lastWorld.c_str(), steps.weatherSteps, steps.weatherMs * 0.001, steps.skyUpdates,
                          steps.lensFlares ? " with the lens flares of " : "",
                          steps.lensFlares ? WorldEnvironment::LensFlareMaterial : "", steps.waterUpdates);
            qlr::LogSeamF(0, "World %s drawn: %s", m_lastWorld.c_str(),
                          WorldDraws::Describe(m_actionWorld, WorldDraws::Since()).c_str());
        }
    }
    StopAllCutscenes(false);
    if (m_hud)
        m_hud->StopDialog();
    UIManager* ui = GetUIManager();
    if (ui)
        ui->StopSubtitle();
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment) {
        environment->SetMode(EnvironmentManager::ModeLeaveWorld);
        environment->ClearWeather();
        environment->StopRadio();
        environment->ReleaseSoundEnvironment();
    }
    if (!m_loadingGame && ui)
        ui->ResetHUD();
    m_worldActive = false;
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->DropCarrierLinks();
    if (m_playerController)
        m_playerController->ClearTarget();
    m_currentCamera = nullptr;
    if (m_spawner)
        m_spawner->Clear(*this);
    if (m_actionWorld)
        GameEntityActivate(nullptr, m_actionWorld, false, false);
    // Without a world no entity is left to track.
    ClearTracked();
    m_tactics.clear();
    if (m_islandForces)
        m_islandForces->Clear();
    if (m_hud)
        m_hud->ShowMainWorld(nullptr);
    if (environment && m_actionWorld)
        environment->ClearWorldEventHandler(m_actionWorld);
    if (ImpactManager* impacts = GetImpactManager())
        impacts->EmptyPools();
    for (unsigned i = 0; i < m_playerCount; ++i)
        m_players[i]->ReleaseStatistics();
    m_worldObjects.Clear();
    {
        LoadingProgressHandler progress;
        ReleaseWorld(m_actionWorld);
    }
    if (m_spawner) {
        m_spawner->ReleasePlayers(*this);
        m_spawner.reset();
    }
    if (AIManager* ai = GetAIManager())
        ai->ResetWorldGlobals();
    ClearAutoSave();
    m_frameCounter = 0;
    m_destroyingWorld = false;
}

bool CGame::ClearSessionState()
{
    ClearWorldRequest();
    UnloadMenuWorld();
    if (UIManager* ui = GetUIManager())
        ui->ReleaseWorldView();
    m_actionShown = false;
    m_mapShown = false;
    ReleaseIslandMaps();
    SetTimeWarpController(nullptr);
    m_ownTimeWarp.reset();
    m_islandTelemetry.clear();
    ClearMarkers();
    ClearAutoSave();
    MusicPlayer* music = GetMusicPlayer();
    if (music && music->IsPlaying())
        music->Stop(0.0f);
    if (UIManager* ui = GetUIManager())
        ui->ClearMessageConsole();
    if (Achievements* achievements = GetAchievements())
        achievements->HideInfo();
    m_logEntries.clear();
    return true;
}
