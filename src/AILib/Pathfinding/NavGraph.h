// The navigation graph family's base: a graph of numbered nodes that units
// and the path search query through the virtual operations below (in the
// family's slot order). It keeps what every graph shares: the node count
// (own nodes and those of attached sub-graphs, which follow the own nodes in
// the numbering from the first extra node on), the bounds, the obstacle
// layers by id, the cells stamped for each shape, the graph's lock and the
// cost of the node a search expands last.
//
// Threads: the path search queries a graph on the navigation worker while
// the main thread may query it too; the queries keep no state of their
// own. Set-up (sizing, attaching sub-graphs, adding layers) comes before a
// graph is shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "math/qlr_vector.h"

namespace qlr {
class IFFOutput;
}

class NavGraphReader;
class NavProgress;
class NavShape;
class NavUnit;
struct MoveRequest;

class NavGraph {
public:
    // Graph kinds as the graph files name them.
    static constexpr int kGridKind = 0;
    static constexpr int kTerrainGridKind = 1;
    static constexpr int kQuadTreeKind = 3;
    // The height of a node of a graph that knows no ground.
    static constexpr float kDefaultHeight = 1600.0f;
    // The side of the node pages the search's node sets lay over a graph.
    static constexpr int kPageSize = 16;

    // Cell flag bits, read by the cell-cost rule.
    static constexpr std::uint8_t kOpenGround = 0x01;
    static constexpr std::uint8_t kBlocked = 0x02;
    // Passable only for units whose profile may pass marked cells (and for
    // queries without a unit).
    static constexpr std::uint8_t kMarked = 0x04;
    static constexpr std::uint8_t kRoad = 0x08;
    // Blocked for the units whose profile's agent id is 1, 2, 3 or 4.
    static constexpr std::uint8_t kAgent1Blocked = 0x10;
    static constexpr std::uint8_t kAgent2Blocked = 0x20;
    static constexpr std::uint8_t kAgent3Blocked = 0x40;
    static constexpr std::uint8_t kAgent4Blocked = 0x80;
    static constexpr float kRoadCost = 0.3f;

    NavGraph();
    NavGraph(const NavGraph&) = delete;
    NavGraph& operator=(const NavGraph&) = delete;

