// The AI's graph registry: navigation graph files read into levels, the
// placing of graphs on a level, point queries and reachability, and the
// obstacles, updates and worker stops it hands on.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "common/qlr_stream.h"
#include "point_graph_fixture.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/navgraph_samples.h"
#include "support/navspace_writer.h"

using navgraph_samples::Bytes;
using navspace_writer::Writer;
using navtest::PointGraph;

namespace {

bool Load(NavGraphRegistry& registry, const Bytes& file, const char* name = "test.navspace")
{
    qlr::CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    return registry.Load(stream, name);
}

std::vector<std::string> Warnings(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const std::string& line : log.lines)
        if (line.find("WARNING") != std::string::npos)
            found.push_back(line);
    return found;
}

std::unique_ptr<NavGraph> Grid(float x0, float y0, float x1, float y1, std::uint8_t flags = ENAVFLAG_PASSABLE)
{
    auto grid = std::make_unique<GridGraph>();
    EXPECT_TRUE(grid->SetUp(qlr::AAB(qlr::Vector3(x0, y0, 0), qlr::Vector3(x1, y1, 2000)), 10, 10, (x1 - x0) / 10,
                            (y1 - y0) / 10, (x1 - x0) / 20, (y1 - y0) / 20, flags));
    return grid;
}

std::unique_ptr<NavGraph> Standalone(std::vector<qlr::Vector3> points, int kind = 7)
{
    auto graph = std::make_unique<PointGraph>(std::move(points), kind);
    graph->SetStandalone(true);
    return graph;
}

const qlr::Vector3 kNone(0, 0, 0);

} // namespace

TEST(NavGraphRegistryLoad, WrittenFilesOfEveryVersionLoadTheirGraphsByLevel)
{
    for (int version : {5, 10, 12, 13, 15}) {
        SCOPED_TRACE(version);
        const Bytes file = navspace_writer::SampleFile(version);
        ASSERT_FALSE(file.empty());
        LogCapture log;
        NavGraphRegistry registry;
        ASSERT_TRUE(Load(registry, file, "Island.navspace")) << registry.GetError();
        EXPECT_EQ(registry.GetMaxLevel(), 2);
        ASSERT_EQ(registry.GetGraphCount(0), 1);
        ASSERT_EQ(registry.GetGraphCount(1), 1);
        ASSERT_EQ(registry.GetGraphCount(2), version >= 13 ? 1 : 0);
        EXPECT_EQ(registry.GetGraph(0, 0)->GetGraphKind(), NavGraph::kQuadTreeKind);
        EXPECT_EQ(registry.GetGraph(0, 1)->GetGraphKind(), NavGraph::kGridKind);
        // The graphs hold what was written: written again, the same file.
        std::vector<std::vector<NavGraph*>> levels = {{registry.GetGraph(0, 0)}, {registry.GetGraph(0, 1)}, {}};
        if (version >= 13)
            levels[2].push_back(registry.GetGraph(0, 2));
        EXPECT_EQ(navspace_writer::WriteFile(levels, version), file);
        const std::vector<std::string> warnings = Warnings(log);
        if (version == 15) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], "0 WARNING: Island.navspace is outdated (file version is " +
                                       std::to_string(version) + ", current 15), please reexport!");
        }
    }
}

TEST(NavGraphRegistryLoad, AFileWithoutHunksLoadsNothingAsVersion5)
{
    LogCapture log;
    NavGraphRegistry registry;
    ASSERT_TRUE(Load(registry, Writer(15).Finish()));
    EXPECT_EQ(registry.GetMaxLevel(), -1);
    EXPECT_EQ(registry.GetGraph(0, 0), nullptr);
    EXPECT_EQ(Warnings(log), std::vector<std::string>{"0 WARNING: test.navspace is outdated (file version is 5, "
                                                      "current 15), please reexport!"});
}

