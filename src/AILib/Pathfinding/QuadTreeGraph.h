// The navigation graph over a whole island world: a grid of square cells
// (node id = column + row x width from the bounds' minimum corner, the
// grid's eight directions) whose flag bytes a quad tree holds, grouped into
// tiles (clusters) of 32 x 32 cells, with per-tile gate tables (one layer
// per agent id of the navigation profiles, layer 0 for queries without a
// unit) over which the cluster graph (kind 1 of GetSubGraph) searches first.
// A gate (entrance) of a tile is a cell on its border through which a unit
// of the layer's type can leave it; the road entries are a tile's extra
// entrances (link cells that the navigation file lists).
//
// File body (after the common part): cell size, half cell size, width and
// height (both recomputed on read from the bounds and the cell size), the
// gate-table layer count, from version 13 an Int16 that says whether the
// tree is packed, the tree, the tile count, the gate table layer by layer
// and tile by tile, and from version 11 the road entries by key. A gate
// entry is a marker word alone, or the gate count, the gate ids, in files
// of version 10 and older an Int16, and the bits.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/ClusterGraph.h"
#include "AILib/Pathfinding/ClusterScratch.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/PackedTypeQuadTree.h"
#include "AILib/Pathfinding/TypeQuadTree.h"
#include "AILib/Pathfinding/RoadEntry.h"
#include "AILib/Pathfinding/TileGateRecord.h"

class NavDynamicTest;
class NavWorkerThread;
class QuadTreeVisitor;
namespace qlr {
class Terrain;
}

class QuadTreeGraph : public NavGraph {
public:
    static constexpr int kTileSize = 32;
    static constexpr float kDiagonalFactor = 1.414f;
    // The most cells a graph may have.
    static constexpr long long kMaxCells = 1ll << 26;
    // The fewest columns and rows a graph's file may give.
    static constexpr unsigned kMinSide = 4;
    // The most gate layers a graph keeps (one per kind of agent and more).
    static constexpr unsigned kMaxGateLayers = 64;
    // GetCellType's derived types: a cell an obstacle blocks for the asker,
    // and a passable cell over which no terrain rises above kDeepWaterHeight.
    static constexpr std::uint8_t kCellBlocked = 2;
    static constexpr std::uint8_t kCellDeepWater = 4;
    static constexpr float kDeepWaterHeight = -54.0f;
    // The obstacle layer every query consults (the others only when the
    // request's node option asks for all layers).
    static constexpr int kSharedObstacleLayer = 3;
    // FindNode's outward search goes at most this many cells from the start.
    static constexpr int kMaxSearchCells = 64;

    QuadTreeGraph();
    ~QuadTreeGraph() override;

    // Lays out an empty graph: width and height from the bounds and the
    // cell size (rounded down), the node count, tiles, and a gate table of
    // `layers` layers whose entries are all the no-gates marker; the tree is
    // an empty node-form tree over the bounds. Refused (false) for a cell
    // size not above 0 or more cells than kMaxCells.
    bool SetUp(const qlr::AAB& bounds, float cellSize, unsigned layers);

