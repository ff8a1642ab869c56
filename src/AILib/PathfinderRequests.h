// The AI's path request manager over the pathfinder's search slots: a
// request is a slot search on the graph that the unit's movement class
// selects (the first level-0 graph of the pathfinder's registry for it),
// run on the "Pathfinder" thread and polled by its caller; a segment is
// refined, and a way's length measured, by a search run to its end on the
// caller's thread. A unit without a profile, and the bounds test, take the
// manager's own movement class. Each slot search is told in the log: the
// graph, its ends and, once it has ended, its points and how often it was
// polled before.
//
// Threads: every operation is called on the main thread.
#pragma once

#include <array>
#include <vector>

#include "AILib/Pathfinding/PathRequestManager.h"
#include "math/qlr_vector.h"

class NavGraph;
class NavUnit;
class Pathfinder;
struct MoveRequest;

class PathfinderRequests : public PathRequestManager {
public:
    // pathfinder: not owned, outlives the manager (null: no search can be
    // made); movementClass: the class of units without a profile.
    PathfinderRequests(Pathfinder* pathfinder, int movementClass);
    ~PathfinderRequests() override;
    PathfinderRequests(const PathfinderRequests&) = delete;
    PathfinderRequests& operator=(const PathfinderRequests&) = delete;

    int RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                    const MoveRequest& request) override;
    bool IsDone(int id) const override;
    std::vector<qlr::Vector3> GetPathPoints(int id) const override;
    void Release(int id) override;
    void Cancel(int id) override;
    std::vector<qlr::Vector3> RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                            const NavUnit* unit) const override;
    bool IsInsideGraph(const qlr::Vector3& position) const override;

    // The way from a to b for the unit searched at once: its points (a
    // first, b last; both alone when the straight way is free), empty when
    // either end has no node or no way joins them.
    std::vector<qlr::Vector3> SearchNow(const qlr::Vector3& a, const qlr::Vector3& b, const NavUnit* unit) const;
    // The length of SearchNow's way in the x-y plane; -1 without one.
    float GetPathLength(const qlr::Vector3& a, const qlr::Vector3& b, const NavUnit* unit) const;
    // Whether the unit may be at the point: the graph has a node for it
    // under the point itself (true without a graph to ask).
    bool IsOpenAt(const qlr::Vector3& point, const NavUnit* unit) const;
    // The graph searched for the unit (null: none).
    NavGraph* GetGraphFor(const NavUnit* unit) const;

private:
    Pathfinder* m_pathfinder;
    int m_movementClass;
    // Per slot: the polls of this manager's search before it ended (-1: no
    // search of this manager's), and whether its end was told.
    mutable std::array<int, 32> m_polls;
    mutable std::array<bool, 32> m_told;
};
