// A navigation graph of loose points for the tests of what every graph
// shares (sub-graphs, peers, overlays) and of the graph registry: nodes at
// given positions, neighbours along given edges, a kind chosen by the test
// (2 for a path-mesh graph), bounds around the points (or as given). It
// finds the nearest node within the search radius (the exact point when the
// radius is not above 0), and counts what reaches it: obstacles, updates,
// worker stops and links. Units and obstacle boxes: nav_grid_fixture.h.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/StampShape.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "nav_grid_fixture.h"

namespace navtest {

class PointGraph : public NavGraph {
public:
    explicit PointGraph(std::vector<qlr::Vector3> points, int kind = 7, std::vector<std::pair<int, int>> edges = {})
        : m_points(std::move(points)), m_kind(kind), m_edges(std::move(edges))
    {
        SetOwnNodeCount(static_cast<int>(m_points.size()));
        if (!m_points.empty()) {
            qlr::AAB box(m_points[0], m_points[0]);
            for (const qlr::Vector3& p : m_points)
                for (int i = 0; i < 3; ++i) {
                    box.min[i] = std::fmin(box.min[i], p[i]);
                    box.max[i] = std::fmax(box.max[i], p[i]);
                }
            SetBounds(box);
        }
    }
    // A graph of n points in a row along x from the origin, one unit apart.
    static std::vector<qlr::Vector3> Row(int n)
    {
        std::vector<qlr::Vector3> points;
        for (int i = 0; i < n; ++i)
            points.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        return points;
    }

    void AddLink(int cell, int subNode, int subGraphIndex) override { links.push_back({cell, subNode, subGraphIndex}); }
    void ForEachOpenCell(ObstacleLayer&) const override {}
    int FindNode(const qlr::Vector3& position, float radius, float, const NavUnit*, bool, bool,
                 const MoveRequest&) const override
    {
        int best = -1;
        float bestSq = radius > 0.0f ? radius * radius : 0.0f;
        for (int i = 0; i < static_cast<int>(m_points.size()); ++i) {
            const float sq = qlr::Vector3::DistanceSq(m_points[static_cast<size_t>(i)], position);
            if (sq <= bestSq && (best < 0 || sq < qlr::Vector3::DistanceSq(m_points[static_cast<size_t>(best)], position)))
                best = i;
        }
        return best;
    }
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override
    {
        out = nodeId >= 0 && nodeId < static_cast<int>(m_points.size()) ? m_points[static_cast<size_t>(nodeId)]
                                                                        : qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    int GetNeighbours(int nodeId, NeighbourLink* out, const NavUnit*, const MoveRequest&) const override
    {
        int n = 0;
        for (const auto& [a, b] : m_edges)
            if (a == nodeId && n < NeighbourLink::kBufferSize)
                out[n++] = {NodeRef(const_cast<PointGraph*>(this), a), NodeRef(const_cast<PointGraph*>(this), b), 1.0f};
        return n;
    }
    float EstimateCost(const NodeRef&, const NodeRef&) const override { return 0.0f; }
    void StampObstacle(const StampShape&, int layerId) override { stamped.push_back(layerId); }
    void RemoveObstacle(const StampShape&, int layerId) override { removed.push_back(layerId); }
    void SetObstacleBlocking(StampShape&, int layerId, bool blocking) override
    {
        switched.push_back({layerId, blocking});
    }
    bool IsStraightPathClear(const qlr::Vector3&, const qlr::Vector3&, bool, const NavUnit*) const override
    {
        return true;
    }
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return m_kind; }
    void StopWorker() override { ++stops; }
    void Update() override
    {
        ++updates;
        NavGraph::Update();
    }
    void OnAgentAdded(AgentOverlay* overlay) override { added.push_back(overlay); }

    struct Link {
        int cell, subNode, subGraphIndex;
    };
    std::vector<Link> links;
    std::vector<int> stamped, removed;
    std::vector<std::pair<int, bool>> switched;
    std::vector<AgentOverlay*> added;
    int stops = 0;
    int updates = 0;

private:
    std::vector<qlr::Vector3> m_points;
    int m_kind;
    std::vector<std::pair<int, int>> m_edges;
};

} // namespace navtest
