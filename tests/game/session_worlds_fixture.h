// The session with its worlds as the session tests drive it: the game's
// declarations with a world entity that answers its start events, the
// mission and other worlds on file, the stand-in parts of the game, and a
// game object of the script class "MyGame". A new game here builds the
// strategy world from the file a test writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/DebugSpawner.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/LoadingProgressHandler.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/StrategicAdvisorPanel.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "bridge_fixture.h"
#include "fixed_warp.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "recording_effects.h"
#include "math/qlr_matrix.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "standins/GameStandIns.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "sound/qlr_xenvironmentvolume.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "library_ai.h"
#include "ai_step_mirror.h"
#include "ZeveDed/FrontEnd/GameCutsceneViewHost.h"
#include "ZeveDed/HUD/HudCutsceneView.h"
#include "support/recording_achievements.h"
#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/HUD/VideoScreenPlayer.h"
#include "ZeveDed/Cutscene/CutscenePoint.h"
#include "ZeveDed/Cutscene/SplashCutscene.h"
#include "support/scripted_input.h"
#include "standins/StandInStrategicView.h"
#include "support/recording_hud.h"
#include "support/recording_player_controller.h"
#include "support/recording_strategic_view.h"
#include "support/recording_ui.h"
#include "standins/StandInEnvironmentManager.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "template_cache.h"
#include "world/qlr_worldevents.h"
#include "multiplayer_fixture.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_postprocessmanager.h"
#include "plat_audio.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2system.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_widget.h"
#include "support/tick_sound_system.h"

namespace session_worlds_test {

using namespace bridge_test;

// The world entity's class of the game's declarations, with an answer to
// the world's last start event.
const char* const kWorldClass = "class World extends GameEntity\n{\n}";
const char* const kHeardWorldClass = R"(string heard;
class World extends GameEntity
{
    void OnAfterLoad() { heard = heard + "world:OnAfterLoad;"; }
    void SaveCustomData() { heard = heard + "world:SaveCustomData;"; }
    void LoadCustomData() { heard = heard + "world:LoadCustomData;"; }
    void OnModalResult(int dialog, int result)
    {
        if (dialog == 5 && result == 2)
            heard = heard + "world:OnModalResult(5, 2);";
    }
})";

