// The session's start: the menu world behind the main menu, a new game with
// its strategy world, islands and players, the strategic layer's
// activation, and the processing of a requested world.
#include <cstring>
#include <strings.h>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/World/WorldEnvironment.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Session/EntityDataJob.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/PlayerController.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "ZeveDed/Shell/StrategicData.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "input/qlr_inputdevice.h"
#include "shell/qlr_engine.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/WorldEntityByName.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/StrategyMap/StrategyWorld.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControl.h"
#include "script/qlr_scriptclass.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"
#include "world/qlr_worldmanager.h"

namespace {

constexpr const char* kMenuBackgroundLayout = "gui/layouts/mainmenu_background.layout";
constexpr const char* kMenuMusic = "music/menumusic";
constexpr const char* kInstantMissionLine = "This map is not campaign implemented. Running Instant mission instead.";

// A world of the class, its script module (when the class has one) named
// after the world's file.
qlr::BaseWorld* CreateSessionWorld(const char* className, const std::string& file)
{
    return qlr::g_pWorldManager ? qlr::g_pWorldManager->CreateWorld(qlr::CStr(className), qlr::CStr(file.c_str()))
                                : nullptr;
}

// The world's entities from its file, read as a busy job that lasts at least
// minimumMs; a file that cannot be read or loaded is logged with the reason.
bool LoadWorldEntities(qlr::BaseWorld* world, const std::string& file, unsigned minimumMs)
{
    EntityDataJob job(file);
    job.m_minimumMs = minimumMs;
    if (!RunBusyJob(job, nullptr)) {
        EntityDataJob::Report(file, job.Reason());
        return false;
    }
    world->SetCurrent();
    const bool loaded = world->Load(qlr::CStr(file.c_str()), job.m_data, true);
    job.m_data->Release();
    if (!loaded)
        EntityDataJob::Report(file, EntityDataJob::Unbuilt);
    return loaded;
}

} // namespace

bool CGame::InCampaign() const
{
    const CGameManager* manager = GetGameManager();
    return manager && manager->InCampaign() && GetCampaign() != nullptr;
}

void CGame::ReleaseWorld(qlr::BaseWorld*& world)
{
    if (!world)
        return;
    qlr::BaseWorld* gone = world;
    world = nullptr;
    if (qlr::BaseWorld::Current() == gone)
        qlr::BaseWorld::MakeCurrent(nullptr);
    gone->UnloadEntities();
    gone->Cleanup();
    gone->Release();
}

qlr::Entity* CGame::FindWorldEntity(qlr::BaseWorld* world, const char* name)
{
    return FindWorldEntityByName(world, name);
}

bool CGame::LoadMenuWorld()
{
    if (m_menuWorld)
        return false;
    m_gameOverState = 0;
    m_loadingMenuWorld = true;
    qlr::BaseWorld* world = CreateSessionWorld("ActionWorld", m_menuWorldFile);
    if (!world) {
        m_loadingMenuWorld = false;
        return false;
    }
    world->SetListenerScene(2);
    if (!LoadWorldEntities(world, m_menuWorldFile, 1000)) {
        ReleaseWorld(world);
        m_loadingMenuWorld = false;
        return false;
    }
    m_menuWorld = world;
    WorldEnvironment::PrepareSky(world);
    world->SetCurrent();
    if (m_playerController)
        m_playerController->SetViewTarget(PlayerController::ViewNone);
    if (qlr::Engine* engine = qlr::GetEngine())
        if (auto* input = dynamic_cast<qlr::InputDevice*>(engine->GetInputDevice()))
            input->SetPlayerMask(-1);
    if (EnvironmentManager* environment = GetEnvironmentManager()) {
        environment->SetUpMenuPostProcess(world);
        if (!environment->IsGameWorldPrepared(world))
            environment->PrepareGameWorld(world);
    }
    m_menuCutscenePoint = FindWorldEntity(world, "Cutscene1");
    if (m_menuCutscenePoint) {
        if (!m_cutscenes || !m_cutscenes->StartLooped(m_menuCutscenePoint))
            m_menuCutscenePoint = nullptr;
        else if (m_gameView && !m_gameView->IsLoaded())
            m_gameView->Load();
    }
    UIManager* ui = GetUIManager();
    m_menuBackground = ui && ui->LoadMenuBackground(kMenuBackgroundLayout);
    if (MusicPlayer* music = GetMusicPlayer())
        music->Play(kMenuMusic, 0.0f, 300.0f, 4, true);
    GameApplication* application = GetGameApplication();
    if (application)
        application->OnActivate(true);
    m_loadingMenuWorld = false;
    if (application)
        application->BeginLoadingState();
    if (Framework* framework = GetFramework())
        framework->m_menuWorldLoaded = true;
    return true;
}

