// The AI's path request manager as its callers see it: asynchronous path
// searches between two action-world positions on the navigation graph, run
// on the navigation worker and polled by their callers, the refinement of a
// straight segment into graph points, and the graph's bounds test. The AI
// implements it and the game's set-up chooses it; without one no search
// can be made.
//
// Threads: every operation is called on the main thread; the searches
// themselves run on the worker.
#pragma once

#include <vector>

#include "math/qlr_vector.h"

class NavUnit;
struct MoveRequest;

class PathRequestManager {
public:
    // Answers of RequestPath besides a request id.
    static constexpr int kStraightLineFree = -2;
    static constexpr int kNoPath = -1;

    virtual ~PathRequestManager() = default;

    // The one in use; null while none is chosen.
    static PathRequestManager* Get() { return Chosen(); }
    // The game's set-up; tests choose their own.
    static void Choose(PathRequestManager* manager) { Chosen() = manager; }

    // A search from `from` to `to` for the unit: kStraightLineFree when the
    // straight way is clear (no search is made), kNoPath when no path can
    // be searched (no graph, no free slot, an end off the graph), else the
    // id of the running search, which stays taken until Release or Cancel.
    virtual int RequestPath(const qlr::Vector3& from, const qlr::Vector3& to, NavUnit* unit,
                            const MoveRequest& request) = 0;
    // True once the search of the id has ended (found or not); false for an
    // id that is not taken.
    virtual bool IsDone(int id) const = 0;
    // The ended search's points in action-world positions, start first;
    // empty when no path was found or the search has not ended.
    virtual std::vector<qlr::Vector3> GetPathPoints(int id) const = 0;
    // Frees the id of an ended search.
    virtual void Release(int id) = 0;
    // Stops the search of the id (running or ended) and frees the id.
    virtual void Cancel(int id) = 0;
    // The straight segment from a to b as points on the graph for the unit
    // (a first); empty when the graph cannot refine it.
    virtual std::vector<qlr::Vector3> RefineSegment(const qlr::Vector3& a, const qlr::Vector3& b,
                                                    const NavUnit* unit) const = 0;
    // Whether the position lies within the graph's bounds (false without a
    // graph).
    virtual bool IsInsideGraph(const qlr::Vector3& position) const = 0;

private:
    static PathRequestManager*& Chosen()
    {
        static PathRequestManager* chosen = nullptr;
        return chosen;
    }
};
