// The action world: its preparation for an island, its load as a busy
// job, its activation (the AI's navigation, the entities, the scripts'
// start events in their fixed order) and its destruction.
#include "ZeveDed/Session/ActionWorldLoader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/FightGroupBase.h"
#include "AILib/Object.h"
#include "AILib/Player.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/AI/AIThreatMapSetUp.h"
#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/DebugSpawner.h"
#include "ZeveDed/Session/EntityDataJob.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/DockPoint.h"
#include "ZeveDed/Entities/IslandDefence.h"
#include "ZeveDed/Entities/IslandForces.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/LoadingProgressHandler.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "plat_heap.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "core/qlr_timer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "shell/qlr_engine.h"
#include "script/qlr_scriptvariable.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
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

// The AI's navigation of a new world, the threat maps of the sides (those
// with an AI side, in the game's order) over its first terrain, and then
// its agent templates.
class NavigationJob : public BusyJob {
public:
    NavigationJob(AIManager& ai, qlr::BaseWorld* world, std::vector<const Player*> sides)
        : m_ai(ai), m_world(world), m_sides(std::move(sides))
    {
    }
    bool DoWork(void*) override
    {
        if (!m_ai.BuildNavigation(m_world, 16000.0f, 7400.0f))
            return false;
        if (tideai::AIManager* worldAI = tideai::AIManager::GetInstance(); worldAI && m_world)
            AIThreatMapSetUp::Build(*worldAI, *m_world, m_sides);
        return m_ai.PrepareTemplates();
    }

