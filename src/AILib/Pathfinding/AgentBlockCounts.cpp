#include "AILib/Pathfinding/AgentBlockCounts.h"

float AgentBlockCounts::GetFactor(int node) const
{
    const auto it = m_counts.find(node);
    return it == m_counts.end() ? 1.0f : -static_cast<float>(it->second);
}

void AgentBlockCounts::SetFactor(int node, float factor)
{
    if (factor <= 0.0f) {
        ++m_counts[node];
        return;
    }
    const auto it = m_counts.find(node);
    if (it == m_counts.end())
        return;
    if (--it->second <= 0)
        m_counts.erase(it);
}

void AgentBlockCounts::CopyTo(AgentOverlay& target) const
{
    if (auto* counts = dynamic_cast<AgentBlockCounts*>(&target))
        counts->m_counts = m_counts;
}

int AgentBlockCounts::GetBlockCount(int node) const
{
    const auto it = m_counts.find(node);
    return it == m_counts.end() ? 0 : it->second;
}
