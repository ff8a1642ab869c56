#include "AILib/Pathfinding/AStarClosedSet.h"

void AStarClosedSet::SetGraph(const NavGraph* graph)
{
    m_Count = 0;
    m_FoundId = -1;
    m_Pages.SetGraph(graph);
}

SearchNode* AStarClosedSet::Find(int id)
{
    SearchNode* node = m_Pages.Peek(id);
    if (!node || !m_Pages.IsClosed(*node))
        return nullptr;
    m_FoundId = id;
    return node;
}

void AStarClosedSet::RemoveFound()
{
    SearchNode* node = m_FoundId < 0 ? nullptr : m_Pages.Peek(m_FoundId);
    if (!node || !m_Pages.IsClosed(*node))
        return;
    Remove(*node);
    m_FoundId = -1;
}

bool AStarClosedSet::Insert(SearchNode* node)
{
    SearchPages::Page* page = m_Pages.PageOf(*node);
    return page && Insert(node, *page);
}

void AStarClosedSet::Clear()
{
    m_Pages.ReleaseClosed();
    m_Count = 0;
    m_FoundId = -1;
}
