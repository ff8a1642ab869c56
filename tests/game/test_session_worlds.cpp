// The session's worlds: a requested world becomes the action world with the
// scripts' start events in their fixed order (a fresh campaign mission, a
// custom world, a network client, a restore from a save), its destruction
// empties what the world held, and a new game builds the strategy world
// with its islands and players.
#include "ZeveDed/HUD/VideoScreen.h"
#include "session_worlds_fixture.h"
#include "support/render_fixture.h"
#include "widgets/qlr_videoclock.h"
#include "widgets/qlr_videowidget.h"
#include "support/identity.h"
#include "island_identity.h"
#include "ZeveDed/Entities/Records/UnitRecordSession.h"

using namespace session_worlds_test;

TEST_F(SessionWorlds, EventOrderOfEachKindOfStart)
{
    struct Case {
        const char* name;
        bool campaign, client, restore;
        const char* heard;
    };
    const Case cases[] = {
        {"fresh campaign mission", true, false, false,
         "campaign:OnBeforeWorldLoad;campaign:OnProcessWorldLoad;game:OnStart(true);"
         "campaign:OnAfterWorldLoad;Beacon:OnLoad;world:OnAfterLoad;"},
        {"custom world", false, false, false, "game:OnStart(false);Beacon:OnLoad;world:OnAfterLoad;"},
        {"network client", false, true, false, "game:OnStart(false);world:OnAfterLoad;"},
        {"saved game", false, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run("Forget"));
        if (c.campaign)
            StartCampaign();
        AddIsland("Medusa", "worlds/Mission.ent");
        game->SetNetMode(c.client ? 3 : 0);
        game->m_loadingGame = c.restore;
        game->RequestWorld("worlds/Mission.ent", true);
        EXPECT_EQ(game->GetRequestFlags(), c.campaign ? CGame::RequestCampaign : CGame::RequestCustom);
        bool loaded = false;
        if (c.restore) {
            // A save restores its island's world with the restore bit.
            loaded = game->GetSubsystems().worlds.LoadAndActivateWorld(0, CGame::LoadRestore | CGame::RequestCustom);
            game->ClearWorldRequest();
        } else {
            loaded = game->ProcessWorldRequest();
        }
        EXPECT_TRUE(loaded);
        EXPECT_EQ(Heard(), c.heard);
        EXPECT_TRUE(game->m_worldActive);
        EXPECT_FALSE(game->IsActivating());
        EXPECT_FALSE(game->HasWorldRequest());
        EXPECT_EQ(game->GetLastWorld(), "worlds/Mission.ent");
        ASSERT_NE(game->GetActionWorld(), nullptr);
        EXPECT_NE(FindEntityByName("Light1"), nullptr);
        game->DestroyWorld();
        EXPECT_EQ(game->GetActionWorld(), nullptr);
        game->ClearIslands();
        islands.clear();
        game->m_loadingGame = false;
        gameManager.CancelCampaign();
        framework.ReleaseCampaign();
    }
}

// The world activation of a network session: the network makes its
// replicated objects in the world's script module, the framework's game
// mode is chosen before the world loads and the match begins once it is up.
TEST_F(SessionWorlds, ANetworkSessionsWorldChoosesTheGameModeAndBeginsTheMatch)
{
    class ModeNetwork : public mp_test::TestNetwork {
    public:
        bool InitGameMode(int mode) override
        {
            steps.push_back("mode " + std::to_string(mode) + (worldLoaded() ? " after" : " before") + " the load");
            return true;
        }
        bool EnterGame(int a, int b) override
        {
            steps.push_back("enter " + std::to_string(a) + " " + std::to_string(b) +
                            (worldLoaded() ? " after" : " before") + " the load");
            return true;
        }
        void SetWorldScriptModule(qlr::ScriptModule* module) override { modules.push_back(module); }
        std::function<bool()> worldLoaded;
        std::vector<std::string> steps;
        std::vector<qlr::ScriptModule*> modules;
    };
    ModeNetwork network;
    network.worldLoaded = [this] { return FindEntityByName("Light1") != nullptr; };
    SetGameNetwork(&network);
    framework.m_multiplayer = &network;
    framework.m_networkPort = 0;
    framework.m_selectedMode = 3;

    // Without a host nothing of the network is asked.
    AddIsland("Medusa", "worlds/Mission.ent");
    game->RequestWorld("worlds/Mission.ent", true);
    ASSERT_TRUE(game->ProcessWorldRequest());
    EXPECT_TRUE(network.steps.empty());
    game->DestroyWorld();

    ASSERT_TRUE(game->StartServer());
    game->RequestWorld("worlds/Mission.ent", true);
    ASSERT_TRUE(game->ProcessWorldRequest());
    EXPECT_EQ(network.steps, (std::vector<std::string>{"mode 3 before the load", "enter 15 10 after the load"}));
    ASSERT_EQ(network.modules.size(), 1u);
    ASSERT_NE(network.modules[0], nullptr);
    const qlr::ScriptModule* worldModule = game->GetActionWorld()->GetScriptModule();
    ASSERT_NE(worldModule, nullptr);
    ASSERT_NE(worldModule->GetModuleID(), 0u);
    EXPECT_EQ(network.modules[0]->GetModuleID(), worldModule->GetModuleID());
    game->DestroyWorld();
    game->StopNetwork();
    framework.m_multiplayer = nullptr;
    SetGameNetwork(nullptr);
}

TEST_F(SessionWorlds, AFalseAnswerAfterTheWorldLoadReturnsToTheMenu)
{
    StartCampaign();
    GetCampaign()->GetIVariable("afterWorldLoad")->i = 0;
    AddIsland("Medusa", "worlds/Mission.ent");
    game->RequestWorld("worlds/Mission.ent", true);
    EXPECT_FALSE(game->ProcessWorldRequest());
    EXPECT_EQ(Heard(), "campaign:OnBeforeWorldLoad;campaign:OnProcessWorldLoad;game:OnStart(true);"
                       "campaign:OnAfterWorldLoad;");
    EXPECT_TRUE(Logged("ReturnToMenu"));
    // The loading animation went again, and the activation is over.
    const auto& log = gamestandins::StepLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "BeginLoadingAnimation"),
              std::count(log.begin(), log.end(), "EndLoadingAnimation"));
    EXPECT_FALSE(game->IsActivating());
    EXPECT_FALSE(game->HasWorldRequest());
}

// Each world that cannot load says why in one line, answers false and
// leaves no activation, loading or loading animation behind.
TEST_F(SessionWorlds, AWorldThatCannotLoadSaysWhyAndLeavesNoActivationRunning)
{
    const struct Case {
        const char* file;
        const char* text; // null: no file
        const char* line;
    } cases[] = {
        {"worlds/Broken.ent", "$ent Beacon NoWorld {\n}\n",
         "4 !!! Cannot load world worlds/Broken.ent: the world cannot be built from its entities"},
        {"worlds/Gone.ent", nullptr, "4 !!! Cannot load world worlds/Gone.ent: no such file"},
        {"worlds/Notes.ent", "Remember the harbour charts.\n",
         "4 !!! Cannot load world worlds/Notes.ent: not an entity file"},
        {"worlds/Cut.ent", "$ent World Cut {\n}\n$ent Beacon Lamp {\n coords \"1 2",
         "4 !!! Cannot load world worlds/Cut.ent: the file ends inside an entity (cut short)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        if (c.text)
            fsfix::Write(folder.File(std::string("data/") + c.file), c.text);
        game->ClearIslands();
        islands.clear();
        AddIsland("Medusa", c.file);
        game->LoadCustomWorld(c.file);
        EXPECT_FALSE(game->ProcessWorldRequest());
        EXPECT_FALSE(game->IsActivating());
        EXPECT_FALSE(game->GetSubsystems().worlds.IsWorldLoading());
        EXPECT_FALSE(game->m_worldActive);
        EXPECT_FALSE(game->HasWorldRequest());
        EXPECT_EQ(Heard(), "");
        const auto& steps = gamestandins::StepLog();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "BeginLoadingAnimation"),
                  std::count(steps.begin(), steps.end(), "EndLoadingAnimation"));
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), c.line), 1) << LogText();
        unsigned reports = 0;
        for (const std::string& line : log.lines)
            reports += line.find("Cannot load world") != std::string::npos;
        EXPECT_EQ(reports, 1u) << "one line a world";
    }
    // An island without a template loads nothing at all.
    islands.push_back(std::make_unique<IslandModel>("Nameless", "", ""));
    game->ClearIslands();
    game->AddIsland(islands.back().get());
    EXPECT_FALSE(game->GetSubsystems().worlds.LoadAndActivateWorld(0, CGame::RequestCustom));
    EXPECT_FALSE(game->IsActivating());
}

TEST_F(SessionWorlds, TwoCustomWorldsInOneFrameLoadTheFirst)
{
    LogCapture log;
    AddIsland("Medusa", "worlds/Mission.ent");
    game->LoadCustomWorld("worlds/Other.ent");
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    EXPECT_EQ(game->GetLastWorld(), "worlds/Other.ent");
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.rfind("0 LOADING MAP:", 0) == 0; }),
              1);
    // Another island's world found no island: the fallback played it on
    // the island named "Medusa".
    EXPECT_EQ(IslandNameOf(game->GetCurrentIsland()), IslandNameOf(islands[0].get()));
    // An activation without flags outside a campaign loads nothing, but
    // the previous world still goes first.
    EXPECT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(0, 0));
    EXPECT_FALSE(game->m_worldActive);
    ASSERT_NE(game->GetActionWorld(), nullptr);
    EXPECT_EQ(FindEntityByName("Light1"), nullptr);
}

TEST_F(SessionWorlds, DestroyingTheWorldEmptiesWhatItHeld)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    game::GameEntity* beacon = FindEntityByName("Light1");
    ASSERT_NE(beacon, nullptr);
    ASSERT_TRUE(game->TrackEntity(beacon));
    game->RequestAutoSave("auto", false);
    EXPECT_TRUE(game->GetPlayer(1)->HasStatistics());
    gamestandins::StepLog().clear();

    game->DestroyWorld();
    EXPECT_TRUE(game->GetSpawnedEntities().empty());
    EXPECT_FALSE(game->m_worldActive);
    EXPECT_FALSE(game->IsDestroyingWorld());
    EXPECT_EQ(game->GetActionWorld(), nullptr);
    EXPECT_EQ(game->GetAutoSaveName(), "");
    EXPECT_EQ(game->GetFrameCounter(), 0u);
    EXPECT_FALSE(game->GetPlayer(1)->HasStatistics());
    for (const char* step : {"StopDialog", "StopSubtitle", "EnvironmentMode 7", "ClearWeather",
                             "ResetHUD", "ClearTarget", "HUD DetachWorld", "AI ResetWorldGlobals"})
        EXPECT_TRUE(Logged(step)) << step;

    // Without a world it still answers and empties the lists.
    game->DestroyWorld();
    EXPECT_TRUE(game->GetSpawnedEntities().empty());
    EXPECT_TRUE(game->ClearSessionState());
}

// The game's action runs from the action world's activation until the
// world is destroyed; a world only made, never activated, does not start it.
TEST_F(SessionWorlds, TheGameActionRunsFromTheActivationUntilTheWorldGoes)
{
    EXPECT_FALSE(game->IsGameActionActive());
    ASSERT_TRUE(PlayMissionWithPlayers());
    EXPECT_TRUE(game->IsGameActionActive());
    game->DestroyWorld();
    EXPECT_FALSE(game->IsGameActionActive());

    EXPECT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(0, 0));
    ASSERT_NE(game->GetActionWorld(), nullptr);
    EXPECT_FALSE(game->IsGameActionActive());
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    EXPECT_TRUE(game->IsGameActionActive());
    game->DestroyWorld();
    EXPECT_FALSE(game->IsGameActionActive());
}

TEST_F(SessionWorlds, TheActivationBuildsTheNavigationAndReadiesThePlayers)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    // Navigation and agents in one busy job, then the path meshes in a
    // second; the game data read afterwards on the main thread.
    EXPECT_TRUE(Logged("AI LoadGameData navigation 1 agents 1 path meshes 1"));
    // Each side has its AI player, under which its tactics register.
    unsigned sides = 0;
    for (unsigned i = 0; i < game->GetPlayerCount(); ++i)
        if (const VHPlayer* player = game->GetPlayer(i); player && player->GetAIPlayer()) {
            ++sides;
            EXPECT_NE(player->GetAI(), nullptr) << i;
        }
    EXPECT_GT(sides, 0u);
    for (const char* step : {"Player 1 PrepareStatistics", "Player 1 SpawnStartUnits", "Player 1 ReadyUnits",
                             "Player 1 RefreshIslandLinks", "HUD ShowWorld", "AfterWorldLoad", "AfterWorldDisplay",
                             "StartMission", "ShowMultiplayerStats", "MarkIslandLabelsDirty"})
        EXPECT_TRUE(Logged(step)) << step;
    // The island is current and enabled outside a campaign.
    EXPECT_EQ(IslandNameOf(game->GetCurrentIsland()), IslandNameOf(islands[0].get()));
    EXPECT_TRUE(islands[0]->IsEnabledInGame());
}

TEST_F(SessionWorlds, ANewGameBuildsTheStrategyWorldIslandsAndPlayers)
{
    fsfix::Write(folder.File("data/worlds/StrategyWorld.ent"),
                 "$ent World Strategy {\n}\n$ent IslandModel Medusa {\n}\n$ent IslandModel Kraken {\n}\n");
    ASSERT_TRUE(game->StartNewGame());
    ASSERT_NE(game->GetStrategyWorld(), nullptr);
    ASSERT_EQ(game->GetNumIslands(), 2);
    EXPECT_EQ(game->GetIsland(0)->GetTemplateName(), "Medusa");
    EXPECT_EQ(game->GetIsland(1)->GetTemplateName(), "Kraken");
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    const char* const names[] = {"Neutral", "Me", "Enemy"};
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(game->GetPlayer(i)->GetName(), names[i]);
    EXPECT_EQ(identity::SerialOf(game->GetControlledPlayer()), identity::SerialOf(game->GetPlayer(1)));
    EXPECT_EQ(identity::SerialOf(game->GetEnemyPlayer()), identity::SerialOf(game->GetPlayer(2)));
    EXPECT_EQ(game->GetPlayer(1)->GetIslandUnitControl(), 1);
    EXPECT_TRUE(game->GetPlayer(1)->IsCarrierManual());
    EXPECT_EQ(game->GetPlayer(1)->GetUpgradeFlags(), 0xf0f00u);
    EXPECT_TRUE(game->IsNewGameStarted());
    EXPECT_TRUE(game->IsControlModeFull());

    // The strategic layer registers the enabled islands and makes the
    // time warp.
    fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n");
    ASSERT_TRUE(game->InitStrategic());
    ASSERT_TRUE(game->ActivateStrategic());
    EXPECT_EQ(game->GetIsland(1)->GetRegisteredIndex(), 1);
    EXPECT_NE(game->GetTimeWarpController(), nullptr);
    for (const char* step : {"InitStrategic worlds/CarrierControlRoom.ent", "StrategicMode 2", "CreateTimeWarp",
                             "SetUpStrategicMap", "ShowIslandLabels"})
        EXPECT_TRUE(Logged(step)) << step;

    // The session's reset lets go of all of it.
    ASSERT_TRUE(game->ResetSession());
    EXPECT_EQ(game->GetStrategyWorld(), nullptr);
    EXPECT_EQ(game->GetNumIslands(), 0);
    EXPECT_EQ(game->GetPlayerCount(), 0u);
    EXPECT_EQ(game->GetTimeWarpController(), nullptr);
}

