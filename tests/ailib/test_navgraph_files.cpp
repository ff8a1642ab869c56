// Navigation graph files: the bodies of grid and quad-tree graphs in every
// file version read back what was written and write the same bytes again;
// the version gates shape the bodies; and bodies that are not sound are
// refused with a message naming hunk, offset and field, the graph alone
// discarded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/TerrainGrid.h"
#include "support/navgraph_samples.h"

namespace {

using navgraph_samples::Bytes;
using navgraph_samples::RawBody;

TEST(NavGraphFiles, EveryVersionReadsBackAndWritesTheSameBytes)
{
    for (int version : {5, 10, 11, 12, 13, 15}) {
        const Bytes file = navgraph_samples::SampleFile(version);
        ASSERT_FALSE(file.empty()) << version;
        NavGraphFile::Loaded loaded;
        ASSERT_TRUE(navgraph_samples::Load(file, loaded)) << version;
        EXPECT_EQ(loaded.version, version);
        EXPECT_EQ(loaded.discarded, 0) << (loaded.messages.empty() ? "" : loaded.messages[0]);
        ASSERT_EQ(loaded.levels.size(), 2u);
        ASSERT_EQ(loaded.levels[0].size(), 2u);
        EXPECT_EQ(loaded.levels[1].size(), version >= 13 ? 1u : 0u);
        EXPECT_EQ(navgraph_samples::WriteFile(navgraph_samples::Levels(loaded), version), file) << version;
    }
}

TEST(NavGraphFiles, ReadGraphsHoldWhatWasWritten)
{
    const Bytes file = navgraph_samples::SampleFile(15);
    NavGraphFile::Loaded loaded;
    ASSERT_TRUE(navgraph_samples::Load(file, loaded));
    const auto grid = navgraph_samples::MakeGrid();
    auto* readGrid = dynamic_cast<GridGraph*>(loaded.levels[0][0].get());
    ASSERT_NE(readGrid, nullptr);
    EXPECT_EQ(readGrid->GetWidth(), 6);
    EXPECT_EQ(readGrid->GetHeightInCells(), 5);
    EXPECT_EQ(readGrid->GetNodeCount(), 30);
    EXPECT_EQ(readGrid->GetFirstExtraNode(), 30);
    EXPECT_FLOAT_EQ(readGrid->GetCellSizeY(), 12.0f);
    EXPECT_FLOAT_EQ(readGrid->GetCentreOffsetY(), 6.0f);
    EXPECT_EQ(readGrid->GetBounds().min, grid->GetBounds().min);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(readGrid->GetCellFlags(i), grid->GetCellFlags(i)) << i;
    EXPECT_EQ(readGrid->GetObstacleLayerIds(), std::vector<int>{7});
    ASSERT_NE(readGrid->FindObstacleLayer(7), nullptr);
    EXPECT_EQ(readGrid->FindObstacleLayer(7)->GetNodeCount(), 30);

    for (int level : {0, 1}) {
        const bool packed = level == 1;
        const auto sample = navgraph_samples::MakeQuadTreeGraph(packed);
        auto* read = dynamic_cast<QuadTreeGraph*>(loaded.levels[static_cast<size_t>(level)].back().get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetPackedTree() != nullptr, packed);
        EXPECT_EQ(read->GetWidth(), 64u);
        EXPECT_EQ(read->GetHeightInCells(), 32u);
        EXPECT_FLOAT_EQ(read->GetHalfCellSize(), 1.0f);
        EXPECT_EQ(read->GetTileCount(), sample->GetTileCount());
        EXPECT_EQ(read->GetGateLayerCount(), 2u);
        // (The word of version-10 files is not in this file.)
        for (unsigned layer = 0; layer < 2; ++layer) {
            for (unsigned tile = 0; tile < read->GetTileCount(); ++tile) {
                const TileGateRecord& a = *read->GetGateEntry(layer, tile);
                const TileGateRecord& b = *sample->GetGateEntry(layer, tile);
                EXPECT_EQ(a.GetMarker(), b.GetMarker()) << layer << " " << tile;
                EXPECT_EQ(a.GetGates(), b.GetGates()) << layer << " " << tile;
                EXPECT_TRUE(a.GetBits() == b.GetBits()) << layer << " " << tile;
            }
        }
        EXPECT_EQ(read->GetRoads(), sample->GetRoads());
        for (int id = 0; id < read->GetNodeCount(); id += 7)
            ASSERT_EQ(read->GetCellValue(id), sample->GetCellValue(id)) << id;
        EXPECT_EQ(read->GetClusterGraph()->GetNodeCount(), 64 * 32);
    }
}

// The body of one graph written alone in a version: its "GRPH" hunk's
// length.
int GraphHunkLength(NavGraph& graph, int version)
{
    const Bytes file = navgraph_samples::WriteFile({{&graph}}, version);
    // FORM(12) HEAD(8 + 8) LEVL(8) GRPH header, length big-endian.
    const size_t at = 12 + 16 + 8 + 4;
    return (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
}

TEST(NavGraphFiles, VersionGatesShapeTheBodies)
{
    // A 4 x 4 grid: kind, node count, bounds, layer count, four floats, two
    // sizes, then exactly one flag byte per node.
    GridGraph grid;
    ASSERT_TRUE(grid.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(4, 4, 1)), 4, 4, 1, 1, 0.5f, 0.5f, 1));
    EXPECT_EQ(GraphHunkLength(grid, 15), 4 + 4 + 24 + 4 + 16 + 8 + 16);
    EXPECT_EQ(GraphHunkLength(grid, 5), GraphHunkLength(grid, 15));