TEST(NavGraphRegistryLoad, UnsoundFramesFailAndKeepWhatWasAdded)
{
    const auto grid = navgraph_samples::MakeGrid();
    const auto quad = navgraph_samples::MakeQuadTreeGraph(false);
    // Level 0 sound, then level 1 as the case lays it out.
    auto withLevel1 = [&](auto&& level1, int highest = 1) {
        Writer writer(15);
        writer.Head(highest);
        writer.Level({quad.get()});
        level1(writer);
        return writer.Finish();
    };
    const Bytes sound = withLevel1([&](Writer& w) { w.Level({grid.get()}); });
    // The end of the first level's hunk: the second one starts 8 bytes on.
    Bytes firstLevelOnly;
    {
        Writer writer(15);
        writer.Head(1);
        writer.Level({quad.get()});
        firstLevelOnly = writer.Finish();
    }
    const size_t level1Start = firstLevelOnly.size();
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
        int level0Graphs;
        const char* message;
        int level1Graphs = 0;
    };
    navgraph_samples::RawBody type2;
    type2.I32(2);
    TerrainGrid terrain;
    terrain.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(40, 40, 10)), 4, 4, 10, 10, 5, 5, ENAVFLAG_PASSABLE);
    const std::vector<Case> cases = {
        {"a first hunk other than HEAD", Writer(15).Head(0, "HEDA").Finish(), false, 0, "is not \"HEAD\""},
        {"a HEAD cut short", [] {
             Writer w(15, "NVSP");
             w.Head(0);
             Bytes b = w.Finish();
             b.resize(b.size() - 2);
             return b;
         }(), false, 0, "highest level"},
        {"a highest level of 4", Writer(15).Head(4).Finish(), false, 0, "outside 0 to 3"},
        {"a highest level of -2", Writer(15).Head(-2).Finish(), false, 0, "outside 0 to 3"},
        {"version 16", Writer(16).Head(0).Finish(), false, 0, "not readable"},
        {"version 4", Writer(4).Head(0).Finish(), false, 0, "not readable"},
        {"a level hunk LVLX",
         withLevel1([&](Writer& w) { w.BeginLevel(1, qlr::HunkID("LVLX")).Graph(*grid), w.EndLevel(); }), false, 1,
         "is not \"LVL\""},
        {"a graph hunk GRPX", withLevel1([&](Writer& w) { w.BeginLevel(1).Graph(*grid, "GRPX"), w.EndLevel(); }),
         false, 1, "is not \"GRPH\""},
        {"graph type 2", withLevel1([&](Writer& w) { w.BeginLevel(1).RawGraph(type2.Get()).EndLevel(); }), false, 1,
         "graph type not known"},
        {"a terrain grid whose terrain is not in the world",
         withLevel1([&](Writer& w) { w.BeginLevel(1).Graph(terrain), w.EndLevel(); }), false, 1, "terrain"},
        {"more graphs than the level's count",
         withLevel1([&](Writer& w) { w.BeginLevel(1).Graph(*grid), w.Graph(*grid), w.EndLevel(); }), false, 1,
         "level 1 holds more than its 1 graphs", 1},
        {"a body cut in the middle", Bytes(sound.begin(), sound.begin() + static_cast<long>(level1Start) + 40), false,
         1, "GRPH"},
        {"a file that ends after the first level", firstLevelOnly, true, 1, ""},
        {"a file that ends in the second level's hunk identifier",
         Bytes(sound.begin(), sound.begin() + static_cast<long>(level1Start) + 3), true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        NavGraphRegistry registry;
        // A graph added before the load stays whatever the file holds.
        std::unique_ptr<NavGraph> before = Standalone({{0, 0, 0}});
        ASSERT_TRUE(registry.Add("before", before, 3));
        EXPECT_EQ(Load(registry, c.file), c.loads) << registry.GetError();
        EXPECT_EQ(registry.GetGraphCount(0), c.level0Graphs);
        EXPECT_EQ(registry.GetGraphCount(1), c.level1Graphs);
        EXPECT_EQ(registry.GetGraphCount(3), 1);
        EXPECT_EQ(registry.GetMaxLevel(), 3);
        if (!c.loads) {
            EXPECT_NE(registry.GetError().find(c.message), std::string::npos) << registry.GetError();
            ASSERT_FALSE(log.lines.empty());
            EXPECT_EQ(log.lines.back(), "4 Navigation graph file " + registry.GetError());
        }
    }
    NavGraphRegistry registry;
    ASSERT_TRUE(Load(registry, sound));
    EXPECT_EQ(registry.GetGraphCount(1), 1);
}

TEST(NavGraphRegistryLoad, EveryHunkIsReadToItsExactEnd)
{
    const auto grid = navgraph_samples::MakeGrid();
    Bytes file = navspace_writer::WriteFile({{grid.get()}}, 15);
    // One trailing byte in the "GRPH" hunk (and the hunks around it): FORM
    // (length at 4), HEAD (16 bytes from 12), "LVL\0" (length at 32), GRPH
    // (length at 44, its body the file's end).
    auto grow = [&](size_t at) {
        std::uint32_t n = (std::uint32_t(file[at]) << 24) | (std::uint32_t(file[at + 1]) << 16) |
                          (std::uint32_t(file[at + 2]) << 8) | file[at + 3];
        ++n;
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(n >> (24 - 8 * i));
    };
    for (size_t at : {4u, 32u, 44u})
        grow(at);
    file.push_back(0);
    NavGraphRegistry registry;
    EXPECT_FALSE(Load(registry, file));
    EXPECT_NE(registry.GetError().find("holds more than the graph's body"), std::string::npos) << registry.GetError();
    EXPECT_EQ(registry.GetMaxLevel(), 0);
    EXPECT_EQ(registry.GetGraphCount(0), 0);

    // A "HEAD" with a word too many.
    Writer writer(15);
    writer.BeginLevel(15, qlr::HunkID("HEAD")).Word(0).Word(0).EndLevel();
    NavGraphRegistry head;
    EXPECT_FALSE(Load(head, writer.Finish()));
    EXPECT_NE(head.GetError().find("holds more than it should"), std::string::npos) << head.GetError();
}

