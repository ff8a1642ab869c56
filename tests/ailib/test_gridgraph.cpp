// The grid graph: its set-up, the cell-cost rule, node lookup, neighbours,
// straight ways, stamping, flood fill and attached sub-graphs, over grids
// drawn as text (nav_grid_fixture.h).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavProgress.h"
#include "AILib/Pathfinding/StampCellList.h"
#include "common/qlr_memory.h"
#include "core/qlr_thread.h"
#include "ailib/nav_grid_fixture.h"

namespace {

using navtest::BoxShape;
using navtest::Centre;
using navtest::Draw;
using navtest::MakeGrid;
using navtest::ProfileUnit;

constexpr std::uint8_t kMayPass = AITuningRecord::kPassesMarkedCells;

int Cell(const GridGraph& grid, int column, int row)
{
    return grid.NodeOfCell(column, row);
}

std::vector<std::string> Open(int width, int height)
{
    return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
}

// A graph told apart by its size (-1 for no graph).
int NodeCountOf(const NavGraph* graph)
{
    return graph ? graph->GetNodeCount() : -1;
}

TEST(GridGraphSetUp, GridsNarrowerOrShorterThanFourCellsAreRefused)
{
    struct Case {
        int width, height;
        float cellX, cellY;
        bool accepted;
    };
    const Case cases[] = {
        {3, 3, 10, 10, false}, {3, 8, 10, 10, false}, {8, 3, 10, 10, false}, {1, 1, 10, 10, false},
        {0, 0, 10, 10, false}, {-4, 4, 10, 10, false}, {4, 4, 0, 10, false}, {4, 4, 10, -1, false},
        {4, 4, 10, 10, true},  {9, 4, 10, 5, true},
    };
    for (const Case& c : cases) {
        GridGraph grid;
        const qlr::AAB bounds(qlr::Vector3(0, 0, 0), qlr::Vector3(100, 100, 10));
        EXPECT_EQ(grid.SetUp(bounds, c.width, c.height, c.cellX, c.cellY, 5, 5, 0x01), c.accepted)
            << c.width << " x " << c.height << " cells of " << c.cellX << " x " << c.cellY;
        const int nodes = c.accepted ? c.width * c.height : 0;
        EXPECT_EQ(grid.GetNodeCount(), nodes);
        EXPECT_EQ(grid.GetFirstExtraNode(), nodes);
        // A refused grid has no node to find.
        EXPECT_EQ(grid.FindNode(qlr::Vector3(20, 20, 0), 100, -1, nullptr, false, false, MoveRequest()),
                  c.accepted ? grid.NodeOfCell(2, 2) : -1);
    }
    // A refused layout leaves the one before it as it was.
    GridGraph grid;
    ASSERT_TRUE(grid.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(50, 50, 1)), 5, 5, 10, 10, 5, 5, 0x08));
    EXPECT_FALSE(grid.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(30, 30, 1)), 3, 3, 10, 10, 5, 5, 0x01));
    EXPECT_EQ(grid.GetNodeCount(), 25);
    EXPECT_EQ(grid.GetCellFlags(24), 0x08);
}