TEST_F(SessionWorlds, TheControlRoomLoadsWithTheStrategicViewAndPlaysEachFrame)
{
    LogCapture log;
    const auto widgets = GameViewWidgets();
    ASSERT_TRUE(PlayMissionWithPlayers());
    ASSERT_TRUE(View()->Load());
    // Without its file the strategic view is not made.
    EXPECT_FALSE(game->InitStrategic());
    EXPECT_EQ(game->GetBridgeWorld(), nullptr);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "4 !!! Cannot load world worlds/CarrierControlRoom.ent: no such file"),
              1);

    fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n$ent Beacon Console {\n}\n");
    ASSERT_TRUE(game->InitStrategic());
    qlr::BaseWorld* bridge = game->GetBridgeWorld();
    ASSERT_NE(bridge, nullptr);
    EXPECT_STREQ(bridge->GetName().cstr(), "Bridge");
    EXPECT_EQ(bridge->GetListenerScene(), 1u);
    bool console = false;
    for (qlr::Entity* e = bridge->GetNextEntity(nullptr, nullptr); e; e = bridge->GetNextEntity(e, nullptr))
        console = console || (e->GetName() && std::string(e->GetName()) == "Console");
    EXPECT_TRUE(console) << "its entities load";
    // The game view's bridge target shows it through camera 2, its map
    // target the strategy world, with the noise over the map at 240.
    ASSERT_TRUE(View()->IsLoaded());
    EXPECT_EQ(identity::SerialOf(View()->GetBridgeTarget()->GetWorld()), identity::SerialOf(bridge));
    EXPECT_EQ(View()->GetBridgeTarget()->GetCamera(), 2u);
    EXPECT_EQ(identity::SerialOf(View()->GetMapTarget()->GetWorld()), identity::SerialOf(game->GetStrategyWorld()));
    EXPECT_EQ(View()->GetBridgeNoise()->GetColor(), 0xF0FFFFFFu);
    ASSERT_TRUE(game->InitStrategic());
    EXPECT_EQ(identity::SerialOf(game->GetBridgeWorld()), identity::SerialOf(bridge))
        << "one control room a session";

    // It plays with the session's frame while the bridge is shown, its
    // camera where the camera template puts it.
    const std::vector<uint8_t> cache = TemplateCache(
        {{"Camera", {{CGame::BridgeCameraTemplate, {{"X", 1.5f}, {"Y", -2.0f}, {"Z", 3.25f}, {"Lens", 40.0f}}}}}},
        "bridge-camera");
    DataTemplateStore store("", cache.data(), cache.size(), "bridge-camera");
    ASSERT_EQ(store.Result, 0);
    const double before = bridge->GetTime();
    game->UpdateFrame(0.05, 1.0);
    EXPECT_EQ(bridge->GetTime(), before) << "the bridge is not shown";
    const unsigned camera = bridge->GetCurrentCameraID();
    EXPECT_NE(bridge->GetCamera(camera).m_Camera.m[3].z, 3.25f);
    game->ShowBridge();
    game->UpdateFrame(0.05, 1.05);
    EXPECT_GT(bridge->GetTime(), before);
    EXPECT_EQ(bridge->GetCamera(camera).m_Camera.m[3].x, 1.5f);
    EXPECT_EQ(bridge->GetCamera(camera).m_Camera.m[3].y, -2.0f);
    EXPECT_EQ(bridge->GetCamera(camera).m_Camera.m[3].z, 3.25f);
    EXPECT_EQ(bridge->GetCamera(camera).m_fFOV, 40.0f);
    EXPECT_EQ(identity::SerialOf(qlr::BaseWorld::Current()), identity::SerialOf(game->GetActionWorld())) << "the frame ends in the action world";

    // While the loading screen is ready neither the control room nor the
    // action world draws; then both draw again.
    auto* recording = static_cast<RecordingUIManager*>(ui.get());
    ASSERT_NE(game->GetActionWorld(), nullptr);
    for (const bool ready : {true, false}) {
        recording->m_loadingScreenReady = ready;
        game->UpdateWorldRendering();
        for (const qlr::BaseWorld* world : {bridge, game->GetActionWorld()})
            EXPECT_EQ(world->IsRenderDisabled(), ready) << ready;
    }

    // The session's reset lets it go, with the view's widgets.
    ASSERT_TRUE(game->ResetSession());
    EXPECT_EQ(game->GetBridgeWorld(), nullptr);
    EXPECT_FALSE(game->IsBridgeShown());
    EXPECT_FALSE(View()->IsLoaded());
    EXPECT_EQ(widgets->GetFirstChild(), nullptr);
}

// The control room's film grain takes its material from the material
// system and gives every reference back with the session: the material
// system has nothing to report when it goes.
TEST_F(SessionWorlds, TheControlRoomsFilmGrainGivesItsMaterialBack)
{
    qlr::MaterialSystem* materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
    ASSERT_NE(materials, nullptr);
    qlr::PostProcessManager effects;
    effects.SetCurrent();
    fsfix::Write(folder.File("data/worlds/CarrierControlRoom.ent"), "$ent World Bridge {\n}\n");
    ASSERT_TRUE(game->InitStrategic()) << LogText();
    const qlr::Material* grain = game->GetBridgeWorld()->GetPostprocessMaterial(0, 5);
    ASSERT_NE(grain, nullptr);
    EXPECT_STREQ(grain->GetName(), "postprocess/filmgrainHUD");
    ASSERT_NE(game->GetBridgeNoiseMaterial(), nullptr) << "held for the flicker";
    ASSERT_TRUE(game->ResetSession());
    EXPECT_EQ(game->GetBridgeNoiseMaterial(), nullptr);
    qlr::PostProcessManagerBase::SetCurrent(nullptr);
    LogCapture log;
    delete materials;
    std::string leaks;
    for (const std::string& line : log.lines)
        leaks += line + "\n";
    EXPECT_EQ(leaks.find("==== Material leaks ===="), std::string::npos) << leaks;
}

TEST_F(SessionWorlds, ACampaignRequestNoIslandPlaysBecomesAnInstantMission)
{
    LogCapture log;
    fsfix::Write(folder.File("data/worlds/StrategyWorld.ent"), "$ent World Strategy {\n}\n$ent IslandModel Medusa {\n}\n");
    StartCampaign();
    game->RequestWorld("worlds/Reef_night.ent", true);
    ASSERT_EQ(game->GetRequestFlags(), CGame::RequestCampaign);
    ASSERT_TRUE(game->StartNewGame());
    EXPECT_FALSE(gameManager.InCampaign());
    EXPECT_EQ(game->GetInstantMissionWorld(), "worlds/Reef.ent");
    EXPECT_EQ(game->GetInstantMissionIsland(), -1);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "0 This map is not campaign implemented. Running Instant mission instead."),
              1);
    // The campaign object still makes the strategic map.
    EXPECT_EQ(Heard(), "campaign:OnStrategyMapCreate;");
}

TEST_F(SessionWorlds, TheMenuWorldRunsBehindTheMainMenu)
{
    fsfix::Write(folder.File("data/worlds/Menu_World.ent"),
                 "$ent World Menu {\n}\n$ent CutscenePoint Cutscene1 {\n cutscene \"cutscenes/menu.xml\"\n}\n");
    fsfix::Write(folder.File("data/cutscenes/menu.xml"),
                 "<cutscene StartTime=\"0\" EndTime=\"1000\"><resources/><actors/></cutscene>");
    const auto widgets = GameViewWidgets();
    ASSERT_TRUE(game->LoadMenuWorld());
    ASSERT_NE(game->GetMenuWorld(), nullptr);
    EXPECT_FALSE(game->LoadMenuWorld()) << "one menu world at a time";
    game->EnterMainMenu();
    EXPECT_TRUE(game->IsMainMenuShown());
    // The looped menu cutscene plays beside the main cutscene's slot.
    auto* menuPoint = dynamic_cast<game::CutscenePoint*>(
        game->GetMenuWorld()->FindNamedEntity(qlr::CStr("Cutscene1")));
    ASSERT_NE(menuPoint, nullptr);
    EXPECT_TRUE(menuPoint->IsPlaying());
    EXPECT_FALSE(game->IsCutsceneRunning()) << "the menu cutscene is no main cutscene";
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(framework.m_menuWorldLoaded);
    for (const char* step : {"LoadMenuBackground gui/layouts/mainmenu_background.layout", "PlayMusic music/menumusic",
                             "ViewTarget 0", "ShowMainMenu"})
        EXPECT_TRUE(Logged(step)) << step;
    // The game view shows the menu world through camera 3 behind the menu.
    ASSERT_TRUE(View()->IsLoaded());
    EXPECT_EQ(identity::SerialOf(View()->GetMainMenuTarget()->GetWorld()), identity::SerialOf(game->GetMenuWorld()));
    EXPECT_EQ(View()->GetMainMenuTarget()->GetCamera(), 3u);
    EXPECT_TRUE(View()->GetMainMenuTarget()->IsVisible());
    EXPECT_GT(game->GetWorldTimeSlice(), -1.0);

    // The scripts' own question box answers into the current world's world
    // entity, and into the campaign once there is one.
    ASSERT_EQ(identity::SerialOf(qlr::BaseWorld::Current()), identity::SerialOf(game->GetMenuWorld()));
    const unsigned words[4] = {5, 2, 0, 0};
    ModalDialog dialog;
    context->CallFunction("Forget");
    EXPECT_TRUE(dialog.OnModalResult(qlr::WidgetEventModalResult(nullptr, 0, 0, words)));
    EXPECT_EQ(Heard(), "world:OnModalResult(5, 2);");
    StartCampaign();
    context->CallFunction("Forget");
    EXPECT_TRUE(dialog.OnModalResult(qlr::WidgetEventModalResult(nullptr, 0, 0, words)));
    EXPECT_EQ(Heard(), "campaign:OnModalResult(5, 2);world:OnModalResult(5, 2);");
    // Without an action world the session's frame plays the menu world and
    // still gives the menus their frame.
    ASSERT_EQ(game->GetActionWorld(), nullptr);
    auto* recording = static_cast<RecordingUIManager*>(ui.get());
    const float before = recording->m_updateTime;
    game->UpdateFrame(0.25, 1.0);
    EXPECT_FLOAT_EQ(recording->m_updateTime - before, 0.25f);
    // The frame loaded the menu cutscene, which loops.
    EXPECT_TRUE(menuPoint->GetCutscene().IsLoaded()) << LogText();
    for (int i = 0; i < 8; ++i)
        game->UpdateFrame(0.25, 1.0);
    EXPECT_TRUE(menuPoint->IsPlaying());

    game->LeaveMainMenu();
    game->UnloadMenuWorld();
    EXPECT_FALSE(game->IsMainMenuShown());
    EXPECT_EQ(game->GetMenuWorld(), nullptr);
    EXPECT_FALSE(game->IsCutsceneRunning());
    EXPECT_FALSE(music->IsPlaying());
    for (const char* step : {"DestroyMenuBackground", "StopMusic"})
        EXPECT_TRUE(Logged(step)) << step;
    EXPECT_EQ(View()->GetMainMenuTarget()->GetWorld(), nullptr);
    EXPECT_FALSE(View()->GetMainMenuTarget()->IsVisible());
}

TEST_F(SessionWorlds, SpawnedUnitsAreSetUpInOrderUpToTheTrackedLimit)
{
    LogCapture log;
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    AddIsland("Medusa", "worlds/Mission.ent");
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    ASSERT_TRUE(game->m_worldActive);
    qlr::Matrix43 at;
    at.SetIdentity();
    at.m[3] = qlr::Vector3(10.0f, 0.0f, 20.0f);

    // In an active world a unit placed by position gets the extra flag 64;
    // one placed exactly at the matrix does not.
    auto* placed = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(1, nullptr, at, 7, false, 3, 0x100, 0x2));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetCreationFlags(), 0x100u | CGame::SpawnActiveWorld);
    EXPECT_EQ(placed->GetInitFlags(), 0x100u | CGame::SpawnActiveWorld);
    EXPECT_EQ(placed->GetNetFlag(), 3);
    EXPECT_EQ(placed->GetTraits() & 0x2u, 0x2u);
    EXPECT_EQ(placed->GetSpawnPlayer(), 1);
    EXPECT_EQ(placed->GetTemplateId(), 7);
    EXPECT_EQ(placed->GetSpawnSteps(), "net flags traits init postinit parts state place highlight");
    EXPECT_EQ(placed->GetOrigin().x, 10.0f);
    EXPECT_EQ(placed->GetOrigin().z, 20.0f);
    EXPECT_FALSE(placed->IsDeactivated());
    EXPECT_EQ(identity::SerialOf(placed->GetWorld()), identity::SerialOf(game->GetActionWorld()));
    game::EntityBasic keeper;
    keeper.m_wantsActive = false;
    auto* exact = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(1, &keeper, at, 7, true, 0, 0x100, 0));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->GetCreationFlags(), 0x100u);
    EXPECT_EQ(exact->GetSpawnSteps(), "net flags traits init postinit parts state placed controller highlight");
    EXPECT_TRUE(exact->IsDeactivated()) << "its owner activates it later";
    ASSERT_EQ(game->GetSpawnedEntities().size(), 2u);

    // A template without a unit class spawns nothing.
    EXPECT_EQ(game->SpawnEntity(1, nullptr, at, 8, false, 0, 0, 0), nullptr);

    // Up to 512 tracked: the 512th spawn succeeds and tracks itself, the
    // next answers null without a word.
    while (game->GetSpawnedEntities().size() < CGame::MaxTracked - 1)
        ASSERT_NE(game->SpawnEntity(2, nullptr, at, 7, false, 0, 0, 0), nullptr);
    EXPECT_NE(game->SpawnEntity(2, nullptr, at, 7, false, 0, 0, 0), nullptr);
    EXPECT_EQ(game->GetSpawnedEntities().size(), CGame::MaxTracked);
    const size_t lines = log.lines.size();
    EXPECT_EQ(game->SpawnEntity(2, nullptr, at, 7, false, 0, 0, 0), nullptr);
    EXPECT_EQ(log.lines.size(), lines);

    // During the world's destruction a spawn is refused with its message.
    game->ClearTracked();
    game->SetDestroyingWorld(true);
    EXPECT_EQ(game->SpawnEntity(1, nullptr, at, 7, false, 0, 0, 0), nullptr);
    game->SetDestroyingWorld(false);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "4 !!! Attempt to Spawn Entity during world cleanup! This is scrictly prohibited and should "
                         "be checked!"),
              1);
    EXPECT_TRUE(game->GetSpawnedEntities().empty());
}

// A unit record's entity is spawned by the record's style, whose unit class
// decides; the template of the record's kind is not a style and names no
// unit (a barque record of kind 2 asked for 10931 and got nothing).
TEST_F(SessionWorlds, ARecordSpawnsTheUnitOfItsStyleWhateverItsKind)
{
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    AddIsland("Medusa", "worlds/Mission.ent");
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    game::UnitRecordSession* session = game::UnitRecordSession::Get();
    ASSERT_NE(session, nullptr);
    qlr::Matrix43 at;
    at.SetIdentity();

    game::EntityBasic barque;
    barque.SetKind(game::EntityBasic::KindBarque);
    barque.SetStyleId(7);
    game::InteractiveEntity* made = session->SpawnUnit(barque, at, false, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTemplateId(), 7);
    EXPECT_EQ(identity::SerialOf(barque.GetEntity()), identity::SerialOf(made));

    // A record of no style and no template row spawns nothing.
    game::EntityBasic bare;
    bare.SetKind(game::EntityBasic::KindBarque);
    EXPECT_EQ(session->SpawnUnit(bare, at, false, 0, 0), nullptr);

    // Given no style, a record takes the default style of its kind's
    // template: the barque's 10931, whose default style is 7.
    const std::vector<uint8_t> cache = TemplateCache(
        {{"Entity", {{10931, {{"DefaultStyle", 7}}}}}, {"EntityStyle", {{7, {{"Entity", 10931}}}}}}, "record-style");
    DataTemplateStore store("", cache.data(), cache.size(), "record-style");
    ASSERT_EQ(store.Result, 0);
    game::EntityBasic sent;
    sent.SetKind(game::EntityBasic::KindBarque);
    made = session->SpawnUnit(sent, at, false, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTemplateId(), 7);
}

