// The islands of the game world on a five-island fixture: a chain A-B-C-D
// with a branch C-E, two owners, the first owner's stockpile on A and a
// foreign island D cutting the chain. Neighbours, connection to the
// stockpile, the two incomes and the terrain flags, as tables; the mined
// resources reaching the owner's production each frame; type changes and
// the link flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/IslandOwner.h"

namespace {

class Owner : public IslandOwner {
public:
    void AddMinedResources(float amount) override { mined += amount; }
    float mined = 0.0f;
};

struct Fixture {
    Owner first, second;
    std::vector<std::unique_ptr<IslandModel>> islands;

    Fixture()
    {
        // name, owner, type, class, producing, base production, base resources
        struct Row {
            const char* name;
            Owner* owner;
            int type, islandClass;
            bool producing;
            float production, resources;
        } rows[] = {
            {"A", &first, 0, 0, true, 10, 0},        // stockpile
            {"B", &first, IslandModel::TypeFactory, 4, true, 20, 0},
            {"C", &first, IslandModel::TypeMine, 5, false, 0, 6},
            {"D", &second, IslandModel::TypeMine, 6, false, 0, 8},
            {"E", &first, IslandModel::TypeFactory, 7, true, 30, 0},
        };
        int area = 0;
        for (const Row& row : rows) {
            auto island = std::make_unique<IslandModel>(row.name, row.name, "");
            island->RegisterIndex(area++);
            island->SetOwner(row.owner);
            island->SetType(row.type);
            island->SetClass(row.islandClass);
            island->SetProducing(row.producing);
            island->SetBaseProduction(row.production);
            island->SetBaseResources(row.resources);
            islands.push_back(std::move(island));
        }
        islands[0]->SetStockpileMark(true);
        islands[0]->LinkTo(islands[1].get());
        islands[1]->LinkTo(islands[2].get());
        islands[2]->LinkTo(islands[3].get());
        islands[2]->LinkTo(islands[4].get());
    }
    IslandModel& operator[](size_t i) { return *islands[i]; }
};

std::string Names(const std::vector<IslandModel*>& list)
{
    std::string names;
    for (const IslandModel* island : list)
        names += island->GetName();
    return names;
}

} // namespace

TEST(WorldIslandsTest, FiveIslandFixture)
{
    Fixture world;
    world[2].SetScales(1.0f, 2.0f);
    world[2].SetSizeFactor(1.5f);
    struct {
        const char* all;
        const char* same;
        bool connected;
        float production, resources;
        std::uint32_t terrain;
    } expected[] = {
        {"B", "B", true, 10, 0, 0},            // A: the stockpile island produces
        {"AC", "AC", true, 20, 0, 0x10100},    // B: a factory, icelands
        {"BDE", "BE", true, 0, 18, 0x20200},   // C: a mine, volcanic; 6 x 2 x 1.5
        {"C", "", false, 0, 0, 0x40400},       // D: the other owner's, no stockpile
        {"C", "C", true, 30, 0, 0},            // E: a factory on the branch
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(world[i].GetName());
        EXPECT_EQ(Names(world[i].GetNeighbors(false)), expected[i].all);
        EXPECT_EQ(Names(world[i].GetNeighbors(true)), expected[i].same);
        EXPECT_EQ(world[i].IsConnectedToStockpile(), expected[i].connected);
        EXPECT_FLOAT_EQ(world[i].GetProductionIncome(), expected[i].production);
        EXPECT_FLOAT_EQ(world[i].GetResourceIncome(true), expected[i].resources);
        EXPECT_EQ(world[i].GetTerrainFlags(), expected[i].terrain);
    }
    // D mines without the connection test; without owner nothing connects.
    EXPECT_FLOAT_EQ(world[3].GetResourceIncome(false), 8.0f);

    // Taking B cuts C and E off the stockpile.
    world[1].SetOwner(&world.second);
    EXPECT_FALSE(world[2].IsConnectedToStockpile());
    EXPECT_FLOAT_EQ(world[4].GetProductionIncome(), 0.0f);
    EXPECT_FLOAT_EQ(world[2].GetResourceIncome(true), 0.0f);
    EXPECT_TRUE(world[0].IsConnectedToStockpile());
}

TEST(WorldIslandsTest, MinedResourcesReachTheOwnerEachFrame)
{
    Fixture world;
    for (int frame = 0; frame < 4; ++frame)
        for (auto& island : world.islands)
            island->AddMinedResources(0.5f);
    EXPECT_FLOAT_EQ(world.first.mined, 4 * 0.5f * 6.0f) << "C only: D is not connected";
    EXPECT_FLOAT_EQ(world.second.mined, 0.0f);
}

TEST(WorldIslandsTest, LinksFlagsDiscoveriesAndTypeChanges)
{
    Fixture world;
    EXPECT_TRUE(world[0].GetFlags() & IslandModel::FlagLinksDirty);
    world[0].ClearFlags(IslandModel::FlagLinksDirty);
    world[1].ClearFlags(IslandModel::FlagLinksDirty);
    world[1].SetOwner(&world.second);
    EXPECT_TRUE(world[0].GetFlags() & IslandModel::FlagLinksDirty) << "a neighbour changed hands";
    world[0].LinkTo(world.islands[1].get());
    EXPECT_EQ(world[0].GetNeighbors(false).size(), 1u) << "a link is made once";

    world[2].Discover(1);
    world[2].Discover(1);
    world[2].Discover(2);
    EXPECT_EQ(world[2].GetDiscoveryCount(), 2u);
    world[2].OnConcealed();
    EXPECT_EQ(world[2].GetDiscoveryCount(), 0u);

    world[4].StartTypeChange(IslandModel::TypeDefence, 2.0f);
    EXPECT_EQ(world[4].GetType(), IslandModel::TypeDefence);
    EXPECT_TRUE(world[4].IsChangingType());
    world[4].AdvanceTypeChange(1.5f);
    EXPECT_TRUE(world[4].IsChangingType());
    world[4].AdvanceTypeChange(0.5f);
    EXPECT_FALSE(world[4].IsChangingType()) << "finished when the time reaches the duration";
}