void CGame::UnloadMenuWorld()
{
    if (m_menuCutscenePoint && m_cutscenes)
        m_cutscenes->Stop(m_menuCutscenePoint);
    m_menuCutscenePoint = nullptr;
    if (m_menuBackground) {
        if (UIManager* ui = GetUIManager())
            ui->DestroyMenuBackground();
        m_menuBackground = false;
    }
    if (m_menuWorld && m_gameView)
        m_gameView->SetWorld("MainMenu", nullptr, 0);
    ReleaseWorld(m_menuWorld);
    MusicPlayer* music = GetMusicPlayer();
    if (music && music->IsPlaying())
        music->Stop(0.0f);
}

void CGame::OpenInGameMenu()
{
    m_inGameMenuOpen = true;
    if (UIManager* ui = GetUIManager())
        ui->ShowMainMenu();
}

void CGame::CloseInGameMenu()
{
    m_inGameMenuOpen = false;
    if (UIManager* ui = GetUIManager())
        ui->HideMainMenu();
}

bool CGame::HideMainMenu()
{
    UIManager* ui = GetUIManager();
    if (!ui || !ui->IsMainMenuOpen())
        return false;
    CloseInGameMenu();
    return true;
}

void CGame::EnterMainMenu()
{
    if (m_playerController)
        m_playerController->SetViewTarget(PlayerController::ViewNone);
    OpenInGameMenu();
    if (UIManager* ui = GetUIManager())
        ui->FadeIn(1.0f);
    TimeWarp(false, false);
    if (EnvironmentManager* environment = GetEnvironmentManager(); environment && m_menuWorld)
        environment->SetUpMenuPostProcess(m_menuWorld);
    if (m_gameView) {
        m_gameView->SetWorld("MainMenu", m_menuWorld, 3);
        m_gameView->ShowMainMenu(true);
    }
    m_mainMenuShown = true;
}

void CGame::LeaveMainMenu()
{
    CloseInGameMenu();
    if (m_gameView)
        m_gameView->ShowMainMenu(false);
    m_mainMenuShown = false;
}

int CGame::FindIslandIndexByWorld(const std::string& world) const
{
    for (size_t i = 0; !world.empty() && i < m_islands.size(); ++i) {
        const IslandModel* island = m_islands[i];
        const std::string& own = island->HasCustomWorld() && !island->GetCustomWorld().empty()
                                     ? island->GetCustomWorld()
                                     : island->GetWorld();
        if (strcasecmp(own.c_str(), world.c_str()) == 0)
            return int(i);
    }
    return -1;
}

void CGame::EndCampaignForInstantMission(const std::string& world)
{
    qlr::LogSeamF(0, "%s", kInstantMissionLine);
    if (CGameManager* manager = GetGameManager())
        manager->CancelCampaign();
    ForceStandaloneIsland(world.c_str());
}

void CGame::ReadIslandData()
{
    const GameParts& parts = GetGameParts();
    std::unique_ptr<StrategicData> data(parts.createStrategicData ? parts.createStrategicData() : nullptr);
    if (!data)
        return;
    std::vector<IslandShape> shapes;
    std::string error;
    const StrategicData::Result result = data->ReadIslands(m_strategyWorldFile.c_str(), shapes, error);
    if (result == StrategicData::Result::Missing)
        return;
    if (result == StrategicData::Result::Read && ApplyIslandData(shapes, error))
        return;
    qlr::LogSeamF(0, "!!! Island data of %s not used: %s", m_strategyWorldFile.c_str(), error.c_str());
}

