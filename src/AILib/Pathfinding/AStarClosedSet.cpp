#include "AILib/Pathfinding/AStarClosedSet.h"

#include "AILib/Pathfinding/SearchNode.h"

AStarClosedSet::~AStarClosedSet()
{
    Clear();
}

void AStarClosedSet::SetGraph(const NavGraph* graph)
{
    Clear();
    m_Pages.SetGraph(graph);
}

SearchNode* AStarClosedSet::Find(int id)
{
    SearchNode* node = m_Pages.Get(id);
    if (node)
        m_FoundId = id;
    return node;
}

void AStarClosedSet::RemoveFound()
{
    if (m_FoundId < 0 || !m_Pages.Get(m_FoundId))
        return;
    m_Pages.Remove(m_FoundId);
    --m_Count;
    m_FoundId = -1;
}

bool AStarClosedSet::Insert(SearchNode* node)
{
    if (m_Count > kMaxNodes)
        return false;
    if (!m_Pages.Put(node->node.nodeId, node, 0.0))
        return false;
    ++m_Count;
    return true;
}

void AStarClosedSet::Clear()
{
    m_Pages.ForEachNode([](SearchNode* node) { SearchNode::Destroy(node); });
    m_Pages.FreeAll();
    m_Count = 0;
    m_FoundId = -1;
}
