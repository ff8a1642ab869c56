// The start's splash branch and fade-in, the frame state machine's splash,
// loading and press-a-key states, and the island world's wait for a key: the
// game started in this process on a copy of its data root, with the
// stand-ins recording what they were asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Cutscene/CutscenePoint.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/LoadingProgressHandler.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"
#include "shell/qlr_engine.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_weathermanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_worldevents.h"
#include "ZeveDed/World/WorldEnvironment.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/LoadingAnimation.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Shell/ScreenFader.h"
#include "datalib/DbexWriter.h"
#include "datalib/generated/TemplateLists.h"
#include "standins/GameStandIns.h"
#include "support/game_start.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/scoped_state.h"
#include "support/game_root_copy.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Steps = std::vector<std::string>;

// Whether the engine's module of a type is this object.
bool IsEnginesModule(const qlr::Engine* engine, qlr::uint type, qlr::Module* module)
{
    return identity::IsSameItem(module, engine->FindModule(type));
}

// Writes the root's template cache from its rows file, with one island whose
// world file is `islandWorld` (an island row's text columns: name, title,
// world file).
bool WriteCacheWithIsland(const std::string& root, const std::string& islandWorld)
{
    std::map<std::string, std::vector<std::pair<int32_t, std::string>>> rows;
    std::ifstream in(root + "/db/rows.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string table, name;
        int32_t id = 0;
        if (!line.empty() && line[0] != '#' && fields >> table >> id >> name)
            rows[table].emplace_back(id, name);
    }
    rows["Island"].emplace_back(9001, "ISLAND_TEST");
    DbexWriter writer;
    for (const TableInfo* table : TemplateListSet::Tables) {
        std::vector<std::pair<int32_t, std::string>> tableRows = {{-1, std::string(table->Name) + "_NONE"}};
        for (const auto& row : rows[table->Name])
            tableRows.push_back(row);
        if (!writer.BeginTable(*table))
            return false;
        for (const auto& [id, name] : tableRows) {
            int texts = 0;
            for (int c = 0; c < table->ColumnCount; ++c) {
                const int32_t type = table->CacheTypes[c];
                bool ok;
                if (c == 0)
                    ok = writer.WriteInt(id);
                else if (type == DBEX_FLOAT)
                    ok = writer.WriteFloat(0.0f);
                else if (type == DBEX_BOOLEAN)
                    ok = writer.WriteBool(false);
                else if (type == DBEX_INTEGER)
                    ok = writer.WriteInt(-1);
                else
                    ok = writer.WriteString(texts++ == 0 ? name
                                            : id == 9001 && texts == 3 ? islandWorld
                                                                       : std::string());
                if (!ok)
                    return false;
            }
        }
    }
    return writer.WriteFile(root + "/db/dbexport.bin", "1.5.0026");
}

// The screen is black and fades in (the UI manager's fader).
bool FadesInFromBlack()
{
    frontend::UIManagerImpl* ui = frontend::GetFrontEnd();
    return ui && ui->GetFade() == 1.0f && ui->GetFader()->GetState() == ScreenFader::FadingIn;
}

// The depth of the API module's loading animation.
int AnimationDepth(CQuellarAPI& api)
{
    return api.GetLoadingAnimation()->GetDepth();
}

// Whether the loading screen waits for a key (false without a UI manager).
bool LoadingScreenWantsKey()
{
    UIManager* ui = GetUIManager();
    return ui && ui->LoadingScreenWaitsForKey();
}

class StartStates : public ::testing::Test {
protected:
    void SetUp() override { gamestandins::StepLog().clear(); }
    // The start reads the process's constants from this root's data: the
    // tests after these find them as compiled.
    void TearDown() override { GetGameConstants() = GameConstants(); }

    GameRootCopy data;
    const std::string& root = data.root;
};

} // namespace