bool CGame::ApplyIslandData(const std::vector<IslandShape>& shapes, std::string& error)
{
    // Every name is checked before any island changes.
    std::vector<int> numbers;
    for (const IslandShape& shape : shapes) {
        const int number = FindIslandIndex(shape.name.c_str());
        if (number < 0) {
            error = "island " + shape.name + " is not in the strategy world";
            return false;
        }
        for (const std::string& link : shape.links)
            if (FindIslandIndex(link.c_str()) < 0) {
                error = "island " + link + " is not in the strategy world";
                return false;
            }
        numbers.push_back(number);
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        IslandModel* island = GetIsland(numbers[i]);
        island->SetRadius(shapes[i].radius);
        island->SetAreaSize(shapes[i].areaSize);
        for (const qlr::Vector2& dock : shapes[i].docks)
            island->AddDockPoint(qlr::Vector3(dock.x, dock.y, 0.0f));
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        for (const std::string& link : shapes[i].links)
            CreateIslandLinkByIndex(numbers[i], FindIslandIndex(link.c_str()));
    return true;
}

void CGame::CollectIslands(qlr::BaseWorld* world)
{
    // Each island entity of the strategy world is one island; its name is
    // its template's, whose world the island plays.
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CIslandTemplateList* templates = store ? store->GetIslandList() : nullptr;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, boundclass::IslandModel); entity;
         entity = world->GetNextEntity(entity, boundclass::IslandModel)) {
        auto* model = static_cast<game::IslandModel*>(entity);
        const char* name = model->GetName();
        std::string worldFile;
        if (templates)
            for (const CIslandTemplate* record : templates->GetRecords())
                if (record && strcasecmp(record->Name.c_str(), name ? name : "") == 0)
                    worldFile = record->WorldFile;
        auto island = std::make_unique<IslandModel>(name, name, worldFile.c_str());
        island->SetPosition(model->GetPosition());
        island->SetEntity(model);
        AddIsland(island.get());
        m_ownIslands.push_back(std::move(island));
    }
}

bool CGame::StartNewGame()
{
    GetSessionTables().PreloadSession(DataTemplateStore::GetInstance(), &CGame::LoadSoundSet);
    m_controlMode = ControlModeFull;
    m_newGameStarted = true;
    Framework* framework = GetFramework();
    if (!HasNetHost() && GetGameManager() && GetGameManager()->InCampaign() && framework &&
        !framework->InitCampaign())
        return false;
    if (framework && framework->InitTeleControl()) {
        qlr::Instance* teleControl = GetTeleControl();
        const qlr::Class* cls = teleControl->GetClass();
        qlr::LogSeamF(0, "Tele-control: the game script made its %s object%s", cls ? cls->GetName() : "unnamed",
                      VHTeleControl::From(teleControl) ? "" : ", which is no VHTeleControl");
    }
    ClearIslands();
    m_ownIslands.clear();
    m_subsystems.carrierOrders.ClearCarrierOrder(true, false);
    AddPlayer("Neutral", 0xff546750u, 0xff546750u, 0xffffffffu);
    if (!qlr::g_pWorldManager || !qlr::g_pEntityManager)
        return false;
    // Read on this thread, as the busy job would read it.
    EntityDataJob read(m_strategyWorldFile);
    if (!read.DoWork(nullptr)) {
        EntityDataJob::Report(m_strategyWorldFile, read.Reason());
        return false;
    }
    qlr::EntityData* data = read.m_data;
    qlr::BaseWorld* world = CreateSessionWorld("StrategyWorld", m_strategyWorldFile);
    if (!world) {
        data->Release();
        return false;
    }
    world->EnableBackgroundPreserve(true);
    world->SetCurrent();
    const bool loaded = world->Load(qlr::CStr(m_strategyWorldFile.c_str()), data, false);
    data->Release();
    if (!loaded) {
        EntityDataJob::Report(m_strategyWorldFile, EntityDataJob::Unbuilt);
        ReleaseWorld(world);
        return false;
    }
    CollectIslands(world);
    if ((m_requestFlags & RequestCampaign) && !m_requestedWorld.empty() &&
        FindIslandIndexByWorld(m_requestedWorld) < 0)
        EndCampaignForInstantMission(m_requestedWorld);
    m_strategyWorld = world;
    CreateStrategyGrid();
    ReadIslandData();
    m_subsystems.islandRegions.Build(m_islands);
    if (const VoronoiGenerator* regions = m_subsystems.islandRegions.GetGenerator())
        qlr::LogSeamF(0, "Island regions: %d cells for %d islands", regions->GetCellCount(), GetNumIslands());
    const CGameManager* manager = GetGameManager();
    if (!m_loadingGame && !(manager && manager->IsLoading())) {
        CampaignEvents::OnStrategyMapCreate();
        CampaignEvents::OnStrategyMapInit();
    }
    CreatePlayers();
    if (auto* map = dynamic_cast<strategymap::StrategyWorld*>(world))
        map->Init();
    // The sides' networks are counted once the game runs.
    MarkStrategyDirty();
    if (m_gameView && !m_gameView->IsLoaded())
        m_gameView->Load();
    qlr::LogSeamF(0, "New game: %u players, %d islands in %s", m_playerCount, GetNumIslands(),
                  m_strategyWorldFile.c_str());
    return true;
}

