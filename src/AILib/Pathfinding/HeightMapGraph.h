// The navigation graph of the flying and the naval agents (movement kinds 2
// and 3), which travel over the surface heights of the world rather than
// over the terrain graphs: a regular grid of 512-unit cells over the world's
// box. A cell is open to an agent when the highest registered surface at its
// centre stays within the agent's height limit less its margin. The heights
// come from the AI's navigation shape registry (NavHeightSource), so the
// graph keeps no per-cell data and sees obstacles as soon as the registry
// does; obstacle stamps do nothing here.
//
// Node n is cell (n mod columns, n div columns), at the cell's centre at
// height 0. Neighbour directions 0 to 7 go round from the next row
// clockwise: (0, +1), (+1, +1), (+1, 0), (+1, -1), (0, -1), (-1, -1),
// (-1, 0), (-1, +1) in (column, row) steps. The units beyond the last whole
// cell along x and y belong to no cell.
//
// Straight moves probe every 480 units from 240 on (not the ends): a probe
// over a surface above the height limit fails the move for kinds 2 and 3,
// and so does one where the highest threat of the other sides' sets
// (the graph's threat source) exceeds the request's threat limit (a limit
// below 0 asks no threat map).
//
// Threads: every query takes the graph's lock, then the registry takes its
// own; the path search and the main thread query the graph.
#pragma once

#include <atomic>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"

class NavDynamicTest;
class NavHeightSource;

class HeightMapGraph : public NavGraph {
public:
    static constexpr int kHeightMapKind = 4;
    static constexpr float kCellSize = 512.0f;
    static constexpr int kDirections = 8;
    // A world box of more cells than node ids can number gives no cells.
    static constexpr long long kMaxCells = 1ll << 30;
    // The surface height HeightAt answers where no shape gives one, and the
    // one GetHeight answers.
    static constexpr float kNoSurface = -3200.0f;
    static constexpr float kGraphNoHeight = -32000.0f;
    // Straight moves: the first probe and the step between probes.
    static constexpr float kFirstProbe = 240.0f;
    static constexpr float kProbeStep = 480.0f;
    // EstimateCost's weight on the distance in cells.
    static constexpr float kEstimateWeight = 1.5f;

    // heights: not owned; worldBox: the world's box, which the cells cover.
    HeightMapGraph(NavHeightSource* heights, const qlr::AAB& worldBox);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }

    // The cell of a node (any id of the graph's space); false with (0, 0)
    // for an invalid one.
    bool NodeToCell(int node, int& column, int& row) const;
    // The neighbour cell in the direction (0 to 7), or -1 when the node is
    // not an own node, the direction leaves the grid or is no direction.
    int GetNeighbourCell(int node, int direction) const;
    // The highest registered surface at (x, y) as the agent sees it
    // (kNoSurface when none gives one).
    float HeightAt(float x, float y, const NavUnit* agent) const;
    // Whether the agent may be over the point: its height limit less its
    // margin is not below the surface there (without an agent or its
    // profile: always).
    bool IsOpen(const qlr::Vector3& point, const NavUnit* agent) const;
    // The straight move's test with the request's threat limit.
    bool CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to, const NavUnit* agent,
                         const MoveRequest& request) const;

    // The obstacles that move, consulted by neighbour queries whose request
    // has its second option bit (null: none).
    void SetDynamicTest(const NavDynamicTest* test) { m_dynamicTest.store(test); }

    // ---- The family's operations.
    void AddLink(int, int, int) override {}
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    // The cell under the point when it is open to the agent; otherwise,
    // for a point over the grid and a radius of at least two cells, the
    // first open cell of a breadth-first search within radius + 512 of the
    // point; -1 else. A point beside the grid gets its clamped border cell
    // only when that cell is open.
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    float GetHeight(float x, float y) const override;
    // The neighbours in direction order whose probe point is open to the
    // unit (every existing neighbour without a unit), at cost 1 straight
    // and about 1.414 diagonal.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    void StampObstacle(const StampShape&, int) override {}
    void RemoveObstacle(const StampShape&, int) override {}
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    // CanWalkStraight with a request that sets no threat limit.
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    // Every cell is reachable from every other over the air.
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return kHeightMapKind; }
    int GetGridWidth() const override { return m_columns; }

private:
    qlr::Vector3 CellCentre(int column, int row) const;

    NavHeightSource* m_heights;
    int m_columns = 0;
    int m_rows = 0;
    std::atomic<const NavDynamicTest*> m_dynamicTest{nullptr};
};
