// The forwarding graph the quad-tree graph keeps over itself for its road
// network: its nodes are the inner graph's (it holds no cells of its own),
// positions, heights and straight-path tests are the inner graph's, and
// its neighbours are the road links of a node's tile.
#pragma once

#include "AILib/Pathfinding/NavGraph.h"

class QuadTreeGraph;

class RoadGraph : public NavGraph {
public:
    static constexpr int kRoadGraphKind = 5;

    explicit RoadGraph(QuadTreeGraph* inner) : m_inner(inner) {}

    // Node count and first extra node := the inner graph's node count;
    // bounds := the inner graph's bounds.
    void Init();
    QuadTreeGraph* GetInner() const { return m_inner; }

    void AddLink(int, int, int) override {}
    void ForEachOpenCell(ObstacleLayer&) const override {}
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    float GetHeight(float x, float y) const override;
    // The road links of the node's tile that start at the node, each
    // costing its length x the no-unit cost of a road cell.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // The distance of the two nodes x the no-unit cost of a road cell.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // Obstacles are stamped into the inner graph, not here.
    void StampObstacle(const NavShape&, int) override {}
    void RemoveObstacle(const NavShape&, int) override {}
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    void FloodFill(NavProgress*) override {}
    NavGraph* GetGraphOfNode(int nodeId) override;
    int GetNodeCount() const override;
    int GetFirstExtraNode() const override;
    int GetExtraNodeCount() const override;
    int GetGraphKind() const override { return kRoadGraphKind; }
    int GetTileOfNode(int nodeId) const override;
    // The inner graph's tile size x 16.
    int GetPageSize() const override;

    // The distance between the inner graph's positions of the two nodes.
    float EdgeLength(int a, int b) const;

private:
    QuadTreeGraph* m_inner;
};