TEST(NavGraphRegistryLoad, FilesAreOpenedByPath)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/Island.navspace";
    const Bytes file = navspace_writer::SampleFile(15);
    fsfix::WriteBytes(path, std::vector<unsigned char>(file.begin(), file.end()));
    LogCapture log;
    NavGraphRegistry registry;
    ASSERT_TRUE(registry.Load(path.c_str())) << registry.GetError();
    EXPECT_EQ(registry.GetGraphCount(0), 1);
    const std::string missing = folder.Path() + "/none.navspace";
    EXPECT_FALSE(registry.Load(missing.c_str()));
    EXPECT_EQ(registry.GetError(), missing + ": does not open");
}

TEST(NavGraphRegistryLevels, OverlappingGraphsJoinTheFirstAndOthersGoToTheFront)
{
    NavGraphRegistry registry;
    EXPECT_EQ(registry.GetGraph(0, 0), nullptr);
    std::unique_ptr<NavGraph> first = Grid(0, 0, 100, 100);
    NavGraph* main = first.get();
    ASSERT_TRUE(registry.Add("GridGraph", first, 0));
    EXPECT_EQ(first, nullptr);
    // Overlapping the first: attached to it, not on the list.
    std::unique_ptr<NavGraph> inside = Standalone({{50, 50, 0}, {60, 50, 0}});
    ASSERT_TRUE(registry.Add("Entity", inside, 0));
    EXPECT_EQ(registry.GetGraphCount(0), 1);
    EXPECT_EQ(main->GetSubGraphCount(), 1);
    EXPECT_EQ(main->GetIdCount(), 102);
    // Touching counts as overlapping; a graph the first refuses is the caller's again.
    std::unique_ptr<NavGraph> touching = std::make_unique<PointGraph>(std::vector<qlr::Vector3>{{100, 20, 0}});
    EXPECT_FALSE(registry.Add("Entity", touching, 0));
    EXPECT_NE(touching, nullptr);
    // Apart from it: the front of the level, the new main graph.
    std::unique_ptr<NavGraph> apart = Grid(200, 0, 300, 100);
    NavGraph* third = apart.get();
    ASSERT_TRUE(registry.Add("GridGraph", apart, 0));
    EXPECT_EQ(registry.GetGraph(0, 0), third);
    EXPECT_EQ(registry.GetGraph(1, 0), main);
    EXPECT_EQ(registry.GetGraph(2, 0), nullptr);
    // Query keeps snapping to the first graph, now at the end.
    EXPECT_EQ(registry.Query({22, 37, 0}, 0, -1, false, nullptr, MoveRequest()), qlr::Vector3(25, 35, 1600));
    EXPECT_EQ(registry.Query({222, 37, 0}, 0, -1, false, nullptr, MoveRequest()), qlr::Vector3(222, 37, 0));

    // Levels outside 0 to 3 take nothing; levels above the highest in use answer null.
    std::unique_ptr<NavGraph> other = Grid(0, 0, 10, 10);
    EXPECT_FALSE(registry.Add("GridGraph", other, 4));
    EXPECT_FALSE(registry.Add("GridGraph", other, -1));
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(registry.GetMaxLevel(), 0);
    EXPECT_EQ(registry.GetGraph(0, 1), nullptr);
    EXPECT_EQ(registry.GetGraph(0, -1), nullptr);
    EXPECT_EQ(registry.GetGraph(-1, 0), nullptr);
    ASSERT_TRUE(registry.Add("GridGraph", other, 2));
    EXPECT_EQ(registry.GetMaxLevel(), 2);
    EXPECT_EQ(registry.GetGraph(0, 1), nullptr);
    EXPECT_NE(registry.GetGraph(0, 2), nullptr);
}

