// The coarse graph a quad-tree graph keeps over itself for long searches:
// its nodes are the grid's ids, but its edges join only the entrances of the
// grid's 32 x 32 clusters (the cells through which a unit of a navigation
// type may leave a cluster, from the grid's per-type gate tables), the extra
// entrances of a cluster (its road entries), and the sub-graph nodes linked
// into a cluster. A search runs on it first and is then refined on the grid
// between the entrances it passes.
//
// Every edge is priced by the horizontal distance d of its two nodes: d
// between entrances, to the cell across a border and to link nodes, d x 0.3
// from or to an extra entrance. The estimate is the horizontal distance
// over a grid without extra entrances and sub-graphs (no edge costs less
// than the distance it spans), else 0.3 of the 3D distance.
//
// Obstacles that change clusters rebuild the gate tables of the clusters
// their box covers (and of the neighbours across the borders it reaches),
// for every navigation type the grid keeps tables for, probing with the
// template unit of each type.
//
// Lock order: the cluster graph's lock, then the grid's. The gate tables
// are written only under this graph's lock, which its readers here hold;
// FindNode lets it go around every straight-walk test and search.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "AILib/Pathfinding/ClusterScratch.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/TileGateRecord.h"

class QuadTreeGraph;

class ClusterGraph : public NavGraph {
public:
    static constexpr int kClusterGraphKind = 5;
    // The edge factor of extra entrances and the estimate's factor.
    static constexpr float kExtraFactor = 0.3f;
    // FindNode tries at most this many of a cluster's entrances.
    static constexpr int kMaxCandidates = 64;

    explicit ClusterGraph(QuadTreeGraph* grid) : m_grid(grid) {}

    // Node count and bounds := the grid's.
    void Init();
    QuadTreeGraph* GetGrid() const { return m_grid; }

    void AddLink(int, int, int) override {}
    void ForEachOpenCell(ObstacleLayer&) const override {}
    // The grid's node for the position (same arguments); a sub-graph node
    // as it is; else the nearest entrance of the node's cluster (at most
    // kMaxCandidates, by horizontal distance) that the node reaches in a
    // straight walk or by a search kept inside the cluster; -1 when none
    // does.
    int FindNode(const qlr::Vector3& position, float radius, float heightTolerance, const NavUnit* unit,
                 bool acceptUnblocked, bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    float GetHeight(float x, float y) const override;
    // The edges of an entrance (to the entrances of its cluster it reaches
    // and to the cell across its border), of an extra entrance, and of a
    // sub-graph node linked into a cluster; at most 64.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // 0.3 x the 3D distance of the two node positions.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // Rebuilds the gate tables of the clusters the shape's box covers and
    // remembers them (with the box's corner cells) for the shape's removal.
    void StampObstacle(const StampShape& shape, int layerId) override;
    // Rebuilds the clusters remembered for the shape and forgets them;
    // nothing for a shape that has no record.
    void RemoveObstacle(const StampShape& shape, int layerId) override;
    // The grid switches the shape's cells; the clusters have nothing to.
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    // The grid's (1.0 without a grid).
    float GetLineCost(int from, int to, const NavUnit* unit, const MoveRequest& request) const override;
    void FloodFill(NavProgress*) override {}
    NavGraph* GetGraphOfNode(int nodeId) override;
    int GetNodeCount() const override;
    int GetFirstExtraNode() const override;
    int GetExtraNodeCount() const override;
    int GetGraphKind() const override { return kClusterGraphKind; }
    int GetTileOfNode(int nodeId) const override;
    // The grid's cluster size x 16.
    int GetPageSize() const override;
    int GetGridWidth() const override;

    // Rebuilds the gate tables, for every navigation type, of the clusters
    // listed and of their neighbours across the borders that the cell
    // rectangle from cornerA to cornerB reaches (under this graph's lock).
    void RebuildClusters(const std::vector<int>& clusters, int cornerA, int cornerB);
    // The clusters of the cell rectangle between the two corner cells, row
    // by row (clusters past the grid's last whole cluster left out).
    std::vector<int> ClustersBetween(int cornerA, int cornerB) const;
    // A copy of the grid's gate entry (taken under this graph's lock); the
    // no-gates marker outside the table.
    TileGateRecord CopySlot(int layer, int cluster) const;
    // The clusters remembered for the shape (empty when none).
    std::vector<int> GetObstacleClusters(const StampShape& shape) const;
    int GetObstacleRecordCount() const;

    // Horizontal distance of two node positions.
    float PlanarDistance(int a, int b) const;

private:
    struct ObstacleClusters {
        std::uint32_t shape = 0; // the shape's serial
        std::vector<int> clusters;
        int cornerA = -1;
        int cornerB = -1;
    };

    // The cell under the position, column and row clamped into the grid.
    int CellUnder(const qlr::Vector3& position) const;
    // Rebuild steps for one navigation type, under the lock.
    void RebuildType(int type, const std::vector<int>& clusters, int cornerA, int cornerB);
    // The entrances (cells) a table slot offers: the side midpoints of an
    // open cluster, the gates of a record, none for a closed one.
    void SlotEntrances(int cluster, const TileGateRecord* slot, std::vector<int>& out) const;
    // The gate table row of a unit (row 0 without one).
    int TypeOf(const NavUnit* unit) const;

    QuadTreeGraph* m_grid;
    std::vector<ObstacleClusters> m_obstacleClusters;
    mutable std::mutex m_lock;
};