    AIManager& m_ai;
    qlr::BaseWorld* m_world;
    std::vector<const Player*> m_sides;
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

ActionWorldLoader::ActionWorldLoader(CGame& game) : m_game(game), m_impactView(game)
{
    if (const auto make = GetSessionParts().createIslandDefence)
        m_defence.reset(make());
}

ActionWorldLoader::~ActionWorldLoader()
{
    // The manager outlives the session: it must not keep a view that goes.
    if (ImpactManager* impacts = GetImpactManager(); impacts && impacts->GetView() == &m_impactView)
        impacts->SetView(nullptr);
}


void ActionWorldLoader::ReportProgress()
{
    if (m_game.m_actionWorld)
        m_game.m_actionWorld->Progress(0, false);
}

void ActionWorldLoader::ShowLoading(bool show)
{
    // The loading animation with the world-load progress listener; both go
    // together and always go again.
    if (m_loadingShown == show)
        return;
    m_loadingShown = show;
    if (UIManager* ui = GetUIManager())
        show ? ui->BeginLoadingAnimation() : ui->EndLoadingAnimation();
}

void ActionWorldLoader::SetScriptVariable(const char* name, void* value)
{
    if (!m_game.m_script)
        return;
    if (qlr::IVariable* variable = m_game.m_script->GetIVariable(name))
        variable->p = value;
}

void ActionWorldLoader::PublishWorldToScript()
{
    qlr::BaseWorld* world = m_game.m_actionWorld;
    SetScriptVariable("CurrentWorld", world ? world->GetWorldEntity() : nullptr);
    SetScriptVariable("Script", world ? world->GetScriptModule() : nullptr);
}

void ActionWorldLoader::NoteStartEvent(const char* event)
{
    if (!m_startEvents.empty())
        m_startEvents += ' ';
    m_startEvents += event;
}

void ActionWorldLoader::RunDebugSpawner(unsigned flags)
{
    const qlr::Engine* engine = qlr::GetEngine();
    if (!engine || !engine->GetParam(qlr::CStr(DebugSpawner::Param)) || (flags & CGame::LoadRestore) ||
        m_game.IsClient())
        return;
    m_spawner = std::make_unique<DebugSpawner>();
    m_spawner->CheckInteractive(m_game);
    const unsigned units = m_spawner->Fill(m_game, CGame::MaxMarkers);
    qlr::LogSeamF(0, "Spawner: %u units, %zu tracked, %u markers (%u own, %u other), %zu AI objects", units,
                  m_game.m_trackedEntities.size(), m_spawner->GetMarkerCount(), m_game.m_ownCount,
                  m_game.m_otherCount, m_game.m_entityAIs.size());
    m_spawner->TimeWeaponAim(m_game);
    m_spawner->TimeAnimatedParts(m_game);
    m_spawner->TimeBulletStreaks(m_game);
    // The players have their script objects now, which a hit asks for.
    m_spawner->BeginDrill(m_game);
}

void ActionWorldLoader::DefendIsland(unsigned flags)
{
    if (!m_defence || m_game.m_loadingGame || (flags & CGame::LoadRestore) || !m_game.m_currentIsland)
        return;
    std::vector<game::GameEntity*> spawners;
    for (int i = 0, n = m_game.GetSpawnPointCount(); i < n; ++i)
        if (auto* point = dynamic_cast<game::GameEntity*>(m_game.GetSpawnPoint(i)))
            spawners.push_back(point);
    m_defence->DefendIsland(m_game.m_currentIsland->GetName(), spawners);
}

bool ActionWorldLoader::LoadAndActivateWorld(int island, unsigned flags)
{
    m_activateInProgress = true;
    m_startEvents.clear();
    const bool mapShown = m_game.m_strategicView && m_game.m_strategicView->IsMapShown();
    const bool done = PrepareActionWorld(island, flags) && ActivateWorld(flags, mapShown);
    if (done)
        qlr::LogSeamF(0, "World %s on island %s: %s", m_game.m_lastWorld.c_str(),
                      m_game.m_currentIsland ? m_game.m_currentIsland->GetName().c_str() : "",
                      m_startEvents.empty() ? "no start events" : m_startEvents.c_str());
    if (done)
        DefendIsland(flags);
    if (done)
        RunDebugSpawner(flags);
    // Its readers expect the flag only while an activation runs, whatever
    // became of it.
    m_activateInProgress = false;
    // What the world left behind is free, but the heap keeps it resident
    // beside what the loader's threads took for the new one.
    plat::HeapCompact();
    return done;
}

bool ActionWorldLoader::PrepareActionWorld(int islandIndex, unsigned flags)
{
    CGame& game = m_game;
    if (!game.m_loadingGame && game.m_controlledPlayer)
        game.m_controlledPlayer->ClearWaypoint();
    // The island left is remembered while its world still stands.
    if (!game.m_loadingGame && game.m_currentIsland && game.m_currentIsland->GetEntity() && game.m_actionWorld)
        game.m_persistent->RecordOnLeave();
    game.m_gameState = (flags & CGame::RequestCutscene) ? 1 : 0;
    IslandModel* island = game.GetIsland(islandIndex);
    if (!island || island->GetTemplateName().empty()) {
        qlr::LogSeamF(3, "Cannot load the world of island %d: it has no template", islandIndex);
        return false;
    }
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        game.m_players[i]->DropCarrierLinks();
    game.SetCurrentIsland(island);
    // The controlled side's carrier lies at the island the game enters.
    if (!game.m_loadingGame && game.m_controlledPlayer)
        game.m_controlledPlayer->SetCarrierIsland(islandIndex);
    const bool campaign = game.InCampaign();
    if (!campaign)
        island->SetEnabledInGame(true);
    std::string file = game.m_requestedWorld;
    if (flags != 0 || campaign) {
        if (campaign && !(flags & (CGame::RequestCustom | CGame::RequestCutscene)))
            file = island->HasCustomWorld() && !island->GetCustomWorld().empty() ? island->GetCustomWorld()
                                                                                  : island->GetWorld();
        qlr::LogSeamF(0, "LOADING MAP: \"%s\"", file.c_str());
        DestroyWorld();
        if (qlr::g_pScript)
            qlr::g_pScript->FlushThreads();
        if (campaign)
            game.m_requestedWorld = file;
    }
    // At most one action world: without a world file to announce, the
    // previous one still goes before the next is made.
    if (game.m_actionWorld)
        DestroyWorld();
    // The world's script module is named after its file.
    qlr::BaseWorld* world = qlr::g_pWorldManager
                                ? qlr::g_pWorldManager->CreateWorld(qlr::CStr("ActionWorld"), qlr::CStr(file.c_str()))
                                : nullptr;
    if (!world)
        return false;
    world->SetListenerScene(0);
    game.m_actionWorld = world;
    game::FightTally::Current().Reset();
    if (EnvironmentManager* environment = GetEnvironmentManager(); environment && !environment->IsGameWorldPrepared(world))
        environment->PrepareGameWorld(world);
    return true;
}

void ActionWorldLoader::PlaceCarriersAtDock()
{
    CGame& game = m_game;
    if (game.IsClient() || !game.m_currentIsland)
        return;
    // A server places every player's carrier but the neutral one's.
    const unsigned count = game.IsServer() && game.m_playerCount > 1 ? game.m_playerCount - 1 : 1;
    for (unsigned i = 1; i <= count && i < game.m_playerCount; ++i) {
        qlr::Entity* carrier = game.m_players[i] ? game.m_players[i]->GetCarrier() : nullptr;
        if (!carrier)
            continue;
        // Dock points lie on the strategic map; the carrier in the action
        // world keeps its height.
        const int player = int(game.m_players[i]->GetIndex());
        const qlr::Vector3 at = carrier->GetOrigin();
        const int dock = game.m_currentIsland->FindFreeDockPoint(game.Action2Strategy(at), player);
        if (dock < 0)
            continue;
        game.m_currentIsland->HoldDockPoint(dock, player);
        const qlr::Vector3 placed = game.Strategy2Action(game.m_currentIsland->GetDockPoints()[size_t(dock)]);
        carrier->SetOrigin(qlr::Vector3(placed.x, placed.y, at.z));
    }
}

bool ActionWorldLoader::ActivateWorld(unsigned flags, bool stayInMap)
{
    CGame& game = m_game;
    if (flags != 0 || game.InCampaign()) {
        const bool showMap = stayInMap || (game.m_strategicView && game.m_strategicView->IsMapShown()) ||
                             (flags & CGame::LoadSessionStart);
        if (!WorldActionLoad(flags, showMap))
            return false;
        if (flags & CGame::LoadSessionStart)
            PlaceCarriersAtDock();
    }
    PublishWorldToScript();
    if (!(flags & CGame::LoadRestore) && !RaiseStartEvents(flags))
        return false;
    ReadyPlayersUnits(flags);
    FinishActivation(flags);
    return true;
}

bool ActionWorldLoader::RaiseStartEvents(unsigned flags)
{
    CGame& game = m_game;
    const bool campaign = game.InCampaign();
    LoadingProgressHandler progress;
    ShowLoading(true);
    if (game.m_actionWorld)
        game.m_actionWorld->SetCurrent();
    static ScriptEvent onStart("OnStart");
    onStart.Raise(game.m_script, campaign ? 1 : 0);
    NoteStartEvent("OnStart");
    ReportProgress();
    if (campaign) {
        if (!RaiseCampaignWorldLoaded())
            return false;
        if (game.m_newGamePending)
            game.BeginNewGame();
    }
    if (!game.IsClient() && game.m_actionWorld)
        RaiseEntityLoads(flags);
    ShowLoading(false);
    return true;
}

bool ActionWorldLoader::RaiseCampaignWorldLoaded()
{
    CGame& game = m_game;
    qlr::Instance* islandEntity =
        game.m_gameState == 1 || !game.m_currentIsland ? nullptr : game.m_currentIsland->GetEntity();
    const bool go = CampaignEvents::OnAfterWorldLoad(islandEntity);
    NoteStartEvent("OnAfterWorldLoad");
    ReportProgress();
    if (go)
        return true;
    if (UIManager* ui = GetUIManager())
        ui->ReturnToMenu();
    ShowLoading(false);
    return false;
}

void ActionWorldLoader::RaiseEntityLoads(unsigned flags)
{
    CGame& game = m_game;
    game.m_actionWorld->SetCurrent();
    UIManager* ui = GetUIManager();
    const bool ready = ui && ui->IsLoadingScreenReady();
    if (ready) {
        ui->SetFade(1.0f);
        game.FadeIn(200.0f);
    }
    // Each named game entity, in the order the world made them: the
    // world's entity file names them.
    static ScriptEvent onLoad("OnLoad");
    qlr::Entity* worldEntity = game.m_actionWorld->GetWorldEntity();
    unsigned gameEntities = 0;
    unsigned parts = 0;
    unsigned placedParts = 0;
    std::set<int> partRows;
    for (qlr::Entity* it = boundclass::GameEntity ? game.m_actionWorld->GetNextEntity(nullptr, boundclass::GameEntity)
                                                   : nullptr;
         it; it = game.m_actionWorld->GetNextEntity(it, boundclass::GameEntity)) {
        ++gameEntities;
        auto* entity = static_cast<game::GameEntity*>(it);
        // The parts the world's file placed carry its identifiers; the
        // impact manager's pooled pieces have none.
        if (const auto* part = dynamic_cast<const game::CPart*>(entity)) {
            ++parts;
            if (part->GetID() != 0) {
                ++placedParts;
                if (const CComponentTemplate* row = part->GetComponentStyle())
                    partRows.insert(row->ID);
            }
        }
        const char* name = entity->GetName();
        if (it != worldEntity && name && *name && entity->WantsActivation()) {
            onLoad.Raise(entity, static_cast<qlr::Instance*>(worldEntity));
            NoteStartEvent("OnLoad");
            ReportProgress();
        }
    }
    qlr::LogSeamF(0, "World %s: %u game entities", game.m_requestedWorld.c_str(), gameEntities);
    std::string rows;
    for (int id : partRows) {
        char number[16];
        std::snprintf(number, sizeof number, " %d", id);
        rows += number;
    }
    qlr::LogSeamF(0, "World %s: %u parts placed (Component rows%s), %u in all", game.m_requestedWorld.c_str(),
                  placedParts, rows.empty() ? " none" : rows.c_str(), parts);
    if (game.m_cutscenes)
        game.m_cutscenes->InitPoints(game.m_actionWorld);
    if (!(flags & CGame::RequestCutscene))
        if (Achievements* achievements = GetAchievements())
            achievements->StartMission();
    if (!ready && ui)
        ui->SetFade(0.0f);
    if (GameApplication* application = GetGameApplication())
        application->BeginLoadingState();
}

void ActionWorldLoader::ReadyPlayersUnits(unsigned flags)
{
    CGame& game = m_game;
    if (game.m_loadingGame || !game.m_actionWorld || !game.m_actionWorld->GetWorldEntity())
        return;
    for (unsigned i = 0; i < game.m_playerCount; ++i) {
        game.m_players[i]->ReadyUnits();
        ReportProgress();
    }
    static ScriptEvent onAfterLoad("OnAfterLoad");
    if (!(flags & CGame::LoadRestore)) {
        onAfterLoad.Raise(game.m_actionWorld->GetWorldEntity());
        NoteStartEvent("OnAfterLoad");
    }
}

void ActionWorldLoader::FinishActivation(unsigned flags)
{
    CGame& game = m_game;
    if (Hud* hud = game.GetScreenHud())
        hud->ShowMultiplayerStats();
    game.m_lastWorld = game.m_requestedWorld;
    game.m_requestedWorld.clear();
    if (StrategicView* labels = game.GetScreenInterface())
        labels->MarkIslandLabelsDirty();
    if (!game.m_loadingGame) {
        game.m_persistent->RestoreOnEnter();
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->UpdateIslandOwner();
        for (unsigned i = 0; i < game.m_playerCount; ++i)
            game.m_players[i]->RefreshIslandLinks();
    }
    if ((flags & CGame::LoadAutoSave) && (flags & CGame::LoadStartCamera))
        game.RequestAutoSave("", true);
    // The start events made the sides' strategic AIs: their experts join
    // the world's AI beside the sides' tactics managers.
    m_sideTactics.Register(game);
    m_sideExperts.Register(game);
    LogAIPlayers();
}

void ActionWorldLoader::LogAIPlayers() const
{
    const tideai::AIManager* worldAI = tideai::AIManager::GetInstance();
    for (unsigned i = 0; i < m_game.m_playerCount; ++i) {
        const VHPlayer* player = m_game.m_players[i];
        if (!player || !player->GetAI())
            continue;
        const qlr::Instance* tactics = m_game.GetTactic(player);
        const qlr::Class* cls = tactics ? tactics->GetClass() : nullptr;
        const StrategicAI* strategic = player->GetStrategicAI();
        unsigned groups = 0;
        if (worldAI)
            for (const tideai::AIFightGroupFace* face : worldAI->GetFightGroups()) {
                const auto* group = dynamic_cast<const FightGroupBase*>(face);
                if (!group)
                    continue;
                for (const Object* member : group->GetMembers())
                    if (member && member->GetPlayer() &&
                        member->GetPlayer() == static_cast<const qlr::Instance*>(player->GetAIPlayer())) {
                        ++groups;
                        break;
                    }
            }
        qlr::LogSeamF(0, "AI player %u: tactics manager %s, %u experts, %u fight groups", player->GetID(),
                      cls && cls->GetName() ? cls->GetName() : "none", strategic ? strategic->GetAdvisorCount() : 0u,
                      groups);
    }
}

bool ActionWorldLoader::WorldActionLoad(unsigned flags, bool showMap)
{
    CGame& game = m_game;
    TimedSection timed("CGame::WorldActionLoad");
    LoadingProgressHandler progress;
    ShowLoading(true);
    if (!game.m_loadingGame)
        game.m_missionTime = 0.0f;
    if (!(flags & CGame::LoadSessionStart))
        m_worldLoadInProgress = true;
    game.UpdateWorldRendering();
    EntityDataJob job(game.m_requestedWorld);
    // A world that cannot be had says so once, with the reason.
    if (!RunBusyJob(job, nullptr))
        EntityDataJob::Report(game.m_requestedWorld, job.Reason());
    const bool activated = job.m_data && GameActionActivate(job.m_data, flags);
    if (job.m_data)
        job.m_data->Release();
    if (!activated) {
        m_worldLoadInProgress = false;
        game.UpdateWorldRendering();
        ShowLoading(false);
        return false;
    }
    game.UpdateWorldRendering();
    if (!(flags & CGame::LoadSessionStart)) {
        game.SetMapShown(showMap);
        if (game.m_strategicView)
            game.m_strategicView->ShowMap(showMap);
        // The environment follows the view the world is shown in, as a
        // switch of the view sets it (a saved game's load switches).
        if (EnvironmentManager* environment = !game.m_loadingGame ? GetEnvironmentManager() : nullptr)
            environment->SetMode(showMap ? EnvironmentManager::ModeMap : EnvironmentManager::ModeAction);
    }
    if (ImpactManager* impacts = GetImpactManager()) {
        impacts->CreateWorldPools();
        impacts->SetView(&m_impactView);
    }
    ShowLoading(false);
    m_worldLoadInProgress = false;
    return true;
}

void ActionWorldLoader::PrepareSides()
{
    CGame& game = m_game;
    // The sides' unit records come from the data's content rows once; they
    // outlive the worlds their units live in.
    const std::vector<VHPlayer::ContentRow> contentRows = VHPlayer::ReadContentRows(DataTemplateStore::GetInstance());
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        if (game.m_players[i]->GetAssemblyCount() == 0) {
            game.m_players[i]->BuildAssemblies(contentRows);
            qlr::LogSeamF(0, "unit list of player %s: %u records from %zu unit rows (%s)",
                          game.m_players[i]->GetName().c_str(), game.m_players[i]->GetAssemblyCount(),
                          contentRows.size(), game.m_players[i]->DescribeUnitList().c_str());
        }
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        game.m_players[i]->PrepareStatistics();
}

bool ActionWorldLoader::GameActionActivate(qlr::EntityData* data, unsigned flags)
{
    CGame& game = m_game;
    TimedSection timed("CGame::GameActionActivate");
    m_gameActionActive = true;
    PrepareSides();
    if (!game.m_actionWorld) {
        game.m_actionWorld = qlr::g_pWorldManager ? qlr::g_pWorldManager->CreateWorld(
                                                        qlr::CStr("ActionWorld"), qlr::CStr(game.m_requestedWorld.c_str()))
                                                  : nullptr;
        if (!game.m_actionWorld)
            return false;
        game.m_actionWorld->SetListenerScene(0);
        game::FightTally::Current().Reset();
    }
    if (!game.m_loadingGame && game.InCampaign()) {
        qlr::Instance* islandEntity =
            game.m_gameState == 1 || !game.m_currentIsland ? nullptr : game.m_currentIsland->GetEntity();
        CampaignEvents::OnBeforeWorldLoad(islandEntity);
        NoteStartEvent("OnBeforeWorldLoad");
    }
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment && !environment->IsGameWorldPrepared(game.m_actionWorld))
        environment->PrepareGameWorld(game.m_actionWorld);
    game.m_actionWorld->SetCurrent();
    // A network session's replicated objects are made in the world's
    // script module, and its game mode is chosen before the world loads.
    Framework* framework = game.HasNetHost() ? GetFramework() : nullptr;
    if (game.HasNetHost()) {
        if (GameNetwork* network = GetGameNetwork())
            network->SetWorldScriptModule(game.m_actionWorld->GetScriptModule());
        if (framework && !framework->InitMultiplayerMode())
            qlr::LogSeamF(3, "No multiplayer game mode for mode %d", framework->m_selectedMode);
    }
    // The world's AI manager is there before the world's units register
    // their AI objects with it.
    if (AIManager* ai = GetAIManager())
        ai->ActivateWorld(game.m_actionWorld);
    if (!LoadWorldEntities(data, environment))
        return false;
    SpawnSideCarriers();
    BuildNavigation(flags);
    GameEntityActivate(data, game.m_actionWorld, true, !game.IsClient());
    if (AIManager* ai = GetAIManager(); ai && !game.IsClient() && !game.m_loadingGame) {
        TimedSection gameData("AI::LoadGameDataFromWorld");
        ai->LoadGameDataFromWorld(game.m_actionWorld);
    }
    ShowLoadedWorld(flags, environment);
    // The match begins once the world is up.
    if (framework)
        framework->StartMultiplayerMode();
    return true;
}

