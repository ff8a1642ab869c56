// The navigation graph over a regular grid of cells in the plane (x, y;
// z is height): every cell is a node, numbered column + row x width from
// the bounds' minimum corner, and one flag byte per node says who may enter
// it and at what cost. Nodes of attached sub-graphs follow the cells; single
// cells may be linked with single sub-graph nodes.
//
// Directions of the neighbour rule turn clockwise from +y (0): +y, +x+y,
// +x, +x-y, -y, -x-y, -x, -x+y; odd directions are diagonals.
#pragma once

#include <cstdint>
#include <map>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/StampCellList.h"

class GridGraph : public NavGraph {
public:
    // The narrowest grid accepted: positions are kept two cells inside the
    // border, which needs at least four cells on each side.
    static constexpr int kMinimumSide = 4;
    static constexpr float kDiagonalFactor = 1.414f;
    // How far a straight way may climb to costlier ground.
    static constexpr float kRiseLimit = 0.4f;
    // The share of half a cell a stamped shape's corner points lie out.
    static constexpr float kStampSpread = 0.85f;

    GridGraph();
    ~GridGraph() override;

    // Lays the grid out before anything is attached to it: width x height
    // cells of the cell sizes from the bounds' minimum corner, the centre
    // offsets added to a cell's lower edges, every cell's flags as given;
    // the node count becomes the cell count and links made before are
    // dropped. Refused (false, nothing changed) for fewer than four cells
    // on a side, cell sizes not above 0, more cells than memory gives, or
    // once sub-graphs are attached.
    bool SetUp(const qlr::AAB& bounds, int width, int height, float cellSizeX, float cellSizeY, float centreOffsetX,
               float centreOffsetY, std::uint8_t flags);

    // ---- The family's operations.
    void AddLink(int cell, int subNode, int subGraphIndex) override;
    // The common part, then cell sizes, centre offsets, width, height and
    // one flag byte per cell. Read refuses a width or height below 0, a
    // cell size not above 0, and a node count other than width x height or
    // beyond the hunk, before anything is allocated.
    bool Write(qlr::IFFOutput& output) override;
    bool Read(NavGraphReader& input, int version) override;
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // Manhattan distance of the node positions in the plane, in cells of
    // the x size.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    void StampObstacle(const StampShape& shape, int layerId) override;
    void RemoveObstacle(const StampShape& shape, int layerId) override;
    // A grid's blocks stay as stamped until the shape is removed.
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    void FloodFill(NavProgress* progress) override;
    int GetGraphKind() const override { return kGridKind; }
    int GetGridWidth() const override { return m_width; }

    // ---- The grid's own operations.
    // The node that FindNode would look from, or look for (require
    // passable: the cell under the position only when the unit may enter
    // it, else the search of FindNode within the radius).
    int FindNodeEx(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool requirePassable,
                   bool passOn, bool useSubGraphs) const;
    // False (and 0, 0) for an id that is not a node of the graph.
    bool CellOfNode(int nodeId, int& column, int& row) const;
    // -1 outside the grid.
    int NodeOfCell(int column, int row) const;
    // 0 for ids outside the graph, whose writes are ignored.
    std::uint8_t GetCellFlags(int nodeId) const;
    void SetCellFlags(int nodeId, std::uint8_t flags);
    // The neighbour in a direction 0..7, or -1.
    int Neighbour(int nodeId, int direction) const;
    // The cost factor of stepping onto `to` for a query without a unit; 0
    // onto a sub-graph node.
    float EdgeCost(int from, int to) const;
    // The node linked with a node, or -1.
    int GetLinkedNode(int nodeId) const;

    int GetWidth() const { return m_width; }
    int GetHeightInCells() const { return m_height; }
    float GetCellSizeX() const { return m_cellSizeX; }
    float GetCellSizeY() const { return m_cellSizeY; }
    float GetCentreOffsetX() const { return m_centreOffsetX; }
    float GetCentreOffsetY() const { return m_centreOffsetY; }
    int GetCellCount() const { return m_width * m_height; }

private:
    void FreeFlags();
    // A cell's centre in the plane.
    void CellCentre(int column, int row, float& x, float& y) const;
    float CostFor(int nodeId, const NavUnit* unit) const { return GetTraversalFactor(GetCellFlags(nodeId), unit); }

    float m_cellSizeX = 0.0f;
    float m_cellSizeY = 0.0f;
    float m_centreOffsetX = 0.0f;
    float m_centreOffsetY = 0.0f;
    int m_width = 0;
    int m_height = 0;
    // One byte per node, from the engine's memory manager; m_flagCount
    // bytes (the node count when they were made or last grown).
    std::uint8_t* m_flags = nullptr;
    int m_flagCount = 0;
    // Both directions of every link.
    std::map<int, int> m_links;
    StampCellList m_stampCells;
};
