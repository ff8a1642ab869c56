// One search slot of the pathfinder: the A* search between two nodes of a
// graph that it runs, who asked for it, and where it stands. The search
// object is made on the slot's first use and kept for the next ones.
// Guarded by the pathfinder's slot lock.
#pragma once

#include <memory>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NodeRef.h"
#include "math/qlr_vector.h"

class AStarSearch;
class NavGraph;
class NavPath;
class NavUnit;
class Object;

class SearchSlot {
public:
    enum State {
        kFree = 0,
        kSearching = 1,
        kFoundNodes = 4,
        kFoundNothing = 5,
        // Cancelled; waits for the search queue to drop the search.
        kCancelled = 7,
    };

    SearchSlot();
    ~SearchSlot();
    SearchSlot(const SearchSlot&) = delete;
    SearchSlot& operator=(const SearchSlot&) = delete;

    // Free, and its search (when it has one) not queued or running.
    bool IsUsable() const;
    // Back to free: no requester or agent, the search idle.
    void Free();

    int state = kFree;
    qlr::Vector3 from = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 to = qlr::Vector3(0.0f, 0.0f, 0.0f);
    NodeRef startNode;
    NodeRef endNode;
    NavGraph* graph = nullptr;
    MoveRequest request;
    // The path that wants the result delivered (null: polled).
    NavPath* requester = nullptr;
    Object* agent = nullptr;
    // The unit the search runs for: the agent, or a navigation unit that
    // is no AI object (which outlives its searches).
    NavUnit* unit = nullptr;
    std::unique_ptr<AStarSearch> search;
};