TEST(NavGraphRegistryQuery, PointsSnapToTheQueryGraphOrStayWherePathMeshesHoldThem)
{
    NavGraphRegistry registry;
    EXPECT_EQ(registry.Query({5, 5, 5}, 100, -1, false, nullptr, MoveRequest()), kNone);
    EXPECT_FALSE(registry.CanReach({5, 5, 5}, {6, 6, 6}, 100, -1, nullptr));

    std::unique_ptr<NavGraph> grid = Grid(0, 0, 100, 100);
    GridGraph* cells = static_cast<GridGraph*>(grid.get());
    ASSERT_TRUE(registry.Add("GridGraph", grid, 0));
    // A path mesh over (40..50, 40..50) at heights 0..10 and another graph
    // over (60..70, 40..50), both attached to the grid.
    std::unique_ptr<NavGraph> mesh = Standalone({{40, 40, 0}, {50, 50, 10}}, NavGraph::kPathMeshKind);
    ASSERT_TRUE(registry.Add("Entity", mesh, 0));
    std::unique_ptr<NavGraph> deck = Standalone({{60, 40, 0}, {70, 50, 10}});
    ASSERT_TRUE(registry.Add("Entity", deck, 0));
    const MoveRequest request;
    struct Case {
        const char* what;
        qlr::Vector3 point;
        qlr::Vector3 answer;
    };
    const Case cases[] = {
        {"a cell", {32, 44, 300}, {35, 45, 1600}},
        {"below the ground, on a cell", {32, 44, -50}, {35, 45, 1600}},
        // Searched at height 0, answered as asked.
        {"below the ground, on the path mesh", {41, 41, -3}, {41, 41, -3}},
        {"on the path mesh", {49, 49, 9}, {49, 49, 9}},
        {"on the other sub-graph: its node", {69, 49, 9}, {70, 50, 10}},
        {"outside the box", {150, 50, 0}, {150, 50, 0}},
        {"above the box", {50, 50, 2500}, {50, 50, 2500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.Query(c.point, 5, -1, false, nullptr, request), c.answer) << c.what;

    // Reachability: the target within the radius, the start within a tenth.
    cells->SetCellFlags(cells->NodeOfCell(2, 2), ENAVFLAG_BLOCKED);
    const qlr::Vector3 blocked(25, 25, 0), open(35, 35, 0);
    EXPECT_EQ(registry.Query(blocked, 0, -1, false, nullptr, request), kNone);
    EXPECT_NE(registry.Query(blocked, 30, -1, false, nullptr, request), kNone);
    EXPECT_TRUE(registry.CanReach(open, blocked, 30, -1, nullptr));
    EXPECT_FALSE(registry.CanReach(blocked, open, 30, -1, nullptr));
    EXPECT_FALSE(registry.CanReach(open, blocked, 0, -1, nullptr));
    // Outside the box there is nothing to search: both ends pass.
    EXPECT_TRUE(registry.CanReach({500, 500, 0}, {-500, 0, 0}, 0, -1, nullptr));
}

TEST(NavGraphRegistryPasses, ObstaclesUpdatesAndWorkerStopsReachTheirGraphs)
{
    NavGraphRegistry registry;
    auto held = std::make_shared<navtest::BoxShape>(0, 0, 10, 10);
    navtest::BoxShape& shape = *held;
    registry.AddObstacle(held, 2); // nothing to reach
    registry.RemoveObstacle(held, 2);
    registry.SetObstacleBlocking(shape, 2, false);
    std::vector<PointGraph*> graphs;
    auto add = [&](std::vector<qlr::Vector3> points, int level) {
        auto graph = std::make_unique<PointGraph>(std::move(points));
        graphs.push_back(graph.get());
        std::unique_ptr<NavGraph> owned = std::move(graph);
        ASSERT_TRUE(registry.Add("Entity", owned, level));
    };
    add({{5, 5, 5}, {8, 8, 8}}, 0);       // under the shape
    add({{50, 50, 5}, {60, 60, 8}}, 0);   // away from it
    add({{5, 5, 5}, {8, 8, 8}}, 1);       // under it, on another level
    registry.AddObstacle(held, 2);
    registry.RemoveObstacle(held, 3);
    EXPECT_EQ(graphs[0]->stamped, std::vector<int>{2});
    EXPECT_TRUE(graphs[1]->stamped.empty());
    EXPECT_TRUE(graphs[2]->stamped.empty());
    EXPECT_EQ(graphs[0]->removed, std::vector<int>{3});
    EXPECT_EQ(graphs[1]->removed, std::vector<int>{3});
    EXPECT_TRUE(graphs[2]->removed.empty());
    // The blocking switch, like the removal, goes to every level-0 graph.
    registry.SetObstacleBlocking(shape, 3, false);
    const std::vector<std::pair<int, bool>> off{{3, false}};
    EXPECT_EQ(graphs[0]->switched, off);
    EXPECT_EQ(graphs[1]->switched, off);
    EXPECT_TRUE(graphs[2]->switched.empty());

    registry.UpdateAll();
    registry.StopAllWorkers();
    for (PointGraph* graph : graphs) {
        EXPECT_EQ(graph->updates, 2);
        EXPECT_EQ(graph->stops, 1);
    }
}
