// The AI's navigation graphs by level (four levels): loaded from a world's
// navigation graph file and added by the AI set-up. A graph that overlaps a
// graph already on its level joins that one as a sub-graph; another goes to
// the front of the level. The front graph of level 0 is the main graph; the
// query graph, which point queries snap to, is the graph at the end of
// level 0 (the first one placed there). The registry owns its graphs.
//
// Navigation graph file: an IFF container whose form type "NV05" marks a
// version-5 file (its "HEAD" holds no version). "HEAD": [Int32 version,]
// Int32 highest level index; then per level, in order, a "LVL\0" hunk: Int32
// graph count, that many "GRPH" hunks (Int32 kind 0 grid, 1 terrain grid,
// 3 quad tree, then the graph's body). Every hunk is read to its exact end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/NavGraph.h"

namespace qlr {
class BaseWorld;
class CInputStream;
} // namespace qlr

class NavGraphRegistry {
public:
    static constexpr int kLevelCount = 4;
    static constexpr int kCurrentVersion = NavGraph::kFileVersion;

    NavGraphRegistry();
    ~NavGraphRegistry();
    NavGraphRegistry(const NavGraphRegistry&) = delete;
    NavGraphRegistry& operator=(const NavGraphRegistry&) = delete;

    // Reads a navigation graph file into the registry (terrain grids find
    // their terrains in the world; null: none do). A file of another version
    // than the current one is read with a warning. False, with the reason
    // logged and kept (GetError), when the file does not open or its frame
    // or a graph body is not sound; graphs added before the failure stay.
    // A file that ends early at a hunk boundary keeps what was read.
    bool Load(const char* path, const qlr::BaseWorld* world = nullptr);
    // The same from a stream (closed at the end); the name is the path the
    // messages give.
    bool Load(qlr::CInputStream& stream, const char* name, const qlr::BaseWorld* world = nullptr);
    const std::string& GetError() const { return m_error; }

    // Places a graph on a level (0 to 3): true when the registry took it
    // (graph is then empty); false, the graph left with the caller, for
    // another level or when the overlapping graph it was to join refused it.
    bool Add(const char* name, std::unique_ptr<NavGraph>& graph, int level);
    // The item-th graph of the level; null outside the levels in use or the
    // level's list.
    NavGraph* GetGraph(int item, int level) const;
    int GetGraphCount(int level) const;
    // The highest level in use; -1 when empty.
    int GetMaxLevel() const { return m_maxLevel; }

    // Two passes of Update over every graph.
    void UpdateAll();
    // Stops the worker threads of the graphs that have them.
    void StopAllWorkers();
    // Stamps the shape for the agent into every level-0 graph whose bounds
    // overlap the shape's, and takes it out of every level-0 graph; a graph
    // with a worker thread queues the change there (NavGraph::PostObstacle),
    // its job holding the shape, unless the removal is immediate.
    void AddObstacle(const std::shared_ptr<const StampShape>& shape, int agentId);
    void RemoveObstacle(const std::shared_ptr<const StampShape>& shape, int agentId, bool immediate = false);
    // Switches the shape's blocks for the agent off or back on in every
    // level-0 graph (the graphs that record the shape's cells act).
    void SetObstacleBlocking(StampShape& shape, int agentId, bool blocking);

    // The query graph's node position for the point (a negative height is
    // searched at 0; sub-graphs are tried). The point itself when it lies
    // outside the query graph's bounds, or when the node found belongs to a
    // path-mesh sub-graph; (0, 0, 0) when level 0 is empty or no node is
    // found.
    qlr::Vector3 Query(const qlr::Vector3& point, float radius, float heightTolerance, bool acceptUnblocked,
                       const NavUnit* agent, const MoveRequest& request) const;
    // Whether both ends snap to a node: the target within the radius, the
    // start within a tenth of it, accepting any cell that is not blocked.
    bool CanReach(const qlr::Vector3& from, const qlr::Vector3& to, float radius, float heightTolerance,
                  const NavUnit* agent) const;

private:
    bool Fail(const char* name, const std::string& what);

    std::vector<std::unique_ptr<NavGraph>> m_levels[kLevelCount];
    int m_maxLevel = -1;
    std::string m_error;
};