TEST(GridGraphCellCost, TheRuleByFlagsAndTheUnitsProfile)
{
    const ProfileUnit agent0(0), agent1(1), agent2(2), agent2Passing(2, kMayPass), agent4(4), noLayer(-1),
        agent5(5);
    struct Case {
        std::uint8_t flags;
        const NavUnit* unit;
        float cost;
    };
    const Case cases[] = {
        // Without a unit: roads, then open or marked ground; nothing else.
        {0x01, nullptr, 1.0f}, {0x02, nullptr, -1.0f}, {0x03, nullptr, 1.0f}, {0x04, nullptr, 1.0f},
        {0x08, nullptr, 0.3f}, {0x0A, nullptr, 0.3f}, {0x10, nullptr, -1.0f}, {0x18, nullptr, 0.3f},
        {0x80, nullptr, -1.0f}, {0x00, nullptr, -1.0f},
        // An agent's own bit bars it before anything else.
        {0x10, &agent1, 0.0f}, {0x18, &agent1, 0.0f}, {0x11, &agent1, 0.0f}, {0x20, &agent2, 0.0f},
        {0x80, &agent4, 0.0f}, {0x10, &agent2, 1.0f}, {0x18, &agent2, 0.3f}, {0x10, &agent0, 1.0f},
        {ENAVFLAG_CHEAP | ENAVFLAG_DENY_TYPE2, &agent2, 0.0f}, {ENAVFLAG_CHEAP | ENAVFLAG_DENY_TYPE2, nullptr, 0.3f},
        {0xF0, &noLayer, 1.0f}, {0xF0, &agent5, 1.0f},
        // Blocked and marked ground, unless open ground is set too.
        {0x02, &agent0, -1.0f}, {0x03, &agent0, 1.0f}, {0x04, &agent2, -1.0f}, {0x04, &agent2Passing, 1.0f},
        {0x06, &agent2Passing, -1.0f}, {0x0A, &agent2, 0.3f},
        // A unit may cross a cell without any flag.
        {0x00, &agent1, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NavGraph::GetTraversalFactor(c.flags, c.unit), c.cost)
            << "flags 0x" << std::hex << int(c.flags) << std::dec << " agent "
            << (c.unit ? c.unit->GetNavigationProfile()->agentId : -99);
        EXPECT_EQ(NavGraph::IsPassable(c.unit, c.flags), c.cost > 0.0f);
    }
}