    const auto nodes = navgraph_samples::MakeQuadTreeGraph(false);
    // Version 13 adds the packed-tree word and the tree's rectangle.
    EXPECT_EQ(GraphHunkLength(*nodes, 13) - GraphHunkLength(*nodes, 12), 2 + 16);
    // Version 11 adds the road section (count, an entry without layer
    // vectors of 27 bytes, one with them of 37) and drops the Int16 of the
    // two gate records.
    EXPECT_EQ(GraphHunkLength(*nodes, 11) - GraphHunkLength(*nodes, 10), 4 + 27 + 37 - 2 * 2);
    EXPECT_EQ(GraphHunkLength(*nodes, 15), GraphHunkLength(*nodes, 13));
    // A marker entry is one word: a graph whose table holds only markers.
    QuadTreeGraph markers;
    ASSERT_TRUE(markers.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(64, 64, 1)), 1.0f, 3));
    const int empty = GraphHunkLength(markers, 15);
    markers.GetGateEntry(2, 3)->SetMarker(TileGateRecord::kOpenBorders);
    EXPECT_EQ(GraphHunkLength(markers, 15), empty);
    EXPECT_EQ(empty, 4 + 32 + 4 + 4 + 4 + 4 + 4 + 2 + (16 + 4 + 2) + 4 + 3 * 4 * 4 + 4);

    // The version-10 word of a gate record survives its round trip; a
    // packed tree cannot be written before version 13.
    NavGraphFile::Loaded loaded;
    ASSERT_TRUE(navgraph_samples::Load(navgraph_samples::SampleFile(10), loaded));
    auto* read = dynamic_cast<QuadTreeGraph*>(loaded.levels[0][1].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGateEntry(0, 1)->GetOldWord(), 7);
    EXPECT_TRUE(read->GetRoads().empty());
    const auto packed = navgraph_samples::MakeQuadTreeGraph(true);
    EXPECT_TRUE(navgraph_samples::WriteFile({{packed.get()}}, 12).empty());
    EXPECT_FALSE(navgraph_samples::WriteFile({{packed.get()}}, 13).empty());
}

// ---- Bodies that are not sound.

// The common part of a body of the kind: node count, bounds, layer ids.
RawBody Common(int kind, int nodes, float maxX, float maxY, std::vector<int> layers = {})
{
    RawBody body;
    body.I32(kind).I32(nodes).Box(0, 0, 0, maxX, maxY, 10).I32(static_cast<int>(layers.size()));
    for (int id : layers)
        body.I32(id);
    return body;
}