TEST_F(StartStates, TheSplashesComeFirstOnlyWithoutASkipOrAWorldThenTheGameFadesIn)
{
    const struct {
        const char* commandLine;
        bool splashesAsked;
        bool worldRequested;
    } cases[] = {{"-campaign none", true, false},
                 {"-nosplash -campaign none", false, false},
                 {"Plain.ent -campaign none", false, true},
                 {"Plain.ent -nosplash -campaign none", false, true}};
    // A world no island template names (the data root's "Test.ent" is an
    // island's).
    fs::copy_file(root + "/worlds/Test.ent", root + "/worlds/Plain.ent");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        gamestandins::StepLog().clear();
        InProcessGame game;
        ASSERT_TRUE(game.Create(root, c.commandLine)) << game.Message();
        ASSERT_TRUE(game.RunStartupSequence());
        // The data's script adds the studio's card: asked for, the splash
        // state comes first and the game waits behind it; otherwise the
        // start goes on at once, from black, into the game.
        EXPECT_EQ(FadesInFromBlack(), !c.splashesAsked);
        EXPECT_EQ(game.Api().GetState(), c.splashesAsked ? CQuellarAPI::STATE_SPLASH : CQuellarAPI::STATE_RUNNING);
        ASSERT_NE(GetGame(), nullptr);
        EXPECT_EQ(GetGame()->HasWorldRequest(), c.worldRequested);
        // A world that is no island shows no press-a-key screen.
        EXPECT_FALSE(LoadingScreenWantsKey());
        EXPECT_FALSE(game.Api().IsQuitRequested());
    }
}

// The game object ends with the framework that made it: its script class's
// destructor runs (here it counts itself in a global of the game module),
// while the scripts are still there, and the session is gone.
TEST_F(StartStates, TheGameObjectEndsWithTheFramework)
{
    const std::string file = root + "/scripts/VHGame.c";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    const std::string head = "class VHGame extends CGame\n{\n";
    const size_t at = script.find(head);
    ASSERT_NE(at, std::string::npos);
    script.insert(at + head.size(), "    void ~VHGame()\n    {\n        gameEnded = gameEnded + 1;\n    }\n");
    script.insert(at, "int gameEnded;\n");
    std::ofstream(file, std::ios::binary) << script;

    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "-nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    ASSERT_NE(GetGame(), nullptr);
    ASSERT_NE(GetFramework(), nullptr);
    qlr::ScriptModule* module = GetFramework()->m_gameModule;
    ASSERT_NE(module, nullptr);
    const qlr::Variable* ended = module->GetVariable("gameEnded");
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->value.GetInt(), 0);
    ShutdownFramework();
    EXPECT_EQ(GetGame(), nullptr);
    EXPECT_EQ(ended->value.GetInt(), 1) << "the game object's destructor ran once";
}

TEST_F(StartStates, EachStateStepsToItsNextWithItsCalls)
{
    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "-nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    CQuellarAPI& api = game.Api();
    CGameManager* manager = GetGameManager();
    ASSERT_NE(manager, nullptr);

    const struct {
        int state;
        bool waitForKey;
        bool profileChange;
        int next;
        // The loading animation's change, and whether the game fades in.
        int animation;
        bool fadeIn;
    } cases[] = {
        {CQuellarAPI::STATE_BEGINLOADING, false, false, CQuellarAPI::STATE_LOADING, 1, false},
        // Nothing is loading: the animation ends, then the game runs or the
        // loading screen waits for a key.
        {CQuellarAPI::STATE_LOADING, false, false, CQuellarAPI::STATE_RUNNING, -1, false},
        {CQuellarAPI::STATE_LOADING, true, false, CQuellarAPI::STATE_PRESSKEY, -1, false},
        // Nothing pressed: the screen keeps waiting; a profile change counts
        // as a press.
        {CQuellarAPI::STATE_PRESSKEY, true, false, CQuellarAPI::STATE_PRESSKEY, 0, false},
        {CQuellarAPI::STATE_PRESSKEY, true, true, CQuellarAPI::STATE_RELEASEKEY, 0, false},
        // Released: the loading screen goes and the game fades in.
        {CQuellarAPI::STATE_RELEASEKEY, true, false, CQuellarAPI::STATE_RUNNING, 0, true},
    };
    UIManager* ui = GetUIManager();
    ASSERT_NE(ui, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " wait " << c.waitForKey << " profile "
                                        << c.profileChange);
        // A loading screen waits for the key (its showing began an
        // animation of its own).
        if (c.waitForKey && !ui->IsLoadingScreenVisible())
            ui->ShowLoadingScreen(0);
        ui->SetLoadingScreenWaitForKey(c.waitForKey);
        ui->SetFade(0.0f);
        manager->RequestProfile(c.profileChange ? manager->GetProfile() + "x" : manager->GetProfile());
        api.CancelQuit();
        api.SetState(c.state);
        const int depth = AnimationDepth(api);
        api.UpdateStateMachine();
        EXPECT_EQ(api.GetState(), c.next);
        EXPECT_EQ(AnimationDepth(api) - depth, c.animation);
        EXPECT_EQ(FadesInFromBlack(), c.fadeIn);
        EXPECT_FALSE(api.IsQuitRequested());
    }
    // The loading screen goes when the loading ends without a wait, or
    // when the awaited key is let go, and the game fades in.
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        ui->ShowLoadingScreen(16);
        ASSERT_TRUE(ui->IsLoadingScreenVisible());
        ui->SetLoadingScreenWaitForKey(wait);
        ui->SetFade(0.0f);
        api.SetState(wait ? CQuellarAPI::STATE_RELEASEKEY : CQuellarAPI::STATE_LOADING);
        api.UpdateStateMachine();
        EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);
        EXPECT_FALSE(ui->IsLoadingScreenVisible());
        EXPECT_TRUE(FadesInFromBlack());
    }
    EXPECT_FALSE(LoadingScreenWantsKey());
    ui->HideLoadingScreen();
    manager->RequestProfile(manager->GetProfile());
    api.CancelQuit();

    // The splash state without a splash to show ends at once: the loading
    // screen shows, the game fades in and starts, here into the main menu.
    api.SetState(CQuellarAPI::STATE_SPLASH);
    ui->SetFade(0.0f);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);
    EXPECT_TRUE(FadesInFromBlack());
    EXPECT_TRUE(ui->IsLoadingScreenVisible());
    EXPECT_TRUE(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);
    EXPECT_FALSE(api.IsQuitRequested());
    // The quit splash state without a splash ends the game.
    api.SetState(CQuellarAPI::STATE_QUITSPLASH);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);
    EXPECT_TRUE(api.IsQuitRequested() || !(manager->GetRequestedFlags() & CGameManager::FLAG_MAINMENU));
}