bool CGame::InitStrategic()
{
    if (!LoadBridgeWorld())
        return false;
    SetNoiseAlpha(MapNoiseAlpha);
    if (m_gameView)
        m_gameView->SetWorld("Map", m_strategyWorld, 0);
    // The map shows through the strategy world's camera.
    if (m_strategyWorld && !m_subsystems.cameras.CreateStrategyCamera(m_strategyWorld))
        qlr::LogSeamF(3, "!!! The strategy world has no strategy camera: the StrategyCamera class is not bound");
    CreateStrategySea();
    return !m_strategicView || m_strategicView->Init(m_bridgeWorldFile.c_str());
}

bool CGame::LoadBridgeWorld()
{
    // One control room for the session: a second strategic start keeps it.
    if (m_bridgeWorld)
        return true;
    qlr::BaseWorld* world = CreateSessionWorld("BridgeWorld", "");
    if (!world)
        return false;
    world->SetListenerScene(1);
    world->EnableBackgroundPreserve(true);
    if (!LoadWorldEntities(world, m_bridgeWorldFile, 0)) {
        ReleaseWorld(world);
        return false;
    }
    m_bridgeWorld = world;
    world->SetName("Bridge");
    world->SetCurrent();
    if (m_gameView)
        m_gameView->SetWorld("Bridge", world, 2);
    // The control room's film grain (its material held for the flicker:
    // the one reference FindMaterial gives, which the session reset gives
    // back) and depth of field.
    if (qlr::PostProcessManagerBase* effects = qlr::PostProcessManagerBase::GetCurrent()) {
        if (GameWorldManager::AttachEffect(world, effects, 5, "FilmGrainEffect", "postprocess/filmgrainHUD", -5, true))
            if (qlr::MaterialSystem* materials = qlr::GetMaterialSystem())
                m_bridgeNoiseMaterial = materials->FindMaterial(qlr::CStr("postprocess/filmgrainHUD"));
        GameWorldManager::AttachEffect(world, effects, 1, "DepthOfFieldEffect", "postprocess/depthoffieldHUD", -5, true);
    }
    return true;
}

namespace {

qlr::Instance* IslandOfWorld(const std::vector<IslandModel*>& islands, const char* world)
{
    for (const IslandModel* island : islands)
        if (world && strcasecmp(island->GetWorld().c_str(), world) == 0)
            return island->GetEntity();
    return nullptr;
}

} // namespace

bool CGame::EnterCampaign(const char* world, bool menuStart)
{
    return CampaignEvents::OnEnterCampaign(menuStart ? nullptr : IslandOfWorld(m_islands, world));
}

bool CGame::ActivateCampaign(const char* world, bool menuStart)
{
    return CampaignEvents::OnActivateCampaign(menuStart ? nullptr : IslandOfWorld(m_islands, world));
}

