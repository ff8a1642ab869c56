// The A* search over a navigation graph. Each Step takes the node of lowest
// f off the open set and expands it, so a search can be spread over many
// time slices of the navigation worker or run to its end at once. Start,
// Step and SetGraph hold the search's own lock, so the owner's thread may
// restart or re-target a search while the worker steps it.
#pragma once

#include <cstdint>
#include <mutex>

#include "AILib/Pathfinding/AStarClosedSet.h"
#include "AILib/Pathfinding/AStarOpenSet.h"
#include "AILib/Pathfinding/PathSearch.h"
#include "AILib/Pathfinding/SearchPages.h"

class AStarSearch : public PathSearch {
public:
    explicit AStarSearch(JobScheduler* scheduler = nullptr);
    ~AStarSearch() override;

    bool Step() override;
    bool Start(int requestId, const MoveRequest* request, const NodeRef* start, const NodeRef* goal, NavGraph* graph,
               NavUnit* unit) override;
    void SetGraph(NavGraph* graph) override;
    int GetMemoryUsage() const override;
    // Start again with the stored request, ends, graph and unit.
    bool Restart();

    // Nodes taken off the open list since the last start.
    std::int64_t GetExpansions() const { return m_Expansions; }
    const AStarOpenSet& GetOpenSet() const { return m_Open; }
    const AStarClosedSet& GetClosedSet() const { return m_Closed; }
    const SearchPages& GetPages() const { return m_Pages; }

protected:
    // Steps under one hold of the lock for a run of steps, let go between
    // runs so that the owner's thread can restart or re-target the search.
    bool StepWithinSlice() override;

private:
    // Steps the search taken by a run under one hold of the lock at most.
    static constexpr int kStepsPerHold = 64;

    bool StepLocked();
    // Offers the link's target the way through cur (g of cur given); false
    // when the search must end (a target outside the graph, a refused
    // insert).
    bool Relax(SearchNode* cur, float curG, const NeighbourLink& link, const SearchPages::Slot& slot,
               std::uint32_t openTag, std::uint32_t closedTag);
    bool StartLocked(int requestId, const MoveRequest* request, const NodeRef* start, const NodeRef* goal,
                     NavGraph* graph, NavUnit* unit);
    float Estimate(const NodeRef& from) const;
    void ApplyThreats(int count);
    void BuildPath(const SearchNode* goal);

    // The node records of both sets (built before them, gone after them).
    SearchPages m_Pages;
    AStarOpenSet m_Open{m_Pages};
    AStarClosedSet m_Closed{m_Pages};
    float m_HeuristicWeight = 1.0f;
    std::int64_t m_Expansions = 0;
    std::recursive_mutex m_Lock;
};