// The engine set-up makes the grass material manager before the materials
// are read and the weather manager and the world manager after them, so the
// sky presets find their planets' materials; the framework's UI manager is
// one of the engine's modules and stays one through a resize, which resets
// the device. The test world gets a sky dome with its lens flares, and the
// running game advances the weather and the sky each frame.
TEST_F(StartStates, TheGameInsertsItsModulesInOrderAndItsWorldGetsItsSky)
{
    LogCapture log;
    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "Test.ent -nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    qlr::WinEngine* engine = game.Api().GetWinEngine();
    ASSERT_NE(engine, nullptr);
    const auto place = [engine](qlr::uint type) {
        for (qlr::uint i = 0; i < engine->GetNumModules(); ++i)
            if (engine->GetModule(i)->HasType(type))
                return int(i);
        return -1;
    };
    const int grass = place(100025), materials = place(100005), weather = place(100024), worlds = place(100021);
    ASSERT_GE(grass, 0);
    EXPECT_GT(grass, materials);
    EXPECT_TRUE(IsEnginesModule(engine, 100025, qlr::g_pGrassMaterialManager));
    EXPECT_GT(weather, grass);
    EXPECT_GT(worlds, weather);
    EXPECT_TRUE(IsEnginesModule(engine, 100024, qlr::g_pWeatherManager));
    EXPECT_TRUE(IsEnginesModule(engine, 45678, frontend::GetFrontEnd()));
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("incorrect material"), std::string::npos) << line;

    for (int pass = 0; pass < 4 && !GetGame()->HasActionWorld(); ++pass)
        game.Api().UpdateStateMachine();
    auto* session = dynamic_cast<CGame*>(GetGame());
    ASSERT_NE(session, nullptr);
    qlr::BaseWorld* world = session->GetActionWorld();
    ASSERT_NE(world, nullptr);
    // Two frames of the running game.
    EXPECT_TRUE(WorldEnvironment::TakeCounts(true).lensFlares);
    for (int pass = 0; pass < 2; ++pass) {
        game.Api().SetState(CQuellarAPI::STATE_RUNNING);
        game.Api().UpdateStateMachine();
    }
    const qlr::SkyDomeRenderer* sky = qlr::SkyDomeRenderer::SafeCast(world->GetSkyRenderer());
    ASSERT_NE(sky, nullptr);
    EXPECT_NE(sky->GetLensFlares(), nullptr);
    const WorldEnvironment::Counts counts = WorldEnvironment::TakeCounts(false);
    EXPECT_EQ(counts.weatherSteps, 2u);
    EXPECT_EQ(counts.skyUpdates, 2u);

    ASSERT_TRUE(engine->Resize(1024, 576, 0, true, false));
    EXPECT_EQ(game.Api().GetScreenWidth(), 1024);
    EXPECT_TRUE(IsEnginesModule(engine, 45678, frontend::GetFrontEnd()));
}