TEST_F(SessionWorlds, UnitTemplatesDecideTheClassTheHighlightAndTheMainSlotBuilding)
{
    auto* stand = static_cast<game::GameAIManager*>(ai.get());
    const auto unit = [](const char* cls, bool highlight, int slotKind) {
        AIManager::UnitTemplate t;
        t.className = cls;
        t.highlight = highlight;
        t.slotKind = slotKind;
        return t;
    };
    stand->SetUnitTemplate(20, unit("Carrier", false, 0));
    stand->SetUnitTemplate(21, unit("SlotBuilding", false, 1));
    stand->SetUnitTemplate(22, unit("SlotBuilding", false, 0));
    stand->SetUnitTemplate(23, unit("CommandCenter", false, 1));
    stand->SetUnitTemplate(24, unit("Scout", true, 1));
    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::Matrix43 at;
    at.SetIdentity();
    auto spawn = [&](int player, int templateId, bool useMatrix, game::EntityBasic* owner = nullptr) {
        auto* entity =
            dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(player, owner, at, templateId, useMatrix, 0, 0, 0));
        EXPECT_NE(entity, nullptr) << templateId;
        return entity;
    };

    // A carrier without an owner takes its player's carrier record; the
    // neutral player has none, so its carrier keeps a record of its own.
    VHPlayer* me = game->GetPlayer(1);
    game::InteractiveEntity* carrier = spawn(1, 20, false);
    ASSERT_NE(me->GetCarrierBasic(), nullptr);
    EXPECT_EQ(identity::SerialOf(carrier->GetOwner()), identity::SerialOf(me->GetCarrierBasic()));
    EXPECT_EQ(identity::SerialOf(me->GetCarrierBasic()->GetEntity()), identity::SerialOf(carrier));
    EXPECT_EQ(identity::SerialOf(me->GetCarrierBasic()->GetPlayer()), identity::SerialOf(me));
    EXPECT_EQ(me->GetCarrierBasic()->GetSlot(), 0u);
    EXPECT_EQ(game->GetPlayer(0)->GetCarrierBasic(), nullptr);
    game::InteractiveEntity* neutralCarrier = spawn(0, 20, false);
    ASSERT_NE(neutralCarrier->GetOwner(), nullptr);
    EXPECT_NE(identity::SerialOf(neutralCarrier->GetOwner()), identity::SerialOf(me->GetCarrierBasic()));
    EXPECT_EQ(identity::SerialOf(neutralCarrier->GetOwner()->GetEntity()), identity::SerialOf(neutralCarrier));
    // A carrier given a record keeps that one; any other unit makes its own.
    game::EntityBasic given;
    ASSERT_NE(identity::SerialOf(&given), 0u);
    EXPECT_EQ(identity::SerialOf(spawn(1, 20, false, &given)->GetOwner()), identity::SerialOf(&given));
    game::EntityBasic* scoutOwner = spawn(1, 24, false)->GetOwner();
    ASSERT_NE(scoutOwner, nullptr);
    EXPECT_NE(identity::SerialOf(scoutOwner), identity::SerialOf(me->GetCarrierBasic()));

    // The template's highlight flag counts only for a unit placed by
    // position.
    EXPECT_TRUE(spawn(1, 24, false)->IsHighlighted());
    EXPECT_FALSE(spawn(1, 24, true)->IsHighlighted());
    EXPECT_FALSE(carrier->IsHighlighted());

    // Only a slot building of slot kind 1 becomes the main one, the last
    // tracked wins, and it is forgotten as it leaves; a command centre is
    // the command centre whatever its slot kind, and a unit of slot kind 1
    // is neither.
    EXPECT_EQ(game->GetMainSlotBuilding(), nullptr);
    spawn(1, 22, false);
    EXPECT_EQ(game->GetMainSlotBuilding(), nullptr);
    game::InteractiveEntity* first = spawn(1, 21, false);
    EXPECT_EQ(identity::SerialOf(game->GetMainSlotBuilding()), identity::SerialOf(first));
    game::InteractiveEntity* main = spawn(1, 21, false);
    EXPECT_EQ(identity::SerialOf(game->GetMainSlotBuilding()), identity::SerialOf(main));
    game::InteractiveEntity* center = spawn(1, 23, false);
    EXPECT_EQ(identity::SerialOf(game->GetCommandCenter()), identity::SerialOf(center));
    EXPECT_EQ(identity::SerialOf(game->GetMainSlotBuilding()), identity::SerialOf(main));
    game->UntrackEntity(main);
    EXPECT_EQ(game->GetMainSlotBuilding(), nullptr);
    game->ClearTracked();
    EXPECT_EQ(game->GetCommandCenter(), nullptr);

    // The carrier goes with its world; its record stays the player's.
    game->DestroyWorld();
    EXPECT_EQ(me->GetCarrierBasic()->GetEntity(), nullptr);
    EXPECT_EQ(identity::SerialOf(me->GetCarrierBasic()->GetPlayer()), identity::SerialOf(me));
}

TEST_F(SessionWorlds, TheDebugSpawnerFillsTheTrackedListAndTheMarkersAndTakesThemBack)
{
    auto* stand = static_cast<game::GameAIManager*>(ai.get());
    stand->SetUnitClassName(7, "Scout");
    stand->SetUnitClassName(8, "NoSuchClass");
    stand->SetUnitClassName(9, "Depot");
    ASSERT_TRUE(PlayMissionWithPlayers());
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    qlr::Instance* mine = context->New("VHPlayer", false, nullptr);
    game->GetPlayer(1)->SetScriptObject(mine);

    DebugSpawner spawner;
    EXPECT_EQ(spawner.Fill(*game, CGame::MaxMarkers), CGame::MaxTracked);
    EXPECT_FALSE(game->CanSpawn());
    // Players 1 and 2 in turn, the template without a class dropped.
    const auto& tracked = game->GetSpawnedEntities();
    ASSERT_EQ(tracked.size(), CGame::MaxTracked);
    EXPECT_EQ(InstanceIdOf(tracked[0]->GetPlayer()), InstanceIdOf(mine));
    ASSERT_NE(game->GetPlayer(2)->GetScriptObject(), nullptr);
    EXPECT_EQ(InstanceIdOf(tracked[1]->GetPlayer()), InstanceIdOf(game->GetPlayer(2)->GetScriptObject()));
    EXPECT_TRUE(tracked[0]->InstanceOf(context->FindClass("Scout")));
    EXPECT_TRUE(tracked[1]->InstanceOf(context->FindClass("Depot")));
    EXPECT_NE(tracked[0]->GetOrigin().x, tracked[1]->GetOrigin().x);
    // The markers show the first units, by their units' sides, each unit
    // with its AI object in the session's list.
    EXPECT_EQ(spawner.GetMarkerCount(), CGame::MaxMarkers);
    EXPECT_EQ(game->GetOwnMarkerCount(), CGame::MaxMarkers / 2);
    EXPECT_EQ(game->GetOtherMarkerCount(), CGame::MaxMarkers / 2);
    EXPECT_EQ(game->GetEntityAIs().size(), CGame::MaxMarkers);

    // A full list spawns nothing more.
    DebugSpawner second;
    EXPECT_EQ(second.Fill(*game, 0), 0u);

    spawner.Clear(*game);
    EXPECT_EQ(game->GetOwnMarkerCount() + game->GetOtherMarkerCount() + game->GetNeutralMarkerCount(), 0u);
    EXPECT_TRUE(game->GetEntityAIs().empty());
    game->DestroyWorld();
    spawner.ReleasePlayers(*game);
    EXPECT_EQ(InstanceIdOf(game->GetPlayer(1)->GetScriptObject()), InstanceIdOf(mine))
        << "a player's own object stays";
    EXPECT_EQ(InstanceIdOf(game->GetPlayer(2)->GetScriptObject()), InstanceIdOf(game->GetPlayer(2)))
        << "the session's player is its own object";
    game->GetPlayer(1)->SetScriptObject(nullptr);
    mine->Delete();
}

TEST_F(SessionWorlds, MarkersAreKeptBySideWithinTheirArrays)
{
    LogCapture log;
    game->AddPlayer("Neutral", 0u, 0u, 0u);
    game->CreatePlayers();
    std::vector<qlr::Instance*> made;
    auto marker = [&] {
        qlr::Instance* instance = context->New("Beacon", true, nullptr);
        made.push_back(instance);
        return dynamic_cast<game::GameEntity*>(instance);
    };
    for (unsigned i = 0; i < CGame::MaxMarkers; ++i)
        ASSERT_TRUE(game->RegisterEntity(marker(), game->GetPlayer(1)));
    EXPECT_EQ(game->GetOwnMarkerCount(), CGame::MaxMarkers);
    // Beyond the array a marker is refused, and the refusal logged once.
    EXPECT_FALSE(game->RegisterEntity(marker(), game->GetPlayer(1)));
    EXPECT_FALSE(game->RegisterEntity(marker(), game->GetPlayer(1)));
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "3 Cannot register more than 384 markers of one side"), 1);
    EXPECT_EQ(game->GetOwnMarkerCount(), CGame::MaxMarkers);

    // Registering again moves a marker to its new side; no player is
    // neutral.
    game::GameEntity* moved = static_cast<game::GameEntity*>(made[0]);
    game->SetPointedMarker(moved);
    EXPECT_TRUE(game->ReregisterEntity(moved, game->GetPlayer(2)));
    EXPECT_EQ(game->GetOwnMarkerCount(), CGame::MaxMarkers - 1);
    EXPECT_EQ(game->GetOtherMarkerCount(), 1u);
    EXPECT_EQ(game->GetPointedMarker(), nullptr) << "the cursor forgets a marker that leaves its list";
    EXPECT_TRUE(game->RegisterEntity(moved, nullptr));
    EXPECT_TRUE(game->RegisterEntity(moved, nullptr));
    EXPECT_EQ(game->GetOtherMarkerCount(), 0u);
    EXPECT_EQ(game->GetNeutralMarkerCount(), 1u);

    // Deleting unregisters first; a null marker does nothing.
    game->DeleteEntity(nullptr);
    game->DeleteEntity(moved);
    made.erase(made.begin());
    EXPECT_EQ(game->GetNeutralMarkerCount(), 0u);
    EXPECT_TRUE(game->ClearSessionState());
    EXPECT_EQ(game->GetOwnMarkerCount(), 0u);
    for (qlr::Instance* instance : made)
        instance->Delete();
}

TEST_F(SessionWorlds, QueriesOverTheTrackedEntitiesFindBuildingsAimTargetsAndHandThemOver)
{
    auto* stand = static_cast<game::GameAIManager*>(ai.get());
    stand->SetUnitClassName(7, "Scout");
    stand->SetUnitClassName(9, "Depot");
    ASSERT_TRUE(PlayMissionWithPlayers());
    auto spawn = [&](int templateId, float x, float z) {
        qlr::Matrix43 at;
        at.SetIdentity();
        at.m[3] = qlr::Vector3(x, 0.0f, z);
        auto* entity = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(1, nullptr, at, templateId, false, 0, 0, 0));
        EXPECT_NE(entity, nullptr);
        return entity;
    };

    // A point is found in the first tracked building that holds it; units
    // and buildings that do not hold it are passed over.
    game::InteractiveEntity* shell = spawn(9, 100.0f, 0.0f);
    game::InteractiveEntity* scoutInside = spawn(7, 100.0f, 0.0f);
    game::InteractiveEntity* depot = spawn(9, 100.0f, 0.0f);
    scoutInside->m_interiorExtent = 10.0f;
    depot->m_interiorExtent = 10.0f;
    EXPECT_EQ(identity::SerialOf(game->FindTrackedAt(qlr::Vector3(105.0f, 0.0f, 0.0f), 3)),
              identity::SerialOf(depot));
    EXPECT_EQ(depot->m_lastInsideFlag, 3);
    EXPECT_EQ(game->FindTrackedAt(qlr::Vector3(0.0f, 0.0f, 0.0f), 0), nullptr);
    shell->SetHealth(0.0f);
    scoutInside->SetHealth(0.0f);
    depot->SetHealth(0.0f);

    // Aiming along +z from the current unit: the entity nearest the aim
    // line wins; one beyond three times the weapon's range, one outside
    // the cone and a destroyed one on the line do not.
    VHPlayer* me = game->GetControlledPlayer();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(game->PickAimTarget(qlr::Vector3(0.0f, 0.0f, 1.0f)), nullptr) << "no current unit";
    game::InteractiveEntity* shooter = spawn(7, 0.0f, 0.0f);
    shooter->m_weaponRange = 100.0f;
    me->SetCurrentUnit(shooter);
    game::InteractiveEntity* offLine = spawn(7, 5.0f, 50.0f);
    game::InteractiveEntity* onLine = spawn(7, 0.0f, 100.0f);
    game::InteractiveEntity* farAway = spawn(7, 0.0f, 301.0f);
    game::InteractiveEntity* wide = spawn(7, 50.0f, 50.0f);
    game::InteractiveEntity* wreck = spawn(7, 0.0f, 60.0f);
    wreck->SetHealth(0.0f);
    const auto aimed = [&](const qlr::Vector3& direction) {
        return identity::SerialOf(game->PickAimTarget(direction));
    };
    EXPECT_EQ(aimed(qlr::Vector3(0.0f, 0.0f, 2.0f)), identity::SerialOf(onLine));
    EXPECT_EQ(aimed(qlr::Vector3(0.1f, 0.0f, 1.0f)), identity::SerialOf(offLine));
    EXPECT_EQ(aimed(qlr::Vector3(1.0f, 0.0f, 1.0f)), identity::SerialOf(wide));
    EXPECT_EQ(game->PickAimTarget(qlr::Vector3(0.0f, 0.0f, -1.0f)), nullptr);

    // The candidate weighed against the locked target.
    game::InteractiveEntity* locked = farAway;
    me->SetLockedTarget(locked);
    EXPECT_EQ(aimed(qlr::Vector3(0.0f, 0.0f, -1.0f)), identity::SerialOf(locked)) << "no candidate";
    struct Case {
        bool candidateHostile, lockedHostile, candidateValid, lockedValid;
        bool candidateWins;
    };
    const Case cases[] = {
        {false, true, true, true, false}, {false, false, true, true, false}, {true, false, true, true, true},
        {true, false, false, false, true}, {true, true, true, true, true},   {true, true, false, true, false},
        {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        onLine->m_hostile = c.candidateHostile;
        onLine->m_validTarget = c.candidateValid;
        locked->m_hostile = c.lockedHostile;
        locked->m_validTarget = c.lockedValid;
        EXPECT_EQ(aimed(qlr::Vector3(0.0f, 0.0f, 1.0f)), identity::SerialOf(c.candidateWins ? onLine : locked))
            << c.candidateHostile << c.lockedHostile << c.candidateValid << c.lockedValid;
    }
    me->SetLockedTarget(nullptr);
    me->SetCurrentUnit(nullptr);

    // A hand-over gives every entity that is not destroyed to the player:
    // material remapping unless trait 8 forbids it, its marker refreshed
    // when it has one, a building linked to its island again.
    qlr::Instance* playerObject = context->New("Beacon", true, nullptr);
    VHPlayer* enemy = game->GetPlayer(2);
    ASSERT_NE(enemy, nullptr);
    enemy->SetScriptObject(playerObject);
    game::InteractiveEntity* livingDepot = spawn(9, 0.0f, 0.0f);
    qlr::Matrix43 origin;
    origin.SetIdentity();
    game::GameEntity* enemyUnit = game->SpawnEntity(2, nullptr, origin, 7, false, 0, 0, 0);
    ASSERT_NE(enemyUnit, nullptr);
    EXPECT_EQ(InstanceIdOf(enemyUnit->GetPlayer()), InstanceIdOf(playerObject))
        << "a spawned unit belongs to its player's object";
    wide->SetTraits(8u);
    onLine->m_marker = playerObject;
    game->ReassignTrackedEntities(enemy);
    EXPECT_EQ(InstanceIdOf(onLine->GetPlayer()), InstanceIdOf(playerObject));
    // The remap is applied with the owner's booking, which takes the request.
    EXPECT_EQ(onLine->GetTraits() & 1u, 0u);
    EXPECT_EQ(game->GetOwnerRegistry()->OwnerOf(onLine->GetSerial()), int(enemy->GetOwnerId()));
    EXPECT_NE(game->GetOwnerRegistry()->OwnerOf(wide->GetSerial()), int(enemy->GetOwnerId()))
        << "no remap, no booking";
    EXPECT_EQ(onLine->m_markerRefreshes, 1u);
    EXPECT_EQ(offLine->m_markerRefreshes, 0u);
    EXPECT_EQ(InstanceIdOf(wide->GetPlayer()), InstanceIdOf(playerObject));
    EXPECT_EQ(wide->GetTraits() & 1u, 0u);
    EXPECT_EQ(livingDepot->m_islandRelinks, 1u);
    EXPECT_EQ(onLine->m_islandRelinks, 0u);
    EXPECT_NE(InstanceIdOf(wreck->GetPlayer()), InstanceIdOf(playerObject))
        << "a destroyed entity is not handed over";
    EXPECT_EQ(depot->m_islandRelinks, 0u);
    EXPECT_FALSE(game->IsReassigning());
    onLine->m_marker = nullptr;
    enemy->SetScriptObject(nullptr);
    playerObject->Delete();
}