TEST(GridGraphNodes, IdsCellsAndFlagsOutsideTheGrid)
{
    const auto grid = MakeGrid(Open(6, 4));
    int column = -1, row = -1;
    EXPECT_TRUE(grid->CellOfNode(13, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(grid->NodeOfCell(1, 2), 13);
    for (int id : {-1, 24, 1000}) {
        EXPECT_FALSE(grid->CellOfNode(id, column, row));
        EXPECT_EQ(column, 0);
        EXPECT_EQ(row, 0);
        EXPECT_EQ(grid->GetCellFlags(id), 0);
        grid->SetCellFlags(id, 0x02); // ignored
    }
    for (auto [c, r] : {std::pair{-1, 0}, {6, 0}, {0, 4}, {0, -1}})
        EXPECT_EQ(grid->NodeOfCell(c, r), -1) << c << ", " << r;
    qlr::Vector3 p;
    grid->GetNodePosition(p, grid->NodeOfCell(5, 3));
    EXPECT_EQ(p, qlr::Vector3(55, 35, NavGraph::kDefaultHeight));
    grid->GetNodePosition(p, 24);
    EXPECT_EQ(p, qlr::Vector3(0, 0, 0));
    EXPECT_EQ(NodeCountOf(grid->GetGraphOfNode(23)), grid->GetNodeCount());
    EXPECT_EQ(grid->GetGraphOfNode(24), nullptr);
    EXPECT_EQ(grid->GetGraphKind(), NavGraph::kGridKind);
    EXPECT_EQ(grid->GetPageSize(), 16);
}

TEST(GridGraphFindNode, PositionsAreKeptTwoCellsInsideTheBorder)
{
    const auto grid = MakeGrid(Open(8, 6));
    struct Case {
        qlr::Vector3 position;
        int column, row;
    };
    const Case cases[] = {
        {qlr::Vector3(-50, 25, 0), 2, 2},  // left of the grid
        {qlr::Vector3(5, 5, 0), 2, 2},     // the corner cell
        {qlr::Vector3(35, 25, 0), 3, 2},   // inside
        {qlr::Vector3(39.9f, 49.9f, 0), 3, 4},
        {qlr::Vector3(75, 55, 0), 6, 4},   // the last column and row
        {qlr::Vector3(1e30f, 1e30f, 0), 6, 4},
        {qlr::Vector3(-1e30f, 35, 0), 2, 3},
        {qlr::Vector3(std::nanf(""), 35, 0), 2, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid->FindNodeEx(c.position, -1, -1, nullptr, false, false, false), Cell(*grid, c.column, c.row))
            << c.position.x << ", " << c.position.y;
        EXPECT_EQ(grid->FindNode(c.position, -1, -1, nullptr, false, false, MoveRequest()),
                  Cell(*grid, c.column, c.row));
    }
}

TEST(GridGraphFindNode, LooksOutwardWithinTheRadiusForACellTheUnitMayEnter)
{
    // Everything blocked but the cells drawn open.
    const auto grid = MakeGrid({
        "###################",
        "###################",
        "#########.#########", // (9, 16)
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "#########.#########", // (9, 7)
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
        "###################",
    });
    const MoveRequest request;
    const qlr::Vector3 centre = Centre(9, 9);
    struct Case {
        float radius;
        int found;
    };
    const Case cases[] = {
        {-1.0f, -1}, {0.0f, -1}, {19.9f, -1},   // no radius, or less than two cells
        {20.0f, Cell(*grid, 9, 7)},             // two rows down
        {1e30f, Cell(*grid, 9, 7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->FindNode(centre, c.radius, -1, nullptr, false, false, request), c.found) << c.radius;
    // Seven rows up is beyond a budget of two cells, within one of a hundred.
    grid->SetCellFlags(Cell(*grid, 9, 7), 0x02);
    EXPECT_EQ(grid->FindNode(centre, 20.0f, -1, nullptr, false, false, request), -1);
    EXPECT_EQ(grid->FindNode(centre, 1000.0f, -1, nullptr, false, false, request), Cell(*grid, 9, 16));
    // Nothing to find anywhere: the search ends within its budget.
    grid->SetCellFlags(Cell(*grid, 9, 16), 0x02);
    EXPECT_EQ(grid->FindNode(centre, 1e30f, -1, nullptr, false, false, request), -1);
}

TEST(GridGraphFindNode, TheUnitDecidesWhichCellsAreAcceptable)
{
    const auto grid = MakeGrid({
        "......",
        "......",
        "..ma..",
        "......",
        "......",
    });
    const MoveRequest request;
    const ProfileUnit passing(2, kMayPass), notPassing(2), agent1(1);
    const qlr::Vector3 marked = Centre(2, 2), barred = Centre(3, 2);
    EXPECT_EQ(grid->FindNode(marked, -1, -1, nullptr, false, false, request), Cell(*grid, 2, 2));
    EXPECT_EQ(grid->FindNode(marked, -1, -1, &passing, false, false, request), Cell(*grid, 2, 2));
    EXPECT_EQ(grid->FindNode(marked, -1, -1, &notPassing, false, false, request), -1);
    // Searched out: the first acceptable neighbour in direction order (+y).
    EXPECT_EQ(grid->FindNode(marked, 30, -1, &notPassing, false, false, request), Cell(*grid, 2, 3));
    EXPECT_EQ(grid->FindNode(barred, -1, -1, &agent1, false, false, request), -1);
    EXPECT_EQ(grid->FindNode(barred, -1, -1, &notPassing, false, false, request), Cell(*grid, 3, 2));
    EXPECT_EQ(grid->FindNode(barred, -1, -1, nullptr, false, false, request), -1);
}

struct ExpectedLink {
    int column, row;
    float cost;
};

void ExpectLinks(const GridGraph& grid, int node, const NavUnit* unit, const std::vector<ExpectedLink>& expected)
{
    NeighbourLink links[NeighbourLink::kBufferSize];
    const int n = grid.GetNeighbours(node, links, unit, MoveRequest());
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(NodeCountOf(links[i].from.graph), grid.GetNodeCount());
        EXPECT_EQ(links[i].from.nodeId, node);
        EXPECT_EQ(NodeCountOf(links[i].to.graph), grid.GetNodeCount());
        EXPECT_EQ(links[i].to.nodeId, grid.NodeOfCell(expected[i].column, expected[i].row)) << "link " << i;
        EXPECT_NEAR(links[i].cost, expected[i].cost, 1e-6f) << "link " << i;
    }
}

TEST(GridGraphNeighbours, EightDirectionsWithDiagonalsDearerAndRoadsCheaper)
{
    const auto grid = MakeGrid({
        ".....",
        ".r#a.",
        "...m.",
        ".#.r.",
        ".....",
    });
    const int centre = Cell(*grid, 2, 2);
    const float road = 0.3f, diagonal = GridGraph::kDiagonalFactor;
    // Clockwise from +y; the blocked cells, and the barred one without a
    // unit, are left out.
    ExpectLinks(*grid, centre, nullptr,
                {{3, 2, 1.0f}, {3, 1, road * diagonal}, {2, 1, 1.0f}, {1, 2, 1.0f}, {1, 3, road * diagonal}});
    const ProfileUnit agent1(1), agent2(2, kMayPass);
    ExpectLinks(*grid, centre, &agent1, {{3, 1, road * diagonal}, {2, 1, 1.0f}, {1, 2, 1.0f}, {1, 3, road * diagonal}});
    // A cell barred only to another agent costs the unit its own factor
    // (never nothing or less).
    ExpectLinks(*grid, centre, &agent2,
                {{3, 3, diagonal}, {3, 2, 1.0f}, {3, 1, road * diagonal}, {2, 1, 1.0f}, {1, 2, 1.0f},
                 {1, 3, road * diagonal}});
    // Corners and edges have fewer neighbours.
    ExpectLinks(*grid, Cell(*grid, 0, 0), nullptr, {{0, 1, 1.0f}, {1, 0, 1.0f}});
    ExpectLinks(*grid, Cell(*grid, 4, 4), nullptr, {{4, 3, 1.0f}, {3, 4, 1.0f}}); // (3, 3) barred
    NeighbourLink links[NeighbourLink::kBufferSize];
    for (int id : {-1, 25})
        EXPECT_EQ(grid->GetNeighbours(id, links, nullptr, MoveRequest()), 0);
}

TEST(GridGraphNeighbours, TheDirectionTable)
{
    const auto grid = MakeGrid(Open(4, 5));
    const int id = Cell(*grid, 1, 1);
    const std::pair<int, int> steps[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int direction = 0; direction < 8; ++direction)
        EXPECT_EQ(grid->Neighbour(id, direction), Cell(*grid, 1 + steps[direction].first, 1 + steps[direction].second));
    EXPECT_EQ(grid->Neighbour(id, -1), -1);
    EXPECT_EQ(grid->Neighbour(id, 8), -1);
    EXPECT_EQ(grid->Neighbour(20, 0), -1);
    // At the corners only the directions that stay inside.
    const int topRight = Cell(*grid, 3, 4);
    for (int direction = 0; direction < 8; ++direction)
        EXPECT_EQ(grid->Neighbour(topRight, direction) >= 0, direction >= 4 && direction <= 6) << direction;
    const int bottomLeft = Cell(*grid, 0, 0);
    for (int direction = 0; direction < 8; ++direction)
        EXPECT_EQ(grid->Neighbour(bottomLeft, direction) >= 0, direction <= 2) << direction;
}

TEST(GridGraphEstimate, ManhattanDistanceInCells)
{
    const auto grid = MakeGrid(Open(8, 8));
    NavGraph* graph = grid.get();
    EXPECT_FLOAT_EQ(grid->EstimateCost(NodeRef(graph, Cell(*grid, 0, 0)), NodeRef(graph, Cell(*grid, 3, 4))), 7.0f);
    EXPECT_FLOAT_EQ(grid->EstimateCost(NodeRef(graph, Cell(*grid, 6, 1)), NodeRef(graph, Cell(*grid, 2, 7))), 10.0f);
    EXPECT_FLOAT_EQ(grid->EstimateCost(NodeRef(graph, 5), NodeRef(graph, 5)), 0.0f);
}

TEST(GridGraphStraightPath, TheLineCrossesOnlyGroundTheUnitMayCrossWithoutClimbing)
{
    const auto grid = MakeGrid({
        "..........",
        "..........",
        "....#.....",
        "..........",
        "..rrrrr...",
        "....a.....",
        "..........",
        "..........",
    });
    const ProfileUnit agent1(1), agent2(2);
    struct Case {
        int fromColumn, fromRow, toColumn, toRow;
        const NavUnit* unit;
        bool clear, clearIgnoringRises;
    };
    const Case cases[] = {
        {2, 6, 8, 6, nullptr, true, true},     // open ground
        {2, 5, 8, 5, nullptr, false, false},   // through the blocked cell
        {2, 3, 6, 3, nullptr, true, true},     // along the road
        {2, 3, 8, 3, nullptr, false, true},    // road to open ground rises by 0.7
        {8, 3, 2, 3, nullptr, true, true},     // open ground down to the road
        {3, 4, 3, 2, nullptr, true, true},     // across the road and back up to where it began
        {6, 3, 8, 5, nullptr, false, true},    // off the road diagonally
        {3, 4, 5, 6, nullptr, false, false},   // the diagonal through the blocked cell
        {5, 4, 7, 6, nullptr, true, true},     // a diagonal beside it
        {4, 5, 6, 5, nullptr, false, false},   // from the blocked cell
        {2, 5, 4, 5, nullptr, false, false},   // to the blocked cell
        {2, 2, 6, 2, nullptr, false, false},   // across the barred cell
        {2, 2, 6, 2, &agent1, false, false},
        {2, 2, 6, 2, &agent2, true, true},
    };
    for (const Case& c : cases) {
        const qlr::Vector3 from = Centre(c.fromColumn, c.fromRow), to = Centre(c.toColumn, c.toRow);
        EXPECT_EQ(grid->IsStraightPathClear(from, to, false, c.unit), c.clear)
            << "(" << c.fromColumn << ", " << c.fromRow << ") to (" << c.toColumn << ", " << c.toRow << ")";
        EXPECT_EQ(grid->IsStraightPathClear(from, to, true, c.unit), c.clearIgnoringRises)
            << "(" << c.fromColumn << ", " << c.fromRow << ") to (" << c.toColumn << ", " << c.toRow
            << ") ignoring rises";
    }
}

TEST(GridGraphStamping, AShapeBlocksTheCellsItTouchesAndBarsTheirOpenNeighboursToAgentOne)
{
    struct Case {
        const char* what;
        BoxShape shape;
        std::vector<std::string> after;
    };
    const std::vector<std::string> before = {
        "........",
        "........",
        "...r#...",
        "........",
        "........",
        "........",
        "........",
        "........",
    };
    const Case cases[] = {
        {"a box around one cell's centre", BoxShape(44, 44, 46, 46),
         {
             "........",
             "........",
             "...A#a..",
             "...a#a..",
             "...aaa..",
             "........",
             "........",
             "........",
         }},
        {"a box over the corner points of four cells", BoxShape(48, 38, 52, 42),
         {
             "........",
             "........",
             "...A#aa.",
             "...a##a.",
             "...a##a.",
             "...aaaa.",
             "........",
             "........",
         }},
        {"a box between the corner points", BoxShape(49.5f, 30, 50.5f, 31), before},
    };
    for (const Case& c : cases) {
        const auto grid = MakeGrid(before);
        grid->StampObstacle(c.shape, 0);
        EXPECT_EQ(Draw(*grid), c.after) << c.what;
        EXPECT_TRUE(grid->GetStampedCells(c.shape, 0).empty()) << c.what;
        // Removal concerns layers only: the flags stay.
        grid->RemoveObstacle(c.shape, 0);
        EXPECT_EQ(Draw(*grid), c.after) << c.what;
    }
}

std::vector<std::string> DrawLayer(const GridGraph& grid, const ObstacleLayer& layer)
{
    std::vector<std::string> lines;
    for (int row = grid.GetHeightInCells() - 1; row >= 0; --row) {
        std::string line;
        for (int column = 0; column < grid.GetWidth(); ++column) {
            const float cost = layer.GetCost(grid.NodeOfCell(column, row));
            line += cost == 1.0f ? '.' : (cost == -1.0f ? '#' : '?');
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(GridGraphStamping, ALayerTakesTheCellsAndTheirNeighboursAndGivesThemBackOnRemoval)
{
    const auto grid = MakeGrid(Open(8, 8));
    ObstacleLayer* layer = grid->AddObstacleLayer(3);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(grid->AddObstacleLayer(3), layer);
    EXPECT_EQ(grid->AddObstacleLayer(0), nullptr);
    EXPECT_EQ(layer->GetNodeCount(), 64);
    const BoxShape shape(44, 44, 46, 46);
    grid->StampObstacle(shape, 7); // no such layer
    grid->StampObstacle(shape, 3);
    const std::vector<std::string> stamped = {
        "........",
        "........",
        "...###..",
        "...###..",
        "...###..",
        "........",
        "........",
        "........",
    };
    EXPECT_EQ(DrawLayer(*grid, *layer), stamped);
    EXPECT_EQ(Draw(*grid), Open(8, 8)); // the flags stay
    EXPECT_EQ(grid->GetStampedCells(shape, 3).size(), 9u);
    // Stamping again lists no cell twice.
    grid->StampObstacle(shape, 3);
    EXPECT_EQ(grid->GetStampedCells(shape, 3).size(), 9u);

    // Removal from the layer 0, from a layer that does not exist or of a
    // shape that stamped nothing changes nothing.
    const BoxShape other(44, 44, 46, 46);
    grid->RemoveObstacle(shape, 0);
    grid->RemoveObstacle(shape, 7);
    grid->RemoveObstacle(other, 3);
    EXPECT_EQ(DrawLayer(*grid, *layer), stamped);
    grid->RemoveObstacle(shape, 3);
    EXPECT_EQ(DrawLayer(*grid, *layer), Open(8, 8));
    EXPECT_TRUE(grid->GetStampedCells(shape, 3).empty());
}

TEST(GridGraphStamping, AShapeInTwoLayersLeavesOneWhenRemovedFromTheOther)
{
    const auto grid = MakeGrid(Open(8, 8));
    ObstacleLayer* first = grid->AddObstacleLayer(1);
    ObstacleLayer* second = grid->AddObstacleLayer(2);
    const BoxShape shape(44, 44, 46, 46);
    grid->StampObstacle(shape, 1);
    grid->StampObstacle(shape, 2);
    const std::vector<std::string> blocked = DrawLayer(*grid, *second);
    grid->RemoveObstacle(shape, 1);
    EXPECT_EQ(DrawLayer(*grid, *first), Open(8, 8));
    EXPECT_EQ(DrawLayer(*grid, *second), blocked);
    EXPECT_EQ(grid->GetStampedCells(shape, 2).size(), 9u);
    grid->RemoveObstacle(shape, 2);
    EXPECT_EQ(DrawLayer(*grid, *second), Open(8, 8));
}

// A box whose point test makes the memory manager flush, as memory running
// out in the middle of a stamping does.
class FlushingShape : public BoxShape {
public:
    FlushingShape(float x0, float y0, float x1, float y1, qlr::uint level) : BoxShape(x0, y0, x1, y1), m_level(level) {}
    bool IsPointClear(const qlr::Vector3& p, const NavUnit* unit) const override
    {
        qlr::MemoryManager::Flush(m_level);
        return BoxShape::IsPointClear(p, unit);
    }

private:
    qlr::uint m_level;
};

TEST(GridGraphStamping, FlushesDuringAStampingLoseNoCell)
{
    qlr::SetMainThread(); // the memory manager flushes its list on the main thread only
    for (qlr::uint level : {1u, 50u, 100u}) {
        const auto grid = MakeGrid(Open(10, 10));
        ObstacleLayer* layer = grid->AddObstacleLayer(5);
        const FlushingShape shape(38, 38, 62, 62, level); // cells 3..6 and their ring
        grid->StampObstacle(shape, 5);
        EXPECT_EQ(grid->GetStampedCells(shape, 5).size(), 36u) << "level " << level;
        grid->RemoveObstacle(shape, 5);
        EXPECT_EQ(DrawLayer(*grid, *layer), Open(10, 10)) << "level " << level;
    }
}

TEST(GridGraphStampCellList, FlushesReachItOnlyWhileAStampingRuns)
{
    qlr::SetMainThread();
    StampCellList list;
    list.Begin();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(list.Add(i));
    ASSERT_GT(list.GetCapacity(), 100u);
    qlr::MemoryManager::Flush(1); // spare room goes, the cells stay
    EXPECT_EQ(list.GetCapacity(), 100u);
    qlr::MemoryManager::Flush(100);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.GetData()[99], 99);
    list.End();
    list.Add(100); // grows the room past the count
    const unsigned capacity = list.GetCapacity();
    qlr::MemoryManager::Flush(100); // not registered: nothing changes
    EXPECT_EQ(list.GetCapacity(), capacity);
    list.Begin(); // emptied
    EXPECT_EQ(list.Count(), 0);
    qlr::MemoryManager::Flush(100); // empty: its room is freed
    EXPECT_EQ(list.GetCapacity(), 0u);
    list.End();
}

class RecordingProgress : public NavProgress {
public:
    void SetText(const char* text) override { stages.push_back({text, {}}); }
    void SetFraction(float fraction) override
    {
        if (!stages.empty())
            stages.back().second.push_back(fraction);
    }
    std::vector<std::pair<std::string, std::vector<float>>> stages;
};

TEST(GridGraphFloodFill, CellsCutOffFromTheFirstCellAreBlockedAndThoseCutOffForAgentOneBarred)
{
    const auto grid = MakeGrid({
        "........",
        ".####...",
        ".#..#...",
        ".####...",
        "........",
        "..aaaa..",
        "..a.ra..",
        "..aaaa..",
    });
    RecordingProgress progress;
    grid->FloodFill(&progress);
    EXPECT_EQ(Draw(*grid), (std::vector<std::string>{
                               "........",
                               ".####...",
                               ".####...", // the lake is filled
                               ".####...",
                               "........",
                               "..aaaa..",
                               "..aaAa..", // the pond is barred to agent 1
                               "..aaaa..",
                           }));
    ASSERT_EQ(progress.stages.size(), 4u);
    EXPECT_EQ(progress.stages[0].first, "Flood-filling the grid (agentID 0)...");
    EXPECT_EQ(progress.stages[1].first, "Feeding data back into grid...");
    EXPECT_EQ(progress.stages[2].first, "Flood-filling the grid (agentID 1)...");
    EXPECT_EQ(progress.stages[3].first, "Feeding data back into grid...");
    // Each fill advances by a cell's share per cell it reaches: 52 of 64
    // first (the walls and the lake not), then 40 (nor the ring and the pond).
    EXPECT_NEAR(progress.stages[0].second.back(), 52.0f / 64.0f, 1e-5f);
    EXPECT_NEAR(progress.stages[2].second.back(), 40.0f / 64.0f, 1e-5f);
    for (int stage : {1, 3}) {
        EXPECT_EQ(progress.stages[stage].second.front(), 0.0f);
        EXPECT_EQ(progress.stages[stage].second.back(), 1.0f);
    }
    // Filling again finds nothing more to change, without a progress too.
    const std::vector<std::string> filled = Draw(*grid);
    grid->FloodFill(nullptr);
    EXPECT_EQ(Draw(*grid), filled);
}

TEST(GridGraphFloodFill, OpenCellsOfALayerAreVisited)
{
    const auto grid = MakeGrid({
        "....",
        ".##.",
        "..#.",
        "....",
    });
    ObstacleLayer layer(grid->GetNodeCount());
    grid->ForEachOpenCell(layer);
    EXPECT_EQ(DrawLayer(*grid, layer), (std::vector<std::string>{
                                           "####",
                                           "#..#",
                                           "##.#",
                                           "####",
                                       }));
}

TEST(GridGraphSubGraphs, AttachedNodesFollowTheCellsAndLinksJoinThem)
{
    const auto grid = MakeGrid(Open(6, 6));
    auto owned = std::make_unique<GridGraph>();
    GridGraph& sub = *owned;
    ASSERT_TRUE(sub.SetUp(qlr::AAB(qlr::Vector3(100, 0, 0), qlr::Vector3(140, 40, 100)), 4, 4, 10, 10, 5, 5, 0x01));
    EXPECT_EQ(grid->Attach(nullptr), -1);
    ASSERT_EQ(grid->Attach(std::move(owned)), 0);
    EXPECT_EQ(grid->GetNodeCount(), 52);
    EXPECT_EQ(grid->GetFirstExtraNode(), 36);
    EXPECT_EQ(grid->GetExtraNodeCount(), 16);
    EXPECT_EQ(NodeCountOf(grid->GetGraphOfNode(41)), sub.GetNodeCount());
    EXPECT_EQ(NodeCountOf(grid->GetGraphOfNode(35)), grid->GetNodeCount());
    EXPECT_EQ(grid->GetGraphOfNode(52), nullptr);
    EXPECT_FALSE(grid->SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(80, 80, 1)), 8, 8, 10, 10, 5, 5, 0x01)); // not once attached

    const int cell = Cell(*grid, 2, 2);
    grid->AddLink(cell, 5, 0);
    grid->AddLink(cell, 6, 0); // the cell is linked already
    grid->AddLink(Cell(*grid, 3, 3), 5, 1); // no such sub-graph
    EXPECT_EQ(grid->GetLinkedNode(cell), 41);
    EXPECT_EQ(grid->GetLinkedNode(41), cell);
    EXPECT_EQ(grid->GetLinkedNode(42), -1);

    NeighbourLink links[NeighbourLink::kBufferSize];
    // The cell: its eight neighbours, then the linked node for nothing.
    int n = grid->GetNeighbours(cell, links, nullptr, MoveRequest());
    ASSERT_EQ(n, 9);
    EXPECT_EQ(links[8].to.nodeId, 41);
    EXPECT_EQ(links[8].cost, 0.0f);
    EXPECT_EQ(grid->EdgeCost(cell, 41), 0.0f);
    // The sub-graph's node: its neighbours in this graph's numbering and
    // cell size, then the linked cell.
    n = grid->GetNeighbours(41, links, nullptr, MoveRequest());
    ASSERT_EQ(n, 9);
    EXPECT_EQ(NodeCountOf(links[0].from.graph), grid->GetNodeCount()) << "the owner, not the sub-graph";
    EXPECT_EQ(links[0].from.nodeId, 41);
    EXPECT_EQ(NodeCountOf(links[0].to.graph), grid->GetNodeCount());
    EXPECT_EQ(links[0].to.nodeId, 36 + 9); // local (1, 2)
    EXPECT_NEAR(links[0].cost, 0.1f, 1e-6f);
    EXPECT_NEAR(links[1].cost, 0.1414f, 1e-6f);
    EXPECT_EQ(links[8].to.nodeId, cell);
    EXPECT_EQ(links[8].cost, 1.0f);
    // A linked cell the unit may not enter is not offered.
    grid->SetCellFlags(cell, 0x02);
    EXPECT_EQ(grid->GetNeighbours(41, links, nullptr, MoveRequest()), 8);

    qlr::Vector3 p;
    grid->GetNodePosition(p, 41);
    EXPECT_EQ(p, qlr::Vector3(115, 15, NavGraph::kDefaultHeight));
    // A position inside the sub-graph's bounds is its node when asked to
    // look there; otherwise the grid's clamped cell.
    const qlr::Vector3 inside(125, 25, 0);
    EXPECT_EQ(grid->FindNode(inside, -1, -1, nullptr, false, true, MoveRequest()), 36 + sub.NodeOfCell(2, 2));
    EXPECT_EQ(grid->FindNode(inside, -1, -1, nullptr, false, false, MoveRequest()), Cell(*grid, 4, 2));
    EXPECT_FLOAT_EQ(grid->EstimateCost(NodeRef(grid.get(), Cell(*grid, 0, 0)), NodeRef(grid.get(), 41)), 12.0f);
}

} // namespace