bool CGame::ActivateStrategic()
{
    if (m_hud)
        m_hud->SetStrategicMode(2);
    if (m_strategyWorld)
        m_strategyWorld->SetCurrent();
    m_islandTelemetry.clear();
    for (size_t i = 0; i < m_islands.size(); ++i) {
        IslandModel* island = m_islands[i];
        if (!island->IsEnabledInGame())
            continue;
        m_islandTelemetry.push_back(island);
        island->RegisterIndex(int(i));
    }
    if (m_hud) {
        m_ownTimeWarp.reset(m_hud->CreateTimeWarp());
        SetTimeWarpController(m_ownTimeWarp.get());
    }
    InitIslandMaps();
    const CGameManager* manager = GetGameManager();
    if (!(manager && manager->IsLoading()) && m_strategicView)
        m_strategicView->SetUpMap();
    if (InCampaign())
        CampaignEvents::OnCreateStrategic();
    if (StrategicView* labels = GetScreenInterface())
        labels->ShowIslandLabels(true);
    if (GameApplication* application = GetGameApplication())
        application->OnActivate(true);
    return true;
}

bool CGame::ProcessWorldRequest()
{
    if (m_requestFlags == 0)
        return true;
    bool result = true;
    if (!m_requestedWorld.empty()) {
        int index = FindIslandIndexByWorld(m_requestedWorld);
        if (index < 0) {
            if (m_requestFlags == RequestCampaign)
                EndCampaignForInstantMission(m_requestedWorld);
            if (qlr::Instance* chosen = CampaignEvents::OnSelectDefaultWeatherIsland())
                for (size_t i = 0; index < 0 && i < m_islands.size(); ++i)
                    if (m_islands[i]->GetEntity() == chosen)
                        index = int(i);
            if (index < 0)
                index = FindIslandIndexByTemplate("Medusa");
            for (size_t i = 0; index < 0 && i < m_islands.size(); ++i)
                if (m_islands[i]->GetRegisteredIndex() >= 0)
                    index = int(i);
        }
        result = m_subsystems.worlds.LoadAndActivateWorld(index, m_requestFlags);
    }
    // The request is done, whatever became of it.
    m_requestFlags = 0;
    return result;
}

bool CGame::HostGame(const char* world)
{
    StopNetwork();
    RequestWorld(world, true);
    return StartServer();
}

bool CGame::JoinGame()
{
    StopNetwork();
    return StartClient();
}

bool CGame::ResetSession()
{
    DeleteAllPlayers();
    ClearIslands();
    m_ownIslands.clear();
    m_islandTelemetry.clear();
    // The view's widgets go first: its targets show the worlds let go here.
    if (m_gameView)
        m_gameView->Unload();
    m_subsystems.cameras.ForgetStrategyCamera();
    DeleteStrategySea();
    ReleaseWorld(m_strategyWorld);
    if (m_bridgeNoiseMaterial)
        m_bridgeNoiseMaterial->Release();
    m_bridgeNoiseMaterial = nullptr;
    ReleaseWorld(m_bridgeWorld);
    m_bridgeShown = false;
    SetTimeWarpController(nullptr);
    m_ownTimeWarp.reset();
    m_newGameStarted = false;
    m_newGamePending = false;
    m_instantMissionIsland = -1;
    m_instantMissionWorld.clear();
    m_tactics.clear();
    m_postLoadFixups.clear();
    ClearObjectives();
    m_persistent->Clear();
    m_islandImportance->Clear();
    ReleaseIslandMaps();
    // The session's preloads go with it; the next new game builds them
    // again.
    GetSessionTables().FreeSessionPreloads();
    return true;
}

void CGame::DestroyWorld()
{
    m_subsystems.worlds.DestroyWorld();
}

bool CGame::ClearSessionState()
{
    ClearWorldRequest();
    UnloadMenuWorld();
    if (Hud* hud = GetScreenHud())
        hud->ReleaseWorldView();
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
    if (Hud* hud = GetScreenHud())
        hud->ClearMessageConsole();
    if (Achievements* achievements = GetAchievements())
        achievements->HideInfo();
    m_subsystems.messageLog.Clear();
    return true;
}
