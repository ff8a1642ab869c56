// Navigation graph files written in code for the tests and the fuzz seeds:
// a sample grid and a sample quad-tree graph (node-form or packed tree, a
// gate table with both markers and built records, road entries with and
// without layer vectors), written through the graph file frame in any file
// version; and raw graph files laid out byte by byte for bodies a writer
// would never produce.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/GridGraph.h"
#include "AILib/Pathfinding/NavGraphFile.h"
#include "AILib/Pathfinding/NavGraphReader.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"

namespace navgraph_samples {

using Bytes = std::vector<std::uint8_t>;

// 6 x 5 cells of 10 x 12 units with a mix of flags and one obstacle layer.
inline std::unique_ptr<GridGraph> MakeGrid()
{
    auto grid = std::make_unique<GridGraph>();
    grid->SetUp(qlr::AAB(qlr::Vector3(-30, 10, 0), qlr::Vector3(30, 70, 40)), 6, 5, 10.0f, 12.0f, 5.0f, 6.0f, 0x01);
    const std::uint8_t pattern[] = {0x01, 0x02, 0x04, 0x08, 0x18, 0x21, 0x41, 0x81};
    for (int i = 0; i < grid->GetCellCount(); ++i)
        grid->SetCellFlags(i, pattern[i % 8]);
    grid->AddObstacleLayer(7);
    return grid;
}

// The packed form of a small tree: a spare record at 0, the root at 5 with
// a leaf, the full node and another leaf, the leaves from 10.
inline std::unique_ptr<PackedTypeQuadTree> MakePackedTree(const qlr::AAB& bounds, int maxDepth)
{
    Bytes data(12, 0);
    data[5] = 5; // the first stored child lies 5 bytes on
    data[9] = 0x01 | 0x02 | 0x04 | 0x20;
    data[10] = 0x01;
    data[11] = 0x08;
    auto tree = std::make_unique<PackedTypeQuadTree>();
    tree->SetBounds(qlr::Vector2(bounds.min.x, bounds.min.y), qlr::Vector2(bounds.max.x, bounds.max.y));
    tree->Assign(std::move(data), 10, 4, 2, maxDepth);
    return tree;
}

// 64 x 32 cells of 2 units (two tiles), two gate layers.
inline std::unique_ptr<QuadTreeGraph> MakeQuadTreeGraph(bool packed)
{
    auto graph = std::make_unique<QuadTreeGraph>();
    const qlr::AAB bounds(qlr::Vector3(0, 0, 0), qlr::Vector3(128, 64, 50));
    graph->SetUp(bounds, 2.0f, 2);
    graph->AddObstacleLayer(3);
    if (packed) {
        graph->SetPackedTree(MakePackedTree(bounds, graph->GetMaxTreeDepth()));
    } else {
        TypeQuadTree& tree = *graph->GetNodeTree();
        auto* root = new QuadNode(false, 0x01);
        auto* inner = new QuadNode(false, 0x04);
        inner->children[0] = new QuadNode(true, 0x08);
        inner->children[1] = new QuadNode(true, 0x02);
        inner->children[3] = new QuadNode(true, 0x04);
        root->children[0] = new QuadNode(true, 0x01);
        root->children[1] = tree.GetFullNode();
        root->children[2] = inner;
        tree.SetRoot(root);
    }
    graph->GetGateEntry(0, 0)->SetMarker(TileGateRecord::kOpenBorders);
    // Tile 1: three gates on its west border, one reaching both others.
    const int g0 = graph->NodeOfCell(32, 4), g1 = graph->NodeOfCell(32, 9), g2 = graph->NodeOfCell(32, 20);
    const std::vector<std::pair<int, int>> pairs = {{g0, g0 - 1}, {g1, g1 - 1}, {g2, g2 - 1}};
    graph->BuildTileGates(pairs, {{g1, g2}, {g0}, {}}, *graph->GetGateEntry(0, 1));
    graph->GetGateEntry(0, 1)->SetOldWord(7);
    graph->BuildTileGates(pairs, {{g1}, {}, {g0}}, *graph->GetGateEntry(1, 0));
    RoadEntry plain;
    plain.key = 3;
    plain.nodes = {g0, g1};
    plain.bits.Resize(5);
    plain.bits.Set(1);
    RoadEntry layered;
    layered.key = 9;
    layered.nodes = {g2};
    layered.bits.Resize(9);
    layered.bits.Set(8);
    layered.hasLayers = 1;
    layered.layers.resize(2);
    layered.layers[0].present = 1;
    layered.layers[0].bits.Resize(3);
    layered.layers[0].bits.Set(2);
    graph->GetRoads()[plain.key] = plain;
    graph->GetRoads()[layered.key] = layered;
    return graph;
}

// The graphs of a loaded file, level by level, as the writer takes them.
inline std::vector<std::vector<NavGraph*>> Levels(const NavGraphFile::Loaded& loaded)
{
    std::vector<std::vector<NavGraph*>> levels;
    for (const auto& level : loaded.levels) {
        levels.emplace_back();
        for (const auto& graph : level)
            levels.back().push_back(graph.get());
    }
    return levels;
}

// The file of the levels in a version; empty when the writer refused.
inline Bytes WriteFile(const std::vector<std::vector<NavGraph*>>& levels, int version)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    if (!NavGraphFile::Write(stream, levels, version))
        return {};
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Two levels: the grid and a node-form quad tree; then, from version 13, a
// packed one.
inline Bytes SampleFile(int version)
{
    const std::unique_ptr<GridGraph> grid = MakeGrid();
    const std::unique_ptr<QuadTreeGraph> nodes = MakeQuadTreeGraph(false);
    const std::unique_ptr<QuadTreeGraph> packed = MakeQuadTreeGraph(true);
    std::vector<std::vector<NavGraph*>> levels = {{grid.get(), nodes.get()}, {}};
    if (version >= 13)
        levels[1].push_back(packed.get());
    return WriteFile(levels, version);
}

inline bool Load(const Bytes& file, NavGraphFile::Loaded& out)
{
    qlr::CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    return NavGraphFile::Load(stream, nullptr, out);
}

// A tree body written into a hunk of its own and read back into a fresh
// tree of the same kind: null (with the reader's message in error) when the
// read refused it.
template <class Tree, class Write, class Read>
std::unique_ptr<Tree> ReadBackInHunk(Write write, Read read, std::string* error)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream out(&buffer);
    qlr::IFFOutput output(&out, qlr::HunkID("TEST"));
    output.BeginHunk(qlr::HunkID("TREE"));
    write(output);
    output.EndHunk();
    output.Close();
    qlr::CBufferInputStream in(buffer.GetData(), static_cast<int>(buffer.GetSize()));
    qlr::IFFInput input;
    qlr::HunkID form, id;
    if (!input.Open(&in, form))
        return nullptr;
    const int length = input.BeginHunk(id);
    NavGraphReader reader(input, "TREE", length);
    auto back = std::make_unique<Tree>();
    const bool ok = read(*back, reader);
    if (error)
        *error = reader.GetError();
    return ok ? std::move(back) : nullptr;
}