TEST_F(SessionWorlds, SpawnedUnitsTakeTheirOwnerRecordAndItDecidesTheirActivation)
{
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    ASSERT_TRUE(PlayMissionWithPlayers());
    VHPlayer* me = game->GetPlayer(1);
    ASSERT_NE(me, nullptr);
    qlr::Matrix43 at;
    at.SetIdentity();

    // No record: the unit makes its own default one, bound to the player.
    auto* loose = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(1, nullptr, at, 7, true, 0, 0, 0));
    ASSERT_NE(loose, nullptr);
    ASSERT_NE(loose->GetOwner(), nullptr);
    EXPECT_EQ(identity::SerialOf(loose->GetOwner()->GetEntity()), identity::SerialOf(loose));
    EXPECT_EQ(identity::SerialOf(loose->GetOwner()->GetPlayer()), identity::SerialOf(me));
    EXPECT_FALSE(loose->IsDeactivated());

    struct Case {
        bool dummy, wantsActive, useMatrix;
        bool active;
    };
    const Case cases[] = {
        {false, true, false, true},  {false, true, true, true},   {true, true, false, false},
        {true, true, true, false},   {false, false, false, false}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        game::EntityBasic record;
        record.m_flags = c.dummy ? game::EntityBasic::FlagDummy | 0x1u : 0x1u;
        record.m_wantsActive = c.wantsActive;
        auto* unit = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(2, &record, at, 7, c.useMatrix, 0, 0, 0));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(identity::SerialOf(record.GetEntity()), identity::SerialOf(unit));
        ASSERT_NE(identity::SerialOf(&record), 0u);
        EXPECT_EQ(identity::SerialOf(unit->GetOwner()), identity::SerialOf(&record));
        EXPECT_EQ(identity::SerialOf(record.GetPlayer()), identity::SerialOf(game->GetPlayer(2)));
        EXPECT_EQ(!unit->IsDeactivated(), c.active) << c.dummy << c.wantsActive << c.useMatrix;
        unit->SetOwner(nullptr);
    }
}

TEST_F(SessionWorlds, MarkersTakeTheSideOfTheirUnitAndKeepItsAIInTheSessionList)
{
    auto* stand = static_cast<game::GameAIManager*>(ai.get());
    stand->SetUnitClassName(7, "Scout");
    stand->SetUnitClassName(10, "Trooper");
    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::Instance* enemyObject = context->New("Beacon", true, nullptr);
    game->GetPlayer(2)->SetScriptObject(enemyObject);
    qlr::Matrix43 at;
    at.SetIdentity();
    auto* enemyUnit = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(2, nullptr, at, 7, false, 0, 0, 0));
    auto* trooper = dynamic_cast<game::Unit*>(game->SpawnEntity(2, nullptr, at, 10, false, 0, 0, 0));
    ASSERT_NE(enemyUnit, nullptr);
    ASSERT_NE(trooper, nullptr);
    auto marker = [&](game::GameEntity* shown, uint32_t state) {
        auto* made = dynamic_cast<game::GameEntity*>(context->New("Beacon", true, nullptr));
        made->m_shownEntity = shown;
        made->m_markerState = state;
        return made;
    };

    // The shown unit's player decides the side over the one given; the
    // unit gets an AI object, listed once however often it registers.
    game::GameEntity* enemyMarker = marker(enemyUnit, 0);
    EXPECT_TRUE(game->RegisterEntity(enemyMarker, game->GetPlayer(1)));
    EXPECT_EQ(game->GetOtherMarkerCount(), 1u);
    EXPECT_EQ(game->GetOwnMarkerCount(), 0u);
    game::EntityAI* made = enemyUnit->GetAI();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(identity::SerialOf(made->GetMarker()), identity::SerialOf(enemyMarker));
    ASSERT_NE(identity::SerialOf(made), 0u);
    EXPECT_TRUE(game->ReregisterEntity(enemyMarker, nullptr));
    EXPECT_EQ(identity::SerialOf(enemyUnit->GetAI()), identity::SerialOf(made)) << "re-registering keeps the AI";
    ASSERT_EQ(game->GetEntityAIs().size(), 1u);
    EXPECT_EQ(game->GetOtherMarkerCount(), 1u);

    // A marker whose state keeps the AI out, and one that shows no
    // interactive entity, list no AI.
    game::GameEntity* quiet = marker(trooper, CGame::MarkerKeepsAIOut);
    game::GameEntity* plain = marker(dynamic_cast<game::GameEntity*>(enemyObject), 0);
    EXPECT_TRUE(game->RegisterEntity(quiet, nullptr));
    EXPECT_TRUE(game->RegisterEntity(plain, game->GetPlayer(1)));
    EXPECT_EQ(trooper->GetAI(), nullptr);
    EXPECT_EQ(game->GetEntityAIs().size(), 1u);
    EXPECT_EQ(game->GetNeutralMarkerCount(), 1u) << "the shown entity has no player of the session";
    EXPECT_EQ(game->GetOwnMarkerCount(), 0u);
    EXPECT_EQ(game->GetOtherMarkerCount(), 2u);

    // Unregistering without keeping the AI tears it down and deletes it;
    // the state step runs with 0 when asked.
    game->SetPointedUnit(enemyMarker);
    game->RemoveEntityFromLists(enemyMarker, true, false);
    EXPECT_EQ(enemyUnit->GetAI(), nullptr);
    EXPECT_EQ(enemyUnit->m_aiTeardowns, 1u);
    EXPECT_TRUE(game->GetEntityAIs().empty());
    EXPECT_EQ(enemyMarker->m_markerStepValue, 0);
    EXPECT_EQ(game->GetOtherMarkerCount(), 1u) << "only the quiet marker stays";
    EXPECT_EQ(game->GetPointedUnit(), nullptr);

    // A marker in no list only clears the cursor slots that hold it.
    game->SetPointedMarker(enemyMarker);
    game->RemoveEntityFromLists(enemyMarker, false, true);
    EXPECT_EQ(game->GetPointedMarker(), nullptr);
    EXPECT_EQ(enemyMarker->m_markerStepValue, 0);
    EXPECT_EQ(game->GetNeutralMarkerCount(), 1u);

    // Deleting a marker makes its unit forget it unless the unit's record
    // keeps it (flag 8).
    for (const bool keeps : {false, true}) {
        game::GameEntity* shown = marker(trooper, 0);
        trooper->m_unitFlags = keeps ? 8u : 0u;
        trooper->m_marker = shown;
        ASSERT_TRUE(game->RegisterEntity(shown, nullptr));
        ASSERT_NE(trooper->GetAI(), nullptr);
        game->DeleteEntity(shown);
        EXPECT_EQ(trooper->m_marker != nullptr, keeps);
        EXPECT_EQ(trooper->GetAI(), nullptr);
        trooper->m_marker = nullptr;
    }
    EXPECT_EQ(trooper->m_aiTeardowns, 2u);
    game->DeleteEntity(quiet);
    game->DeleteEntity(plain);
    enemyMarker->Delete();

    // The world's teardown lets the AI list go with the entities (the
    // markers and the player's object were made in the world and go too).
    ASSERT_TRUE(game->RegisterEntity(marker(enemyUnit, 0), nullptr));
    EXPECT_EQ(game->GetEntityAIs().size(), 1u);
    game->GetPlayer(2)->SetScriptObject(nullptr);
    game->DestroyWorld();
    EXPECT_TRUE(game->GetEntityAIs().empty());
}

TEST_F(SessionWorlds, ASpawnRequestFromAPeerSpawnsOnlyWhenWholeAndForAPlayer)
{
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    ASSERT_TRUE(PlayMissionWithPlayers());
    // The side's records were built as the world activated: the last one
    // is the barque's.
    VHPlayer* me = game->GetPlayer(1);
    ASSERT_GE(me->GetAssemblyCount(), 2u);
    game::EntityBasic& assembly = *me->GetAssembly(me->GetAssemblyCount() - 1);
    const auto barqueSlot = uint8_t(me->GetAssemblyCount() - 1);

    // Without a client host the request goes nowhere.
    CGame::SpawnRequest request;
    game->SendSpawnRequest(request);
    EXPECT_EQ(game->GetNetClient(), nullptr);

    struct Case {
        const char* name;
        uint8_t player, assembly;
        unsigned cut; // bytes dropped from the end of the message
        bool spawns;
        game::EntityBasic* owner;
        float x = 5.0f;       // the position's first value
        float row = 0.0f;     // the rotation's first value
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"with its assembly", 1, barqueSlot, 0, true, &assembly},
        {"without an owner", 1, CGame::NoAssembly, 0, true, nullptr},
        {"a slot past the assemblies", 1, 40, 0, true, nullptr},
        {"no such player", 7, CGame::NoAssembly, 0, false, nullptr},
        {"cut short", 1, CGame::NoAssembly, 3, false, nullptr},
        {"a position that is not a number", 1, CGame::NoAssembly, 0, false, nullptr, nan},
        {"an infinite rotation", 1, CGame::NoAssembly, 0, false, nullptr, 5.0f, inf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.player = c.player;
        request.assembly = c.assembly;
        request.rows[0] = qlr::Vector3(c.row, 0.0f, -1.0f);
        request.rows[2] = qlr::Vector3(1.0f, 0.0f, 0.0f);
        request.position = qlr::Vector3(c.x, 1.0f, -7.0f);
        request.templateId = 7;
        request.useMatrix = true;
        request.flags = 0x20;
        ENetPacket* packet = enet_packet_create(nullptr, 256, 0);
        qlr::PacketSerializeOutputAdapter writer(packet, nullptr);
        CGame::WriteSpawnRequest(writer, request);
        ASSERT_FALSE(writer.HasError());
        enet_packet_resize(packet, writer.GetLength() - c.cut);
        qlr::PacketSerializeInputAdapter reader(packet, nullptr);
        const size_t before = game->GetSpawnedEntities().size();
        auto* unit = dynamic_cast<game::InteractiveEntity*>(game->OnSpawnRequest(reader));
        enet_packet_destroy(packet);
        EXPECT_EQ(unit != nullptr, c.spawns);
        EXPECT_EQ(game->GetSpawnedEntities().size(), before + (c.spawns ? 1 : 0));
        if (!unit)
            continue;
        EXPECT_EQ(unit->GetSpawnPlayer(), 1);
        EXPECT_EQ(unit->GetCreationFlags(), 0x20u);
        EXPECT_EQ(unit->GetNetFlag(), 0);
        EXPECT_EQ(unit->IGetMatrix().m[0].z, -1.0f);
        EXPECT_EQ(unit->IGetMatrix().m[3].x, 5.0f);
        EXPECT_EQ(unit->IGetMatrix().m[3].z, -7.0f);
        if (c.owner)
            EXPECT_EQ(identity::SerialOf(unit->GetOwner()), identity::SerialOf(c.owner));
        else
            EXPECT_NE(identity::SerialOf(unit->GetOwner()), identity::SerialOf(&assembly));
        unit->SetOwner(nullptr);
    }
}

TEST_F(SessionWorlds, TheScriptsAreHandedThePlayersUnitsIslandsAndCutscenesOfTheSession)
{
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    ASSERT_NE(script, nullptr);
    auto pointer = [&](const char* name) { return context->GetVariable(name)->value.p; };
    // Which object a script variable holds.
    auto held = [&](const char* name) { return InstanceIdOf(static_cast<const qlr::Instance*>(pointer(name))); };

    // The players are the scripts' own objects; no unit, no island entity
    // yet.
    ASSERT_NE(context->CallFunction("AskTheGame", script), nullptr) << LogText();
    EXPECT_EQ(held("askedPlayer"), InstanceIdOf(game->GetPlayer(2)));
    EXPECT_EQ(pointer("askedUnit"), nullptr);
    const qlr::Vector3 origin = *static_cast<const qlr::Vector3*>(context->GetVariable("askedWhere")->value.p);
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(pointer("askedIsland"), nullptr);
    EXPECT_EQ(pointer("askedCutscene"), nullptr);

    qlr::Instance* enemyObject = context->New("Beacon", true, nullptr);
    qlr::Instance* islandObject = context->New("Beacon", true, nullptr);
    game->GetPlayer(2)->SetScriptObject(enemyObject);
    islands[0]->SetEntity(islandObject);
    qlr::Matrix43 at;
    at.SetIdentity();
    at.m[3] = qlr::Vector3(12.0f, 3.0f, -4.0f);
    game::GameEntity* unit = game->SpawnEntity(1, nullptr, at, 7, false, 0, 0, 0);
    ASSERT_NE(unit, nullptr);
    game->GetControlledPlayer()->SetCurrentUnit(unit);
    qlr::BaseWorld* world = game->GetActionWorld();
    auto* cutscene = dynamic_cast<qlr::Entity*>(context->New("CutscenePoint", true, nullptr));
    ASSERT_NE(cutscene, nullptr);
    world->InsertNamedEntity(qlr::CStr("Intro"), cutscene);
    world->InsertNamedEntity(qlr::CStr("Scout1"), unit);
    auto* places = static_cast<gamestandins::StandInEnvironmentManager*>(environment.get());
    auto* firstPoint = dynamic_cast<qlr::Entity*>(context->New("SpawnPoint", true, nullptr));
    auto* secondPoint = dynamic_cast<qlr::Entity*>(context->New("SpawnPoint", true, nullptr));
    places->AddSpawnPoint(firstPoint);
    places->AddSpawnPoint(secondPoint);

    ASSERT_NE(context->CallFunction("AskTheGame", script), nullptr) << LogText();
    EXPECT_EQ(held("askedPlayer"), InstanceIdOf(enemyObject));
    EXPECT_EQ(pointer("pastLastPlayer"), nullptr);
    EXPECT_EQ(held("askedUnit"), InstanceIdOf(unit));
    const qlr::Vector3 where = *static_cast<const qlr::Vector3*>(context->GetVariable("askedWhere")->value.p);
    EXPECT_EQ(where.x, 12.0f);
    EXPECT_EQ(where.y, 3.0f);
    EXPECT_EQ(where.z, -4.0f);
    EXPECT_EQ(held("askedIsland"), InstanceIdOf(islandObject));
    EXPECT_EQ(held("askedIslandByName"), InstanceIdOf(islandObject)) << "names compare without case";
    EXPECT_EQ(pointer("pastLastIsland"), nullptr);
    EXPECT_EQ(held("askedCutscene"), InstanceIdOf(cutscene));
    EXPECT_EQ(pointer("notACutscene"), nullptr) << "a named entity that is no cutscene point";
    EXPECT_EQ(context->GetVariable("spawnPoints")->value.i, 2);
    EXPECT_EQ(held("askedSpawnPoint"), InstanceIdOf(secondPoint));
    EXPECT_EQ(pointer("pastLastSpawnPoint"), nullptr);

    world->RemoveNamedEntity(qlr::CStr("Intro"), cutscene);
    world->RemoveNamedEntity(qlr::CStr("Scout1"), unit);
    game->GetControlledPlayer()->SetCurrentUnit(nullptr);
    game->GetPlayer(2)->SetScriptObject(nullptr);
    islands[0]->SetEntity(nullptr);
    ASSERT_NE(context->CallFunction("AskTheGame", script), nullptr);
    ASSERT_NE(context->CallFunction("TakeControl", script, 2), nullptr) << LogText();
    EXPECT_EQ(identity::SerialOf(game->GetControlledPlayer()), identity::SerialOf(game->GetPlayer(2)));
    cutscene->Delete();
    firstPoint->Delete();
    secondPoint->Delete();
    enemyObject->Delete();
    islandObject->Delete();
}