const char* const kWorldScript = R"(
class MyGame extends CGame
{
    void OnStart(int campaign)
    {
        if (campaign)
            heard = heard + "game:OnStart(true);";
        else
            heard = heard + "game:OnStart(false);";
    }
    // A dialog's answer is the campaign's and the world entity's, never
    // the game object's.
    void OnModalResult(int dialog, int result) { heard = heard + "game:OnModalResult;"; }
}
class Beacon extends GameEntity
{
    void OnLoad(GameEntity world) { heard = heard + "Beacon:OnLoad;"; }
}
class Scene extends CutscenePoint
{
    void OnStart() { heard = heard + GetName() + ":start;"; }
    void OnTimelineEvent(int event)
    {
        if (event == 1)
            heard = heard + GetName() + ":event1;";
    }
    void OnStop(int finished)
    {
        if (finished)
            heard = heard + GetName() + ":stop(1);";
        else
            heard = heard + GetName() + ":stop(0);";
    }
    void OnEnd(int finished)
    {
        if (finished)
            heard = heard + GetName() + ":end(1);";
        else
            heard = heard + GetName() + ":end(0);";
    }
    void OnFinish() { heard = heard + GetName() + ":finish;"; }
    void OnSkip() { heard = heard + GetName() + ":skip;"; }
}
class Scout extends InteractiveEntity
{
}
class Depot extends Building
{
}
class Trooper extends Unit
{
}
VHPlayer askedPlayer;
VHPlayer pastLastPlayer;
GameEntity askedUnit;
vector askedWhere;
IslandModel askedIsland;
IslandModel askedIslandByName;
IslandModel pastLastIsland;
CutscenePoint askedCutscene;
CutscenePoint notACutscene;
SpawnPoint askedSpawnPoint;
SpawnPoint pastLastSpawnPoint;
int spawnPoints;
void TakeControl(MyGame g, int index)
{
    g.SetControlledPlayer(index);
}
void AskTheGame(MyGame g)
{
    spawnPoints = g.GetSpawnPointCount();
    askedSpawnPoint = g.GetSpawnPoint(1);
    pastLastSpawnPoint = g.GetSpawnPoint(2);
    askedPlayer = g.GetPlayer(2);
    pastLastPlayer = g.GetPlayer(3);
    askedUnit = g.GetCurrentUnit();
    askedWhere = g.GetCurrentCoordinates();
    askedIsland = g.GetIsland(0);
    askedIslandByName = g.FindIslandByName("medusa");
    pastLastIsland = g.GetIsland(1);
    askedCutscene = g.FindCutsceneByName("Intro");
    notACutscene = g.FindCutsceneByName("Scout1");
}
int direct;
int joypad;
int zoom;
int hintShown;
int musicPlays;
int otherMusicPlays;
int dialogPlays;
int cutscenePlays;
int carrierCutscenePlays;
int inCutscene;
void AskAboutCutscenes(MyGame g, int id)
{
    cutscenePlays = g.IsCutscenePlaying(id);
    carrierCutscenePlays = g.IsCarrierCutscenePlaying(id);
    inCutscene = g.InCutscene();
}
int keptInt;
float keptFloat;
int keptBool;
int pastTheEnd;
int dialogAnswer;
int boxAnswer;
void KeepValues(MyGame g)
{
    g.SavePersistentInt(-7);
    g.SavePersistentFloat(2.5);
    g.SavePersistentBool(1);
}
void ReadValues(MyGame g)
{
    keptInt = g.LoadPersistentInt();
    keptFloat = g.LoadPersistentFloat();
    keptBool = g.LoadPersistentBool();
    pastTheEnd = g.LoadPersistentInt();
}
void AdviseAndHideTheMap(MyGame g)
{
    g.SD_BeginMilitarySolutions();
    g.SD_AddMilitarySolution("stale");
    g.SD_BeginMilitarySolutions();
    g.SD_AddMilitarySolution("attack Reef");
    g.SD_AddMilitarySolution("hold Medusa");
    g.SD_BeginMilitaryNeeds();
    g.SD_AddMilitaryNeed("turrets");
    g.SD_BeginEmpireSolutions();
    g.SD_AddEmpireSolution("trade");
    g.SD_BeginEmpireNeeds();
    g.SD_AddEmpireNeed("fuel");
    g.SD_SetMilitaryFinalSolution("attack");
    g.SD_SetEmpireFinalSolution("expand");
    g.SD_SetBestTarget(3);
    g.SD_SetAvoidCarrier(1);
    g.EnableIslandsOnMap(0);
}
VHPlayer madePlayer;
void MakePlayers(MyGame g, int count)
{
    int i = 0;
    while (i < count) {
        madePlayer = g.CreateNewPlayer("Made");
        i = i + 1;
    }
}
void AskTheQuestions(MyGame g)
{
    dialogAnswer = g.ShowDialog(12, "#text", "#caption", 2, 5, 6, 7);
    boxAnswer = g.ShowMessageBox(13, "#text2", "#caption2", 0);
}
void AskTheInterface(MyGame g, GameEntity e)
{
    direct = g.HasDirectControl();
    joypad = g.JoypadPreferred();
    g.CenterMap("1 2 3");
    g.CenterMapTo(e);
    zoom = g.ChooseZoomLevel(3);
    g.ShowPoI(1);
    hintShown = g.HintIsVisible(4);
    g.HideHint();
    g.ShowBlackScreen(2);
    g.ForceScoreBoard(1);
    musicPlays = g.IsMusicPlaying("music/battle");
    otherMusicPlays = g.IsMusicPlaying("music/calm");
    dialogPlays = g.DialogIsPlaying(7);
    g.StopDialog(8);
    g.StopDialog(7);
    g.AddOverseer(e, e);
    g.RemoveOverseer(e, e);
}
class Campaign
{
    int afterWorldLoad;
    void OnBeforeWorldLoad(GameEntity island) { heard = heard + "campaign:OnBeforeWorldLoad;"; }
    void OnProcessWorldLoad(int island) { heard = heard + "campaign:OnProcessWorldLoad;"; }
    int OnAfterWorldLoad(GameEntity island)
    {
        heard = heard + "campaign:OnAfterWorldLoad;";
        return afterWorldLoad;
    }
    void OnNewGame() { heard = heard + "campaign:OnNewGame;"; }
    void SaveCustomData() { heard = heard + "campaign:SaveCustomData;"; }
    void LoadCustomData() { heard = heard + "campaign:LoadCustomData;"; }
    void OnStrategyMapCreate() { heard = heard + "campaign:OnStrategyMapCreate;"; }
    void OnModalResult(int dialog, int result)
    {
        if (dialog == 5 && result == 2)
            heard = heard + "campaign:OnModalResult(5, 2);";
    }
}
Campaign InitCampaign(int first)
{
    Campaign campaign = new Campaign;
    campaign.afterWorldLoad = 1;
    return campaign;
}
void Forget()
{
    heard = "";
}
)";