inline std::unique_ptr<TypeQuadTree> RoundTrip(const TypeQuadTree& tree, int version, int maxDepth = 8,
                                               std::string* error = nullptr)
{
    return ReadBackInHunk<TypeQuadTree>([&](qlr::IFFOutput& out) { tree.WriteBody(out, version); },
                                        [&](TypeQuadTree& back, NavGraphReader& reader) {
                                            return back.ReadBody(reader, version, maxDepth);
                                        },
                                        error);
}

inline std::unique_ptr<PackedTypeQuadTree> RoundTrip(const PackedTypeQuadTree& tree, int maxDepth = 8,
                                                     std::string* error = nullptr)
{
    return ReadBackInHunk<PackedTypeQuadTree>(
        [&](qlr::IFFOutput& out) { tree.WriteBody(out); },
        [&](PackedTypeQuadTree& back, NavGraphReader& reader) { return back.ReadBody(reader, maxDepth); }, error);
}

// Little-endian values laid out by hand.
class RawBody {
public:
    RawBody& I32(std::int32_t v) { return Put(&v, 4); }
    RawBody& U32(std::uint32_t v) { return Put(&v, 4); }
    RawBody& I16(std::int16_t v) { return Put(&v, 2); }
    RawBody& F32(float v) { return Put(&v, 4); }
    RawBody& Box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return F32(x0).F32(y0).F32(z0).F32(x1).F32(y1).F32(z1);
    }
    RawBody& Byte(std::uint8_t v, int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(v);
        return *this;
    }
    RawBody& Text(const char* text)
    {
        const auto n = static_cast<std::uint32_t>(std::strlen(text) + 1);
        U32(n);
        return Put(text, static_cast<int>(n));
    }
    const Bytes& Get() const { return m_bytes; }

private:
    RawBody& Put(const void* p, int n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    Bytes m_bytes;
};

// A file of one level holding one "GRPH" hunk per body (each body starting
// with its kind).
inline Bytes RawFile(int version, const std::vector<Bytes>& bodies)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::IFFOutput output;
    output.Create(&stream, qlr::HunkID("NAVG"));
    output.BeginHunk(qlr::HunkID("HEAD"));
    output.WriteInt32(version);
    output.WriteInt32(1);
    output.EndHunk();
    output.BeginHunk(qlr::HunkID("LEVL"));
    for (const Bytes& body : bodies) {
        output.BeginHunk(qlr::HunkID("GRPH"));
        output.Write(body.data(), static_cast<int>(body.size()));
        output.EndHunk();
    }
    output.EndHunk();
    output.Close();
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

} // namespace navgraph_samples
