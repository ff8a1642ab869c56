// The navigation graph family's base: a graph of numbered nodes that units
// and the path search query through the virtual operations below (in the
// family's slot order). It keeps what every graph shares: the node count
// (own nodes and those of attached sub-graphs, which follow the own nodes in
// the numbering from the first extra node on), the bounds, the obstacle
// layers by id, the cells stamped for each shape, the graph's lock and the
// cost of the node a search expands last.
//
// A graph can hold other graphs as sub-graphs (it owns them once attached):
// their nodes join its numbering after its own, so one search runs across
// the terrain and the graphs standing on it. A sub-graph joins at the
// container nodes its connection nodes lead to, or without links when it is
// standalone; sub-graphs of one container join each other node to node
// through peer links between their area nodes. Identifiers are never
// reused: the identifier count does not shrink when a sub-graph leaves.
// Per-agent overlays (by agent id) block nodes for one kind of agent.
//
// Threads: the path search queries a graph on the navigation worker while
// the main thread may query it too; the queries keep no state of their
// own. Sizing and adding layers come before a graph is shared; attaching,
// detaching and finding sub-graphs, adding agent overlays and reading or
// writing the body take the graph's lock (a container's before the index's).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/AgentOverlay.h"
#include "AILib/Pathfinding/NavPeerLink.h"
#include "AILib/Pathfinding/NeighbourLink.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/SubGraphRecord.h"
#include "math/qlr_vector.h"

namespace qlr {
class IFFOutput;
}

class NavGraphReader;
class NavProgress;
class StampShape;
class SubGraphFiling;
class NavTemplateSource;
class ThreatMapSource;
class NavUnit;
struct MoveRequest;

// The traversal flags of a node (one byte per cell in the grid graphs).
enum ENAVFLAG : std::uint8_t {
    ENAVFLAG_PASSABLE = 0x01,
    ENAVFLAG_BLOCKED = 0x02,
    // Passable only for agents whose navigation info has the
    // restricted-terrain bit (and for queries without an agent).
    ENAVFLAG_RESTRICTED = 0x04,
    // Passable at cost factor 0.3.
    ENAVFLAG_CHEAP = 0x08,
    // Closed to agents of navigation type 1, 2, 3 or 4.
    ENAVFLAG_DENY_TYPE1 = 0x10,
    ENAVFLAG_DENY_TYPE2 = 0x20,
    ENAVFLAG_DENY_TYPE3 = 0x40,
    ENAVFLAG_DENY_TYPE4 = 0x80,
};

class NavGraph {
public:
    // Graph kinds as the graph files name them.
    static constexpr int kGridKind = 0;
    static constexpr int kTerrainGridKind = 1;
    static constexpr int kPathMeshKind = 2;
    static constexpr int kQuadTreeKind = 3;
    // Container probing for a new sub-graph's links: five probes a step
    // apart along the outward direction of each connection node, and a node
    // found counts when the probe lies less than the height limit above it.
    static constexpr int kLinkProbes = 5;
    static constexpr float kLinkProbeStep = 51.2f;
    static constexpr float kLinkHeightLimit = 96.0f;
    // Peer links: two path-mesh graphs link area nodes up to 48 apart in the
    // plane and 32 in height; any other pair up to 64 apart at any height.
    static constexpr float kMeshPeerDistance = 48.0f;
    static constexpr float kMeshPeerHeight = 32.0f;
    static constexpr float kPeerDistance = 64.0f;
    // The height of a node of a graph that knows no ground.
    static constexpr float kDefaultHeight = 1600.0f;
    // The side of the node pages the search's node sets lay over a graph.
    static constexpr int kPageSize = 16;

    // The traversal flags under the names the grid code reads them by.
    static constexpr std::uint8_t kOpenGround = ENAVFLAG_PASSABLE;
    static constexpr std::uint8_t kBlocked = ENAVFLAG_BLOCKED;
    static constexpr std::uint8_t kMarked = ENAVFLAG_RESTRICTED;
    static constexpr std::uint8_t kRoad = ENAVFLAG_CHEAP;
    static constexpr std::uint8_t kAgent1Blocked = ENAVFLAG_DENY_TYPE1;
    static constexpr std::uint8_t kAgent2Blocked = ENAVFLAG_DENY_TYPE2;
    static constexpr std::uint8_t kAgent3Blocked = ENAVFLAG_DENY_TYPE3;
    static constexpr std::uint8_t kAgent4Blocked = ENAVFLAG_DENY_TYPE4;
    static constexpr float kRoadCost = 0.3f;

    NavGraph();
    NavGraph(const NavGraph&) = delete;
    NavGraph& operator=(const NavGraph&) = delete;

