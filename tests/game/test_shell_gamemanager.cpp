#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Shell/DebugManager.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/Profiles.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "core/qlr_services.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"

namespace {

// A game object that records each step and fails the ones it is told to.
class RecordingGame : public GameSession {
public:
    std::vector<std::string> calls;
    std::set<std::string> failing;
    bool worldActive = false;
    bool worldRequest = false;

    bool Step(const char* name)
    {
        calls.push_back(name);
        return !failing.count(name);
    }
    void StopNetwork() override { Step("StopNetwork"); }
    bool HasMenuWorld() override { return true; }
    void LeaveMainMenu() override { Step("LeaveMainMenu"); }
    void UnloadMenuWorld() override { Step("UnloadMenuWorld"); }
    void DestroyWorld() override { Step("DestroyWorld"); }
    bool ClearSessionState() override { return Step("ClearSessionState"); }
    bool ResetSession() override { return Step("ResetSession"); }
    bool LoadMenuWorld() override { return Step("LoadMenuWorld"); }
    void EnterMainMenu() override { Step("EnterMainMenu"); }
    void MarkNewGamePending() override { Step("MarkNewGamePending"); }
    bool StartNewGame() override { return Step("StartNewGame"); }
    bool InitStrategic() override { return Step("InitStrategic"); }
    bool EnterCampaign(const char*, bool) override { return Step("EnterCampaign"); }
    bool ActivateCampaign(const char*, bool) override { return Step("ActivateCampaign"); }
    bool ActivateStrategic() override { return Step("ActivateStrategic"); }
    void LoadCustomWorld(const char*) override { Step("LoadCustomWorld"); }
    bool HasWorldRequest() override { return worldRequest; }
    bool ProcessWorldRequest() override { return Step("ProcessWorldRequest"); }
    bool LoadGame(const char*) override { return Step("LoadGame"); }
    bool HostGame(const char*) override { return Step("HostGame"); }
    bool JoinGame() override { return Step("JoinGame"); }
    void RequestWorld(const char*, bool) override { Step("RequestWorld"); }
    bool IsMainMenuShown() override { return false; }
    bool HasActionWorld() override { return false; }
    void MakeActionWorldCurrent() override {}
    bool IsWorldActive() override { return worldActive; }
    void UpdateFrame(double, double) override {}
    double GetTimeSlice() override { return 0.0; }
};

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = new CGameManager();
        manager->SetSession(&game);
        manager->SetQuitHandler([this] { ++quits; });
    }
    void TearDown() override { delete manager; }

    RecordingGame game;
    CGameManager* manager = nullptr;
    int quits = 0;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(GameManagerTest, NewGameFromTheMenuLeavesBeforeEntering)
{
    manager->EnterMainMenu(false);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_EQ(game.calls, (Calls{"LoadMenuWorld", "EnterMainMenu"}));
    game.calls.clear();
    manager->Request(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING);
    manager->Cancel(CGameManager::FLAG_MAINMENU);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_EQ(game.calls, (Calls{"LeaveMainMenu", "UnloadMenuWorld", "StartNewGame", "InitStrategic",
                                 "ActivateStrategic"}));
    EXPECT_EQ(manager->GetFlags(), 384u);
    EXPECT_FALSE(manager->HasFlagChange());
}

TEST_F(GameManagerTest, EnteringRunsItsStepsInOrder)
{
    manager->Request(CGameManager::FLAG_MAINMENU | CGameManager::FLAG_NEWCAMPAIGN | CGameManager::FLAG_NEWGAME |
                     CGameManager::FLAG_RUNNING | CGameManager::FLAG_LOADING | CGameManager::FLAG_HOST |
                     CGameManager::FLAG_CLIENT);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_EQ(game.calls, (Calls{"LoadMenuWorld", "EnterMainMenu", "MarkNewGamePending", "StartNewGame",
                                 "InitStrategic", "ActivateStrategic", "LoadCustomWorld", "LoadGame", "HostGame",
                                 "JoinGame"}));
    // The one-shot new-campaign bit and the loading bit are cancelled again.
    EXPECT_EQ(manager->GetRequestedFlags() & (CGameManager::FLAG_NEWCAMPAIGN | CGameManager::FLAG_LOADING), 0u);
}