TEST_F(SessionWorlds, TheSessionFrameRunsTheWorldTheClocksAndTheGameOver)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    game->SetTargetTimeScale(2.0f);
    game->OnGameOver(300.0f, "", false);
    // A countdown of 300 hundredths opens the main menu after three
    // seconds of world time.
    double worldTime = 0.0;
    int frames = 0;
    while (game->GetGameOverState() == 1 && frames < 100) {
        game->UpdateFrame(0.1, 0.1 * frames);
        worldTime += game->GetWorldTimeSlice();
        ++frames;
        EXPECT_GE(game->GetDayTime(), 0.0f);
        EXPECT_LT(game->GetDayTime(), CGame::SecondsPerDay);
        EXPECT_LE(game->GetTimeScale(), 2.0f);
    }
    EXPECT_EQ(game->GetGameOverState(), 2);
    EXPECT_NEAR(worldTime, 3.0, 0.1 + 1e-6);
    EXPECT_TRUE(Logged("ShowMainMenu"));
    EXPECT_EQ(game->GetFrameCount(), unsigned(frames));
    // The world's time went to the mission, the day and the islands.
    EXPECT_NEAR(game->GetMissionTime(), worldTime, 0.11);
    EXPECT_NEAR(islands[0]->GetDayState(), worldTime, 0.21);
    EXPECT_EQ(game->GetPlayer(1)->GetUpdateCount(), unsigned(frames));
    EXPECT_GT(game->GetClientTime(), 0.0f);
    EXPECT_GT(game->GetTimeScale(), 1.0f);
    EXPECT_GE(game->GetSlowestFrameMs(), game->GetMeanFrameMs());
    // Behind the main menu the islands rest.
    const float rest = islands[0]->GetDayState();
    game->EnterMainMenu();
    game->UpdateFrame(0.1, 20.0);
    EXPECT_EQ(islands[0]->GetDayState(), rest);
}

TEST_F(SessionWorlds, TheTimeWarpSpeedsTheStrategicTimeStepNotTheWorlds)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    game->SetTargetTimeScale(2.0f);
    game->UpdateFrame(0.1, 0.1);
    game->UpdateFrame(0.1, 0.2);
    const double slice = game->GetWorldTimeSlice();
    const float scale = game->GetTimeScale();
    ASSERT_GT(slice, 0.0);
    ASSERT_GT(scale, 1.0f);
    EXPECT_FLOAT_EQ(game->GetStrategicTimeStep(), float(slice) * scale);
    TimeWarpController* before = game->GetTimeWarpController();
    FixedWarp warp;
    game->SetTimeWarpController(&warp);
    ASSERT_TRUE(game->TimeWarp(true, false));
    EXPECT_FLOAT_EQ(game->GetStrategicTimeStep(), float(slice) * scale * 4.0f);
    EXPECT_EQ(game->GetWorldTimeSlice(), slice);
    ASSERT_TRUE(game->TimeWarp(false, false));
    EXPECT_FLOAT_EQ(game->GetStrategicTimeStep(), float(slice) * scale);
    game->SetTimeWarpController(before);
}

// The application as the game over asks it: whether a key is held, its
// quit splash screens (shown or not) and frames drawn at once.
class GameOverApplication : public GameApplication {
public:
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    bool IsAnyInputPressed() override { return pressed; }
    bool ShowQuitSplashScreens() override
    {
        ++splashes;
        return splashShows;
    }
    void RenderFrame() override { ++renders; }
    bool pressed = false;
    bool splashShows = false;
    int splashes = 0;
    int renders = 0;
};

TEST_F(SessionWorlds, TheCreditsRunToTheirEndOrUntilAKeyIsLetGo)
{
    GameOverApplication application;
    SetGameApplication(&application);
    struct Unset {
        ~Unset() { SetGameApplication(nullptr); }
    } unset;
    ASSERT_TRUE(PlayMissionWithPlayers());
    auto* screens = static_cast<RecordingUIManager*>(ui.get());
    auto* awards = static_cast<RecordingAchievements*>(achievements.get());
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            game->UpdateGameOver(0.1f);
    };
    auto toCredits = [&] {
        game->OnGameOver(50.0f, "credits", true);
        frames(5);
        ASSERT_EQ(game->GetGameOverState(), 4);
        ASSERT_TRUE(screens->HasCredits());
    };

    // The credits clear the current unit; a second game over changes
    // nothing; the credits run their two seconds, then the main menu.
    game->GetControlledPlayer()->SetCurrentUnit(FindEntityByName("Light1"));
    game->OnGameOver(50.0f, "credits", true);
    EXPECT_EQ(game->GetControlledPlayer()->GetCurrentUnit(), nullptr);
    game->OnGameOver(10.0f, "", false);
    EXPECT_EQ(game->GetGameOverState(), 3);
    frames(4);
    EXPECT_EQ(game->GetGameOverState(), 3);
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 4);
    EXPECT_TRUE(Logged("ShowCredits credits"));
    frames(19);
    EXPECT_EQ(game->GetGameOverState(), 4);
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 6);
    gamestandins::StepLog().clear();
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 0);
    EXPECT_FALSE(screens->HasCredits());
    for (const char* step : {"ScreenHandler off", "SaveAchievements", "DestroyCredits"})
        EXPECT_TRUE(Logged(step)) << step;
    EXPECT_FALSE(Logged("RecordCampaignComplete")) << "not the classic campaign";

    // A key pressed over the credits ends them as it is let go.
    toCredits();
    application.pressed = true;
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 5);
    frames(3);
    EXPECT_EQ(game->GetGameOverState(), 5) << "while the key is held";
    application.pressed = false;
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 6);
    frames(1);

    // The classic campaign's credits wait, with the press-any-key prompt,
    // until its completion has been shown; a key ends them.
    gameManager.Request(CGameManager::FLAG_CLASSIC);
    awards->m_heldCompletion = 0;
    toCredits();
    EXPECT_TRUE(Logged("RecordCampaignComplete"));
    frames(3);
    EXPECT_EQ(screens->m_creditsTime, 0.0f);
    EXPECT_TRUE(screens->IsPressAnyKeyShown());
    EXPECT_EQ(std::count(gamestandins::StepLog().begin(), gamestandins::StepLog().end(), "ShowPressAnyKey"), 1);
    application.pressed = true;
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 5);
    application.pressed = false;
    frames(1);
    EXPECT_EQ(game->GetGameOverState(), 6);
    frames(1);
    // Once the completion shows, they run on their own.
    awards->m_heldCompletion = -1;
    toCredits();
    frames(20);
    EXPECT_EQ(game->GetGameOverState(), 6);
    frames(1);
    gameManager.Cancel(CGameManager::FLAG_CLASSIC);

    // The preview edition ends with its quit screens, or the main menu
    // when they cannot show.
    gameManager.Request(CGameManager::FLAG_PREVIEW);
    gameManager.ApplyFlagChanges();
    ASSERT_TRUE(gameManager.IsPreview());
    for (const bool shows : {false, true}) {
        application.splashShows = shows;
        const int renders = application.renders;
        gamestandins::StepLog().clear();
        gameManager.Request(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING);
        game->OnGameOver(10.0f, "credits", true);
        frames(1);
        EXPECT_EQ(game->GetGameOverState(), 7);
        EXPECT_EQ(application.renders, renders + 1);
        EXPECT_TRUE(Logged("ScreenHandler off"));
        EXPECT_TRUE(Logged("SetFade 1.00"));
        EXPECT_EQ(gameManager.GetRequestedFlags() & (CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING), 0u);
        EXPECT_FALSE(screens->HasCredits());
        frames(1);
        EXPECT_EQ(game->GetGameOverState(), shows ? 7 : 6);
        frames(1);
    }
    EXPECT_EQ(game->GetGameOverState(), 7) << "the quit screens end the program";
}

TEST_F(SessionWorlds, TheMessageWidgetHidesDuringCutscenesAndViewChanges)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    auto* hud = dynamic_cast<RecordingHud*>(game->GetHud());
    ASSERT_NE(hud, nullptr);
    qlr::Widget message;
    game->UpdateTelemetry(0.0f);
    EXPECT_FALSE(message.IsVisible()) << "not the session's yet";
    game->SetMessageWidget(&message);
    game->UpdateTelemetry(0.0f);
    EXPECT_TRUE(message.IsVisible());
    hud->m_strategicDisplayBusy = true;
    game->UpdateTelemetry(0.0f);
    EXPECT_FALSE(message.IsVisible());
    hud->m_strategicDisplayBusy = false;
    game->UpdateTelemetry(0.0f);
    EXPECT_TRUE(message.IsVisible());
    auto* point = dynamic_cast<game::CutscenePoint*>(context->New("CutscenePoint", true, nullptr));
    ASSERT_NE(point, nullptr);
    ASSERT_GT(dynamic_cast<CutsceneDirector*>(game->GetCutscenePlayer())
                  ->StartCutscene(point, true, false, 0, 0.0f, 0.0f, true, false, false, ""),
              0);
    game->UpdateTelemetry(0.0f);
    EXPECT_FALSE(message.IsVisible());
    game->GetCutscenePlayer()->StopAll();
    game->UpdateTelemetry(0.0f);
    EXPECT_TRUE(message.IsVisible());
    game->SetMessageWidget(nullptr);
}

TEST_F(SessionWorlds, TheFrameShowsTelemetryInRangeSwitchesLightsAndFollowsTheSoundEnvironment)
{
    static_cast<game::GameAIManager*>(ai.get())->SetUnitClassName(7, "Scout");
    AddIsland("Medusa", "worlds/Mission.ent");
    AddIsland("Far", "worlds/Other.ent");
    AddIsland("Near", "worlds/Other.ent");
    islands[0]->SetPosition(qlr::Vector3(0.0f, 0.0f, 0.0f));
    islands[1]->SetPosition(qlr::Vector3(300.0f, 500.0f, 0.0f));
    islands[2]->SetPosition(qlr::Vector3(60.0f, -900.0f, 80.0f));
    game->AddPlayer("Neutral", 0u, 0u, 0u);
    game->CreatePlayers();
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    ASSERT_TRUE(game->m_worldActive);
    // The islands in the game are the candidates.
    ASSERT_TRUE(game->ActivateStrategic());
    auto* hud = dynamic_cast<RecordingHud*>(game->GetHud());
    ASSERT_NE(hud, nullptr);
    auto shown = [&] {
        std::vector<std::string> names;
        for (int number : hud->GetTelemetry())
            names.push_back(game->GetIsland(number)->GetName());
        std::sort(names.begin(), names.end());
        return names;
    };
    qlr::Matrix43 at;
    at.SetIdentity();
    auto* unit = dynamic_cast<game::InteractiveEntity*>(game->SpawnEntity(1, nullptr, at, 7, false, 0, 0, 0));
    ASSERT_NE(unit, nullptr);
    game->GetControlledPlayer()->SetCurrentUnit(unit);

    // In the action view the islands within the unit's telemetry range
    // (measured on the ground, the boundary included) pass, each once; on
    // the map all do.
    struct Case {
        float range;
        bool map;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0.0f, false, {"Medusa"}},
        {99.0f, false, {"Medusa"}},
        {100.0f, false, {"Medusa", "Near"}},
        {1000.0f, false, {"Far", "Medusa", "Near"}},
        {0.0f, true, {"Far", "Medusa", "Near"}},
    };
    for (const Case& c : cases) {
        unit->m_telemetryRange = c.range;
        game->SetMapShown(c.map);
        game->UpdateTelemetry(0.5f);
        EXPECT_EQ(shown(), c.names) << c.range << " " << c.map;
        EXPECT_TRUE(std::is_sorted(hud->GetTelemetry().begin(), hud->GetTelemetry().end()));
        EXPECT_FALSE(hud->IsTelemetryOpen());
    }
    game->SetMapShown(false);
    EXPECT_FLOAT_EQ(static_cast<RecordingUIManager*>(ui.get())->m_updateTime, 2.5f);

    // The lights of the tracked entities and of the light list switch once
    // each time the sky's state changes.
    auto* places = static_cast<gamestandins::StandInEnvironmentManager*>(environment.get());
    game::GameEntity* lamp = FindEntityByName("Light1");
    ASSERT_NE(lamp, nullptr);
    game->AddLightEntity(lamp);
    game->AddLightEntity(lamp);
    for (const bool dark : {false, true, true, false}) {
        places->m_darkSky = dark;
        game->UpdateFrame(0.1, 1.0);
        EXPECT_EQ(game->IsDarkSky(), dark);
        EXPECT_EQ(lamp->m_lightsDark, dark);
        EXPECT_EQ(unit->m_lightsDark, dark);
    }
    EXPECT_EQ(lamp->m_lightSwitches, 2u);
    EXPECT_EQ(unit->m_lightSwitches, 2u);
    game->RemoveLightEntity(lamp);
    places->m_darkSky = true;
    game->UpdateFrame(0.1, 1.0);
    EXPECT_EQ(lamp->m_lightSwitches, 2u);
    EXPECT_EQ(unit->m_lightSwitches, 3u);

    // The listener's sound environment: the innermost volume holding it,
    // else the world's default.
    class Box : public qlr::XEnvironmentVolume {
    public:
        Box(float half, qlr::uint environment) : m_half(half) { SetEnvironment(environment); }
        bool IsInside(const qlr::Vector3& p) const override
        {
            return std::abs(p.x) <= m_half && std::abs(p.y) <= m_half && std::abs(p.z) <= m_half;
        }

    private:
        float m_half;
    };
    EXPECT_EQ(game->FindListenerEnvironment(), qlr::XEnvironmentVolume::NO_ENVIRONMENT) << "no volumes";
    Box world(1e9f, 1), hall(10.0f, 2), cellar(2.0f, 3);
    world.AddChild(&hall);
    hall.AddChild(&cellar);
    places->m_soundVolumes = &world;
    // The start camera looks down from above the world; the listener camera
    // goes to the origin.
    qlr::BaseWorld* action = game->GetActionWorld();
    ASSERT_NE(action, nullptr);
    action->SetCamera(action->GetListenerCamera(), qlr::Matrix43(true));
    EXPECT_EQ(game->FindListenerEnvironment(), 3u) << "the listener camera stands at the origin";
    world.RemoveChild(&hall);
    EXPECT_EQ(game->FindListenerEnvironment(), 1u);
    places->m_soundVolumes = nullptr;
    game->GetControlledPlayer()->SetCurrentUnit(nullptr);
}

