// Navigation graph files (".navspace") written in code for the tests and
// the fuzz seeds, in the frame the AI's graph registry reads: a "FORM" of
// type "NV05" for version 5 (its "HEAD" without a version) or "NVSP" for a
// later version, "HEAD", then per level a "LVL\0" hunk with its graph count
// and one "GRPH" hunk per graph (the kind, then the graph's body). Hunks and
// counts can be given wrong on purpose for the reader's failure cases.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "support/navgraph_samples.h"

namespace navspace_writer {

using Bytes = std::vector<std::uint8_t>;

inline const qlr::HunkID kLevelHunk('L', 'V', 'L', '\0');

class Writer {
public:
    // The form of the version ("NV05" for 5), or the one given.
    explicit Writer(int version, const char* form = nullptr) : m_stream(&m_buffer), m_version(version)
    {
        m_output.Create(&m_stream, qlr::HunkID(form ? form : version == 5 ? "NV05" : "NVSP"));
    }

    // "HEAD": the version (not in version 5) and the highest level index.
    Writer& Head(int highestLevel, const char* id = "HEAD")
    {
        m_output.BeginHunk(qlr::HunkID(id));
        if (m_version != 5)
            m_output.WriteInt32(m_version);
        m_output.WriteInt32(highestLevel);
        m_output.EndHunk();
        return *this;
    }
    Writer& BeginLevel(std::uint32_t graphCount, qlr::HunkID id = kLevelHunk)
    {
        m_output.BeginHunk(id);
        m_output.WriteUInt32(graphCount);
        return *this;
    }
    // One more Int32 in the hunk open.
    Writer& Word(std::int32_t value)
    {
        m_output.WriteInt32(value);
        return *this;
    }
    Writer& EndLevel()
    {
        m_output.EndHunk();
        return *this;
    }
    // A graph in the writer's version; false when the graph refuses it.
    bool Graph(NavGraph& graph, const char* id = "GRPH")
    {
        if (!graph.SetFileVersion(m_version))
            return false;
        m_output.BeginHunk(qlr::HunkID(id));
        m_output.WriteInt32(graph.GetGraphKind());
        const bool written = graph.Write(m_output);
        m_output.EndHunk();
        return written;
    }
    // A "GRPH" hunk of raw bytes (its kind among them).
    Writer& RawGraph(const Bytes& body, const char* id = "GRPH")
    {
        m_output.BeginHunk(qlr::HunkID(id));
        m_output.Write(body.data(), static_cast<int>(body.size()));
        m_output.EndHunk();
        return *this;
    }
    // A whole level of graphs, its count theirs.
    bool Level(const std::vector<NavGraph*>& graphs)
    {
        BeginLevel(static_cast<std::uint32_t>(graphs.size()));
        bool ok = true;
        for (NavGraph* graph : graphs)
            ok = Graph(*graph) && ok;
        EndLevel();
        return ok;
    }

    Bytes Finish()
    {
        m_output.Close();
        return Bytes(m_buffer.GetData(), m_buffer.GetData() + m_buffer.GetSize());
    }

private:
    qlr::MemoryBuffer m_buffer;
    qlr::CMemoryOutputStream m_stream;
    qlr::IFFOutput m_output;
    int m_version;
};

// A file of the levels in the version, its highest level the last one;
// empty when a graph refused the version.
inline Bytes WriteFile(const std::vector<std::vector<NavGraph*>>& levels, int version)
{
    Writer writer(version);
    writer.Head(static_cast<int>(levels.size()) - 1);
    for (const std::vector<NavGraph*>& level : levels)
        if (!writer.Level(level))
            return {};
    return writer.Finish();
}

// The landed sample bodies on three levels, each a graph of its own: level
// 0 the node-form quad-tree graph (both gate markers, built records, road
// entries), level 1 the grid, level 2 the packed quad-tree graph (a packed
// tree needs version 13 or later; before that level 2 is empty).
inline Bytes SampleFile(int version)
{
    const std::unique_ptr<QuadTreeGraph> nodes = navgraph_samples::MakeQuadTreeGraph(false);
    const std::unique_ptr<GridGraph> grid = navgraph_samples::MakeGrid();
    const std::unique_ptr<QuadTreeGraph> packed = navgraph_samples::MakeQuadTreeGraph(true);
    std::vector<std::vector<NavGraph*>> levels = {{nodes.get()}, {grid.get()}, {}};
    if (version >= 13)
        levels[2].push_back(packed.get());
    return WriteFile(levels, version);
}

} // namespace navspace_writer
