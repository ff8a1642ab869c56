// A navigation graph over an octile grid map, for tests and benchmarks
// without the game's graphs: every cell a node (column + row x width), a
// cell either open or blocked, eight directions with straight steps of 1
// and diagonal ones of sqrt(2) (in cells), a diagonal step only when both
// cells beside it are open (no corner cutting), and the octile distance as
// the estimate, which never exceeds the true cost. Extra nodes may follow
// the cells; a link joins an extra node with a cell both ways at cost 1.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"

namespace gamestandins {

class StandInOctileGraph : public NavGraph {
public:
    static constexpr float kDiagonal = 1.41421356f;

    // open: one entry per cell, row by row, non-zero for open ground.
    StandInOctileGraph(int width, int height, const std::vector<unsigned char>& open, int extraNodes = 0);

    // Set-up, before the graph is shared.
    void SetOpen(int column, int row, bool open);

    bool IsOpen(int column, int row) const
    {
        return column >= 0 && row >= 0 && column < m_width && row < m_height &&
               m_open[static_cast<std::size_t>(column + row * m_width)] != 0;
    }
    int GetGridWidth() const override { return m_width; }
    int GetGridHeight() const { return m_height; }

    // Joins cell and the extra node firstExtra + subNode (the index of the
    // sub-graph is not read: the extra nodes are the graph's own).
    void AddLink(int cell, int subNode, int subGraphIndex) override;
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    // The open cell under the position; when that is blocked, the nearest
    // open cell within the radius (in world units, one a cell); else -1.
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    // A cell's centre; an extra node stands at its first linked cell.
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // The octile distance between cells; 0 from or to an extra node.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // Layer 0 blocks the cells whose centre the shape holds; another layer
    // is told -1.0 for them and remembers them for the removal.
    void StampObstacle(const StampShape& shape, int layerId) override;
    void RemoveObstacle(const StampShape& shape, int layerId) override;
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    // True when every cell under the segment is open.
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    // Blocks every cell that cannot be reached from cell 0.
    void FloodFill(NavProgress* progress) override;
    int GetGraphKind() const override { return kGridKind; }

private:
    // The row of a cell: id / width, by a multiply.
    int RowOf(int id) const { return static_cast<int>((static_cast<std::uint64_t>(id) * m_rowMagic) >> m_rowShift); }
    int CellAt(float x, float y) const;
    void SetCell(int id, unsigned char open);
    // The open directions from the cell (bit dir set: the step is taken),
    // from the frame.
    unsigned char OpenDirections(int id) const;
    std::vector<int> CellsUnder(const StampShape& shape) const;

    int m_width;
    int m_height;
    std::uint64_t m_rowMagic = 1;
    int m_rowShift = 0;
    std::vector<unsigned char> m_open;
    // The same cells inside a frame of blocked ones, one cell wide, rows of
    // width + 2: the neighbour query reads around any cell without edge
    // checks.
    std::vector<unsigned char> m_framed;
    // The open directions of every cell, kept with the cells.
    std::vector<unsigned char> m_directions;
    // Step from a node to its neighbour, by direction.
    int m_step[8] = {};
    // Column and row of every cell, as floats, for the estimate.
    std::vector<float> m_cellAt;
    // (node, linked node), both directions, sorted by node.
    std::vector<std::pair<int, int>> m_links;
};

} // namespace gamestandins
