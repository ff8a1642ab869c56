// The game's AI navigation over a world's terrain: a terrain
// grid of one cell per terrain quad with the obstacles stamped into it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/flat_terrain.h"
#include "support/identity.h"

namespace {

using game::GameAIManager;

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
    GameAIManager ai;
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
    EXPECT_NE(identity::SerialOf(terrain.get()), 0u);
    EXPECT_EQ(identity::SerialOf(grid->GetTerrain()), identity::SerialOf(terrain.get()));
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

TEST(IslandGrid, AMoveRequestFindsThePointOfTheGridsAreaWithinItsRadius)
{
    // 32 x 32 quads of 4 units from (100, 200): the area 100..228 by 200..328.
    const qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(nullptr, qlr::Vector3(100, 200, 50), 32, 32, 4.0f));
    GameAIManager ai;
    const qlr::Vector3 none(0.0f, 0.0f, 0.0f);
    // Before a navigation is built there is none.
    EXPECT_EQ(ai.FindMoveRequestPoint(qlr::Vector3(150, 250, 0), 100.0f), none);
    ai.BuildNavigationOver({qlr::AAB(qlr::Vector3(140, 240, 0), qlr::Vector3(150, 250, 30))}, terrain.get(), nullptr);
    struct Row {
        const char* name;
        qlr::Vector3 position;
        float radius;
        qlr::Vector3 expected;
    };
    const Row rows[] = {
        {"on the grid", qlr::Vector3(120, 220, 5), 10.0f, qlr::Vector3(120, 220, 5)},
        {"beside it, within the radius", qlr::Vector3(60, 220, 5), 50.0f, qlr::Vector3(100, 220, 5)},
        {"off a corner, within the radius", qlr::Vector3(240, 340, 5), 20.0f, qlr::Vector3(228, 328, 5)},
        {"beyond the radius", qlr::Vector3(60, 220, 5), 30.0f, none},
        {"off a corner, beyond the radius", qlr::Vector3(240, 340, 5), 16.0f, none},
        // Inside an obstacle: out of it by its nearest side.
        {"in an obstacle", qlr::Vector3(142, 245, 0), 10.0f, qlr::Vector3(139.99f, 245, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qlr::Vector3 got = ai.FindMoveRequestPoint(row.position, row.radius);
        EXPECT_NEAR(got.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, row.expected.y, 1e-3f);
        EXPECT_NEAR(got.z, row.expected.z, 1e-3f);
    }
    // Without a grid every point the obstacles leave free is reached.
    ai.BuildNavigationOver({}, nullptr, nullptr);
    EXPECT_EQ(ai.FindMoveRequestPoint(qlr::Vector3(5000, 0, 1), 10.0f), qlr::Vector3(5000, 0, 1));
}

} // namespace

namespace {

TEST(IslandGrid, TheWorkerStampsTheObstaclesIntoTheGrid)
{
    const qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(nullptr, qlr::Vector3(100, 200, 50), 32, 32, 4.0f));
    GameAIManager ai;
    ASSERT_TRUE(ai.StartPathfinder());
    // A wall up the middle, from the bottom edge nearly to the top; kept
    // two cells inside the border, it leaves the lowest rows and the top
    // ones open.
    ai.BuildNavigationOver({qlr::AAB(qlr::Vector3(162, 200, 0), qlr::Vector3(166, 312, 30))}, terrain.get(), nullptr);
    const TerrainGrid* grid = ai.GetNavigationGrid();
    ASSERT_NE(grid, nullptr);
    // Stamped by the worker's job: the wall's column blocked up to row 27,
    // its sides barred to agent 1.
    for (int row = 2; row <= 29; ++row) {
        const std::uint8_t wall = row <= 27 ? 0x02 : (row == 28 ? 0x10 : 0x01);
        EXPECT_EQ(grid->GetCellFlags(grid->NodeOfCell(16, row)), wall) << row;
    }
}

} // namespace

