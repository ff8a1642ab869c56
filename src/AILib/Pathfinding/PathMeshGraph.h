// The navigation graph of one path mesh of a model (kind 2): its nodes are
// points on the mesh, in model space, and two nodes are joined when the
// straight line between them stays on the mesh. The nodes are the marked
// corner vertices (flag 0x04), the centres of connection polygons (flag
// 0x01) and the centres of area polygons (flag 0x04) with a regular sample
// grid inside each (every 48 units on a mesh of type 0 or 1, every 96 on
// type 2, none on any other type).
//
// A polygon's vertex loop takes, for each of its edges in order, the edge's
// first vertex when the edge's first polygon is this one, else its second
// vertex; loops run counter-clockwise seen from above. A point lies in a
// polygon when the vertical segment 32 above to 32 below it crosses the
// plane of the loop's first three vertices at a point inside every loop
// edge (with a slack of 0.3125).
//
// One graph is shared by every entity whose model carries the mesh; each
// entity places it in the world through a PathMeshGraphInstance, which holds
// the graph for as long as it lives. The graph never changes once built and
// is read from any thread; it is never stored in navigation graph files.
//
// Node and edge indices are 16-bit: a mesh that would give more than 32,767
// nodes or edges, whose sample grids together hold more than four times as
// many points, or whose tables do not hold together (an index past its
// table, a missing vertex where one is needed, a polygon of fewer than
// three edges, a vertex at no finite place), is refused with a warning in
// the log.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/PathMeshNode.h"

namespace qlr {
struct XPathMesh;
}

class PathMeshGraph : public NavGraph {
public:
    // The most nodes and edges 16-bit indices can number.
    static constexpr int kMaxIndex = 32767;
    // The vertical probe of the point-in-polygon test, above and below.
    static constexpr float kProbeHeight = 32.0f;
    // The slack of the inside test.
    static constexpr float kInsideSlack = 0.3125f;
    // Two points coincide in the walk test when both coordinates are this
    // close.
    static constexpr float kSamePoint = 0.001f;
    // A grid sample this close to its polygon's centre on both axes is the
    // centre node itself.
    static constexpr float kCentreSkip = 0.5f;
    // The spiral of FindNode: a probe every 64 units, turning by 90 degrees.
    static constexpr float kProbeStep = 64.0f;
    // The sample spacing of the mesh types.
    static constexpr float kSmallAgentSpacing = 48.0f;
    static constexpr float kLargeAgentSpacing = 96.0f;
    // Mesh flags.
    static constexpr std::uint32_t kCornerVertex = 0x04;
    static constexpr std::uint32_t kConnectionPolygon = 0x01;
    static constexpr std::uint32_t kAreaPolygon = 0x04;
    static constexpr std::uint16_t kNone = 0xFFFF;
    // The neighbour cost factor of every edge (ENAVFLAG_PASSABLE |
    // ENAVFLAG_CHEAP).
    static constexpr std::uint8_t kEdgeFlags = ENAVFLAG_PASSABLE | ENAVFLAG_CHEAP;

    PathMeshGraph();

    // Fills an empty graph from the mesh (kept, not owned: it is to outlive
    // the graph). False, the graph left empty and a warning logged under the
    // model's name and the mesh's, when the mesh is refused (see above).
    static bool BuildFromPathMesh(const qlr::XPathMesh& mesh, PathMeshGraph& graph, const char* modelName = "");

    const qlr::XPathMesh* GetMesh() const { return m_mesh; }
    const std::vector<PathMeshNode>& GetNodes() const { return m_nodes; }
    const std::vector<std::pair<std::int16_t, std::int16_t>>& GetEdges() const { return m_edges; }
    // The position of an own node in model space; (0, 0, 0) for another id.
    qlr::Vector3 GetPosition(int node) const;

