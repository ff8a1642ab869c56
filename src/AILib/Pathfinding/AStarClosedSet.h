// The expanded nodes of an A* search: which search node stands for a graph
// node, answered through the node pages. The set owns its nodes and gives
// them back to the allocator when cleared; it loses all its pages at every
// clear.
#pragma once

#include "AILib/Pathfinding/SearchPages.h"

class NavGraph;
struct SearchNode;

class AStarClosedSet {
public:
    // Nodes the set holds before it refuses more.
    static constexpr int kMaxNodes = 100000;

    AStarClosedSet() = default;
    ~AStarClosedSet();
    AStarClosedSet(const AStarClosedSet&) = delete;
    AStarClosedSet& operator=(const AStarClosedSet&) = delete;

    // Takes the page layout from the graph; frees every page.
    void SetGraph(const NavGraph* graph);
    // The node held for the id, or null; remembered for RemoveFound.
    SearchNode* Find(int id);
    // Takes the node last found out of the set (the caller owns it again).
    void RemoveFound();
    // False when the set already holds more than kMaxNodes nodes or the
    // node's page would exceed the page limit; the node is then not held.
    bool Insert(SearchNode* node);
    // Gives every node back to the allocator and frees every page.
    void Clear();
    int GetMemoryUsage() const { return 0; }

    int GetCount() const { return m_Count; }
    int GetPageCount() const { return m_Pages.GetPageCount(); }

private:
    SearchPages m_Pages;
    int m_Count = 0;
    int m_FoundId = -1;
};