    // ---- The family's virtual operations, in slot order.
    // Links one own cell with a node of the attached sub-graph at that index.
    virtual void AddLink(int cell, int subNode, int subGraphIndex) = 0;
    // Sets the identifier count (own nodes and sub-graph identifiers).
    virtual void SetNodeCount(int count);
    // The layer's cost of every node that is not blocked becomes -1.0.
    virtual void ForEachOpenCell(ObstacleLayer& visitor) const = 0;
    // Called, under the graph's lock, with each overlay AddAgent takes.
    virtual void OnAgentAdded(AgentOverlay*) {}
    // Destroys the overlays and the attached sub-graphs.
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
    virtual void StampObstacle(const StampShape& shape, int layerId) = 0;
    virtual void RemoveObstacle(const StampShape& shape, int layerId) = 0;
    // The same, for a graph with a worker thread of its own queued on it
    // behind the changes queued before (the job holds the shape until it
    // has run); an immediate removal works at once and voids the shape's
    // jobs still queued. This base works at once on the calling thread.
    virtual void PostObstacle(const std::shared_ptr<const StampShape>& shape, int layerId);
    virtual void PostObstacleRemoval(const std::shared_ptr<const StampShape>& shape, int layerId, bool immediate);
    // Switches the shape's blocks in the overlay of the id off (blocking
    // false) or back on; only graphs that record their shapes' cells per
    // overlay have anything to switch.
    virtual void SetObstacleBlocking(StampShape& shape, int layerId, bool blocking) = 0;
    // Attaches a graph as a sub-graph (the name names it for the log; this
    // base does not use it). A standalone graph joins without links; else
    // its connection nodes are linked to the container nodes that probes
    // outward from them find (a node walled in for the probing agent, with
    // no neighbour of its own, is passed over for the next probe, as a link
    // to it would lead nowhere), or, without connection nodes, it joins on its
    // area nodes alone. Every compatible sub-graph already attached then
    // peers with it. True when it joined: the container owns it and sub is
    // empty; false (sub kept by the caller) when it has neither kind of
    // node or no connection node found a container node.
    virtual bool AttachSubGraph(const char* name, std::unique_ptr<NavGraph>& sub);
    // Links the area nodes of this graph and the other that lie close
    // enough, both ways; a node keeps the first link it gets.
    virtual void ConnectPeer(NavGraph& other);
    // True when the agent finds no neighbour of this graph's own from the
    // node (links into sub-graphs do not count).
    bool IsWalledIn(int node, const NavUnit* agent, const MoveRequest& request) const;
    // False only when both graphs serve one agent type each and the types
    // differ.
    virtual bool IsCompatible(const NavGraph& other) const;
    // Detaches (and destroys) the sub-graphs that are not standalone and
    // have neither connection nodes nor peer links, then updates the rest.
    virtual void Update();
    // Whether the straight way stays on ground the unit may cross; without
    // ignoreRises it also refuses climbing to costlier ground.
    virtual bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                                     const NavUnit* unit) const = 0;
    // The cost of the straight line between two nodes for the unit; 1.0 for
    // a graph that has no costs of its own.
    virtual float GetLineCost(int from, int to, const NavUnit* unit, const MoveRequest& request) const;
    // Marks what cannot be reached from the graph's first node (progress
    // may be null).
    virtual void FloodFill(NavProgress* progress) = 0;
    // This graph, or the attached sub-graph that holds the node; null for
    // an id outside the graph or of a sub-graph no longer attached.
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
    // An obstacle job of a worker thread: the shape's stamp (add) or its
    // removal. ticket: what the graph gave the job when it was queued (0:
    // none), by which a graph may pass over a job that a later change has
    // made void; this base runs the family's operation.
    virtual void RunObstacleJob(const StampShape& shape, int layerId, bool add, std::uint64_t ticket);

    // ---- Shared rules and state.
    // The cost factor of a cell with these flags for the unit (null: a
    // query without a unit): above 0 passable, 0 or below not.
    // Without a unit (or one without a profile): 0.3 for ENAVFLAG_CHEAP,
    // 1.0 for passable or restricted, else -1.0. With one: 0.0 when the
    // flags deny its navigation type, then 0.3 cheap, 1.0 passable, -1.0
    // blocked, restricted 1.0 only for a profile that may use restricted
    // terrain, and 1.0 for no flag.
    static float GetTraversalFactor(std::uint8_t flags, const NavUnit* unit);
    static bool IsPassable(const NavUnit* unit, std::uint8_t flags) { return GetTraversalFactor(flags, unit) > 0.0f; }

    // Narrow: an own node; wide: any identifier of the graph's space.
    bool IsValidNode(int nodeId, bool includeExtraNodes) const
    {
        return nodeId >= 0 && nodeId < (includeExtraNodes ? m_nodeCount : m_firstExtraNode);
    }
    bool IsSubGraphId(int nodeId) const { return nodeId >= m_firstExtraNode; }
    // The identifier count: own nodes plus every identifier handed to
    // sub-graphs (those of detached ones included).
    int GetIdCount() const { return GetNodeCount(); }

    const qlr::AAB& GetBounds() const { return m_bounds; }
    void SetBounds(const qlr::AAB& bounds) { m_bounds = bounds; }

    // ---- Sub-graphs and peers.
    using SubGraph = SubGraphRecord;
    // Appends the graph as a sub-graph at the end of the identifier space
    // and takes it, filing its record under its bounds with the sub-graph
    // filing when there is one; answers its index, or -1 (nothing taken)
    // for null.
    int Attach(std::unique_ptr<NavGraph> graph);
    // Takes the sub-graph at the index out of the filing's cells, and out of
    // the graph, and destroys it (peer links of the other sub-graphs to it
    // go with it); the identifier count stays.
    void Detach(int index);
    int GetSubGraphCount() const { return static_cast<int>(m_subGraphs.size()); }
    const SubGraph* GetSubGraphAt(int index) const;
    // The attached sub-graph whose id range holds the node, or null.
    SubGraphRecord* FindSubGraphRecord(int nodeId) const;

    // The navigation type of the agents the graph serves (-1: any).
    int GetAgentType() const { return m_agentType; }
    void SetAgentType(int type) { m_agentType = type; }
    // Own nodes through which the graph is linked into a container.
    const std::vector<int>& GetConnectionNodes() const { return m_connectionNodes; }
    void SetConnectionNodes(std::vector<int> nodes) { m_connectionNodes = std::move(nodes); }
    // Own nodes that may be linked to nodes of peer graphs.
    const std::vector<int>& GetAreaNodes() const { return m_areaNodes; }
    void SetAreaNodes(std::vector<int> nodes) { m_areaNodes = std::move(nodes); }
    // A standalone graph joins a container without links.
    bool IsStandalone() const { return m_standalone; }
    void SetStandalone(bool standalone) { m_standalone = standalone; }
    // The peer link of an own node (graph null when it has none).
    NavPeerLink GetPeerLink(int node) const;
    int GetPeerLinkCount() const { return static_cast<int>(m_peerLinks.size()); }
    // Where the probing agents of AttachSubGraph come from (not owned; null:
    // probes without an agent).
    void SetTemplateSource(const NavTemplateSource* source) { m_templates = source; }
    const NavTemplateSource* GetTemplateSource() const { return m_templates; }
    // Where a request's threat limit finds the other sides' threat maps
    // (not owned; null: no limit applies).
    void SetThreatSource(const ThreatMapSource* source) { m_threats = source; }
    const ThreatMapSource* GetThreatSource() const { return m_threats; }
    // Where sub-graphs attached from now on are filed (not owned; null:
    // nowhere). Each record leaves the filing it was filed with, which is
    // to outlive the graph or the record.
    void SetSubGraphFiling(SubGraphFiling* filing) { m_filing = filing; }
    SubGraphFiling* GetSubGraphFiling() const { return m_filing; }

    // ---- Agent overlays.
    // Takes the overlay for the agent id and tells OnAgentAdded; false (the
    // overlay left with the caller) for null or an id that has one.
    bool AddAgent(int agentId, std::unique_ptr<AgentOverlay>& overlay);
    AgentOverlay* FindAgent(int agentId) const;

    // Obstacle layers by id (ids other than 0), each sized for the node
    // count when it is added; adding an id that exists answers that layer.
    ObstacleLayer* AddObstacleLayer(int layerId);
    ObstacleLayer* FindObstacleLayer(int layerId) const;
    std::vector<int> GetObstacleLayerIds() const;
    // Whether an obstacle layer blocks the node (cost 0 or below): any layer
    // with anyLayer, else only the layer of the id.
    bool IsBlockedByLayers(int nodeId, bool anyLayer, int layerId) const;

    // The cells a shape stamped into a layer, for its removal.
    // Appends cells not yet listed for the shape in that layer.
    void AddStampedCells(const StampShape& shape, int layerId, const int* cells, int count);
    // Moves the shape's list for the layer into out and forgets it; false
    // when it has none.
    bool TakeStampedCells(const StampShape& shape, int layerId, std::vector<int>& out);
    std::vector<int> GetStampedCells(const StampShape& shape, int layerId) const;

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
    // Drops this graph's peer links that lead into the graph.
    void DropPeerLinksTo(const NavGraph* graph);
    // Takes the record out of the cells it was filed in, if it was.
    static void Unfile(SubGraphRecord& record);

    int m_agentType = -1;
    std::vector<int> m_connectionNodes;
    std::vector<int> m_areaNodes;
    std::map<int, NavPeerLink> m_peerLinks;
    bool m_standalone = false;
    const NavTemplateSource* m_templates = nullptr;
    const ThreatMapSource* m_threats = nullptr;
    SubGraphFiling* m_filing = nullptr;
    std::map<int, std::unique_ptr<AgentOverlay>> m_agents;
    std::atomic<float> m_searchCost{0.0f};
    int m_fileVersion = kFileVersion;
    std::map<int, std::unique_ptr<ObstacleLayer>> m_layers;
    // Layer ids in the order the graph's file gave them.
    std::vector<int> m_fileLayerOrder;
    // In increasing order of their first node.
    std::vector<std::unique_ptr<SubGraphRecord>> m_subGraphs;
    // By layer id and shape serial.
    std::map<std::pair<int, std::uint32_t>, std::vector<int>> m_stampedCells;
    mutable std::mutex m_stampedLock;
    mutable std::recursive_mutex m_lock;
};
