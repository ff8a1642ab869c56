// A shared path-mesh graph placed in the world by one entity (kind 2): the
// graph's nodes and edges seen through the entity's world matrix, which is
// read live, so the nodes follow the entity. The bounds are the mesh's box
// placed by the matrix at creation, grown by 24 along x and y, 32 downwards
// and 96 upwards; they do not follow the entity.
//
// Obstacles block edges: a shape that blocks the segment between an
// edge's two nodes (in world space) adds one to the edge's count, and the
// edge is open again only when its count is back to 0. The graph keeps the
// edges each shape blocked (by its serial and layer), so the removal takes
// its blocks off those edges even when the shape has moved or gone since.
// The counts are changed and read under the graph's lock; the path search
// reads neighbours on its thread while the main thread changes obstacles.
//
// The instance holds the shared graph for as long as it lives; its peer
// links, standalone flag and bounds are its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "AILib/Pathfinding/PathMeshGraph.h"
#include "math/qlr_matrix.h"

class PathMeshGraphInstance : public NavGraph {
public:
    static constexpr float kBoundsGrowthXY = 24.0f;
    static constexpr float kBoundsGrowthDown = 32.0f;
    static constexpr float kBoundsGrowthUp = 96.0f;

    // An instance of the graph placed by the matrix (kept, not owned: it is
    // to outlive the instance); null for a null graph or matrix.
    static std::unique_ptr<PathMeshGraphInstance> CreateInstance(std::shared_ptr<const PathMeshGraph> shared,
                                                                 const qlr::Matrix43* matrix);

    const PathMeshGraph& GetShared() const { return *m_shared; }
    const qlr::Matrix43& GetMatrix() const { return *m_matrix; }
    // The blocking count of an edge of the shared graph (0: open).
    int GetBlockCount(int edge) const;

    // True for one node; else whether the shared graph's straight walk
    // between the two points (in model space) stays on the mesh.
    bool CanWalkBetween(const qlr::Vector3& from, const qlr::Vector3& to, int fromNode, int toNode) const;
    // The shared graph's straight walk between the points in model space.
    bool CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to) const;
    // The 3-D distance between the shared graph's positions of the nodes.
    float GetEdgeLength(int a, int b) const;

    // ---- The family's operations.
    void AddLink(int, int, int) override {}
    void SetNodeCount(int) override {}
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    bool Write(qlr::IFFOutput& output) override;
    bool Read(NavGraphReader& input, int version) override;
    // The shared graph's FindNode at the point brought into model space.
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    // The shared position placed by the matrix; (0, 0, 0) for another id.
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    // The shared graph's neighbours less the blocked edges, and this
    // instance's peer link costed from the node's world position.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // Counts one block on every edge whose world segment the shape blocks
    // (an edge is closed for every agent, whatever the layer).
    void StampObstacle(const StampShape& shape, int layerId) override;
    // Takes the shape's blocks of that layer off the edges it blocked.
    void RemoveObstacle(const StampShape& shape, int layerId) override;
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return kPathMeshKind; }

private:
    PathMeshGraphInstance(std::shared_ptr<const PathMeshGraph> shared, const qlr::Matrix43* matrix);
    // Whether the shape blocks the edge's segment in world space.
    bool ShapeBlocksEdge(const StampShape& shape, int edge) const;

    std::shared_ptr<const PathMeshGraph> m_shared;
    const qlr::Matrix43* m_matrix;
    // Blocked edges of the shared graph and by how many shapes.
    std::map<std::int16_t, std::int16_t> m_blockedEdges;
};
