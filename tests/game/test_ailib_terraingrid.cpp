// The terrain grid: a grid graph whose nodes stand on a terrain.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/TerrainGrid.h"
#include "bridge_fixture.h"
#include "support/flat_terrain.h"
#include "terrain/qlr_terrain.h"
#include "world/plain_world.h"
#include "world/qlr_entity.h"
#include "support/identity.h"

namespace {

// 32 x 32 quads of 10 units from the origin, rising 0.4 per unit east and
// 0.2 per unit north (exact at the vertices).
qlr_test::TerrainPtr MakeSlope()
{
    qlr::Terrain* terrain = qlr::Terrain::Create(nullptr, qlr::TERRAIN_MODE_GAME);
    terrain->SetUnitScale(10.0f);
    EXPECT_TRUE(terrain->SetSize(32, 32, 0));
    terrain->SetTranslation(qlr::Vector3(0.0f, 0.0f, 0.0f));
    std::vector<uint16_t> heights;
    for (int y = 0; y <= 32; ++y)
        for (int x = 0; x <= 32; ++x)
            heights.push_back(static_cast<uint16_t>(qlr::Terrain::SAMPLE_ZERO + 4 * x + 2 * y));
    EXPECT_TRUE(terrain->SetHeights(heights.data()));
    return qlr_test::TerrainPtr(terrain);
}

TEST(TerrainGrid, NodesStandOnTheTerrainAndOffItAtTheGridsHeight)
{
    const qlr_test::TerrainPtr terrain = MakeSlope();
    TerrainGrid grid;
    // 12 x 12 cells of 40 units: the last four columns and rows lie beyond
    // the terrain's 320 units.
    ASSERT_TRUE(grid.SetUp(qlr::AAB(qlr::Vector3(0, 0, -100), qlr::Vector3(480, 480, 1000)), 12, 12, 40, 40, 20, 20,
                           0x01));
    EXPECT_EQ(grid.GetGraphKind(), NavGraph::kTerrainGridKind);
    qlr::Vector3 p;
    grid.GetNodePosition(p, grid.NodeOfCell(1, 2));
    EXPECT_EQ(p, qlr::Vector3(60, 100, NavGraph::kDefaultHeight)); // no terrain yet

    grid.SetTerrain(terrain.get());
    struct Case {
        int column, row;
        float z;
    };
    const Case cases[] = {
        {0, 0, 0.4f * 20 + 0.2f * 20},   {1, 2, 0.4f * 60 + 0.2f * 100}, {7, 7, 0.4f * 300 + 0.2f * 300},
        {7, 0, 0.4f * 300 + 0.2f * 20},  {8, 0, NavGraph::kDefaultHeight}, {0, 8, NavGraph::kDefaultHeight},
        {11, 11, NavGraph::kDefaultHeight},
    };
    for (const Case& c : cases) {
        grid.GetNodePosition(p, grid.NodeOfCell(c.column, c.row));
        EXPECT_FLOAT_EQ(p.x, 40.0f * c.column + 20.0f);
        EXPECT_FLOAT_EQ(p.y, 40.0f * c.row + 20.0f);
        EXPECT_NEAR(p.z, c.z, 1e-3f) << c.column << ", " << c.row;
        EXPECT_NEAR(grid.GetHeight(p.x, p.y), c.z, 1e-3f);
    }
    // Heights take no part in the estimate: it stays the plane's.
    EXPECT_FLOAT_EQ(grid.EstimateCost(NodeRef(&grid, grid.NodeOfCell(0, 0)), NodeRef(&grid, grid.NodeOfCell(7, 7))),
                    14.0f);
}

// Entities are script instances: the bridge's context makes them.
class TerrainGridWorld : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(""));
    }
};

TEST_F(TerrainGridWorld, TheWorldsEntityOfTheNameShowsTheTerrain)
{
    const qlr_test::TerrainPtr terrain = MakeSlope();
    qlr::PlainWorld world;
    auto* shown = new qlr::Entity();
    auto* bare = new qlr::Entity();
    ASSERT_NE(shown->SetObject(terrain.get(), "island"), nullptr);
    world.InsertNamedEntity(qlr::CStr("island"), shown);
    world.InsertNamedEntity(qlr::CStr("rock"), bare);
    TerrainGrid grid;
    EXPECT_FALSE(grid.FindTerrain(&world, "rock")); // shows nothing
    EXPECT_FALSE(grid.FindTerrain(&world, "reef")); // no such entity
    EXPECT_FALSE(grid.FindTerrain(&world, std::string(TerrainGrid::kMaxTerrainName + 1, 'i').c_str()));
    EXPECT_EQ(grid.GetTerrain(), nullptr);
    EXPECT_TRUE(grid.FindTerrain(&world, "island"));
    EXPECT_EQ(identity::SerialOf(grid.GetTerrain()), identity::SerialOf(terrain.get()));
    world.RemoveNamedEntity(qlr::CStr("island"), shown);
    world.RemoveNamedEntity(qlr::CStr("rock"), bare);
    delete shown;
    delete bare;
}

TEST(TerrainGrid, ANameThatLeadsToNoTerrainKeepsTheOneItHas)
{
    const qlr_test::TerrainPtr terrain = MakeSlope();
    TerrainGrid grid;
    grid.SetTerrain(terrain.get());
    EXPECT_FALSE(grid.FindTerrain(nullptr, "island"));
    EXPECT_FALSE(grid.FindTerrain(nullptr, nullptr));
    EXPECT_EQ(identity::SerialOf(grid.GetTerrain()), identity::SerialOf(terrain.get()));
    EXPECT_EQ(grid.GetTerrainName(), terrain->GetName());
    grid.SetTerrain(nullptr);
    EXPECT_EQ(grid.GetTerrainName().cstr(), nullptr);
}

} // namespace
