// The world AI's flight navigation set up over a world of two terrains.
#include <gtest/gtest.h>

#include <memory>

#include "AILib/AIManager.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/HeightMapGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "../support/flat_terrain.h"
#include "../world/plain_world.h"
#include "ZeveDed/AI/FlightNavigationSetUp.h"

namespace flightnavtest {

using qlr::Vector3;

// A world of 20000 x 10000 units whose terrains the test lays out flat.
class TwoIslandWorld : public qlr::PlainWorld {
public:
    TwoIslandWorld() { m_BoundBox = qlr::AAB(0.0f, 0.0f, -1000.0f, 20000.0f, 10000.0f, 5000.0f); }
    ~TwoIslandWorld() override
    {
        for (qlr::uint i = 0; i < m_Terrains.Count(); ++i)
            qlr::Terrain::Release(&m_Terrains[i]);
        m_Terrains.Clear();
    }
    // 2048 units a side from the corner, at the corner's height.
    void AddIsland(const Vector3& corner)
    {
        if (qlr::Terrain* terrain = qlr_test::MakeFlatTerrain(this, corner, 32, 32, 64.0f))
            m_Terrains.Insert(terrain);
    }
};

TEST(FlightNavigationSetUp, OneHeightGridPerTerrainAndTheHeightMapGraphForKindsTwoAndThree)
{
    TwoIslandWorld world;
    world.AddIsland(Vector3(2000.0f, 2000.0f, 300.0f));
    world.AddIsland(Vector3(12000.0f, 6000.0f, 900.0f));
    ASSERT_EQ(world.GetTerrainsCount(), 2u);
    new tideai::AIManager(&world);
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ASSERT_TRUE(manager->Init());
    Pathfinder pathfinder;
    FlightNavigationSetUp setUp;
    EXPECT_FALSE(setUp.Build(nullptr, manager, &pathfinder));
    EXPECT_FALSE(setUp.Build(&world, nullptr, &pathfinder));
    EXPECT_EQ(setUp.GetFlightGraphs(), nullptr);

    ASSERT_TRUE(setUp.Build(&world, manager, &pathfinder));
    EXPECT_NE(manager->GetObjectIndex()->GetRoot(), nullptr) << "the index is sized over the world";
    const NavGraphRegistry* flight = setUp.GetFlightGraphs();
    ASSERT_NE(flight, nullptr);
    ASSERT_EQ(flight->GetGraphCount(0), 1);
    const auto* graph = dynamic_cast<const HeightMapGraph*>(flight->GetGraph(0, 0));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetColumns(), 39);
    EXPECT_EQ(graph->GetRows(), 19);
    EXPECT_EQ(graph->GetThreatSource(), manager);
    EXPECT_EQ(pathfinder.GetRegistry(Pathfinder::kAirClass), flight);
    EXPECT_EQ(pathfinder.GetRegistry(Pathfinder::kNavalClass), flight);
    EXPECT_EQ(pathfinder.GetRegistry(Pathfinder::kGroundClass), nullptr);

    NavShapeRegistry* shapes = manager->GetNavShapes();
    EXPECT_EQ(shapes->GetPositionalCount(), 2);
    // Each island's grid answers over it in steps of 160 rounded up.
    EXPECT_NEAR(shapes->GetHeight(Vector3(3000.0f, 3000.0f, 0.0f), 0.0f, nullptr, false), 320.0f, 0.1f);
    EXPECT_NEAR(shapes->GetHeight(Vector3(13000.0f, 7000.0f, 0.0f), 0.0f, nullptr, false), 960.0f, 0.1f);
    EXPECT_EQ(shapes->GetHeight(Vector3(8000.0f, 8000.0f, 0.0f), 0.0f, nullptr, false), 0.0f) << "open sea";
    EXPECT_NEAR(graph->HeightAt(13000.0f, 7000.0f, nullptr), 960.0f, 0.1f);

    setUp.Drop(&pathfinder);
    EXPECT_EQ(setUp.GetFlightGraphs(), nullptr);
    EXPECT_EQ(pathfinder.GetRegistry(Pathfinder::kAirClass), nullptr);
    EXPECT_EQ(pathfinder.GetRegistry(Pathfinder::kNavalClass), nullptr);
    tideai::AIManager::DestroyInstance();
}

} // namespace flightnavtest