TEST_F(StartStates, AnIslandWorldWaitsForAKeyAfterItsLoading)
{
    ASSERT_TRUE(WriteCacheWithIsland(root, "WORLDS/test.ent"));
    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "Test.ent -nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    EXPECT_TRUE(LoadingScreenWantsKey());

    // After the loading the screen waits for a press and its release; the
    // game then fades in.
    CQuellarAPI& api = game.Api();
    api.SetState(CQuellarAPI::STATE_LOADING);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_PRESSKEY);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_PRESSKEY);
    api.SetState(CQuellarAPI::STATE_RELEASEKEY);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);
    EXPECT_TRUE(FadesInFromBlack());
    EXPECT_FALSE(LoadingScreenWantsKey());
    EXPECT_FALSE(GetUIManager()->IsLoadingScreenVisible()) << "the loading screen goes with the key";
}

// A world's load reports its progress as often as its wall time says, and
// each report draws a frame: an engine frame that moves the game's clock,
// except in a headless run in step with its AI, whose frames and clock must
// not depend on how long a load takes.
TEST_F(StartStates, TheFramesAWorldsLoadDrawsMoveTheClockUnlessTheRunKeepsInStep)
{
    struct Case {
        const char* commandLine;
        qlr::uint frames;
        double milliseconds;
    };
    const Case cases[] = {{"-nosplash -campaign none -timeslice 20", 3, 60.0},
                          {"-nosplash -campaign none -timeslice 20 -aisync", 0, 0.0}};
    for (const Case& c : cases) {
        InProcessGame game;
        ASSERT_TRUE(game.Create(root, c.commandLine)) << game.Message();
        ASSERT_TRUE(game.RunStartupSequence()) << c.commandLine;
        const qlr::WinEngine* engine = game.Api().GetWinEngine();
        const qlr::uint frames = engine->GetFrameCount();
        const double time = engine->GetTime();
        {
            LoadingProgressHandler progress;
            for (int report = 0; report < 3; ++report)
                progress.HandleEvent(qlr::LoadWorldProgressEvent(nullptr, 0, 40));
        }
        EXPECT_EQ(engine->GetFrameCount() - frames, c.frames) << c.commandLine;
        EXPECT_DOUBLE_EQ(engine->GetTime() - time, c.milliseconds) << c.commandLine;
    }
}

TEST_F(StartStates, ALoadedGameShowsTheLoadingAnimationThenRuns)
{
    // The save comes from a game played on the island first.
    ASSERT_TRUE(WriteCacheWithIsland(root, "WORLDS/test.ent"));
    {
        InProcessGame first;
        ASSERT_TRUE(first.Create(root, "Test.ent -nosplash -campaign none")) << first.Message();
        ASSERT_TRUE(first.RunStartupSequence());
        for (int pass = 0; pass < 4 && !GetGame()->HasActionWorld(); ++pass)
            first.Api().UpdateStateMachine();
        ASSERT_TRUE(GetGame()->HasActionWorld());
        frontend::SaveManagerImpl* saves = frontend::GetFrontEndSaveManager();
        ASSERT_TRUE(saves);
        ASSERT_TRUE(saves->SaveDebug("slot1"));
    }
    gamestandins::StepLog().clear();
    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "-load slot1 -nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    CQuellarAPI& api = game.Api();
    ASSERT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);

    // The first running pass applies the load; its success hands the frame
    // to the loading animation, which ends when nothing is loading.
    gamestandins::StepLog().clear();
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_BEGINLOADING);
    ASSERT_TRUE(GetGame());
    EXPECT_TRUE(GetGame()->HasActionWorld());
    EXPECT_STREQ(GetGame()->GetMessageText(), "");
    // The main menu now belongs to the loaded game, which fades in.
    EXPECT_TRUE(frontend::GetFrontEnd()->GetMainMenu()->IsInGame());
    EXPECT_TRUE(FadesInFromBlack());
    EXPECT_FALSE(GetGameManager()->GetRequestedFlags() & CGameManager::FLAG_MAINMENU);

    // Beside the loading screen's own animation, which ends as the loading
    // screen goes with the end of the loading. The textures the load asked
    // for come from the loader thread: the loading state lasts as many
    // passes as they take (one on a fast machine, more on a busy one), each
    // pass followed by the frame, which takes in what the loader finished,
    // as the main loop has it.
    ASSERT_TRUE(GetUIManager()->IsLoadingScreenVisible());
    const int before = AnimationDepth(api);
    api.UpdateStateMachine();
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_LOADING);
    EXPECT_EQ(AnimationDepth(api), before + 1);
    for (int pass = 0; pass < 3000 && api.GetState() == CQuellarAPI::STATE_LOADING; ++pass) {
        if (pass) {
            api.RenderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        api.UpdateStateMachine();
        if (api.GetState() == CQuellarAPI::STATE_LOADING) {
            ASSERT_EQ(AnimationDepth(api), before + 1) << "the loading animation runs while textures load";
        }
    }
    EXPECT_EQ(api.GetState(), CQuellarAPI::STATE_RUNNING);
    EXPECT_EQ(AnimationDepth(api), before - 1);
    EXPECT_FALSE(GetUIManager()->IsLoadingScreenVisible());
    EXPECT_FALSE(api.IsQuitRequested());
}