// A grid body of w x h cells of size x size units, its flags given.
RawBody Grid(int nodes, int w, int h, float size, int flags)
{
    RawBody body = Common(0, nodes, 100, 100);
    body.F32(size).F32(size).F32(size / 2).F32(size / 2).I32(w).I32(h).Byte(1, flags);
    return body;
}

// The start of a quad-tree body: 64 x 64 cells of 1 unit, two layers,
// version 15 (packed word given), up to the tree.
RawBody QuadStart(short packed, int nodes = 64 * 64, float cellSize = 1.0f)
{
    RawBody body = Common(3, nodes, 64, 64);
    body.F32(cellSize).F32(cellSize / 2).U32(64).U32(64).U32(2).I16(packed);
    return body;
}

// A node-form tree of a root with one leaf.
RawBody& NodeTree(RawBody& body)
{
    return body.F32(0).F32(0).F32(64).F32(64).F32(1).I16(1).I16(1).I16(3).I16(8).F32(0).F32(0).F32(0).F32(0).I16(0)
        .I16(0).I16(0);
}

struct BadCase {
    const char* name;
    Bytes body;
    // The message: hunk, offset and field.
    const char* message;
};

std::vector<BadCase> BadBodies()
{
    std::vector<BadCase> cases;
    cases.push_back({"grid node count not width x height", Grid(30, 5, 5, 1, 30).Get(),
                     "hunk \"GRPH\", offset 60, field \"node count\""});
    cases.push_back({"grid negative width", Grid(0, -2, 0, 1, 0).Get(), "offset 56, field \"width\""});
    cases.push_back({"grid cell size 0", Grid(4, 2, 2, 0, 4).Get(), "offset 40, field \"cell size x\""});
    cases.push_back({"grid flags past the hunk", Grid(1 << 20, 1 << 10, 1 << 10, 1, 16).Get(),
                     "offset 60, field \"cell flags\": more cells than the hunk holds"});
    cases.push_back({"negative node count", Common(0, -4, 1, 1).Get(), "offset 8, field \"node count\""});
    {
        RawBody body;
        body.I32(0).I32(4).Box(0, 0, 0, 1, 1, 1).I32(-1);
        cases.push_back({"negative layer count", body.Get(), "offset 36, field \"layer count\": negative"});
    }
    {
        RawBody body;
        body.I32(0).I32(4).Box(0, 0, 0, 1, 1, 1).I32(0x7FFFFFFF);
        cases.push_back({"huge layer count", body.Get(), "field \"layer count\": more layer ids"});
    }
    cases.push_back({"layers too large", Common(3, 1 << 25, 1, 1, {1, 2, 3}).Get(),
                     "field \"layer count\": layers too large"});
    cases.push_back({"layer id twice", Common(0, 0, 1, 1, {4, 4}).Get(), "offset 44, field \"layer id\""});
    {
        RawBody body = Common(3, 0, 64, 64);
        body.F32(0).F32(0);
        cases.push_back({"quad cell size 0", body.Get(), "offset 40, field \"cell size\": cell size not above 0"});
    }
    {
        RawBody body = Common(3, 64 * 63, 64, 64);
        body.F32(1).F32(0.5f);
        cases.push_back({"quad node count not width x height", body.Get(), "offset 40, field \"node count\""});
    }
    {
        RawBody body = Common(3, 0, 1e9f, 1e9f);
        body.F32(0.01f);
        cases.push_back({"quad grid too large", body.Get(), "field \"cell size\": bounds and cell size"});
    }
    cases.push_back({"packed word neither 0 nor 1", QuadStart(2).Get(), "offset 58, field \"packed tree\""});
    {
        RawBody body = QuadStart(0);
        body.F32(0).F32(0).F32(64).F32(64).F32(1).I16(3);
        cases.push_back({"has root neither 0 nor 1", body.Get(), "offset 80, field \"has root\""});
    }
    {
        // Inner nodes nine deep: log2(64) + 2 = 8 allowed.
        RawBody body = QuadStart(0);
        body.F32(0).F32(0).F32(64).F32(64).F32(1).I16(1).I16(1);
        for (int d = 0; d < 8; ++d)
            body.I16(2).I16(1);
        cases.push_back({"node tree too deep", body.Get(), "field \"child code\": tree deeper"});
    }
    {
        RawBody body = QuadStart(1);
        body.F32(0).F32(0).F32(64).F32(64).U32(0x40000000);
        cases.push_back({"packed byte count past the hunk", body.Get(), "offset 78, field \"tree byte count\""});
    }
    {
        // Root at 5 whose only child would lie 250 bytes on.
        RawBody body = QuadStart(1);
        body.F32(0).F32(0).F32(64).F32(64).U32(11).Byte(0, 5).Byte(250).Byte(0, 3).Byte(0x01).Byte(8);
        body.U32(10).U32(3).U32(2);
        cases.push_back({"packed child beyond the node data", body.Get(),
                         "field \"tree node data\": child distance beyond the node data"});
    }
    {
        RawBody body = QuadStart(1);
        body.F32(0).F32(0).F32(64).F32(64).U32(11).Byte(0, 5).Byte(5).Byte(0, 3).Byte(0x01).Byte(8);
        body.U32(40).U32(3).U32(2);
        cases.push_back({"packed leaf offset beyond the node data", body.Get(), "field \"leaf offset\""});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(0xFFFFFFF);
        cases.push_back({"tile count past the hunk", body.Get(), "field \"tile count\": more gate entries"});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(1).U32(0xFFFFFFFFu).U32(0x20000000);
        cases.push_back({"gate count past the hunk", body.Get(), "field \"gate count\": more gates"});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(1).U32(0x1EE71EE7u).U32(1).I32(5).I32(9).I32(3).Byte(0, 3);
        cases.push_back({"bit vector bytes not (bits + 7) / 8", body.Get(),
                         "field \"gate bits\": byte count does not match the bit count"});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(1).U32(0x1EE71EE7u).U32(1).I32(5).I32(-8).I32(0);
        cases.push_back({"negative bit count", body.Get(), "field \"gate bits\": negative bit count"});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(0).U32(0x10000000);
        cases.push_back({"road count past the hunk", body.Get(), "field \"road entry count\""});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(0).U32(2);
        for (int i = 0; i < 2; ++i)
            body.U32(6).U32(0).I32(0).I32(0).I16(0);
        cases.push_back({"road key twice", body.Get(), "field \"road key\": key given twice"});
    }
    {
        RawBody body = QuadStart(0);
        NodeTree(body).U32(0).U32(1).U32(6).U32(0).I32(0).I32(0).I16(1).I16(1);
        cases.push_back({"road layers cut short", body.Get(), "field \"road layer flag\": more layers"});
    }
    {
        RawBody body = Grid(16, 4, 4, 1, 16);
        body.Text(std::string(513, 'n').c_str());
        cases.push_back({"terrain name over 512", Bytes(), "field \"terrain name\": text longer than its limit"});
        cases.back().body = body.Get();
        cases.back().body[0] = 1;
    }
    {
        RawBody body = Grid(16, 4, 4, 1, 16);
        body.Text("island");
        cases.push_back({"terrain name of no terrain", Bytes(), "field \"terrain name\": names no terrain"});
        cases.back().body = body.Get();
        cases.back().body[0] = 1;
    }
    cases.push_back({"body cut short", Grid(16, 4, 4, 1, 10).Get(), "offset 60, field \"cell flags\""});
    return cases;
}