    // The polygons that contain the point, in index order; answers their
    // count.
    int FindPolygonsAt(const qlr::Vector3& point, std::vector<std::uint16_t>& out) const;
    // Whether the straight walk (in the plane) from one point to the other
    // stays on the mesh, each point given with the polygons containing it.
    bool CanWalkInMesh(const qlr::Vector3& from, const std::vector<std::uint16_t>& fromPolygons,
                       const qlr::Vector3& to, const std::vector<std::uint16_t>& toPolygons) const;
    // The node nearest the point (in the plane) that a straight walk from
    // the point reaches, or -1; -1 as well for an agent of another
    // navigation type than the graph's, and off the mesh.
    int FindVisibleNode(const qlr::Vector3& point, const NavUnit* agent) const;
    // Whether both points lie on the mesh and the walk between them stays
    // on it.
    bool CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to) const;
    // The polygon's vertex loop; empty for a polygon outside the mesh.
    void GetPolygonLoop(int polygon, std::vector<qlr::Vector3>& out) const;

    // The neighbours of an own node for a graph that places this one
    // (self: the graph the links name): its edges in increasing order,
    // less those blocked holds (null: none), at their 3-D length times the
    // edge factor, then self's peer link of the node, costed from `here`
    // (the node's position in self's space), when room is left; a node
    // with 64 edges gives its last edge up for the link. The caller holds
    // what guards blocked.
    int CollectNeighbours(NavGraph* self, int node, NeighbourLink* links, const NavUnit* unit,
                          const std::map<std::int16_t, std::int16_t>* blocked, const qlr::Vector3& here) const;

    // ---- The family's operations.
    // A path-mesh graph is never a container.
    void AddLink(int, int, int) override {}
    void SetNodeCount(int) override {}
    // No node carries a block of its own.
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    // Path-mesh graphs are not stored in navigation graph files.
    bool Write(qlr::IFFOutput&) override { return false; }
    bool Read(NavGraphReader&, int) override { return false; }
    // The visible node at the point; else, with a radius above 0, the
    // first visible node of probes spiralling out from the point every 64
    // units (at 0, 90, 180, 270 degrees and round again) closer than the
    // radius.
    int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                 bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    // CollectNeighbours over this graph, nothing blocked.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // The 3-D distance between the two nodes.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // Obstacles are kept by the instances.
    void StampObstacle(const StampShape&, int) override {}
    void RemoveObstacle(const StampShape&, int) override {}
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    // CanWalkStraight (the unit and the rises do not matter).
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    // Every node is reachable as built.
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return kPathMeshKind; }

private:
    // Whether the mesh's tables hold together; the reason when they do not.
    static bool CheckMesh(const qlr::XPathMesh& mesh, const char*& reason);
    // The vertex that starts the edge in the polygon's loop.
    qlr::Vector3 LoopVertex(std::uint16_t polygon, std::uint16_t edge) const;

    // What the point test asks of a polygon, kept from the build: its
    // loop, whether its first three vertices span a plane and that plane,
    // and per loop edge the unit normal (x, y) with the limit n . a +
    // slack (edges of no length test nothing).
    struct PolygonTest {
        std::vector<qlr::Vector3> loop;
        bool hasPlane = false;
        qlr::MPlane plane;
        std::vector<float> normals;
        std::vector<float> limits;
    };
    void PreparePolygons();
    // The polygons whose inside test can pass over each cell of a grid
    // laid over the mesh (in index order), and those whose accepted region
    // the grid cannot bound (tested everywhere).
    void PrepareCells();

    struct PolygonCells {
        float x0 = 0.0f, y0 = 0.0f, size = 1.0f;
        int columns = 0, rows = 0;
        std::vector<std::vector<std::uint16_t>> cells;
        std::vector<std::uint16_t> everywhere;
    };
    PolygonCells m_cells;

    const qlr::XPathMesh* m_mesh = nullptr;
    std::vector<PolygonTest> m_polygons;
    std::vector<PathMeshNode> m_nodes;
    // The nodes' x and y one after the other, for the nearest-node scans,
    // and a grid of cells over them listing their nodes in index order.
    std::vector<float> m_nodePlane;
    struct NodeCells {
        float x0 = 0.0f, y0 = 0.0f, size = 1.0f;
        int columns = 0, rows = 0;
        std::vector<std::vector<int>> cells;
    };
    NodeCells m_nodeCells;
    void PrepareNodeCells();
    // The node nearest the point in the plane (equal distances: the lower
    // index) with its squared distance; -1 for a graph without nodes.
    std::pair<float, int> NearestNode(const qlr::Vector3& point) const;
    std::vector<std::pair<std::int16_t, std::int16_t>> m_edges;
};