bool ActionWorldLoader::LoadWorldEntities(qlr::EntityData* data, EnvironmentManager* environment)
{
    CGame& game = m_game;
    // What the world's entities will show is being loaded before the world
    // makes them.
    if (data)
        CGame::PrepareEntitySources(*data);
    // The water entity leaves the physics the load replaces.
    m_water.Detach();
    if (!game.m_actionWorld->Load(qlr::CStr(game.m_requestedWorld.c_str()), data, true)) {
        EntityDataJob::Report(game.m_requestedWorld, EntityDataJob::Unbuilt);
        return false;
    }
    game.m_worldActive = true;
    WorldEnvironment::PrepareSky(game.m_actionWorld);
    if (data) {
        const unsigned at = data->FindEntityByClass(0, qlr::CStr("World"));
        WorldEnvironment::PrepareWater(game.m_actionWorld, at == 0xFFFFFFFFu ? nullptr : data->GetEntity(at));
    }
    // The water entity is there before the world's units take their bodies.
    m_water.Attach(game.m_actionWorld);
    if (environment)
        environment->AfterWorldLoad(game.m_actionWorld);
    return true;
}

void ActionWorldLoader::SpawnSideCarriers()
{
    CGame& game = m_game;
    qlr::BaseWorld* world = game.m_actionWorld;
    if (!world || !boundclass::DockPoint || game.m_loadingGame || game.IsClient() || game.m_gameState == 1)
        return;
    qlr::Instance* island = game.m_currentIsland ? game.m_currentIsland->GetEntity() : nullptr;
    for (unsigned i = 0; i < game.m_playerCount; ++i) {
        VHPlayer* player = game.m_players[i];
        const game::EntityBasic* record = player ? player->GetAssembly(0) : nullptr;
        if (!record || !record->IsCarrier() || record->GetEntity() || player->IsNeutral() ||
            player->GetSwitch(VHPlayer::SwitchCarrierSpawned))
            continue;
        // The dock points count the sides from 1, as the game does.
        for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::DockPoint); it;
             it = world->GetNextEntity(it, boundclass::DockPoint))
            if (const auto* dock = dynamic_cast<game::DockPoint*>(it); dock && dock->GetDockPlayer() == int(i)) {
                player->SpawnCarrier(island, it, false);
                auto* carrier = dynamic_cast<game::GameEntity*>(record->GetEntity());
                if (carrier && !dock->GetCarrierName().empty())
                    carrier->Rename(dock->GetCarrierName().c_str());
                if (carrier) {
                    const qlr::Vector3 at = carrier->GetOrigin();
                    const char* name = carrier->GetName() ? carrier->GetName() : "";
                    qlr::LogSeamF(0, "Carrier of %s spawned from its record at its dock point (%.1f, %.1f)%s%s",
                                  player->GetName().c_str(), at.x, at.y, *name ? ", named " : "", name);
                }
                break;
            }
    }
}