    // ---- The family's operations.
    // Links the cell and node subNode of the sub-graph at the index, both
    // ways. A cell that has a link already passes it to its first neighbour
    // (directions 0 to 7) in the same tile that has none and whose type is
    // passable for the sub-graph's template agent (any agent when it has no
    // agent type); with none such it keeps its first partner while the new
    // node still links to it. Then the new node's reach bits are built
    // (BuildLinkReachAll).
    void AddLink(int cell, int subNode, int subGraphIndex) override;
    // The layer's cost of every cell whose value is not blocked becomes -1.
    void ForEachOpenCell(ObstacleLayer& visitor) const override;
    // Attached sub-graphs first (with useSubGraphs), then the cell under the
    // position (column and row clamped into [2, side - 2]) when its type
    // (GetCellType) is passable for the unit, or only not blocked with
    // acceptUnblocked; else the first such cell of a breadth-first search
    // within radius + one cell whose height differs from the position's by
    // no more than heightTolerance. A radius under two cells searches
    // nothing.
    int FindNode(const qlr::Vector3& position, float radius, float heightTolerance, const NavUnit* unit,
                 bool acceptUnblocked,
                 bool useSubGraphs, const MoveRequest& request) const override;
    void GetNodePosition(qlr::Vector3& out, int nodeId) const override;
    // A sub-graph node: the sub-graph's neighbours in global ids (costs
    // divided by the cell size), and its link back to the grid for one of
    // the sub-graph's connection nodes. A cell: the cells in the eight
    // directions (within the request's second index as a
    // tile when it is 0 or above) whose type the unit may enter, or whose
    // factor is 0 as the cell's own is; each at TileCostFactor of the two
    // types' factors for the unit (x 1.414 for diagonals), then its link at
    // EdgeCost unless the request is the graph's own (kGraphQuery) or the
    // linked sub-graph serves another navigation type than the unit's.
    int GetNeighbours(int nodeId, NeighbourLink* links, const NavUnit* unit,
                      const MoveRequest& request) const override;
    // The octile distance in cells of the two node positions.
    float EstimateCost(const NodeRef& from, const NodeRef& to) const override;
    // The family's obstacle operations work at once, on the calling thread
    // (AddObstacleNow, RemoveObstacleNow).
    void StampObstacle(const StampShape& shape, int layerId) override;
    void RemoveObstacle(const StampShape& shape, int layerId) override;
    // AddObstacle and RemoveObstacle below.
    void PostObstacle(const std::shared_ptr<const StampShape>& shape, int layerId) override;
    void PostObstacleRemoval(const std::shared_ptr<const StampShape>& shape, int layerId, bool immediate) override;
    // A job queued by AddObstacle or RemoveObstacle: passed over when an
    // immediate removal of the shape from the overlay came after it was
    // queued.
    void RunObstacleJob(const StampShape& shape, int layerId, bool add, std::uint64_t ticket) override;
    // Both ends and every cell of the line between them have a type
    // (GetCellType, the shared layer only) the unit may enter; the tree is
    // read under the graph's lock, as the worker writes it.
    bool IsStraightPathClear(const qlr::Vector3& from, const qlr::Vector3& to, bool ignoreRises,
                             const NavUnit* unit) const override;
    // Whether the agent may walk straight from one point to the other under
    // the request: both points need a node (FindNode with no search, through
    // the sub-graphs with the request's node option); one node is walkable;
    // nodes of one sub-graph ask that graph's straight walk, nodes of
    // different graphs are not. Between two cells every cell of the line
    // must be passable for the agent (its type under the request's node
    // options: all obstacle layers, the dynamic test); the slow walk also
    // wants every cell after the first of the first's type and, with a
    // threat limit (0 or more) and an agent, no other side's threat at a
    // cell above the limit (the graph's threat source; none: no limit).
    bool CanWalkStraight(const qlr::Vector3& from, const qlr::Vector3& to, bool quick, const NavUnit* agent,
                         const MoveRequest& request) const;
    // The mean over the cells of the line from one cell to the other (both
    // ends included) of each cell's factor for the unit (its type by
    // GetCellType with the request's node options), a cell the unit may not
    // enter counting 2.0; a line of one cell (equal ends) is that cell's
    // share alone. 1.0 when either node is a sub-graph node, else 0.0 when
    // either is no node of the graph.
    float GetLineCost(int from, int to, const NavUnit* unit, const MoveRequest& request) const override;
    // The tree's values come flood-filled with the graph's file.
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return kQuadTreeKind; }
    // Asks the worker thread to stop, waits for it and deletes it.
    void StopWorker() override;
    // The cluster graph for kind 1.
    NavGraph* GetSubGraph(int kind) const override;
    int GetTileOfNode(int nodeId) const override { return TileOfNode(nodeId); }
    int GetGridWidth() const override { return static_cast<int>(m_width); }
    bool Write(qlr::IFFOutput& output) override;
    bool Read(NavGraphReader& input, int version) override;

    // ---- Obstacles.
    // An overlay is the obstacle layer of its id; it counts the obstacles on
    // each cell. Overlay 0 is the type tree itself: a shape added there
    // makes its cells blocked for good, and nothing of it is recorded.
    //
    // Queues the shape's addition on the worker, behind the jobs queued
    // before; without a running worker it is added here and now.
    void AddObstacle(std::shared_ptr<const StampShape> shape, int overlayId);
    // immediate: taken out here and now, and the jobs of the shape in the
    // overlay still queued (or running: both write under the graph's lock)
    // come to nothing; else queued like an addition.
    void RemoveObstacle(std::shared_ptr<const StampShape> shape, int overlayId, bool immediate);
    // Switches the shape's blocking and, when the overlay records it, takes
    // its blocks out of the overlay or puts them back. Nothing when the
    // record already stands so; an overlay id without an overlay changes
    // nothing (the graph logs the first such call).
    void SetObstacleBlocking(StampShape& shape, int overlayId, bool blocking) override;
    // The shape's cells: every cell of its box's rectangle (ends found as
    // FindNode's start cells) whose centre, moved half a cell toward the
    // box's centre, is not clear of the shape. They gain a block in the
    // overlay, which records them under the shape (an addition of a shape
    // already recorded there first takes back the old record). -1 for an
    // overlay id without an overlay, else 0; a shape no longer present
    // (StampShape::IsPresent) adds nothing.
    int AddObstacleNow(const StampShape& shape, int overlayId);
    // Takes the shape's recorded blocks out of the overlay and forgets the
    // record; 0 (nothing done) for a shape the overlay does not record.
    int RemoveObstacleNow(const StampShape& shape, int overlayId);
    // The type of the node's cell in the type tree; false for a node that
    // is not a cell or a packed tree, which cannot be edited.
    bool SetCellTypeAt(int nodeId, std::uint8_t type);
    // The cells an overlay records for the shape, ascending (none when it
    // records nothing).
    std::vector<int> GetObstacleCells(const StampShape& shape, int overlayId) const;
    // The moving obstacles' test that queries asking for it consult (not
    // owned; null: none). Its speed ratio is always 0.
    void SetDynamicTest(const NavDynamicTest* test) { m_dynamicTest.store(test); }
    // Makes the graph's worker thread (NavWorkerThread::kThreadName) and
    // starts it; true when it runs.
    bool StartWorker();

    // The node a cell or sub-graph node is linked to; -1 for none.
    int GetLinkedNode(int nodeId) const;
    int GetLinkCount() const;

    // ---- Cells and tiles.
    bool CellOfNode(int nodeId, int& column, int& row) const;
    int NodeOfCell(int column, int row) const;
    int Neighbour(int nodeId, int direction) const;
    // 0 north (row + 1), 1 east (column + 1), 2 south, 3 west; -1 off the grid.
    int Neighbour4(int nodeId, int direction) const;
    // -1 for nodes that are not cells.
    int TileOfNode(int nodeId) const;
    // The middle cells of a tile's north, east, south and west borders.
    void TileEdgeMidpoints(int tile, int out[4]) const;
    // The cell's flag byte as the tree holds it (0 for ids that are not
    // cells).
    std::uint8_t GetCellValue(int nodeId) const;
    // The cell's type for a query: kCellBlocked when an obstacle layer blocks
    // it (the shared layer, or every layer with allLayers; a layer whose one
    // block on the cell is a shape of the asking unit's own does not block
    // it for that unit) or for ids that are not cells; kCellDeepWater when a
    // unit asks, the type is passable for it and the graph has terrains none
    // of which rises above kDeepWaterHeight at the cell's centre; else the
    // tree's value.
    // With dynamic, a cell whose centre the graph's dynamic test finds not
    // clear for the unit is kCellBlocked too.
    std::uint8_t GetCellType(int nodeId, const NavUnit* unit, bool allLayers, bool dynamic = false) const;
    // 0.3 when either node is a sub-graph node, else TileCostFactor of the
    // two cells' no-unit costs.
    float EdgeCost(int a, int b) const;
    // The deepest tree a graph of this size may have (the root at 1):
    // log2(max(width, height)) + 2.
    int GetMaxTreeDepth() const;

    // A cost of 0 counts as 1.5; equal costs give the to cost, a lower one
    // half of it, a higher one ten times it.
    static float TileCostFactor(float from, float to);

    // Fills a tile's record from its border pairs (gate cell, outer cell)
    // and each pair's reach list (the gate cells it reaches), under the
    // graph's lock.
    void BuildTileGates(const std::vector<std::pair<int, int>>& pairs, const std::vector<std::vector<int>>& reach,
                        TileGateRecord& record) const;

    // ---- State.
    float GetCellSize() const { return m_cellSize; }
    float GetHalfCellSize() const { return m_halfCellSize; }
    unsigned GetWidth() const { return m_width; }
    unsigned GetHeightInCells() const { return m_height; }
    unsigned GetTilesPerRow() const { return m_tilesPerRow; }
    unsigned GetTileCount() const { return m_tileCount; }
    unsigned GetGateLayerCount() const { return m_gateLayers; }
    // Null outside the table.
    TileGateRecord* GetGateEntry(unsigned layer, unsigned tile);
    const TileGateRecord* GetGateEntry(unsigned layer, unsigned tile) const;

    // The tree: node form unless the graph's file held a packed one.
    const QuadTree* GetTree() const;
    // A caller that changes the node-form tree through this may change any
    // cell: the looked-up cell types are dropped. The tree is edited through
    // the pointer before the graph is asked again; an edit after a query
    // asks for the tree again (SetCellTypeAt for a cell at run time).
    TypeQuadTree* GetNodeTree()
    {
        m_cellTypesStale.store(true);
        return m_nodeTree.get();
    }
    const PackedTypeQuadTree* GetPackedTree() const { return m_packedTree.get(); }
    // Takes a packed tree in place of the node-form tree.
    void SetPackedTree(std::unique_ptr<PackedTypeQuadTree> tree);
    // Walks the tree (either form) over the ground rectangle of the box
    // (QuadTree::Traverse), its root over the tree's rectangle, or over the
    // graph's bounds for files that give the tree none.
    void TraverseTree(const qlr::AAB& box, QuadTreeVisitor& visitor) const;
    // The shared full node of the tree in use, for the visitors that pass
    // it over.
    QuadTree::Node GetTreeFullNode() const;

    std::map<std::uint32_t, RoadEntry>& GetRoads() { return m_roads; }
    const std::map<std::uint32_t, RoadEntry>& GetRoads() const { return m_roads; }
    ClusterGraph* GetClusterGraph() const { return m_clusterGraph.get(); }

    // ---- Cluster entrances.
    // Builds the gate entry of one cluster for one layer (navigation type)
    // from the cluster's scratch record in the map, probing with the unit
    // (null: a query without a unit): each side not yet scanned whose
    // neighbour cluster exists is walked crossing by crossing (both cells
    // passable: open), every run of open crossings giving one gate at its
    // middle, recorded in both clusters' records; then the entry becomes the
    // no-gates marker without gates, the open marker when every side was
    // open along its whole length, else a record of the gates and which of
    // them reach each other inside the cluster. The caller holds the
    // cluster graph's lock.
    void BuildClusterEntrances(int cluster, int layer, const NavUnit* unit, std::map<int, ClusterScratch>& scratchMap);
    // Whether the grid has a path from one node to the other under the
    // request (a search run to its end on the caller).
    bool HasPath(int from, int to, const NavUnit* unit, const MoveRequest& request) const;
    // Whether every crossing of the cluster's border side (0 top, 1 right,
    // 2 bottom, 3 left) has both cells passable for the unit; false for a
    // side on the grid's edge.
    bool IsClusterSideOpen(int cluster, int side, const NavUnit* unit) const;

    // ---- Link reach: per sub-graph node linked into a cluster and per
    // layer, which of the cluster's gates (then its extra entrances) the
    // link cell reaches inside the cluster.
    // Fills the layer's reach bits of the linked node for the unit (only
    // for a cluster with gates or extra entrances).
    void BuildLinkReach(int farNode, int cell, const NavUnit* unit, int layer);
    // BuildLinkReach for the sub-graph's agent type, or for every template
    // unit of the template source when the sub-graph serves any type.
    void BuildLinkReachAll(int farNode, int cell);
    // 1 when the linked node reaches the entrance index, 0 when it does
    // not, -1 when no reach bits were built for the node and layer.
    int GetLinkReach(int farNode, int layer, int index) const;
    // The sub-graph nodes whose linked cell lies in the cluster.
    void LinksInCluster(int cluster, std::vector<int>& out) const;

    // The terrains whose highest height at a cell is its node's height (not
    // owned; the world keeps them).
    void SetTerrains(std::vector<const qlr::Terrain*> terrains) { m_terrains = std::move(terrains); }
    void SetWorker(std::unique_ptr<NavWorkerThread> worker);
    NavWorkerThread* GetWorker() const { return m_worker.get(); }

