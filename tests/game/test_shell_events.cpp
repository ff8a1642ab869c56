// The game's modules answering the engine's events: sign-in and storage
// changes reach the framework, the engine's pause reaches the API module's
// activation through the game manager; and the islands of the static data
// tell which worlds are islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/ChooseGameParts.h"
#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/Profiles.h"
#include "datalib/DataTemplateStore.h"
#include "files/qlr_xml.h"
#include "plat_audio.h"
#include "sound/qlr_xaudio2system.h"
#include "standins/GameStandIns.h"
#include "support/bench_game.h"
#include "support/engine_fixture.h"
#include "support/game_parts.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

// A game object for the activation rules: cutscene and mission state set by
// the test, the pause calls recorded.
class PauseGame : public IdleGame {
public:
    std::vector<std::string> calls;
    bool cutscene = false;
    bool worldActive = false;

    bool IsWorldActive() override { return worldActive; }
    double GetTimeSlice() override { return 0.0; }
    double GetWorldTimeSlice() override { return worldSlice; }
    double worldSlice = 0.0;
    bool IsCutsceneRunning() override { return cutscene; }
    void PauseCutscenes(bool pause) override { calls.push_back(pause ? "pause cutscenes" : "resume cutscenes"); }
    void PauseCutsceneVideo(bool pause) override { calls.push_back(pause ? "pause video" : "resume video"); }
    void OnResize(unsigned width, unsigned height) override
    {
        calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
};

class StorageEngine : public TestEngine {
public:
    int storage = 1;
    qlr::StorageStatus GetStorageStatus() override { return qlr::StorageStatus(storage); }
};

size_t CountSteps(const std::string& step)
{
    const auto& log = gamestandins::StepLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), step));
}

class ShellEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        gamestandins::StepLog().clear();
        SetGame(&game);
        manager = new CGameManager();
        manager->SetSession(&game);
        SetGameManager(manager);
        ASSERT_TRUE(engine->InsertModule(manager));
    }
    void TearDown() override
    {
        engine->RemoveModule(manager);
        SetGameManager(nullptr);
        delete manager;
        SetGame(nullptr);
    }

    std::unique_ptr<StorageEngine, EngineDeleter> engine{new StorageEngine()};
    PauseGame game;
    CGameManager* manager = nullptr;
    PublishedStandIns parts;
};

} // namespace

TEST_F(ShellEvents, PauseMakesTheApplicationInactiveAndTheVideoFollowsACutscene)
{
    ChooseGameParts();
    std::unique_ptr<CQuellarAPI> owner(new CQuellarAPI());
    CQuellarAPI& api = *owner;
    ASSERT_TRUE(identity::IsSameItem(&api, GetQuellarAPI()));
    engine->SetPaused(true);
    EXPECT_EQ(api.GetVolumeFactor(0), 0.0f);
    EXPECT_EQ(CountSteps("PauseMusic"), 1u);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"pause cutscenes"}));
    engine->SetPaused(false);
    EXPECT_EQ(api.GetVolumeFactor(0), 1.0f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"pause cutscenes", "resume cutscenes"}));

    // With a cutscene playing the game manager resumes it through its
    // video; the activation leaves the rest as it is.
    game.calls.clear();
    game.cutscene = true;
    engine->SetPaused(true);
    EXPECT_EQ(api.GetVolumeFactor(0), 0.0f);
    engine->SetPaused(false);
    EXPECT_EQ(api.GetVolumeFactor(0), 0.0f);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"pause cutscenes", "pause video", "resume video"}));
}

TEST_F(ShellEvents, VolumeFactorsAreClampedAndMultiplied)
{
    ChooseGameParts();
    // The product reaches the effects and music volume of the scenes the
    // game plays in (0, 1 and 3) of the current sound system; the others
    // keep theirs.
    const plat::AudioDeviceConfig device = plat::GetAudioDeviceConfig();
    plat::SetAudioDeviceConfig(plat::AudioDeviceConfig{});
    auto* sounds = new qlr::XAudio2System();
    sounds->SetCurrent();
    const auto volumes = [sounds](unsigned scene) {
        const qlr::XAudio2System::SoundScene* s = sounds->GetScene(scene);
        return std::vector<float>{s->effectsVolume, s->musicVolume};
    };
    std::unique_ptr<CQuellarAPI> owner(new CQuellarAPI());
    CQuellarAPI& api = *owner;
    api.SetVolumeFactor(1, 0.5f);
    api.SetVolumeFactor(0, 3.0f);
    EXPECT_EQ(api.GetVolumeFactor(0), 1.0f);
    for (unsigned scene : {0u, 1u, 3u})
        EXPECT_EQ(volumes(scene), (std::vector<float>{0.5f, 0.5f})) << scene;
    for (unsigned scene : {2u, 4u, 7u})
        EXPECT_EQ(volumes(scene), (std::vector<float>{1.0f, 1.0f})) << scene;
    api.SetVolumeFactor(1, -1.0f);
    EXPECT_EQ(api.GetVolumeFactor(1), 0.0f);
    for (unsigned scene : {0u, 1u, 3u})
        EXPECT_EQ(volumes(scene), (std::vector<float>{0.0f, 0.0f})) << scene;
    api.SetVolumeFactor(2, 1.0f); // no third factor
    EXPECT_EQ(api.GetVolumeFactor(2), 0.0f);
    sounds->Release();
    plat::SetAudioDeviceConfig(device);
    // Without a sound system the volume reaches nothing.
    api.SetVolumeFactor(1, 1.0f);
    EXPECT_EQ(api.GetVolumeFactor(1), 1.0f);

    api.OnResize(1920, 1080, false);
    EXPECT_EQ(api.GetScreenWidth(), 1920);
    EXPECT_EQ(api.GetScreenHeight(), 1080);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"resize 1920x1080"}));
}