namespace {

CutsceneDirector* Director()
{
    auto* game = dynamic_cast<CGame*>(GetGame());
    return game ? dynamic_cast<CutsceneDirector*>(game->GetCutscenePlayer()) : nullptr;
}

game::CutscenePoint* Point(const char* name)
{
    auto* game = dynamic_cast<CGame*>(GetGame());
    qlr::BaseWorld* world = game ? game->GetActionWorld() : nullptr;
    return world ? dynamic_cast<game::CutscenePoint*>(world->FindNamedEntity(qlr::CStr(name))) : nullptr;
}

TEST_F(StartStates, ACutsceneThatRunsWhenTheGameIsSavedRunsAgainInTheLoadedGame)
{
    ASSERT_TRUE(WriteCacheWithIsland(root, "WORLDS/test.ent"));
    int playId = 0;
    float savedAt = 0.0f;
    {
        InProcessGame first;
        ASSERT_TRUE(first.Create(root, "Test.ent -nosplash -campaign none")) << first.Message();
        ASSERT_TRUE(first.RunStartupSequence());
        for (int pass = 0; pass < 4 && !GetGame()->HasActionWorld(); ++pass)
            first.Api().UpdateStateMachine();
        game::CutscenePoint* opening = Point("Opening");
        ASSERT_TRUE(opening && Director());
        // Held at its last frame, it still plays whatever time the frames take.
        playId = Director()->StartCutscene(opening, false, true, 2, 0.0f, 0.0f, false, false, true, "");
        ASSERT_GT(playId, 0);
        for (int pass = 0; pass < 3; ++pass)
            first.Api().UpdateStateMachine();
        ASSERT_TRUE(opening->GetCutscene().IsPlaying());
        savedAt = opening->GetCutscene().GetData()->currentTime;
        frontend::SaveManagerImpl* saves = frontend::GetFrontEndSaveManager();
        ASSERT_TRUE(saves);
        const unsigned jobs = GetBusyJobCount();
        ASSERT_TRUE(saves->SaveDebug("slot1"));
        EXPECT_EQ(GetBusyJobCount(), jobs + 2) << "the body and the file's write run as busy jobs";
    }
    InProcessGame game;
    ASSERT_TRUE(game.Create(root, "-load slot1 -nosplash -campaign none")) << game.Message();
    ASSERT_TRUE(game.RunStartupSequence());
    game.Api().UpdateStateMachine();
    ASSERT_TRUE(GetGame() && GetGame()->HasActionWorld());
    EXPECT_STREQ(GetGame()->GetMessageText(), "");
    game::CutscenePoint* opening = Point("Opening");
    ASSERT_TRUE(opening && Director());
    EXPECT_EQ(identity::SerialsOf(Director()->GetPlaying()), identity::SerialsOf({opening}));
    EXPECT_EQ(opening->GetCutscene().GetUniqueId(), playId);
    ASSERT_NE(opening->GetCutscene().GetData(), nullptr);
    EXPECT_FLOAT_EQ(opening->GetCutscene().GetData()->resumeTime, savedAt) << "from where it was";
    EXPECT_EQ(opening->GetCutscene().GetData()->loopMode, 2);
}

} // namespace