class SessionWorlds : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        std::string classes = ReadDataRoot("scripts/gameclasses.h");
        const size_t at = classes.find(kWorldClass);
        ASSERT_NE(at, std::string::npos);
        classes.replace(at, std::string(kWorldClass).size(), kHeardWorldClass);
        fsfix::Write(folder.File("data/scripts/gameclasses.h"), classes);
        std::string defs;
        for (const char* cls : {"World", "Beacon"})
            defs += std::string("<entdef class=\"") + cls + "\"/>\n";
        defs += "<entdef class=\"IslandModel\"><key name=\"coords\" type=\"vector\"/></entdef>\n";
        defs += "<entdef class=\"CutscenePoint\"><key name=\"cutscene\" type=\"string\"/>"
                "<key name=\"video\" type=\"string\"/><key name=\"flags\" type=\"int\" default=\"1\"/></entdef>\n"
                "<entdef class=\"CutsceneActorPoint\"><key name=\"cutscene\" type=\"string\"/>"
                "<key name=\"actor\" type=\"string\"/></entdef>\n"
                "<entdef class=\"Scene\"><key name=\"cutscene\" type=\"string\"/>"
                "<key name=\"flags\" type=\"int\" default=\"1\"/></entdef>\n"
                "<entdef class=\"Carrier\"><key name=\"coords\" type=\"vector\"/>"
                "<key name=\"player\" type=\"int\"/></entdef>\n";
        Definitions(defs);
        ASSERT_TRUE(LoadAndBind(kWorldScript)) << LogText();
        fsfix::Write(folder.File("data/worlds/Mission.ent"), "$ent World Mission {\n}\n$ent Beacon Light1 {\n}\n");
        fsfix::Write(folder.File("data/worlds/Other.ent"), "$ent World Other {\n}\n");

        GameParts parts = GetGameParts();
        parts.createGameView = []() -> GameView* { return new LayoutGameView(); };
        parts.findPlayerController = RecordingPlayerController::Find;
        parts.createCutscenePlayer = []() -> CutscenePlayer* { return new CutsceneDirector(); };
        parts.createCutsceneView = []() -> CutsceneView* {
            return new HudCutsceneView(std::make_unique<frontend::GameCutsceneViewHost>());
        };
        parts.createDialogPlayer = []() -> DialogPlayer* { return new RecordingDialogPlayer(); };
        parts.createVideoPlayer = []() -> VideoPlayer* { return new VideoScreenPlayer(); };
        parts.createHud = MakeRecordingHud;
        parts.createStrategicView = MakeRecordingStrategicView;
        SetGameParts(parts);
        ui.reset(new RecordingUIManager());
        SetUIManager(ui.get());
        environment.reset(gamestandins::MakeEnvironmentManager());
        SetEnvironmentManager(environment.get());
        ai.reset(MakeLibraryAI());
        SetAIManager(ai.get());
        achievements.reset(new RecordingAchievements());
        SetAchievements(achievements.get());
        music.reset(gamestandins::MakeMusicPlayer());
        SetMusicPlayer(music.get());
        worlds.SetCurrent();
        framework.m_gameModule = context;

        game = dynamic_cast<CGame*>(context->New("MyGame", true, nullptr));
        ASSERT_NE(game, nullptr);
        SetGame(game);
        gamestandins::StepLog().clear();
    }
    void TearDown() override
    {
        if (game)
            game->Delete();
        game = nullptr;
        SetMusicPlayer(nullptr);
        SetAchievements(nullptr);
        SetAIManager(nullptr);
        SetEnvironmentManager(nullptr);
        SetUIManager(nullptr);
        islands.clear();
        BridgeTest::TearDown();
    }

    // A widget manager over which the session's game view loads the data
    // root's layout (without one the view stays unloaded), and the view.
    std::unique_ptr<qlr::IWidgetManager> GameViewWidgets()
    {
        fsfix::Write(folder.File(std::string("data/") + LayoutGameView::LAYOUT), ReadDataRoot(LayoutGameView::LAYOUT));
        return std::unique_ptr<qlr::IWidgetManager>(
            dynamic_cast<qlr::IWidgetManager*>(qlr::CreateWidgetManager(nullptr, 1280, 720)));
    }
    LayoutGameView* View() const { return static_cast<LayoutGameView*>(game->GetGameView()); }
    // An island of the session whose custom world is the file.
    void AddIsland(const char* name, const char* world)
    {
        islands.push_back(std::make_unique<IslandModel>(name, name, ""));
        islands.back()->SetCustomWorld(world);
        game->AddIsland(islands.back().get());
    }
    // The island "Medusa" with its mission world, the players of a single
    // game, and that world loaded and active.
    // The mission world with four cutscene points of the class "Scene":
    // Opening and Crowd play a short cutscene (one script event), Kept
    // keeps its cutscene loaded, Broken names a file that is not there.
    bool PlayScenes()
    {
        fsfix::Write(folder.File("data/worlds/Scenes.ent"),
                     "$ent World Scenes {\n}\n"
                     "$ent Scene Opening {\n cutscene \"cutscenes/short.xml\"\n}\n"
                     "$ent Scene Crowd {\n cutscene \"cutscenes/short.xml\"\n}\n"
                     "$ent Scene Kept {\n cutscene \"cutscenes/short.xml\"\n flags \"5\"\n}\n"
                     "$ent Scene Broken {\n cutscene \"cutscenes/none.xml\"\n}\n");
        fsfix::Write(folder.File("data/cutscenes/short.xml"),
                     "<cutscene StartTime=\"0\" EndTime=\"1000\"><resources/><actors>"
                     "<actor name=\"cutscene\"><actions type=\"script\"><action offset=\"200\">heard = heard + "
                     "\"script;\";</action></actions></actor></actors></cutscene>");
        AddIsland("Medusa", "worlds/Scenes.ent");
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        game->CreatePlayers();
        game->LoadCustomWorld("worlds/Scenes.ent");
        return game->ProcessWorldRequest();
    }
    game::CutscenePoint* Scene(const char* name) { return dynamic_cast<game::CutscenePoint*>(FindEntityByName(name)); }
    CutsceneDirector* Director() { return dynamic_cast<CutsceneDirector*>(game->GetCutscenePlayer()); }
    bool PlayMissionWithPlayers()
    {
        AddIsland("Medusa", "worlds/Mission.ent");
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        game->CreatePlayers();
        game->LoadCustomWorld("worlds/Mission.ent");
        return game->ProcessWorldRequest();
    }
    void StartCampaign()
    {
        gameManager.SetCampaign("classic");
        ASSERT_TRUE(framework.InitCampaign());
    }
    std::string Heard() { return TextOf("heard"); }
    game::GameEntity* FindEntityByName(const char* name) const
    {
        qlr::BaseWorld* world = game->GetActionWorld();
        for (qlr::Entity* e = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; e; e = world->GetNextEntity(e, nullptr))
            if (e->GetName() && std::string(e->GetName()) == name)
                return dynamic_cast<game::GameEntity*>(e);
        return nullptr;
    }
    bool Logged(const std::string& step) const
    {
        const auto& log = gamestandins::StepLog();
        return std::find(log.begin(), log.end(), step) != log.end();
    }

    AIStepMirror aiSteps;
    Framework framework{nullptr};
    CGameManager gameManager;
    GameWorldManager worlds;
    std::unique_ptr<UIManager> ui;
    std::unique_ptr<EnvironmentManager> environment;
    std::unique_ptr<AIManager> ai;
    std::unique_ptr<Achievements> achievements;
    std::unique_ptr<MusicPlayer> music;
    std::vector<std::unique_ptr<IslandModel>> islands;
    CGame* game = nullptr;
};

} // namespace session_worlds_test