void ActionWorldLoader::BuildNavigation(unsigned flags)
{
    AIManager* ai = GetAIManager();
    if (!ai)
        return;
    TimedSection initAI("CGame::GameActionActivate - InitAI");
    const std::uint64_t start = qlr::Timer::GetTicks();
    std::vector<const Player*> sides;
    for (unsigned i = 0; i < m_game.m_playerCount; ++i)
        if (const VHPlayer* player = m_game.m_players[i])
            sides.push_back(player->GetAIPlayer());
    NavigationJob navigation(*ai, m_game.m_actionWorld, std::move(sides));
    const bool navigated = RunBusyJob(navigation, nullptr);
    // Every side with an AI side gets its AI player, under which its tactics
    // register (CGame::AddTactic).
    if (navigated)
        for (unsigned i = 0; i < m_game.m_playerCount; ++i)
            if (VHPlayer* player = m_game.m_players[i]; player && player->GetAIPlayer() && !player->GetAI())
                player->CreateAIPlayer();
    // Each of them gets its tactics manager from the AI script.
    if (navigated)
        m_sideTactics.Register(m_game);
    if (navigated && !(flags & CGame::LoadRestore)) {
        PathMeshJob meshes(*ai, m_game.m_actionWorld);
        RunBusyJob(meshes, nullptr);
    }
    // The set-up's jobs, told with their time (for the developers; it runs
    // once per world).
    qlr::LogSeamF(0, "AI set-up: %.0f ms%s", qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - start, 1000),
                  navigated ? "" : ", the navigation failed");
}