TEST_F(GameManagerTest, CampaignBitsChangeAtOnceOthersAtTheApply)
{
    manager->SetCampaign("nerith");
    EXPECT_TRUE(manager->IsSecondCampaign());
    EXPECT_FALSE(manager->HasFlagChange());
    manager->SetCampaign("classic");
    EXPECT_TRUE(manager->IsClassicCampaign());
    EXPECT_FALSE(manager->IsSecondCampaign());
    manager->SetCampaign("none");
    EXPECT_TRUE(manager->NotInCampaign());
    EXPECT_EQ(manager->GetCampaignName(), "none");

    manager->SetGameMode("preview");
    EXPECT_FALSE(manager->IsPreview());
    EXPECT_TRUE(manager->ApplyFlagChanges());
    EXPECT_TRUE(manager->IsPreview());
    manager->SetGameMode("full");
    EXPECT_TRUE(manager->ApplyFlagChanges());
    EXPECT_FALSE(manager->IsPreview());
}

TEST_F(GameManagerTest, CampaignNewGameEntersAndActivatesTheCampaign)
{
    manager->SetCampaign("nerith");
    game.worldRequest = true;
    manager->Request(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_EQ(game.calls, (Calls{"StartNewGame", "InitStrategic", "EnterCampaign", "ActivateStrategic",
                                 "ProcessWorldRequest", "ActivateCampaign"}));
}

TEST_F(GameManagerTest, AFailedLeaveKeepsTheFlagsAFailedEnterTakesTheRequest)
{
    manager->Request(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    game.failing = {"ClearSessionState"};
    manager->Cancel(CGameManager::FLAG_RUNNING);
    EXPECT_FALSE(manager->ApplyFlagChanges());
    EXPECT_EQ(manager->GetFlags(), 384u);
    EXPECT_TRUE(manager->HasFlagChange());

    game.failing = {"LoadMenuWorld"};
    manager->Request(CGameManager::FLAG_RUNNING);
    manager->Request(CGameManager::FLAG_MAINMENU);
    EXPECT_FALSE(manager->ApplyFlagChanges());
    EXPECT_EQ(manager->GetFlags(), manager->GetRequestedFlags());
    EXPECT_FALSE(manager->HasFlagChange());
}

TEST_F(GameManagerTest, ExitGameLeavesEveryStateAndRequestsTheQuit)
{
    manager->Request(CGameManager::FLAG_NEWGAME | CGameManager::FLAG_RUNNING | CGameManager::FLAG_AUTOEXIT);
    ASSERT_TRUE(manager->ApplyFlagChanges());
    game.calls.clear();
    game.m_started = true;
    manager->ExitGame();
    EXPECT_EQ(game.calls, (Calls{"StopNetwork", "LeaveMainMenu", "UnloadMenuWorld", "StopNetwork", "DestroyWorld",
                                 "ClearSessionState", "ResetSession"}));
    EXPECT_EQ(manager->GetFlags(), 0u);
    EXPECT_EQ(manager->GetRequestedFlags(), 0u);
    EXPECT_FALSE(game.m_started);
    EXPECT_EQ(quits, 1);
}

TEST_F(GameManagerTest, AFailedLoadReturnsToTheMenuOrKeepsTheMission)
{
    game.failing = {"LoadGame"};
    manager->LoadGame("slot");
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);
    EXPECT_FALSE(manager->GetRequestedFlags() & CGameManager::FLAG_RUNNING);

    GameManagerTest::TearDown();
    GameManagerTest::SetUp();
    game.failing = {"LoadGame"};
    game.worldActive = true;
    manager->LoadGame("slot");
    ASSERT_TRUE(manager->ApplyFlagChanges());
    EXPECT_FALSE(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_RUNNING);
}

namespace {
class DebugHost : public DebugManager::Host {
public:
    bool netHost = false;
    int player = 0;
    float setpos[3] = {0, 0, 0};
    int moves = 0;
    // Frames the save check still plays once it began (-1: not begun).
    int checkFrames = -1;
    int checkFramesAtStart = 0;
    bool developer = false;
    // The islands the dumps read: template names and discoveries.
    std::vector<std::pair<const char*, unsigned>> islands;
    bool HasNetHost() override { return netHost; }
    bool AllowsDebugCommands() override { return developer; }
    qlr::Engine* GetConsoleEngine() override { return nullptr; }
    int DumpIslandCount() override { return int(islands.size()); }
    const char* DumpIslandTemplateName(int i) override { return islands[size_t(i)].first; }
    unsigned DumpIslandDiscoveries(int i) override { return islands[size_t(i)].second; }
    void RunSaveCheck() override { checkFrames = checkFramesAtStart; }
    bool StepSaveCheck() override { return checkFrames > 0 && --checkFrames > 0; }
    int GetControlledPlayerId() override { return player; }
    void SetControlledPlayer(int id) override { player = id; }
    bool GetSetPos(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = setpos[i];
        return true;
    }
    void ClearSetPos() override { setpos[0] = setpos[1] = setpos[2] = 0; }
    void MoveCurrentCamera(const float pos[3]) override
    {
        EXPECT_FLOAT_EQ(pos[0], 10.0f);
        EXPECT_FLOAT_EQ(pos[2], 20.0f);
        ++moves;
    }
};
} // namespace

TEST_F(GameManagerTest, DebugManagerExitsAtExactlyFiveSeconds)
{
    SetGameManager(manager);
    manager->ArmAutoExit();
    ASSERT_TRUE(manager->ApplyFlagChanges());
    DebugHost host;
    DebugManager debug;
    LogCapture log;
    for (int i = 0; i < 4; ++i)
        debug.Update(host, 1.0f);
    debug.Update(host, 0.5f);
    EXPECT_EQ(quits, 0);
    debug.Update(host, 0.5f); // 5.0 exactly
    EXPECT_EQ(quits, 1);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "0 EXECUTING AUTOEXIT...");
    EXPECT_EQ(manager->GetFlags(), 0u);
    SetGameManager(nullptr);
}

