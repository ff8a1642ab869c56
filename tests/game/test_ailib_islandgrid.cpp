// The stand-in AI manager's navigation over a world's terrain: a terrain
// grid of one cell per terrain quad with the obstacles stamped into it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/TerrainGrid.h"
#include "standins/StandInAIManager.h"
#include "support/flat_terrain.h"

namespace {

using gamestandins::StandInAIManager;

std::vector<std::string> DrawCells(const GridGraph& grid, int fromColumn, int fromRow, int toColumn, int toRow)
{
    std::vector<std::string> lines;
    for (int row = toRow; row >= fromRow; --row) {
        std::string line;
        for (int column = fromColumn; column <= toColumn; ++column) {
            const std::uint8_t flags = grid.GetCellFlags(grid.NodeOfCell(column, row));
            line += flags == 0x01 ? '.' : flags == 0x02 ? '#' : flags == 0x10 ? 'a' : '?';
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(IslandGrid, TheTerrainsQuadsBecomeCellsAndTheObstaclesAreStampedIntoThem)
{
    // 32 x 32 quads of 4 units from (100, 200), flat at 50.
    const qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(nullptr, qlr::Vector3(100, 200, 50), 32, 32, 4.0f));
    ASSERT_NE(terrain, nullptr);
    StandInAIManager ai;
    ai.BuildNavigationOver({qlr::AAB(qlr::Vector3(140, 240, 0), qlr::Vector3(150, 250, 30)),
                            // Off the terrain: kept two cells inside, where it covers nothing.
                            qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(10, 10, 30))},
                           terrain.get(), nullptr);
    ASSERT_TRUE(ai.IsNavigationBuilt());
    const TerrainGrid* grid = ai.GetNavigationGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWidth(), 32);
    EXPECT_EQ(grid->GetHeightInCells(), 32);
    EXPECT_EQ(grid->GetCellSizeX(), 4.0f);
    EXPECT_EQ(grid->GetTerrain(), terrain.get());
    EXPECT_EQ(grid->GetGraphKind(), NavGraph::kTerrainGridKind);
    // The box covers cells 10 to 12 each way; their ring is barred to agent 1.
    EXPECT_EQ(DrawCells(*grid, 8, 8, 14, 14), (std::vector<std::string>{
                                                  ".......",
                                                  ".aaaaa.",
                                                  ".a###a.",
                                                  ".a###a.",
                                                  ".a###a.",
                                                  ".aaaaa.",
                                                  ".......",
                                              }));
    int blocked = 0, barred = 0;
    for (int cell = 0; cell < grid->GetCellCount(); ++cell) {
        blocked += grid->GetCellFlags(cell) == 0x02;
        barred += grid->GetCellFlags(cell) == 0x10;
    }
    EXPECT_EQ(blocked, 9);
    EXPECT_EQ(barred, 16);
    // Nodes stand on the terrain.
    qlr::Vector3 p;
    grid->GetNodePosition(p, grid->NodeOfCell(5, 7));
    EXPECT_FLOAT_EQ(p.x, 122.0f);
    EXPECT_FLOAT_EQ(p.y, 230.0f);
    EXPECT_NEAR(p.z, 50.0f, 1e-3f);

    // Without a terrain there is no grid; a world's end takes the grid.
    ai.BuildNavigationOver({}, nullptr, nullptr);
    EXPECT_EQ(ai.GetNavigationGrid(), nullptr);
    ai.BuildNavigationOver({}, terrain.get(), nullptr);
    EXPECT_NE(ai.GetNavigationGrid(), nullptr);
    ai.ResetWorldGlobals();
    EXPECT_EQ(ai.GetNavigationGrid(), nullptr);
}

} // namespace
