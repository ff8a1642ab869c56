#include "AILib/Pathfinding/AgentNodeMask.h"

AgentNodeMask::AgentNodeMask(int nodeCount)
{
    m_bits.Resize(nodeCount);
    for (int i = 0; i < m_bits.GetBitCount(); ++i)
        m_bits.Set(i);
}

float AgentNodeMask::GetFactor(int node) const
{
    return m_bits.Get(node) ? 1.0f : 0.0f;
}

void AgentNodeMask::SetFactor(int node, float factor)
{
    m_bits.Set(node, factor > 0.0f);
}