TEST_F(SessionWorlds, CarriersGoToTheFreeDockPointsNearestThemAtASessionStart)
{
    AddIsland("Medusa", "worlds/Mission.ent");
    IslandModel* medusa = islands[0].get();
    // Dock points on the map around the island at the origin; the carriers
    // stand in the action world, 100 of its units to one of the map's.
    medusa->AddDockPoint(qlr::Vector3(1.0f, 0.0f, 0.0f));
    medusa->AddDockPoint(qlr::Vector3(0.0f, 1.0f, 0.0f));
    medusa->AddDockPoint(qlr::Vector3(-4.0f, 0.0f, 0.0f));
    game->AddPlayer("Neutral", 0u, 0u, 0u);
    game->CreatePlayers();
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    std::vector<qlr::Entity*> carriers;
    for (unsigned i = 1; i < 3; ++i) {
        auto* carrier = dynamic_cast<qlr::Entity*>(context->New("Beacon", true, nullptr));
        ASSERT_NE(carrier, nullptr);
        carrier->SetOrigin(qlr::Vector3(0.0f, 90.0f, 7.0f));
        game->GetPlayer(i)->SetStartCarrier(carrier);
        carriers.push_back(carrier);
    }
    auto start = [&](int netMode, unsigned flags) {
        for (qlr::Entity* carrier : carriers)
            carrier->SetOrigin(qlr::Vector3(0.0f, 90.0f, 7.0f));
        game->SetNetMode(netMode);
        game->LoadCustomWorld("worlds/Mission.ent");
        const bool loaded = game->GetSubsystems().worlds.LoadAndActivateWorld(0, CGame::RequestCustom | flags);
        game->ClearWorldRequest();
        return loaded;
    };
    auto at = [&](unsigned player) { return carriers[player - 1]->IGetTranslation(); };

    // Alone, only the own carrier docks, at the nearest point, keeping its
    // height.
    ASSERT_TRUE(start(0, CGame::LoadSessionStart));
    EXPECT_EQ(at(1).y, 100.0f);
    EXPECT_EQ(at(1).x, 0.0f);
    EXPECT_EQ(at(1).z, 7.0f);
    EXPECT_EQ(at(2).y, 90.0f);
    EXPECT_EQ(medusa->GetDockHolder(1), 1);
    // Without the session's start nothing moves.
    ASSERT_TRUE(start(0, 0));
    EXPECT_EQ(at(1).y, 90.0f);
    // A server docks every player's carrier; a point another player holds
    // is passed over for the next nearest.
    ASSERT_TRUE(start(2, CGame::LoadSessionStart));
    EXPECT_EQ(at(1).y, 100.0f);
    EXPECT_EQ(at(2).x, 100.0f);
    EXPECT_EQ(at(2).y, 0.0f);
    EXPECT_EQ(medusa->GetDockHolder(0), 2);
    // A client docks none.
    ASSERT_TRUE(start(3, CGame::LoadSessionStart));
    EXPECT_EQ(at(1).y, 90.0f);
    EXPECT_EQ(at(2).y, 90.0f);
    game->SetNetMode(0);
    for (unsigned i = 1; i < 3; ++i) {
        game->GetPlayer(i)->SetStartCarrier(nullptr);
        game->GetPlayer(i)->SetCarrier(nullptr);
    }
    game->DestroyWorld();
    for (qlr::Entity* carrier : carriers)
        carrier->Delete();
}

TEST_F(SessionWorlds, PersistentValuesAreKeptByIslandAndQuestionBoxesReachTheInterface)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    auto call = [&](const char* function) {
        ASSERT_NE(context->CallFunction(function, script), nullptr) << function << LogText();
    };
    auto number = [&](const char* name) { return context->GetVariable(name)->value.i; };

    // Without a current island nothing is kept and every value reads 0.
    game->SetCurrentIsland(nullptr);
    call("KeepValues");
    EXPECT_EQ(game->GetIslandMemory().GetRecordCount(), 0u);
    call("ReadValues");
    EXPECT_EQ(number("keptInt"), 0);

    // On an island the values come back in the order kept, an int, a float
    // and a bool, and 0 past them; another island has its own.
    AddIsland("Reef", "worlds/Other.ent");
    game->SetCurrentIsland(game->GetIsland(0));
    call("KeepValues");
    EXPECT_EQ(game->GetIslandMemory().GetValueCount(0), 3u);
    game->SetCurrentIsland(game->GetIsland(1));
    call("ReadValues");
    EXPECT_EQ(number("keptInt"), 0);
    game->SetCurrentIsland(game->GetIsland(0));
    game->GetIslandMemory().RewindValues();
    call("ReadValues");
    EXPECT_EQ(number("keptInt"), -7);
    EXPECT_EQ(context->GetVariable("keptFloat")->value.f, 2.5f);
    EXPECT_EQ(number("keptBool"), 1);
    EXPECT_EQ(number("pastTheEnd"), 0);
    // They are the session's: a reset forgets them.
    EXPECT_TRUE(game->ResetSession());
    EXPECT_EQ(game->GetIslandMemory().GetRecordCount(), 0u);

    // The question boxes pass their values to the interface and give back
    // its answer; the message box's last three are 0, 1, 1.
    auto* screens = static_cast<RecordingUIManager*>(ui.get());
    screens->m_scriptDialogAnswer = 3;
    call("AskTheQuestions");
    EXPECT_EQ(number("dialogAnswer"), 3);
    EXPECT_EQ(number("boxAnswer"), 3);
    EXPECT_TRUE(Logged("ShowScriptDialog 12 #caption|#text 2 5 6 7"));
    EXPECT_TRUE(Logged("ShowScriptDialog 13 #caption2|#text2 0 0 1 1"));
    SetUIManager(nullptr);
    call("AskTheQuestions");
    EXPECT_EQ(number("dialogAnswer"), 0) << "no interface, no answer";
    SetUIManager(ui.get());
}

TEST_F(SessionWorlds, ACampaignScriptMakesItsPlayersUpToTheLimit)
{
    LogCapture log;
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    game->AddPlayer("Neutral", 0u, 0u, 0u);
    ASSERT_NE(context->CallFunction("MakePlayers", script, 2), nullptr) << LogText();
    ASSERT_EQ(game->GetPlayerCount(), 3u);
    EXPECT_EQ(game->GetPlayer(2)->GetName(), "Made");
    EXPECT_EQ(InstanceIdOf(static_cast<const qlr::Instance*>(context->GetVariable("madePlayer")->value.p)),
              InstanceIdOf(game->GetPlayer(2)))
        << "the scripts hold the player itself";
    ASSERT_NE(context->CallFunction("MakePlayers", script, 14), nullptr) << LogText();
    EXPECT_EQ(game->GetPlayerCount(), CGame::MaxPlayers);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "0 Cannot add player \"Made\", limit == 16"), 1);
}

TEST_F(SessionWorlds, TheAdvisorPanelTakesItsListsAndTheIslandsLeaveTheMap)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    AddIsland("Reef", "worlds/Other.ent");
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    ASSERT_NE(context->CallFunction("AdviseAndHideTheMap", script), nullptr) << LogText();
    const auto& panel = static_cast<RecordingUIManager*>(ui.get())->m_advisor;
    using Lines = std::vector<std::string>;
    EXPECT_EQ(panel.m_lists[StrategicAdvisorPanel::MilitarySolutions], (Lines{"attack Reef", "hold Medusa"}));
    EXPECT_EQ(panel.m_lists[StrategicAdvisorPanel::MilitaryNeeds], (Lines{"turrets"}));
    EXPECT_EQ(panel.m_lists[StrategicAdvisorPanel::EmpireSolutions], (Lines{"trade"}));
    EXPECT_EQ(panel.m_lists[StrategicAdvisorPanel::EmpireNeeds], (Lines{"fuel"}));
    EXPECT_EQ(panel.m_militaryFinal, "attack");
    EXPECT_EQ(panel.m_empireFinal, "expand");
    EXPECT_EQ(panel.m_bestTarget, 3);
    EXPECT_TRUE(panel.m_avoidCarrier);
    for (int i = 0; i < game->GetNumIslands(); ++i)
        EXPECT_FALSE(game->GetIsland(i)->IsEnabledOnMap()) << i;
    game->EnableIslandsOnMap(true);
    EXPECT_TRUE(game->GetIsland(1)->IsEnabledOnMap());
    // Without an interface the panel's natives do nothing.
    SetUIManager(nullptr);
    EXPECT_NE(context->CallFunction("AdviseAndHideTheMap", script), nullptr) << LogText();
    SetUIManager(ui.get());
}

TEST_F(SessionWorlds, TheInterfaceNativesReachTheViewsThePlayersAndTheManagers)
{
    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    game::GameEntity* lamp = FindEntityByName("Light1");
    ASSERT_NE(lamp, nullptr);
    lamp->SetOrigin(qlr::Vector3(40.0f, 5.0f, -60.0f));
    auto* screens = static_cast<RecordingUIManager*>(ui.get());
    auto* hud = static_cast<RecordingHud*>(game->GetHud());
    auto* interfaceBar = static_cast<RecordingStrategicView*>(game->GetStrategicView());
    // The controls over a device that names a pad or none.
    scriptedinput::ScriptedControls input;
    SetInputManager(&input);
    struct Unset {
        ~Unset() { SetInputManager(nullptr); }
    } unset;
    auto ask = [&] {
        ASSERT_NE(context->CallFunction("AskTheInterface", script, lamp), nullptr) << LogText();
    };
    auto value = [&](const char* name) { return context->GetVariable(name)->value.i; };

    // Direct control needs the controlled player's carrier, the action view
    // and a closed command bar; the joypad both the interface's preference
    // and a joypad in use.
    struct Case {
        bool carrier, action, commandBar, prefers, joypadInUse;
        int direct, joypad;
    };
    const Case cases[] = {
        {true, true, false, true, true, 1, 1},   {false, true, false, true, false, 0, 0},
        {true, false, false, false, true, 0, 0}, {true, true, true, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        game->GetControlledPlayer()->SetCarrier(c.carrier ? lamp : nullptr);
        game->SetMapShown(!c.action);
        interfaceBar->m_commandBarOpen = c.commandBar;
        screens->m_prefersJoypad = c.prefers;
        input.device.pad = c.joypadInUse ? 0 : -1;
        ask();
        EXPECT_EQ(value("direct"), c.direct) << c.carrier << c.action << c.commandBar;
        EXPECT_EQ(value("joypad"), c.joypad) << c.prefers << c.joypadInUse;
    }
    game->GetControlledPlayer()->SetCarrier(nullptr);

    // A mission without the strategic map has no map camera: the zoom is
    // chosen all the same, and no level answers. The interface and the
    // music answer and obey.
    ASSERT_EQ(game->GetStrategyCamera(), nullptr);
    hud->m_hintId = 4;
    screens->m_dialogs.m_dialogId = 7;
    music->Play("music/battle", 0.0f, 0.0f, 0, true);
    ask();
    EXPECT_EQ(value("zoom"), 0);
    EXPECT_TRUE(game->IsZoomChosen());
    EXPECT_TRUE(dynamic_cast<RecordingHud*>(game->GetHud())->m_pointsOfInterest);
    EXPECT_EQ(value("hintShown"), 1);
    EXPECT_EQ(hud->m_hintId, -1);
    EXPECT_EQ(hud->m_blackScreen, 2);
    EXPECT_TRUE(hud->m_scoreBoard);
    EXPECT_EQ(value("musicPlays"), 1);
    EXPECT_EQ(value("otherMusicPlays"), 0);
    EXPECT_EQ(value("dialogPlays"), 1);
    EXPECT_EQ(screens->m_dialogs.m_dialogId, -1) << "only the dialog that plays stops";

    // Without the managers they answer nothing.
    SetUIManager(nullptr);
    SetMusicPlayer(nullptr);
    hud->m_hintId = 4;
    ask();
    EXPECT_EQ(value("hintShown"), 0);
    EXPECT_EQ(value("musicPlays"), 0);
    EXPECT_EQ(value("direct"), 0);
    SetUIManager(ui.get());
    SetMusicPlayer(music.get());
}

TEST_F(SessionWorlds, TheLoadingProgressMovesTheAnimationThroughOneHandlerAtATime)
{
    GameOverApplication application;
    SetGameApplication(&application);
    struct Unset {
        ~Unset() { SetGameApplication(nullptr); }
    } unset;
    // Handlers told apart by the names they are made with.
    struct NamedHandler : LoadingProgressHandler {
        explicit NamedHandler(const char* given) : name(given) {}
        std::string name;
    };
    const auto registered = [] {
        const auto* handler = dynamic_cast<const NamedHandler*>(LoadingProgressHandler::GetRegistered());
        return handler ? handler->name : std::string("none");
    };
    EXPECT_EQ(LoadingProgressHandler::GetCount(), 0u);
    {
        // The first handler receives the events; those made while it lives
        // do not, and the last to end takes it away.
        NamedHandler first("first");
        EXPECT_EQ(registered(), "first");
        {
            NamedHandler second("second");
            EXPECT_EQ(LoadingProgressHandler::GetCount(), 2u);
            EXPECT_EQ(registered(), "first");
        }
        EXPECT_EQ(registered(), "first");

        // The step is the milliseconds since the last report, kept within
        // 10 and 50, in tenths; each report draws a frame.
        struct Case {
            unsigned ms;
            const char* step;
        };
        const Case cases[] = {{0, "UpdateLoadingAnimation 1.00"},
                              {33, "UpdateLoadingAnimation 3.30"},
                              {400, "UpdateLoadingAnimation 5.00"}};
        for (const Case& c : cases) {
            gamestandins::StepLog().clear();
            first.HandleEvent(qlr::LoadWorldProgressEvent(nullptr, 0, c.ms));
            EXPECT_TRUE(Logged(c.step)) << c.ms;
        }
        EXPECT_EQ(application.renders, 3);
        first.HandleEvent(qlr::Event());
        EXPECT_EQ(application.renders, 3) << "other events pass";
    }
    EXPECT_EQ(LoadingProgressHandler::GetCount(), 0u);
    EXPECT_EQ(LoadingProgressHandler::GetRegistered(), nullptr);

    // A world's load and its destruction leave none behind.
    AddIsland("Medusa", "worlds/Mission.ent");
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    game->DestroyWorld();
    EXPECT_EQ(LoadingProgressHandler::GetCount(), 0u);
    EXPECT_EQ(LoadingProgressHandler::GetRegistered(), nullptr);
}

TEST_F(SessionWorlds, TheScriptsAskWhichCutscenesPlay)
{
    AddIsland("Medusa", "worlds/Mission.ent");
    game->LoadCustomWorld("worlds/Mission.ent");
    ASSERT_TRUE(game->ProcessWorldRequest());
    qlr::Instance* script = dynamic_cast<qlr::Instance*>(game);
    auto* cutscenes = dynamic_cast<CutsceneDirector*>(game->GetCutscenePlayer());
    ASSERT_NE(cutscenes, nullptr);
    auto* main = dynamic_cast<game::CutscenePoint*>(context->New("CutscenePoint", true, nullptr));
    auto* beside = dynamic_cast<game::CutscenePoint*>(context->New("CutscenePoint", true, nullptr));
    ASSERT_TRUE(main && beside);
    const int mainId = cutscenes->StartCutscene(main, true, false, 0, 0.0f, 0.0f, true, false, false, "");
    const int besideId = cutscenes->StartCutscene(beside, false, true, 0, 0.0f, 0.0f, false, false, false, "");
    ASSERT_GT(mainId, 0);
    ASSERT_GT(besideId, mainId);
    struct Case {
        bool stopMain;
        int asked;
        int plays, inCutscene;
    };
    const Case cases[] = {
        {false, 0, 0, 1}, {false, mainId, 1, 1}, {false, besideId, 1, 1}, {false, besideId + 7, 0, 1},
        {true, mainId, 0, 0}, {true, besideId, 1, 0},
    };
    for (const Case& c : cases) {
        if (c.stopMain && cutscenes->GetCurrent())
            cutscenes->StopCutscenePoint(main);
        ASSERT_NE(context->CallFunction("AskAboutCutscenes", script, c.asked), nullptr) << LogText();
        EXPECT_EQ(context->GetVariable("cutscenePlays")->value.i, c.plays) << c.stopMain << " " << c.asked;
        EXPECT_EQ(context->GetVariable("inCutscene")->value.i, c.inCutscene) << c.stopMain;
        EXPECT_EQ(context->GetVariable("carrierCutscenePlays")->value.i, 0) << "no cutscene plays in the bridge";
    }
    cutscenes->StopAll();
    EXPECT_FALSE(cutscenes->IsPlayingId(besideId));
}

TEST_F(SessionWorlds, MessagesAreLoggedAndShownByTheirCategoryAndFlags)
{
    // Day 2 at 05:07 of the campaign (hours of 24).
    game->AdvanceClocks((2 * 24 + 5) * 3600.0f + 7 * 60.0f, 1.0f, 1.0f);
    game->AddMessage("#msg_captured %s %s", 3, 2 | 16, "Medusa", "", "Kraken", nullptr);
    game->AddMessage("#msg_quiet", -1, 16, "", "", "", "");
    EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"ShowMessage 18 #msg_captured %s %s|Medusa"}));
    gamestandins::StepLog().clear();
    // A hint has no picture, the layout's width and no arguments, and is
    // logged as a hint (type 8).
    EXPECT_EQ(game->ShowHint("#hint_dock", 5.0f, 1), 1);
    EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"ShowHint #hint_dock [] 5.00 -1"}));

    // Category -1 is shown only; the others enter the log, arguments cut at
    // the first empty one.
    const SessionMessageLog& log = game->GetMessageLog();
    ASSERT_EQ(log.GetCount(), 2u);
    const MessageLogEntry* captured = log.GetShipLogEntry(0);
    EXPECT_STREQ(captured->GetText(), "#msg_captured %s %s");
    ASSERT_EQ(captured->GetNumArgs(), 1u);
    EXPECT_STREQ(captured->GetArgs()[0], "Medusa");
    EXPECT_EQ(captured->GetFlags(), 3);
    const MessageLogEntry* hint = log.GetShipLogEntry(1);
    EXPECT_STREQ(hint->GetText(), "#hint_dock");
    EXPECT_EQ(hint->GetArgs(), nullptr);
    EXPECT_EQ(hint->GetFlags(), 8);
    for (const MessageLogEntry* entry : {captured, hint})
        EXPECT_EQ(entry->GetTime(0) * 10000 + entry->GetTime(1) * 100 + entry->GetTime(2), 20507);

    SetUIManager(nullptr);
    EXPECT_EQ(game->ShowHint("#hint_dock", 5.0f, 1), 0);
    EXPECT_EQ(log.GetCount(), 2u) << "no hint window, no hint logged";
}

