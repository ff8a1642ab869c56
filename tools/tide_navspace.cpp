// Writes a world's navigation graph file (".navspace") from a described
// grid: one quad-tree graph on level 0, in the current file version.
//
//   tide_navspace <description> <output>
//
// The description (lines; '#' starts a comment line):
//   bounds minX minY minZ maxX maxY maxZ
//   cell <size>
//   rows
//   <one line per row of cells, the top (highest) row first, one character
//    per column: '.' open ground, '=' road, '~' restricted, '#' blocked>
// The rows must match the columns and rows that the bounds and cell size
// give. A tile whose four borders are open counts as open; every other tile
// has no gates yet.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "AILib/Pathfinding/TileGateRecord.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"

namespace {

int Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "tide_navspace: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    return 1;
}

bool TypeOf(char c, std::uint8_t& type, bool& blocked)
{
    blocked = false;
    switch (c) {
    case '.': type = NavGraph::kOpenGround; return true;
    case '=': type = NavGraph::kRoad; return true;
    case '~': type = NavGraph::kMarked; return true;
    case '#': blocked = true; type = NavGraph::kBlocked; return true;
    default: return false;
    }
}

// Open: every cell along the tile's four borders is passable for a query
// without a unit.
bool TileBordersOpen(const QuadTreeGraph& graph, unsigned tile)
{
    const int t = QuadTreeGraph::kTileSize;
    const int c0 = static_cast<int>(tile % graph.GetTilesPerRow()) * t;
    const int r0 = static_cast<int>(tile / graph.GetTilesPerRow()) * t;
    for (int i = 0; i < t; ++i) {
        const int cells[4] = {graph.NodeOfCell(c0 + i, r0), graph.NodeOfCell(c0 + i, r0 + t - 1),
                              graph.NodeOfCell(c0, r0 + i), graph.NodeOfCell(c0 + t - 1, r0 + i)};
        for (const int cell : cells)
            if (!NavGraph::IsPassable(nullptr, graph.GetCellValue(cell)))
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Fail("usage", "tide_navspace <description> <output>");
    std::ifstream in(argv[1]);
    if (!in)
        return Fail("cannot read", argv[1]);
    qlr::AAB bounds;
    float cell = 0.0f;
    bool haveBounds = false;
    std::vector<std::string> rows;
    bool inRows = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (inRows) {
            rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "bounds") {
            haveBounds = static_cast<bool>(words >> bounds.min.x >> bounds.min.y >> bounds.min.z >> bounds.max.x >>
                                           bounds.max.y >> bounds.max.z);
        } else if (key == "cell") {
            words >> cell;
        } else if (key == "rows") {
            inRows = true;
        } else {
            return Fail("unknown line", line);
        }
    }
    if (!haveBounds || !(cell > 0.0f))
        return Fail("the description needs its bounds and a cell size above 0", "");
    QuadTreeGraph graph;
    if (!graph.SetUp(bounds, cell, 1))
        return Fail("bounds and cell size give no grid", "");
    const unsigned columns = graph.GetWidth(), height = graph.GetHeightInCells();
    if (columns < QuadTreeGraph::kMinSide || height < QuadTreeGraph::kMinSide)
        return Fail("the grid is smaller than 4 x 4 cells", "");
    if (rows.size() != height)
        return Fail("row count", std::to_string(rows.size()) + " rows for a grid of " + std::to_string(height));
    TypeQuadTree& tree = *graph.GetNodeTree();
    tree.SetRoot(cell, qlr::Vector2(bounds.min.x, bounds.min.y), qlr::Vector2(bounds.max.x, bounds.max.y));
    for (unsigned i = 0; i < height; ++i) {
        const std::string& text = rows[i];
        if (text.size() != columns)
            return Fail("row width", "row " + std::to_string(i + 1) + " has " + std::to_string(text.size()) +
                                         " cells, the grid " + std::to_string(columns));
        const unsigned row = height - 1 - i;
        for (unsigned column = 0; column < columns; ++column) {
            std::uint8_t type = 0;
            bool blocked = false;
            if (!TypeOf(text[column], type, blocked))
                return Fail("unknown cell", std::string(1, text[column]) + " in row " + std::to_string(i + 1));
            const qlr::Vector2 centre(bounds.min.x + (static_cast<float>(column) + 0.5f) * cell,
                                      bounds.min.y + (static_cast<float>(row) + 0.5f) * cell);
            if (blocked)
                tree.MarkFull(centre);
            else if (type != NavGraph::kOpenGround)
                tree.SetType(centre, type);
        }
    }
    for (unsigned tile = 0; tile < graph.GetTileCount(); ++tile)
        if (TileBordersOpen(graph, tile))
            graph.GetGateEntry(0, tile)->SetMarker(TileGateRecord::kOpenBorders);

    // The registry's frame: "HEAD" (version, highest level 0), one "LVL\0"
    // with the graph's "GRPH".
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::IFFOutput output;
    if (!output.Create(&stream, qlr::HunkID("NVSP")) || !graph.SetFileVersion(NavGraph::kFileVersion))
        return Fail("cannot start the file", "");
    output.BeginHunk(qlr::HunkID("HEAD"));
    output.WriteInt32(NavGraph::kFileVersion);
    output.WriteInt32(0);
    output.EndHunk();
    output.BeginHunk(qlr::HunkID('L', 'V', 'L', '\0'));
    output.WriteUInt32(1);
    output.BeginHunk(qlr::HunkID("GRPH"));
    output.WriteInt32(graph.GetGraphKind());
    const bool written = graph.Write(output);
    output.EndHunk();
    output.EndHunk();
    output.Close();
    if (!written)
        return Fail("the graph refused the file version", "");
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(buffer.GetData()), static_cast<std::streamsize>(buffer.GetSize()));
    if (!out)
        return Fail("cannot write", argv[2]);
    return 0;
}