void ActionWorldLoader::ShowLoadedWorld(unsigned flags, EnvironmentManager* environment)
{
    CGame& game = m_game;
    if (game.m_hud)
        game.m_hud->ShowMainWorld(game.m_actionWorld);
    WorldDraws::Begin();
    if (environment)
        environment->AfterWorldDisplay(game.m_actionWorld);
    // The sides' start units, then each side's carrier with its units put
    // back and the units it may rebuild from its hold.
    if (!game.m_loadingGame && game.m_gameState != 1)
        for (unsigned i = 0; i < game.m_playerCount; ++i) {
            game.m_players[i]->SpawnStartUnits();
            game.m_players[i]->RestoreCarrier();
            game.m_players[i]->RebuildDestroyedUnits();
        }
    if (!game.m_currentCamera && (!game.m_loadingGame || (flags & CGame::LoadStartCamera)) && game.m_playerController) {
        const qlr::AAB& box = game.m_actionWorld->GetBoundBox();
        // Over the middle of the world's box, 3200 units up (z is up).
        const qlr::Vector3 centre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 3200.0f);
        game.m_currentCamera = game.m_playerController->CreateStartCamera(
            game.m_actionWorld, centre, game.m_controlledPlayer ? game.m_controlledPlayer->GetCarrier() : nullptr);
    }
}

