// A running session on one island, "Medusa" on worlds/Mission.ent, over the
// bridge test's scripts and folder: the services a save and a load ask for
// (the interface the test gives, the environment, the music player), a save
// folder, the scripts' "MyGame" as the game object with the neutral player,
// and the island's world up. The scripts are loaded and bound before
// StartIsland.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/World/IslandModel.h"
#include "bridge_fixture.h"
#include "standins/GameStandIns.h"
#include "standins/StandInMusicPlayer.h"

class IslandSaveSession : public bridge_test::BridgeTest {
protected:
    // The world file holds missionEntities; with campaign the framework
    // makes the campaign first.
    void StartIsland(const std::string& missionEntities, UIManager* ui, bool campaign)
    {
        fsfix::Write(folder.File("data/worlds/Mission.ent"), missionEntities);
        std::filesystem::create_directories(folder.File("saves"));
        ASSERT_TRUE(fs->Add(folder.File("saves").c_str(), 0, "saves", 1001));
        SetUIManager(ui);
        environment.reset(gamestandins::MakeEnvironmentManager());
        SetEnvironmentManager(environment.get());
        SetMusicPlayer(&music);
        worlds.SetCurrent();
        framework.m_gameModule = context;
        if (campaign) {
            ASSERT_TRUE(framework.InitCampaign());
        }
        game = dynamic_cast<CGame*>(context->New("MyGame", true, nullptr));
        ASSERT_NE(game, nullptr);
        SetGame(game);
        island = std::make_unique<IslandModel>("Medusa", "Medusa", "");
        island->SetCustomWorld("worlds/Mission.ent");
        game->AddIsland(island.get());
        game->AddPlayer("Neutral", 0u, 0u, 0u);
        game->CreatePlayers();
        game->RequestWorld("worlds/Mission.ent", true);
        ASSERT_TRUE(game->ProcessWorldRequest());
    }
    void TearDown() override
    {
        SetGame(nullptr);
        if (game)
            game->Delete();
        game = nullptr;
        SetMusicPlayer(nullptr);
        SetEnvironmentManager(nullptr);
        SetUIManager(nullptr);
        island.reset();
        BridgeTest::TearDown();
    }

    Framework framework{nullptr};
    GameWorldManager worlds;
    std::unique_ptr<EnvironmentManager> environment;
    gamestandins::StandInMusicPlayer music;
    std::unique_ptr<IslandModel> island;
    CGame* game = nullptr;
};
