// The bench of the island's command centre, slot buildings and universal
// posts: the interactive bench's game and sides, the buildings' services
// recorded, the island buildings' stand-in reset for each test, and rows
// for a plain building (list 617, style 21), a command centre (list 107,
// style 31, build range 2 to 10 template units), a slot building (list
// 13337, style 51) and a post (list 12032, styles 41 and 42, post types 1
// and 5). Unit list 617 carries one slot (mount point 70) for the
// construction and capture items.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/StandIns/StandInDeployedUnitHandOver.h"
#include "ZeveDed/Entities/StandIns/StandInIslandPostChain.h"
#include "island_game_record.h"
#include "interactive_bench.h"
#include "standins/StandInBuildingServices.h"

namespace island_building_test {

class IslandGame : public interactive_test::InteractiveGame {
public:
    void RaiseCampaignEvent(const char* name, qlr::Instance*, qlr::Instance*) override { campaign.push_back(name); }
    std::vector<std::string> campaign;
};

// What the island's buildings ask of the game, of the post chain and of the
// hand-over of the units they deploy, in one record of the test's.
class IslandRecord : public game::IslandGameRecord,
                     public game::StandInIslandPostChain,
                     public game::StandInDeployedUnitHandOver {
public:
    // Back to the state of a new process.
    void Reset() { *this = IslandRecord(); }
};

class IslandBuildingTest : public interactive_test::SidedInteractiveTest {
protected:
    void SetUp() override
    {
        SidedInteractiveTest::SetUp();
        SetGame(&islandGame);
        islandGame.world = world;
        for (unsigned id = 0; id < 3; ++id)
            islandGame.players.push_back(std::make_unique<interactive_test::FakePlayer>(id * 10));
        for (std::size_t i = 0; i < islandGame.players.size(); ++i)
            islandGame.players[i]->object = Side(int(i));
        Island().Reset();
        previousGame = &game::IslandBuildingGame::Get();
        previousChain = &game::IslandPostChain::Get();
        previousHandOver = &game::DeployedUnitHandOver::Get();
        game::IslandBuildingGame::Choose(&Island());
        game::IslandPostChain::Choose(&Island());
        game::DeployedUnitHandOver::Choose(&Island());
        game::Building::ForgetRowWarnings();
        Store(Tables());
        SetBuildingServices(&services);
    }
    // The rows of the bench; a test may add its own.
    virtual std::map<std::string, Rows> Tables() const
    {
        return {{"Constant",
                {{4368, {{"FloatValue", 1.0f}}},
                 {4369, {{"FloatValue", 1.0f}}},
                 {4370, {{"FloatValue", 1.0f}}},
                 {4371, {{"FloatValue", 1.0f}}}}},
               {"Entity",
                {{617, {{"DefaultStyle", 21}}},
                 {107, {{"DefaultStyle", 31}}},
                 {13337, {{"DefaultStyle", 51}}},
                 {12032, {{"DefaultStyle", 41}}}}},
               {"EntityStyle",
                {{21, {{"Entity", 617}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 5}}},
                 {31, {{"Entity", 107}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 6}}},
                 {51, {{"Entity", 13337}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 8}}},
                 {41, {{"Entity", 12032}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 7}}},
                 {42, {{"Entity", 12032}, {"BaseHP", 100.0f}, {"PlayerHP", 100.0f}, {"IDBuilding", 7}}}}},
               {"BuildingType", {{1, {}}, {2, {}}, {3, {}}}},
               {"Building",
                {{5, {{"BuildSpeed", 1.0f}, {"Type", 2}, {"DT1", 1.0f}, {"DT2", 1.0f}, {"DT3", 1.0f}}},
                 {6,
                  {{"BuildSpeed", 1.0f},
                   {"Type", 1},
                   {"DT1", 1.0f},
                   {"DT2", 1.0f},
                   {"DT3", 1.0f},
                   {"BuildRangeMin", 2.0f},
                   {"BuildRangeMax", 10.0f}}},
                 {7, {{"BuildSpeed", 1.0f}, {"Type", 3}, {"DT1", 1.0f}, {"DT2", 1.0f}, {"DT3", 1.0f}}},
                 {8, {{"BuildSpeed", 1.0f}, {"Type", 2}, {"DT1", 1.0f}, {"DT2", 1.0f}, {"DT3", 1.0f}}}}},
               {"BuildingUniPost", {{1, {{"Style", 41}}}, {5, {{"Style", 42}}}}},
               {"MountPoint", {{70, {{"Bone", 2.0f}}}}},
               {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 70}}}}},
               {"Item", {{3218, {}}, {3520, {}}, {3521, {}}, {7028, {}}, {501, {}}}},
               {"ItemMountPoint",
                {{1, {{"Item", 3218}, {"MountPoint", 70}}},
                 {2, {{"Item", 3520}, {"MountPoint", 70}}},
                 {3, {{"Item", 3521}, {"MountPoint", 70}}},
                 {4, {{"Item", 7028}, {"MountPoint", 70}}},
                 {5, {{"Item", 501}, {"MountPoint", 70}}}}}};
    }
    void TearDown() override
    {
        for (game::Building* b : made)
            b->Delete();
        made.clear();
        Island().Reset();
        game::IslandBuildingGame::Choose(previousGame);
        game::IslandPostChain::Choose(previousChain);
        game::DeployedUnitHandOver::Choose(previousHandOver);
        SetBuildingServices(nullptr);
        SetGame(nullptr);
        SidedInteractiveTest::TearDown();
    }
    static IslandRecord& Island()
    {
        static IslandRecord record;
        return record;
    }
    game::IslandBuildingGame* previousGame = nullptr;
    game::IslandPostChain* previousChain = nullptr;
    game::DeployedUnitHandOver* previousHandOver = nullptr;
    qlr::Instance* Side(int i) { return reinterpret_cast<qlr::Instance*>(&sides[i]); }
    // A building of the script class from entity keys (player 0, the
    // game's number 1), placed at (100, 200, 50).
    template <class T> T* MakeBuilding(const char* cls, const std::string& keys = "")
    {
        qlr::EntityData* data =
            LoadEntities("$ent InteractiveEntity {\n coords \"100 200 50\"\n player \"0\"\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        auto* building = New<T>(cls);
        EXPECT_NE(building, nullptr) << LogText();
        if (!building || !data)
            return nullptr;
        made.push_back(building);
        building->SetOrigin(qlr::Vector3(100.0f, 200.0f, 50.0f));
        building->InitFromSource(data->GetEntity(0));
        return building;
    }
    // Frames of 0.1 s until the building stands (at most limit frames).
    void RunToStanding(game::Building* b, int limit = 5000)
    {
        for (int i = 0; i < limit && b->GetState() != game::Building::Standing; ++i)
            b->Frame(0.1f, 0.1f);
    }

    IslandGame islandGame;
    gamestandins::StandInBuildingServices services;
    std::vector<game::Building*> made;
};

} // namespace island_building_test