// The developer's console commands live while the developer setting is on
// and no network session runs; "dump_discovery" writes the islands with
// their discoveries, other words and other events are left to the other
// handlers, and released records run nothing.
TEST_F(GameManagerTest, TheDebugCommandsServeADeveloperPlayingAlone)
{
    DebugHost host;
    DebugManager debug;
    const struct {
        bool developer, net, commands;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}, {false, false, false}};
    for (const auto& c : cases) {
        host.developer = c.developer;
        host.netHost = c.net;
        debug.Update(host, 0.0f);
        EXPECT_EQ(debug.GetCommands() != nullptr, c.commands) << c.developer << c.net;
    }

    host.developer = true;
    host.islands = {{"north_isle", 2}, {"", 0}};
    debug.Update(host, 0.0f);
    DebugCommands* commands = debug.GetCommands();
    ASSERT_NE(commands, nullptr);
    EXPECT_TRUE(commands->HasDump());
    LogCapture log;
    EXPECT_EQ(commands->HandleLine("  dump_discovery now"), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 --[ Discovery Info ]--------------",
                                                   "0   north_isle, discovered 2", "0   , discovered 0"}));
    log.lines.clear();
    for (const char* line : {"dump_nothing", "dump_discoveryx", "", "   "})
        EXPECT_EQ(commands->HandleLine(line), 0) << line;
    EXPECT_EQ(commands->HandleLine(nullptr), 0);
    EXPECT_EQ(commands->HandleEvent(qlr::ReloadShadersEvent()), 0);
    EXPECT_EQ(commands->HandleEvent(qlr::ConsoleEvent("dump_discovery")), 1);
    EXPECT_EQ(log.lines.size(), 3u);

    commands->ReleaseRecords();
    EXPECT_EQ(commands->GetRecordCount(), 0u);
    EXPECT_EQ(commands->HandleLine("dump_discovery"), 0);
    commands->ReleaseRecords();

    // A network session ends them.
    host.netHost = true;
    debug.Update(host, 0.0f);
    EXPECT_EQ(debug.GetCommands(), nullptr);
}