TEST_F(ShellEvents, SignInAppliesTheSettingsAgainStorageReloadsTheProfilesAchievements)
{
    Framework framework(engine.get());
    qlr::TiXmlElement* root = engine->GetSettings()->RootElement();
    if (!root)
        root = static_cast<qlr::TiXmlElement*>(engine->GetSettings()->LinkEndChild(new qlr::TiXmlElement("config")));
    auto* misc = static_cast<qlr::TiXmlElement*>(root->LinkEndChild(new qlr::TiXmlElement("misc")));
    auto* language = new qlr::TiXmlElement("language");
    language->SetAttribute("name", "German");
    misc->LinkEndChild(language);
    EXPECT_EQ(framework.GetLanguageCount(), 0);

    // A sign-out changes nothing; a sign-in reads the settings again.
    framework.OnEvent(SignStatusEvent(0, "Alice", false));
    EXPECT_EQ(framework.GetLanguageCount(), 0);
    framework.OnEvent(SignStatusEvent(0, "Alice", true));
    ASSERT_EQ(framework.GetLanguageCount(), 1);
    EXPECT_STREQ(framework.GetLanguageName(0), "German");

    // Storage: the save list always; the statistics only for achievements of
    // the current profile (any case) while the storage is there.
    manager->RequestProfile("Alice");
    manager->ApplyProfileChange(false);
    parts.achievements.SelectProfile("ALICE");
    struct Case {
        int storage;
        const char* achievementsOf;
        bool reloads;
    } cases[] = {{1, "ALICE", true}, {0, "ALICE", false}, {1, "Bob", false}, {1, "", false}};
    for (const Case& c : cases) {
        gamestandins::StepLog().clear();
        parts.saves.marks = 0;
        parts.achievements.SelectProfile(c.achievementsOf);
        engine->storage = c.storage;
        framework.OnEvent(qlr::StorageEvent());
        EXPECT_EQ(parts.saves.marks, 1) << c.storage << c.achievementsOf;
        EXPECT_EQ(CountSteps("ReloadAchievementStatistics"), c.reloads ? 1u : 0u) << c.storage << c.achievementsOf;
    }

    // Without a current profile nothing reloads.
    manager->RequestProfile("");
    manager->ApplyProfileChange(false);
    parts.achievements.SelectProfile("");
    gamestandins::StepLog().clear();
    engine->storage = 1;
    framework.OnEvent(qlr::StorageEvent());
    EXPECT_EQ(CountSteps("ReloadAchievementStatistics"), 0u);
}

TEST_F(ShellEvents, LoadingTheProfilesDataSelectsItsAchievementsAndRescansSaves)
{
    manager->RequestProfile("Carol");
    manager->ApplyProfileChange(false);
    manager->LoadProfileData();
    EXPECT_TRUE(manager->IsProfileLoaded());
    EXPECT_EQ(parts.saves.marks, 1);
    EXPECT_TRUE(parts.achievements.IsProfile("carol"));
    EXPECT_FALSE(parts.achievements.IsProfile("caro"));
}

TEST_F(ShellEvents, TheFramesControlStepTakesTheWorldsTimeSliceOnlyWithAGame)
{
    Framework framework(engine.get());
    game.worldSlice = 0.04;
    const unsigned steps = parts.input.GetSteps();
    framework.Update();
    EXPECT_EQ(parts.input.GetSteps(), steps + 1);
    EXPECT_FLOAT_EQ(parts.input.GetLastSlice(), 0.04f);
    game.worldSlice = 0.0;
    framework.Update();
    EXPECT_EQ(parts.input.GetLastSlice(), 0.0f);
    SetGame(nullptr);
    framework.Update();
    EXPECT_EQ(parts.input.GetSteps(), steps + 2);
}

TEST(GameIslands, AWorldIsAnIslandWhenATemplateNamesItInAnyCase)
{
    CIslandTemplate north, south, empty;
    north.WorldFile = "worlds/North.ent";
    south.WorldFile = "worlds/south_isle.ent";
    const std::vector<CIslandTemplate*> islands = {&north, nullptr, &empty, &south};
    const struct {
        const char* world;
        bool island;
    } cases[] = {{"worlds/North.ent", true},   {"WORLDS/NORTH.ENT", true}, {"worlds/South_Isle.ent", true},
                 {"worlds/North.en", false},   {"North.ent", false},       {"", false},
                 {nullptr, false},             {"worlds/Test.ent", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IslandNamesWorld(islands, c.world), c.island) << (c.world ? c.world : "(null)");
    EXPECT_FALSE(IslandNamesWorld({}, "worlds/North.ent"));
}