TEST(NavGraphFiles, UnsoundBodiesAreRefusedAndOnlyTheirGraphDiscarded)
{
    const auto good = navgraph_samples::MakeGrid();
    const Bytes goodFile = navgraph_samples::WriteFile({{good.get()}}, 15);
    // The good grid's GRPH body, to stand beside each bad one.
    NavGraphFile::Loaded single;
    ASSERT_TRUE(navgraph_samples::Load(goodFile, single));
    const size_t bodyAt = 12 + 16 + 8 + 8;
    const Bytes goodBody(goodFile.begin() + static_cast<long>(bodyAt), goodFile.end());
    for (const BadCase& c : BadBodies()) {
        const Bytes file = navgraph_samples::RawFile(15, {c.body, goodBody});
        NavGraphFile::Loaded loaded;
        EXPECT_TRUE(navgraph_samples::Load(file, loaded)) << c.name;
        EXPECT_EQ(loaded.discarded, 1) << c.name;
        ASSERT_EQ(loaded.levels.size(), 1u) << c.name;
        ASSERT_EQ(loaded.levels[0].size(), 1u) << c.name;
        EXPECT_EQ(loaded.levels[0][0]->GetNodeCount(), 30) << c.name;
        ASSERT_EQ(loaded.messages.size(), 1u) << c.name;
        EXPECT_NE(loaded.messages[0].find("hunk \"GRPH\", offset "), std::string::npos) << c.name;
        EXPECT_NE(loaded.messages[0].find(c.message), std::string::npos) << c.name << ": " << loaded.messages[0];
    }
}