TEST_F(SessionWorlds, OneMainCutscenePlaysAtATimeAndTheNextStopsIt)
{
    ASSERT_TRUE(PlayScenes()) << LogText();
    game::CutscenePoint* opening = Scene("Opening");
    game::CutscenePoint* crowd = Scene("Crowd");
    ASSERT_TRUE(opening && crowd);
    context->CallFunction("Forget");
    const int first = opening->Play();
    EXPECT_GT(first, 0);
    EXPECT_EQ(identity::SerialOf(Director()->GetCurrent()), identity::SerialOf(opening));
    EXPECT_TRUE(game->IsCutsceneRunning());
    game->UpdateFrame(0.1, 1.0);
    EXPECT_TRUE(opening->GetCutscene().IsLoaded()) << "loaded by the session's frame";
    log.lines.clear();
    const int second = crowd->Play();
    EXPECT_GT(second, first);
    EXPECT_EQ(ScriptAPITest::Logged(3), std::vector<std::string>{"Cutscene Opening (cutscenes/short.xml) was skipped because cutscene "
                                                  "Crowd (cutscenes/short.xml) is starting"});
    EXPECT_EQ(Heard(), "Opening:start;Opening:stop(0);Opening:end(0);Opening:skip;Crowd:start;");
    EXPECT_EQ(identity::SerialOf(Director()->GetCurrent()), identity::SerialOf(crowd));
    EXPECT_FALSE(opening->GetCutscene().HasData()) << "a stopped cutscene is unloaded";
    EXPECT_TRUE(game->IsCutscenePlaying(second));
    EXPECT_FALSE(game->IsCutscenePlaying(first));

    // The session frames run it to its end: the script event, then the
    // stop as finished.
    context->CallFunction("Forget");
    for (int i = 0; i < 12 && Director()->GetCurrent(); ++i)
        game->UpdateFrame(0.1, 1.0);
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
    EXPECT_EQ(Heard(), "script;Crowd:event1;Crowd:stop(1);Crowd:end(1);Crowd:finish;");
    EXPECT_FALSE(game->IsCutsceneRunning());

    // A file that does not load stops the main cutscene; a start while the
    // world is destroyed answers 0.
    log.lines.clear();
    EXPECT_GT(Scene("Broken")->Play(), 0);
    game->UpdateFrame(0.1, 1.0);
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
    EXPECT_NE(LogText().find("Cutscene file \"cutscenes/none.xml\" is probably Missing!"), std::string::npos);
    game->SetDestroyingWorld(true);
    EXPECT_EQ(opening->Play(), 0);
    EXPECT_EQ(opening->PlayIngame(), 0);
    game->SetDestroyingWorld(false);
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
}

// A main cutscene's sound plays on the engine's sound system (paused,
// resumed and ended with the cutscene), its film grain and ambient
// occlusion materials go to the action world's post-process slots, which
// take their own materials back when it ends, and its letterbox bars are
// black image widgets over the widget manager's screen.
TEST_F(SessionWorlds, AMainCutscenesSoundsPictureAndLetterboxGoThroughTheEngine)
{
    std::unique_ptr<qlr::WidgetManager> widgets(qlr::CreateWidgetManager(nullptr, 1280, 1024));
    ASSERT_NE(widgets, nullptr);
    TickSoundSystem audio;
    ASSERT_TRUE(audio.Start(folder.File("data")));
    audio->SetCurrent();

    qlr::MaterialSystem* materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
    for (const char* name : {"postprocess/filmgrainPC", "postprocess/filmgrain_dream", "postprocess/ssao_medium",
                             "postprocess/ssao_soft_medium"})
        materials->GetMaterial(qlr::CStr(name));
    qlr::PostProcessManager effects;
    effects.SetCurrent();

    fsfix::Write(folder.File("data/worlds/Noise.ent"),
                 "$ent World Noise {\n}\n$ent Scene Noisy {\n cutscene \"cutscenes/noisy.xml\"\n}\n");
    fsfix::Write(folder.File("data/cutscenes/noisy.xml"),
                 "<cutscene StartTime=\"0\" EndTime=\"100000\"><resources><resgroup type=\"sound\">"
                 "<sound data=\"tick\"/></resgroup></resources><actors><actor name=\"cutscene\">"
                 "<actions type=\"sound\"><action offset=\"0\" length=\"500\" index=\"0\"/></actions>"
                 "</actor></actors></cutscene>");
    AddIsland("Medusa", "worlds/Noise.ent");
    game->AddPlayer("Neutral", 0u, 0u, 0u);
    game->CreatePlayers();
    game->LoadCustomWorld("worlds/Noise.ent");
    ASSERT_TRUE(game->ProcessWorldRequest()) << LogText();
    qlr::BaseWorld* world = game->GetActionWorld();
    auto slotMaterial = [world](qlr::uint slot) {
        const qlr::Material* material = world->GetPostprocessMaterial(0, slot);
        return std::string(material ? material->GetName() : "-");
    };
    EXPECT_EQ(slotMaterial(5), "postprocess/filmgrainPC");
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_medium");
    game->ReapplyCutsceneSSAO();
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_medium") << "no cutscene plays";

    game::CutscenePoint* noisy = Scene("Noisy");
    ASSERT_NE(noisy, nullptr);
    ASSERT_GT(noisy->Play(), 0);
    game->UpdateFrame(0.1, 1.0);
    ASSERT_TRUE(noisy->GetCutscene().IsPlaying());
    ASSERT_EQ(noisy->GetCutscene().GetData()->sounds.size(), 1u);
    const qlr::uint handle = static_cast<qlr::uint>(noisy->GetCutscene().GetData()->sounds[0]);
    ASSERT_NE(audio->GetSound(handle), nullptr);
    std::vector<std::string> bars;
    for (int i = 0; i < 2; ++i) {
        const qlr::Widget* bar = Director()->GetLetterboxBar(i);
        ASSERT_TRUE(bar && bar->HasType(qlr::WIDGETTYPE_IMAGEWIDGET));
        const qlr::Rect2D& r = bar->GetRect();
        char text[80];
        std::snprintf(text, sizeof text, "%g %g %g %g %08x", r.x, r.y, r.width, r.height, bar->GetColor());
        bars.push_back(text);
    }
    EXPECT_EQ(bars, (std::vector<std::string>{"0 0 1280 152 ff000000", "0 872 1280 152 ff000000"}));
    game->PauseCutscenes(true);
    EXPECT_TRUE(audio->IsStopped(handle));
    game->PauseCutscenes(false);
    EXPECT_FALSE(audio->IsStopped(handle));

    noisy->SetFilmGrainMaterial("postprocess/filmgrain_dream");
    noisy->SetSSAOMaterial("postprocess/ssao_soft");
    EXPECT_EQ(slotMaterial(5), "postprocess/filmgrain_dream");
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_soft_medium") << "the medium set's variant";
    game->ApplySSAOMaterial("postprocess/ssao_medium", false, 0);
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_medium") << "the options' choice";
    game->ReapplyCutsceneSSAO();
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_soft_medium") << "the playing cutscene's own again";
    noisy->SetFilmGrainMaterial("postprocess/missing");
    EXPECT_EQ(slotMaterial(5), "postprocess/filmgrain_dream") << "a missing material changes nothing";

    noisy->Stop();
    EXPECT_EQ(audio->GetSound(handle), nullptr) << "the sound ends with the cutscene";
    EXPECT_EQ(Director()->GetLetterboxBar(0), nullptr);
    EXPECT_EQ(Director()->GetLetterboxBar(1), nullptr);
    EXPECT_EQ(slotMaterial(5), "postprocess/filmgrainPC");
    EXPECT_EQ(slotMaterial(0), "postprocess/ssao_medium");

    // The world lets go of the effects and materials before they go.
    game->DestroyWorld();
    qlr::PostProcessManagerBase::SetCurrent(nullptr);
    delete materials;
}

// A main cutscene that is not ingame takes the controlled player's
// selection and gives it back by name when it stops; an ingame one leaves
// it; a selection of nothing stays nothing.
TEST_F(SessionWorlds, AMainCutsceneTakesTheSelectionAndGivesItBack)
{
    ASSERT_TRUE(PlayMissionWithPlayers()) << LogText();
    VHPlayer* me = game->GetControlledPlayer();
    ASSERT_NE(me, nullptr);
    game::GameEntity* light = FindEntityByName("Light1");
    ASSERT_NE(light, nullptr);
    auto* point = dynamic_cast<game::CutscenePoint*>(context->New("CutscenePoint", true, nullptr));
    ASSERT_NE(point, nullptr);
    struct Case {
        bool ingame;
        qlr::Entity* selected;
        qlr::Entity* during;
    };
    const Case cases[] = {{false, light, nullptr}, {true, light, light}, {false, nullptr, nullptr}};
    for (const Case& c : cases) {
        me->SetCurrentObject(c.selected, false, false, false);
        ASSERT_GT(Director()->StartCutscene(point, true, c.ingame, 0, 0.0f, 0.0f, true, false, false, ""), 0);
        EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), identity::SerialOf(c.during)) << c.ingame;
        EXPECT_STREQ(game->GetSelectedObjectName(), c.during ? "Light1" : "");
        Director()->StopCutscenePoint(point);
        EXPECT_EQ(identity::SerialOf(me->GetCurrentUnit()), identity::SerialOf(c.selected)) << c.ingame;
    }
}

// The cutscene view shows a main cutscene's world through camera 3 over the
// whole workspace, and an ingame one in its layout's render view, whose
// frame leaves room for subtitles only while they are on; it is hidden
// until shown, and taken down with the cutscene.
TEST_F(SessionWorlds, TheCutsceneViewShowsThePointsWorldFullScreenOrInItsFrame)
{
    fsfix::Write(folder.File("data/gui/layouts/cutsceneview.layout"),
                 ReadDataRoot("gui/layouts/cutsceneview.layout"));
    std::unique_ptr<qlr::WidgetManager> widgets(qlr::CreateWidgetManager(nullptr, 1280, 1024));
    ASSERT_NE(widgets, nullptr);
    ASSERT_TRUE(PlayMissionWithPlayers()) << LogText();
    auto* point = dynamic_cast<game::CutscenePoint*>(context->New("CutscenePoint", true, nullptr));
    ASSERT_NE(point, nullptr);
    {
        HudCutsceneView view(std::make_unique<frontend::GameCutsceneViewHost>());
        ASSERT_NE(view.GetLayoutRoot(), nullptr) << LogText();
        ASSERT_TRUE(view.GetRenderView() && view.GetBack() && view.GetInterlaceLine());
        EXPECT_FALSE(view.GetLayoutRoot()->IsVisible());

        view.Attach(point, false);
        qlr::RenderTargetWidget* full = view.GetFullScreenView();
        ASSERT_NE(full, nullptr);
        EXPECT_EQ(identity::SerialOf(full->GetWorld()), identity::SerialOf(point->GetWorld()));
        EXPECT_EQ(full->GetCamera(), 3u);
        EXPECT_EQ(full->GetRect().width, 1280.0f);
        EXPECT_EQ(full->GetRect().height, 1024.0f);
        EXPECT_FALSE(full->IsVisible()) << "hidden until the cutscene has started";
        view.Show(true);
        EXPECT_TRUE(full->IsVisible());
        EXPECT_FALSE(view.GetLayoutRoot()->IsVisible());
        view.Attach(point, false);
        EXPECT_EQ(identity::SerialOf(view.GetFullScreenView()), identity::SerialOf(full)) << "made once";

        // Ingame: the layout's render view, the full-screen view gone.
        const float layoutWidth = view.GetBack()->GetSize().x;
        const qlr::Rect2D picture = view.GetRenderView()->GetRect();
        for (const bool subtitles : {false, true}) {
            framework.m_misc.subtitles = subtitles;
            view.Attach(point, true);
            EXPECT_EQ(view.GetFullScreenView(), nullptr);
            EXPECT_EQ(identity::SerialOf(view.GetRenderView()->GetWorld()), identity::SerialOf(point->GetWorld()));
            EXPECT_EQ(view.GetRenderView()->GetCamera(), 3u);
            EXPECT_EQ(view.GetBack()->GetSize().x, subtitles ? layoutWidth : picture.x * 2.0f + picture.width)
                << subtitles;
            EXPECT_FALSE(view.GetLayoutRoot()->IsVisible());
            view.Show(true);
            EXPECT_TRUE(view.GetLayoutRoot()->IsVisible());
        }
        view.Attach(point, false);
        ASSERT_NE(view.GetFullScreenView(), nullptr) << "full-screen again: a new view";
        view.Attach(nullptr, false);
        EXPECT_EQ(view.GetFullScreenView(), nullptr);
        EXPECT_FALSE(view.IsVisible());
        EXPECT_FALSE(view.GetLayoutRoot()->IsVisible());
    }
    auto* manager = dynamic_cast<qlr::IWidgetManager*>(widgets.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetFirstChild(), nullptr) << "the view takes its widgets with it";
    framework.m_misc.subtitles = false;
}