void ActionWorldLoader::GameEntityActivate(qlr::EntityData*, qlr::BaseWorld* world, bool init, bool progress)
{
    CGame& game = m_game;
    TimedSection timed(init ? "CGame::GameEntityActivate(init)" : "CGame::GameEntityActivate(deinit)");
    const bool campaign = game.InCampaign();
    if (init && campaign && game.m_currentIsland) {
        CampaignEvents::OnProcessWorldLoad(
            game.m_gameState == 1 ? -1 : game.FindIslandIndex(game.m_currentIsland->GetName().c_str()));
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
            if (init && !campaign && game.m_currentIsland) {
                if (boundclass::DockPoint && entity->InstanceOf(boundclass::DockPoint))
                    game.m_currentIsland->AddDockPoint(game.Action2Strategy(entity->GetPosition()));
                else if (boundclass::KeyPoint && entity->InstanceOf(boundclass::KeyPoint))
                    game.m_currentIsland->AddKeyPoint(entity->GetPosition());
            }
        }
    }
    if (!game.IsClient()) {
        for (size_t i = game.m_trackedEntities.size(); i-- > 0;) {
            game::GameEntity* entity = game.m_trackedEntities[i];
            const bool stays = init && entity->WantsActivation() && !(game.IsServer() && entity->KeepsOnServer());
            if (stays) {
                if (entity->IsDeactivated())
                    entity->Activate();
            } else {
                entity->Deactivate();
                if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity))
                    interactive->DestroyAI();
                game.UntrackEntity(entity);
            }
            if ((init || progress) && world)
                world->Progress(0, false);
        }
    }
    if (!init)
        game.ClearTracked();
}