    // ---- The family's virtual operations, in slot order.
    // Links one own cell with a node of the attached sub-graph at that index.
    virtual void AddLink(int cell, int subNode, int subGraphIndex) = 0;
    virtual void SetNodeCount(int count);
    // The layer's cost of every node that is not blocked becomes -1.0.
    virtual void ForEachOpenCell(ObstacleLayer& visitor) const = 0;
    virtual ~NavGraph();
    // The graph's file body (inside its "GRPH" hunk, after the kind): the
    // common part here (own node count, bounds, obstacle layer ids), each
    // kind's own fields after it. Write lays the body out for the file
    // version the graph keeps (the current one unless it was read from an
    // older file) and answers false when the graph cannot be written in it.
    // Read answers false with the reader's message when the body is not
    // sound; the graph is then to be discarded.
    virtual bool Write(qlr::IFFOutput& output);
    virtual bool Read(NavGraphReader& input, int version);
    // The node nearest the position that is acceptable for the unit, or -1.
    // radius: how far to look when the node under the position does not
    // do (not above 0: no looking); useSubGraphs: attached sub-graphs whose
    // bounds hold the position answer first.
    virtual int FindNode(const qlr::Vector3& position, float radius, float b, const NavUnit* unit, bool passOn,
                         bool useSubGraphs, const MoveRequest& request) const = 0;
    // (0, 0, 0) for an id outside the graph.
    virtual void GetNodePosition(qlr::Vector3& out, int nodeId) const = 0;
    virtual float GetHeight(float x, float y) const;
    // Writes at most NeighbourLink::kBufferSize links; answers how many.
    virtual int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                              const MoveRequest& request) const = 0;
    virtual float EstimateCost(const NodeRef& from, const NodeRef& to) const = 0;
    // Layer 0 stamps the graph's own flags; another id stamps the layer of
    // that id (nothing when the graph has none).
    virtual void StampObstacle(const NavShape& shape, int layerId) = 0;
    virtual void RemoveObstacle(const NavShape& shape, int layerId) = 0;
    // Whether the straight way stays on ground the unit may cross; without
    // ignoreRises it also refuses climbing to costlier ground.
    virtual bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                                     const NavUnit* unit) const = 0;
    // Marks what cannot be reached from the graph's first node (progress
    // may be null).
    virtual void FloodFill(NavProgress* progress) = 0;
    // This graph, or the attached sub-graph that holds the node; null for
    // an id outside the graph.
    virtual NavGraph* GetGraphOfNode(int nodeId);
    virtual int GetNodeCount() const { return m_nodeCount; }
    virtual int GetFirstExtraNode() const { return m_firstExtraNode; }
    virtual int GetExtraNodeCount() const { return m_nodeCount - m_firstExtraNode; }
    virtual int GetGraphKind() const = 0;
    // Graphs that own a worker thread stop it; others have nothing to stop.
    virtual void StopWorker() {}
    virtual NavGraph* GetSubGraph(int kind) const;
    virtual int GetTileOfNode(int nodeId) const;
    virtual int GetPageSize() const { return kPageSize; }
    // Columns of the grid the own nodes are numbered in (0: not a grid).
    virtual int GetGridWidth() const { return 0; }

    // ---- Shared rules and state.
    // The cost factor of a cell with these flags for the unit (null: a
    // query without a unit): above 0 passable, 0 or below not.
    static float GetCellCost(std::uint8_t flags, const NavUnit* unit);
    static bool IsPassable(const NavUnit* unit, std::uint8_t flags) { return GetCellCost(flags, unit) > 0.0f; }

    bool IsValidNode(int nodeId, bool includeExtraNodes) const
    {
        return nodeId >= 0 && nodeId < (includeExtraNodes ? m_nodeCount : m_firstExtraNode);
    }
    bool IsExtraNode(int nodeId) const { return nodeId >= m_firstExtraNode; }

    const qlr::AAB& GetBounds() const { return m_bounds; }
    void SetBounds(const qlr::AAB& bounds) { m_bounds = bounds; }

    // Attached sub-graphs: each one's nodes follow the nodes before it.
    // The graph does not own them; they stay alive while attached.
    struct SubGraph {
        NavGraph* graph = nullptr;
        int firstNode = 0;
    };
    // Appends the graph; answers its index, or -1 for null or this graph.
    int AttachSubGraph(NavGraph* graph);
    int GetSubGraphCount() const { return static_cast<int>(m_subGraphs.size()); }
    const SubGraph* GetSubGraphAt(int index) const;
    // The attached sub-graph whose id range holds the node, or null.
    const SubGraph* FindSubGraphOfNode(int nodeId) const;

    // Obstacle layers by id (ids other than 0), each sized for the node
    // count when it is added; adding an id that exists answers that layer.
    ObstacleLayer* AddObstacleLayer(int layerId);
    ObstacleLayer* FindObstacleLayer(int layerId) const;
    std::vector<int> GetObstacleLayerIds() const;

    // The cells a shape stamped into a layer, for its removal.
    // Appends cells not yet listed for the shape in that layer.
    void AddStampedCells(const NavShape& shape, int layerId, const int* cells, int count);
    // Moves the shape's list for the layer into out and forgets it; false
    // when it has none.
    bool TakeStampedCells(const NavShape& shape, int layerId, std::vector<int>& out);
    std::vector<int> GetStampedCells(const NavShape& shape, int layerId) const;

    // The cost of the node a search expanded last (searches on any thread
    // write it before they ask for neighbours).
    void SetCurrentSearchCost(float cost) { m_searchCost.store(cost, std::memory_order_relaxed); }
    float GetCurrentSearchCost() const { return m_searchCost.load(std::memory_order_relaxed); }

    // The graph's lock; the same thread may take it again.
    std::recursive_mutex& GetLock() const { return m_lock; }

    // The graph file versions a body can be read in and written for.
    static constexpr int kOldestFileVersion = 5;
    static constexpr int kFileVersion = 15;
    int GetFileVersion() const { return m_fileVersion; }
    // False for a version outside the range.
    bool SetFileVersion(int version);

protected:
    // The own nodes become [0, count): node count and first extra node.
    void SetOwnNodeCount(int count);

    // The common part of a body, read before anything is sized by it.
    struct CommonBody {
        int nodeCount = 0;
        qlr::AAB bounds = qlr::AAB(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
        std::vector<int> layerIds;
    };
    // The most layer cells (layers x nodes) a file may ask for.
    static constexpr long long kMaxLayerCells = 1ll << 26;
    void WriteCommonBody(qlr::IFFOutput& output) const;
    bool ReadCommonBody(NavGraphReader& input, CommonBody& body) const;
    // Takes a checked common part: the own node count, the bounds, and one
    // layer per id sized for the node count (the layers before dropped).
    void ApplyCommonBody(const CommonBody& body);

    int m_nodeCount = 0;
    int m_firstExtraNode = 0;
    qlr::AAB m_bounds = qlr::AAB(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));

private:
    std::atomic<float> m_searchCost{0.0f};
    int m_fileVersion = kFileVersion;
    std::map<int, std::unique_ptr<ObstacleLayer>> m_layers;
    // Layer ids in the order the graph's file gave them.
    std::vector<int> m_fileLayerOrder;
    std::vector<SubGraph> m_subGraphs;
    // By layer id and shape serial.
    std::map<std::pair<int, std::uint32_t>, std::vector<int>> m_stampedCells;
    mutable std::mutex m_stampedLock;
    mutable std::recursive_mutex m_lock;
};