TEST_F(SessionWorlds, AnIngameCutsceneStartedAgainRestartsAndIsHeldOnce)
{
    ASSERT_TRUE(PlayScenes()) << LogText();
    game::CutscenePoint* crowd = Scene("Crowd");
    context->CallFunction("Forget");
    EXPECT_GT(crowd->PlayIngame(), 0);
    game->UpdateFrame(0.1, 1.0);
    log.lines.clear();
    EXPECT_GT(crowd->PlayIngame(), 0);
    EXPECT_EQ(ScriptAPITest::Logged(3), std::vector<std::string>{"Trying to start the same cutscene twice (Crowd). Cutscene is now restarted"});
    EXPECT_EQ(Heard(), "Crowd:start;Crowd:stop(0);Crowd:end(0);Crowd:skip;Crowd:start;");
    ASSERT_EQ(Director()->GetPlaying().size(), 1u);
    EXPECT_EQ(identity::SerialOf(Director()->GetPlaying()[0]), identity::SerialOf(crowd));
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
    EXPECT_FALSE(game->IsCutsceneRunning()) << "no main cutscene";

    // Kept: its flags keep the cutscene loaded after the stop.
    game::CutscenePoint* kept = Scene("Kept");
    EXPECT_GT(kept->PlayIngame(), 0);
    game->UpdateFrame(0.1, 1.0);
    kept->Stop();
    EXPECT_TRUE(kept->GetCutscene().IsLoaded());
    crowd->Stop();
    EXPECT_FALSE(crowd->GetCutscene().HasData());
    EXPECT_TRUE(Director()->GetPlaying().empty());
}

TEST_F(SessionWorlds, APointDeletedWhileItPlaysIsStoppedFirst)
{
    ASSERT_TRUE(PlayScenes()) << LogText();
    game::CutscenePoint* crowd = Scene("Crowd");
    game::CutscenePoint* opening = Scene("Opening");
    EXPECT_GT(crowd->PlayIngame(), 0);
    EXPECT_GT(opening->Play(), 0);
    game->UpdateFrame(0.1, 1.0);
    context->CallFunction("Forget");
    crowd->Delete();
    opening->Delete();
    EXPECT_EQ(Heard(), "Crowd:stop(0);Crowd:end(0);Crowd:skip;Opening:stop(0);Opening:end(0);Opening:skip;");
    EXPECT_TRUE(Director()->GetPlaying().empty());
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
    game->UpdateFrame(0.1, 1.0);
}

TEST_F(SessionWorlds, RunningCutscenesAreSavedAndStartAgainWhereTheyWere)
{
    ASSERT_TRUE(PlayScenes()) << LogText();
    game::CutscenePoint* opening = Scene("Opening");
    game::CutscenePoint* crowd = Scene("Crowd");
    const int mainId = Director()->StartCutscene(opening, true, false, 1, 0.0f, 0.0f, true, false, false, "-endtime 900");
    const int otherId = crowd->PlayIngame();
    for (int i = 0; i < 3; ++i)
        game->UpdateFrame(0.1, 1.0);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { Director()->WriteRecords(out); }));
    Director()->StopAll();
    // Records of a running cutscene as written, main first.
    std::vector<CutsceneRecord> records;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        const qlr::uint count = in.ReadUInt32();
        for (qlr::uint i = 0; i < count; ++i) {
            CutsceneRecord record;
            ASSERT_TRUE(record.Read(in));
            records.push_back(record);
        }
    }));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "Opening");
    EXPECT_TRUE(records[0].main && !records[0].ingame && records[0].option && !records[0].deleteWhenFinished);
    EXPECT_EQ(records[0].loopMode, 1);
    EXPECT_EQ(records[0].commandLine, "-endtime 900");
    EXPECT_EQ(records[0].uniqueId, mainId);
    EXPECT_EQ(records[0].file, "cutscenes/short.xml");
    EXPECT_FLOAT_EQ(records[0].currentTime, 30.0f);
    EXPECT_EQ(records[1].name, "Crowd");
    EXPECT_FALSE(records[1].main || records[1].otherWorld);
    EXPECT_EQ(records[1].uniqueId, otherId);

    context->CallFunction("Forget");
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { EXPECT_TRUE(Director()->ReadRecords(in)); }));
    EXPECT_EQ(identity::SerialOf(Director()->GetCurrent()), identity::SerialOf(opening));
    EXPECT_EQ(opening->GetCutscene().GetUniqueId(), mainId);
    EXPECT_EQ(crowd->GetCutscene().GetUniqueId(), otherId);
    EXPECT_EQ(Heard(), "") << "no start event in the action world";
    game->UpdateFrame(0.1, 1.0);
    EXPECT_FLOAT_EQ(opening->GetCutscene().GetData()->currentTime, 40.0f) << "from the saved time on";
    EXPECT_FLOAT_EQ(opening->GetCutscene().GetData()->resumeTime, 30.0f);
    EXPECT_FLOAT_EQ(opening->GetCutscene().GetData()->endTime, 900.0f) << "the command line again";
    Director()->StopAll();
}

// The splash video plays the data root's intro through the game's video
// player: the video screen's video widget over the screen (no bands at
// 16:9) that decodes a picture each time the widget manager draws it (here with a clock of one 40 ms picture a
// drawing), until the video ends and the cutscene with it.
TEST_F(SessionWorlds, ASplashVideoPlaysThroughItsOwnCutscenePointUntilTheVideoEnds)
{
    fsfix::Write(folder.File("data/cutscenes/empty.cut"), ReadDataRoot("cutscenes/empty.cut"));
    fsfix::Write(folder.File("data/videos/intro.wmv"), ReadDataRoot("videos/intro.wmv"));
    qlr::IRenderer* renderer = render_fixture::NewRenderer(1280, 720);
    ASSERT_NE(renderer, nullptr);
    renderer->SetCurrent();
    std::unique_ptr<qlr::WidgetManager> widgets(qlr::CreateWidgetManager(nullptr, 1280, 720));
    auto* manager = dynamic_cast<qlr::IWidgetManager*>(widgets.get());
    ASSERT_NE(manager, nullptr);
    struct FrameClock : qlr::VideoClock {
        double GetTime() const override { return 0.0; }
        double GetTimeSlice() const override { return 40.0; }
        void Sleep(qlr::uint) override {}
    } clock;
    {
        gamestandins::StepLog().clear();
        SplashCutscene video;
        EXPECT_FALSE(video.Start("videos/intro.wmv", "cutscenes/none.cut")) << "a cutscene that does not load";
        ASSERT_TRUE(video.Start("videos/intro.wmv", "cutscenes/empty.cut")) << LogText();
        // The first step opens the video over the whole screen and starts it.
        ASSERT_TRUE(video.Update(0.25f));
        auto* picture = qlr::VideoWidget::SafeCast(manager->GetFirstChild());
        ASSERT_NE(picture, nullptr) << LogText();
        EXPECT_TRUE(picture->IsPlaying());
        EXPECT_EQ(picture->GetSort(), VideoScreen::VIDEO_SORT);
        EXPECT_EQ(picture->GetColor(), 0xffffffffu) << "started";
        EXPECT_EQ(picture->GetRect().width, 1280.0f);
        EXPECT_EQ(picture->GetRect().height, 720.0f);
        picture->SetClock(&clock);
        int drawings = 0;
        do {
            manager->RenderWidgets();
            ++drawings;
        } while (video.Update(0.25f) && drawings < 40);
        // Ten pictures of 40 ms: nine drawings show them, the tenth finds
        // the end, the step after it stops the player (its widget goes with
        // it) and the next one the cutscene, whose video has ended.
        EXPECT_EQ(drawings, 11);
        EXPECT_EQ(manager->GetFirstChild(), nullptr);
        const std::vector<std::string> lines = ScriptAPITest::Logged(0);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Video videos/intro.wmv: 10 frames decoded, 9 drawn, ended"),
                  lines.end())
            << LogText();
        EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"Dialog clear 0.00", "Dialog clear 0.00"}))
            << "a video's cutscene clears the dialog display as it ends";
        video.Stop();
        EXPECT_FALSE(video.Update(0.25f));
    }
    widgets.reset();
    renderer->Release();
}

TEST_F(SessionWorlds, TheScriptsStartCutscenesAtAPositionOrInTheBridgeAndStopThemById)
{
    ASSERT_TRUE(PlayScenes()) << LogText();
    const qlr::Vector3 at(10.0f, 20.0f, 30.0f), angles(0.0f, 90.0f, 0.0f);
    // Loop modes past 2 play as 2: the point holds its last frame.
    const int id = game->PlayCutsceneOnPos("cutscenes/short.xml", at, 7, true, false, angles);
    ASSERT_GT(id, 0) << LogText();
    game::CutscenePoint* point = Director()->GetCurrent();
    ASSERT_NE(point, nullptr);
    EXPECT_STREQ(point->GetName(), "CutsceneOnPosition");
    EXPECT_EQ(point->GetCutsceneFile(), "cutscenes/short.xml");
    EXPECT_EQ(point->GetOrigin().y, 20.0f);
    EXPECT_EQ(point->GetCutscene().GetData()->loopMode, 2);
    for (int i = 0; i < 15; ++i)
        game->UpdateFrame(0.1, 1.0);
    EXPECT_TRUE(point->IsPlaying()) << "held at its end";
    EXPECT_FLOAT_EQ(point->GetCutscene().GetData()->currentTime, 100.0f);
    // The bridge world has no such point: nothing starts, nothing stops.
    EXPECT_EQ(game->PlayCarrierCutscene("Opening", "cutscenes/short.xml", false, ""), 0);
    EXPECT_EQ(identity::SerialOf(Director()->GetCurrent()), identity::SerialOf(point));
    EXPECT_FALSE(game->StopCutscene(id + 100));
    // Stopped by its id, the point made for it goes away with it.
    EXPECT_TRUE(game->StopCutscene(id));
    EXPECT_EQ(Director()->GetCurrent(), nullptr);
    EXPECT_EQ(FindEntityByName("CutsceneOnPosition"), nullptr);
}

TEST_F(SessionWorlds, AmbientOcclusionGoesOnTheGamesWorldsAndTheOptionsChoiceIsKept)
{
    const struct Choice {
        const char* name;
        bool cutscene;
        bool high;
        const char* chosen;
    } choices[] = {
        {"", false, false, "stored"},
        {"postprocess/ssao_high", false, false, "postprocess/ssao_high"},
        {"cut", true, true, "cut_high"},
        {"cut", true, false, "cut_medium"},
        {"", true, true, "stored"},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(CGame::ChooseSSAOMaterial(c.name, c.cutscene, "stored", c.high), c.chosen) << c.name;

    ASSERT_TRUE(PlayMissionWithPlayers());
    qlr::BaseWorld* action = game->GetActionWorld();
    ASSERT_NE(action, nullptr);
    worlds.m_ssaoMaterial = "postprocess/ssao_medium";
    worlds.m_ssaoHigh = false;
    game->ApplySSAOMaterial("postprocess/ssao_high", false, 1);
    EXPECT_EQ(worlds.m_ssaoMaterial, "postprocess/ssao_medium") << "nothing without a post-process manager";

    RecordingEffects effects;
    qlr::PostProcessManagerBase::SetCurrent(&effects);
    std::unique_ptr<qlr::MaterialSystem> materials(qlr::CreateMaterialSystem(nullptr, nullptr, false));
    ASSERT_NE(materials, nullptr);
    auto installed = [&]() -> std::string {
        const auto* effect = static_cast<const NamedEffect*>(action->GetPostprocessEffect(0, 0));
        const qlr::Material* material = action->GetPostprocessMaterial(0, 0);
        return (effect ? effect->name : "-") + " " + (material ? material->GetName() : "-");
    };
    const struct Step {
        const char* name;
        bool cutscene;
        int high;
        const char* installed;
        const char* stored;
        bool storedHigh;
    } steps[] = {
        {"postprocess/ssao_high", false, 1, "SSAOEffect postprocess/ssao_high", "postprocess/ssao_high", true},
        {"cutscenes/ssao", true, -1, "SSAOEffect cutscenes/ssao_high", "postprocess/ssao_high", true},
        {"", true, -1, "SSAOEffect postprocess/ssao_high", "postprocess/ssao_high", true},
        {"postprocess/other", false, -1, "SSAOEffect postprocess/other", "postprocess/other", true},
        {"postprocess/ssao_medium", false, 0, "SSAOEffect postprocess/ssao_medium", "postprocess/ssao_medium", false},
    };
    for (const Step& step : steps) {
        game->ApplySSAOMaterial(step.name, step.cutscene, step.high);
        EXPECT_EQ(installed(), step.installed) << step.name;
        EXPECT_EQ(worlds.m_ssaoMaterial, step.stored) << step.name;
        EXPECT_EQ(worlds.m_ssaoHigh, step.storedHigh) << step.name;
    }
    action->SetPostprocessEffect(0, nullptr, 0xFFFFFFFFu, nullptr);
    materials.reset();
    qlr::PostProcessManagerBase::SetCurrent(nullptr);
}

TEST_F(SessionWorlds, LeavingAnIslandRecordsItsMemoryAndReturningHandsItBack)
{
    StartCampaign();
    AddIsland("Medusa", "worlds/Mission.ent");
    AddIsland("Reef", "worlds/Other.ent");
    for (auto& island : islands)
        island->SetEntity(dynamic_cast<qlr::Instance*>(game));
    ASSERT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(0, 0)) << LogText();
    game::IslandMemory& memory = game->GetIslandMemory();
    memory.SaveInt(0, 5);
    ASSERT_TRUE(Run("Forget"));
    // Leaving: the scripts store their values while the island's world
    // still stands, the campaign first.
    ASSERT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(1, 0)) << LogText();
    const std::string left = Heard();
    EXPECT_EQ(left.rfind("campaign:SaveCustomData;world:SaveCustomData;", 0), 0u) << left;
    EXPECT_EQ(left.find("LoadCustomData"), std::string::npos) << "the island entered has no record";
    ASSERT_NE(memory.FindRecord(0), nullptr);
    // Frames away do not lose the record's values.
    game->Update(0.5, 1.0);
    EXPECT_EQ(memory.GetValueCount(0), 1u);
    // Back on the first island: its values are handed back after the
    // world's start, and then they are gone.
    ASSERT_TRUE(Run("Forget"));
    ASSERT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(0, 0)) << LogText();
    const std::string back = Heard();
    const size_t start = back.find("world:OnAfterLoad;");
    const size_t load = back.find("campaign:LoadCustomData;world:LoadCustomData;");
    ASSERT_NE(load, std::string::npos) << back;
    EXPECT_LT(start, load);
    EXPECT_EQ(memory.GetValueCount(0), 0u);
    // A saved game's world is not recorded when it is left.
    game->m_loadingGame = true;
    ASSERT_TRUE(Run("Forget"));
    ASSERT_TRUE(game->GetSubsystems().worlds.LoadAndActivateWorld(1, CGame::LoadRestore)) << LogText();
    EXPECT_EQ(Heard().find("SaveCustomData"), std::string::npos);
    game->m_loadingGame = false;
}