private:
    // The tree's type of the cell, looked up once after each change of the
    // tree and kept in m_cellTypes (the searches ask each cell many times);
    // LookUpTreeValue walks the tree every time.
    std::uint8_t TreeValueAt(int column, int row) const;
    std::uint8_t LookUpTreeValue(int column, int row) const;
    // The rectangle the tree's root covers.
    void TreeRect(qlr::Vector2& min, qlr::Vector2& max) const;
    int CellUnder(const qlr::Vector3& position) const;
    // FindNode's start cell: column and row clamped into [2, side - 2].
    int SearchStartCell(const qlr::Vector3& position) const;
    bool IsAcceptable(int nodeId, const NavUnit* unit, bool allLayers, bool dynamic, bool acceptUnblocked) const;
    // Lays the sizes out from bounds and cell size; false when they give no
    // grid that fits.
    static bool SizesFor(const qlr::AAB& bounds, float cellSize, unsigned& width, unsigned& height);
    // Cell j (0 to 31) of a cluster's border side (-1 off the grid).
    int ClusterSideCell(int cluster, int side, int j) const;
    bool IsCrossingOpen(int cell, int across, const NavUnit* unit) const;
    bool ReadGateTable(NavGraphReader& input, int version, unsigned layers, unsigned tiles,
                       std::vector<TileGateRecord>& table) const;

    // An overlay's record of one shape: its owner's serial, whether its
    // blocks stand in the overlay (the shape blocks), its cells ascending.
    struct ObstacleRecord {
        std::uint32_t owner = 0;
        bool applied = true;
        std::vector<int> cells;
    };
    using ObstacleKey = std::pair<int, std::uint32_t>;
    // Under the graph's lock: takes the record's standing blocks out of the
    // overlay and forgets it (and its owner's entry); false without one.
    bool DropObstacleRecordLocked(ObstacleLayer& layer, const ObstacleKey& key);
    // The work of AddObstacleNow and RemoveObstacleNow for a job's ticket
    // (0: no job), which an immediate removal since may have voided.
    int AddObstacleFor(const StampShape& shape, int overlayId, std::uint64_t ticket);
    int RemoveObstacleFor(const StampShape& shape, int overlayId, std::uint64_t ticket);
    bool IsVoidLocked(const ObstacleKey& key, std::uint64_t ticket) const;
    // Under the graph's lock: whether the layer's single block on the node
    // is a shape of the unit's own.
    bool IsOwnBlockLocked(int nodeId, int layerId, std::uint32_t unitSerial) const;
    bool IsBlockedForLocked(int nodeId, bool allLayers, const NavUnit* unit) const;
    // Logs the first use of an overlay id without an overlay.
    void ReportMissingOverlay(const char* what, int overlayId) const;

    float m_cellSize = 0.0f;
    float m_halfCellSize = 0.0f;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_tilesPerRow = 0;
    unsigned m_tileCount = 0;
    unsigned m_gateLayers = 0;
    // m_gateLayers x m_tileCount entries, layer by layer.
    std::vector<TileGateRecord> m_gateTable;
    std::unique_ptr<TypeQuadTree> m_nodeTree;
    std::unique_ptr<PackedTypeQuadTree> m_packedTree;
    // Row by row, the tree's type of each cell as last looked up
    // (kUnknownCellType where it was not yet); refilled once it is stale
    // (the tree or the grid changed). Under the graph's lock.
    static constexpr std::uint8_t kUnknownCellType = 0xff;
    mutable std::vector<std::uint8_t> m_cellTypes;
    mutable std::atomic<bool> m_cellTypesStale{true};
    std::map<std::uint32_t, RoadEntry> m_roads;
    std::unique_ptr<ClusterGraph> m_clusterGraph;
    std::vector<const qlr::Terrain*> m_terrains;
    std::unique_ptr<NavWorkerThread> m_worker;
    // Cell to sub-graph node and back (under the graph's lock).
    std::map<int, int> m_links;
    // The overlays' records by overlay id and shape serial, and the shapes
    // of each owner by overlay id and owner serial (under the graph's lock).
    std::map<ObstacleKey, ObstacleRecord> m_obstacles;
    std::map<ObstacleKey, std::vector<std::uint32_t>> m_ownedObstacles;
    mutable std::atomic<bool> m_missingOverlayLogged{false};
    std::atomic<const NavDynamicTest*> m_dynamicTest{nullptr};
    // The last ticket given to a queued obstacle job, and per overlay id and
    // shape serial the last ticket an immediate removal voided (under the
    // graph's lock).
    std::atomic<std::uint64_t> m_lastTicket{0};
    std::map<ObstacleKey, std::uint64_t> m_voidedTickets;
    // Sub-graph node -> reach bits per layer (null where none were built),
    // under the graph's lock.
    std::map<int, std::vector<std::unique_ptr<BitVector>>> m_linkReach;
    // The scratch-pool key of the searches HasPath borrows (drawn per graph).
    int m_searchKey;
};