TEST(NavGraphFiles, AnUnknownKindOrFrameFailsTheLoad)
{
    const Bytes good = navgraph_samples::SampleFile(15);
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    RawBody kind2;
    kind2.I32(2).I32(0);
    RawBody kindNone;
    kindNone.Byte(0, 2);
    Bytes badVersion = navgraph_samples::RawFile(4, {});
    Bytes badForm = good;
    badForm[8] = 'X';
    const Case cases[] = {
        {"kind 2", navgraph_samples::RawFile(15, {kind2.Get()}),
         "hunk \"GRPH\", offset 4, field \"kind\": graph kind not known"},
        {"version 4", badVersion, "field \"version\": file version not known"},
        {"version 16", navgraph_samples::RawFile(16, {}), "field \"version\""},
        {"another form", badForm, "not a navigation graph file"},
        {"no head", Bytes(good.begin(), good.begin() + 12), "no \"HEAD\" hunk"},
    };
    for (const Case& c : cases) {
        NavGraphFile::Loaded loaded;
        EXPECT_FALSE(navgraph_samples::Load(c.file, loaded)) << c.name;
        ASSERT_FALSE(loaded.messages.empty()) << c.name;
        EXPECT_NE(loaded.messages.back().find(c.message), std::string::npos) << c.name << ": " << loaded.messages.back();
    }
    // A kind cut short discards only its graph.
    NavGraphFile::Loaded loaded;
    EXPECT_TRUE(navgraph_samples::Load(navgraph_samples::RawFile(15, {kindNone.Get()}), loaded));
    EXPECT_EQ(loaded.discarded, 1);
    // Hunks that claim more than the file holds are bounded by the file: a
    // grid of a million cells with no flags is refused before its cells
    // are allocated.
    RawBody huge = Grid(1 << 20, 1 << 10, 1 << 10, 1, 0);
    Bytes claims = navgraph_samples::RawFile(15, {huge.Get()});
    for (size_t at : {size_t(12 + 16 + 4), size_t(12 + 16 + 8 + 4)}) // LEVL's and GRPH's lengths
        claims[at] = 0x7F;
    EXPECT_TRUE(navgraph_samples::Load(claims, loaded));
    EXPECT_EQ(loaded.discarded, 1);
    ASSERT_EQ(loaded.messages.size(), 1u);
    EXPECT_NE(loaded.messages[0].find("field \"cell flags\": more cells than the hunk holds"), std::string::npos)
        << loaded.messages[0];
    // A level the head promises but the file lacks.
    const Bytes oneLevel = navgraph_samples::WriteFile({{}}, 15);
    Bytes twoHeads = oneLevel;
    twoHeads[12 + 8 + 4] = 2;
    EXPECT_FALSE(navgraph_samples::Load(twoHeads, loaded));
    EXPECT_NE(loaded.messages.back().find("level 1 of 2 missing"), std::string::npos);
}

} // namespace