TEST_F(GameManagerTest, TheAutomaticExitWaitsForTheSaveCheckToPlayItsFrames)
{
    // Frames of 0.25 s: the check begins at 4.5 s and would still have
    // frames to play at 5 s; the exit comes with the frame that ends it.
    SetGameManager(manager);
    manager->ArmAutoExit();
    ASSERT_TRUE(manager->ApplyFlagChanges());
    DebugHost host;
    host.checkFramesAtStart = 6;
    DebugManager debug;
    LogCapture log;
    int frames = 0;
    while (quits == 0 && frames < 100) {
        debug.Update(host, 0.25f);
        ++frames;
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(host.checkFrames, 0) << "the check played all its frames";
    EXPECT_EQ(frames, 18 + 1 + 5) << "18 frames to 4.5 s, the check's start, then its frames";
    SetGameManager(nullptr);
}

TEST_F(GameManagerTest, DebugManagerKeepsPlayerOneAndMovesToSetpos)
{
    DebugHost host;
    DebugManager debug;
    host.setpos[0] = 10;
    host.setpos[2] = 20;
    debug.Update(host, 0.1f);
    EXPECT_EQ(host.player, 1);
    EXPECT_EQ(host.moves, 1);
    EXPECT_FLOAT_EQ(host.setpos[0], 0.0f);
    debug.Update(host, 0.1f);
    EXPECT_EQ(host.moves, 1);
    DebugHost network;
    network.netHost = true;
    network.player = 2;
    debug.Update(network, 0.1f);
    EXPECT_EQ(network.player, 2);
}

TEST_F(GameManagerTest, ASignInRequestsItsProfileASignOutNone)
{
    manager->OnEvent(SignStatusEvent(0, "Anna", true));
    EXPECT_EQ(manager->GetRequestedProfile(), "Anna");
    EXPECT_TRUE(manager->HasProfileChange());
    manager->ApplyProfileChange(false);
    EXPECT_EQ(manager->GetProfile(), "Anna");
    EXPECT_FALSE(manager->HasProfileChange());
    manager->OnEvent(SignStatusEvent(0, "Anna", false));
    EXPECT_EQ(manager->GetRequestedProfile(), "");
    EXPECT_TRUE(manager->HasProfileChange());
}

namespace {
// The API module's screen steps and the save manager's main save, into the
// step log.
class ScreenApplication : public GameApplication {
public:
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    void SetLoadingText(const char* text) override { gamestandins::StepLog().push_back(std::string("Text '") + text + "'"); }
    void RenderScreenOnly() override { gamestandins::StepLog().push_back("RenderScreenOnly"); }
};
class MainSaves : public SaveManager {
public:
    void MarkListDirty() override {}
    bool SaveMain() override
    {
        gamestandins::StepLog().push_back("SaveMain");
        return answer;
    }
    bool answer = true;
};
} // namespace

TEST_F(GameManagerTest, SaveProgressShowsTheScreenAndSavesOnlyInACampaign)
{
    ScreenApplication application;
    RecordingUIManager ui;
    MainSaves saves;
    SetGameApplication(&application);
    SetUIManager(&ui);
    SetSaveManager(&saves);
    const Calls screen = {"Text ''", "ShowLoadingScreen 4", "RenderScreenOnly"};
    const struct Case {
        bool save;
        unsigned campaign;
        bool written;
        bool result;
    } cases[] = {
        {true, CGameManager::FLAG_CLASSIC, true, true},  {true, CGameManager::FLAG_SECOND, true, true},
        {true, CGameManager::FLAG_CLASSIC, false, false}, {true, 0, true, false},
        {false, CGameManager::FLAG_CLASSIC, true, false},
    };
    for (const Case& c : cases) {
        manager->CancelCampaign();
        manager->Request(c.campaign);
        saves.answer = c.written;
        gamestandins::StepLog().clear();
        EXPECT_EQ(manager->SaveProgress(c.save), c.result) << c.save << " " << c.campaign << " " << c.written;
        Calls expected = screen;
        if (c.save && c.campaign)
            expected.push_back("SaveMain");
        EXPECT_EQ(gamestandins::StepLog(), expected) << c.save << " " << c.campaign;
    }

    // A profile change while a mission runs shows the screen and saves
    // nothing, then goes to the main menu as a title screen.
    game.worldActive = true;
    manager->Request(CGameManager::FLAG_CLASSIC);
    manager->RequestProfile("Bea");
    gamestandins::StepLog().clear();
    manager->ApplyProfileChange(true);
    EXPECT_EQ(gamestandins::StepLog(), (Calls{"Text ''", "ShowLoadingScreen 4", "RenderScreenOnly", "ClearInGame"}));
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);
    SetSaveManager(nullptr);
    SetUIManager(nullptr);
    SetGameApplication(nullptr);
}