void ActionWorldLoader::LogWorldSteps()
{
    // A world whose load failed ran no steps: nothing to tell of it.
    const WorldEnvironment::Counts steps = WorldEnvironment::TakeCounts(true);
    if (!m_game.m_lastWorld.empty()) {
        qlr::LogSeamF(0, "World %s: weather %u steps over %.1f s, sky %u updates%s%s, water %u updates",
                      m_game.m_lastWorld.c_str(), steps.weatherSteps, steps.weatherMs * 0.001, steps.skyUpdates,
                      steps.lensFlares ? " with the lens flares of " : "",
                      steps.lensFlares ? WorldEnvironment::LensFlareMaterial : "", steps.waterUpdates);
        qlr::LogSeamF(0, "World %s drawn: %s", m_game.m_lastWorld.c_str(),
                      WorldDraws::Describe(m_game.m_actionWorld, WorldDraws::Since()).c_str());
    }
}

void ActionWorldLoader::DestroyWorld()
{
    CGame& game = m_game;
    char name[320];
    std::snprintf(name, sizeof name, "CGame::DestroyWorld(\"%s\")", game.m_actionWorld ? game.m_lastWorld.c_str() : "");
    TimedSection timed(name);
    game.m_destroyingWorld = true;
    if (game.m_actionWorld)
        LogWorldSteps();
    if (game.m_cutscenes)
        game.m_cutscenes->StopAll();
    if (game.m_hud)
        game.m_hud->StopDialog();
    Hud* hud = game.GetScreenHud();
    if (hud)
        hud->StopSubtitle();
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment) {
        environment->SetMode(EnvironmentManager::ModeLeaveWorld);
        environment->ClearWeather();
        environment->StopRadio();
        environment->ReleaseSoundEnvironment();
    }
    if (!game.m_loadingGame && hud)
        hud->ResetHUD();
    game.m_worldActive = false;
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        game.m_players[i]->DropCarrierLinks();
    if (game.m_playerController)
        game.m_playerController->ClearTarget();
    game.m_currentCamera = nullptr;
    if (m_spawner)
        m_spawner->Clear(game);
    if (game.m_actionWorld)
        GameEntityActivate(nullptr, game.m_actionWorld, false, false);
    // Without a world no entity is left to track.
    game.ClearTracked();
    m_sideTactics.Release();
    m_sideExperts.Release();
    game.m_tactics.clear();
    if (game.m_islandForces)
        game.m_islandForces->Clear();
    if (game.m_hud)
        game.m_hud->ShowMainWorld(nullptr);
    if (environment && game.m_actionWorld)
        environment->ClearWorldEventHandler(game.m_actionWorld);
    if (ImpactManager* impacts = GetImpactManager()) {
        impacts->SetView(nullptr);
        impacts->ReleaseWorldPools();
    }
    for (unsigned i = 0; i < game.m_playerCount; ++i)
        game.m_players[i]->ReleaseStatistics();
    game.m_worldObjects.Clear();
    m_water.Detach();
    {
        LoadingProgressHandler progress;
        CGame::ReleaseWorld(game.m_actionWorld);
    }
    if (m_spawner) {
        m_spawner->ReleasePlayers(game);
        m_spawner.reset();
    }
    if (AIManager* ai = GetAIManager())
        ai->ResetWorldGlobals();
    game.ClearAutoSave();
    game.m_frameCounter = 0;
    m_gameActionActive = false;
    game.m_destroyingWorld = false;
}
