// The game's AI ships' searches over a world of one island: chosen with
// the world's navigation over the world AI's pathfinder and its sea graph,
// asked by the carrier's position checks, and gone with the world.
#include <fstream>

#include <gtest/gtest.h>

#include "AILib/AIManager.h"
#include "AILib/Pathfinding/PathRequestManager.h"
#include "../support/flat_terrain.h"
#include "../support/navspace_writer.h"
#include "../support/temp_folder.h"
#include "../world/plain_world.h"
#include "ZeveDed/AI/GameAIManager.h"

namespace shipsearchtest {

using qlr::Vector3;

// 20000 x 10000 units of sea with a flat island of 2048 units a side whose
// corner is at (8000, 2000), 300 high.
class IslandWorld : public qlr::PlainWorld {
    TempFolder folder;

public:
    IslandWorld()
    {
        m_BoundBox = qlr::AAB(0.0f, 0.0f, -1000.0f, 20000.0f, 10000.0f, 5000.0f);
        if (qlr::Terrain* terrain = qlr_test::MakeFlatTerrain(this, Vector3(8000.0f, 2000.0f, 300.0f), 32, 32, 64.0f)) {
            // The terrain's navigation file, without ground graphs: the
            // ships search the sea graph alone.
            terrain->SetPath(qlr::CStr(folder.Path().c_str()));
            char path[256];
            if (terrain->GetTerrainFileName(path, ".navspace", -1, -1)) {
                const navspace_writer::Bytes bytes = navspace_writer::WriteFile({}, NavGraph::kFileVersion);
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            m_Terrains.Insert(terrain);
        }
    }
    ~IslandWorld() override
    {
        for (qlr::uint i = 0; i < m_Terrains.Count(); ++i)
            qlr::Terrain::Release(&m_Terrains[i]);
        m_Terrains.Clear();
    }
};

TEST(ShipSearches, TheCarrierChecksSearchTheSeaGraphWhileTheWorldsNavigationLasts)
{
    PathRequestManager* chosen = PathRequestManager::Get();
    IslandWorld world;
    ASSERT_EQ(world.GetTerrainsCount(), 1u);
    new tideai::AIManager(&world);
    ASSERT_TRUE(tideai::AIManager::GetInstance()->Init());
    {
        game::GameAIManager ai;
        ai.ServeShipSearches(true);
        ai.SetShipHeightLimit([] { return 200.0f; });
        ASSERT_TRUE(ai.StartPathfinder());
        ASSERT_TRUE(ai.BuildNavigation(&world, 16000.0f, 7400.0f));
        ASSERT_NE(ai.GetShipSearches(), nullptr);
        EXPECT_EQ(PathRequestManager::Get(), ai.GetShipSearches());

        const float sea[3] = {4000.0f, 3000.0f, 0.0f}, island[3] = {9000.0f, 3000.0f, 0.0f},
                    beyond[3] = {14000.0f, 3000.0f, 0.0f}, north[3] = {4000.0f, 8000.0f, 0.0f};
        EXPECT_TRUE(ai.CanCarrierReach(sea));
        EXPECT_FALSE(ai.CanCarrierReach(island)) << "300 high, above the carrier's limit";
        EXPECT_NEAR(ai.GetPathLength(sea, north), 5000.0f, 1.0f) << "open sea: the straight way";
        const float round = ai.GetPathLength(sea, beyond);
        EXPECT_GT(round, 10000.0f + 100.0f) << "round the island";
        EXPECT_LT(round, 16000.0f);

        // The world's end takes its navigation and the searches.
        ai.ResetWorldGlobals();
        EXPECT_EQ(ai.GetShipSearches(), nullptr);
        EXPECT_EQ(PathRequestManager::Get(), nullptr);
        EXPECT_FLOAT_EQ(ai.GetPathLength(sea, north), -1.0f) << "no graph, no way known";
        EXPECT_TRUE(ai.CanCarrierReach(island)) << "no graph, nothing refused";
    }
    tideai::AIManager::DestroyInstance();
    PathRequestManager::Choose(chosen);
}

} // namespace shipsearchtest
