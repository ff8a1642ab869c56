// The expanded nodes of an A* search: which record stands for a graph node,
// answered through the node pages the set shares with the open set. The
// set loses all its records and pages at every clear.
#pragma once

#include "AILib/Pathfinding/SearchPages.h"

class NavGraph;

class AStarClosedSet {
public:
    // Nodes the set holds before it refuses more.
    static constexpr int kMaxNodes = 100000;

    explicit AStarClosedSet(SearchPages& pages) : m_Pages(pages) {}
    AStarClosedSet(const AStarClosedSet&) = delete;
    AStarClosedSet& operator=(const AStarClosedSet&) = delete;

    // Empties the set and gives the graph to the pages, which frees every
    // page (the open set's too).
    void SetGraph(const NavGraph* graph);
    // The node held for the id, or null; remembered for RemoveFound.
    SearchNode* Find(int id);
    // Takes the node last found out of the set (it is then in no set).
    void RemoveFound();
    // Takes a node the set holds out of it.
    void Remove(SearchNode& node)
    {
        node.tag = 0;
        --m_Count;
    }
    // Takes the record (one of the pages' records, in no set) into the
    // set. False when the set already holds more than kMaxNodes nodes or
    // the node's page would exceed the page limit; the node is then not
    // held.
    bool Insert(SearchNode* node);
    // The same with the record's page at hand.
    bool Insert(SearchNode* node, SearchPages::Page& page)
    {
        if (m_Count > kMaxNodes || !m_Pages.UseForClosed(page))
            return false;
        node->tag = m_Pages.GetClosedTag();
        ++m_Count;
        return true;
    }
    // Lets go of every node and page.
    void Clear();
    int GetMemoryUsage() const { return 0; }

    int GetCount() const { return m_Count; }
    // Pages the set holds.
    int GetPageCount() const { return m_Pages.GetClosedPageCount(); }

private:
    SearchPages& m_Pages;
    int m_Count = 0;
    int m_FoundId = -1;
};
