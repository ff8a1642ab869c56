#include "AILib/Pathfinding/ObstacleLayer.h"

#include <atomic>
#include <cstddef>

ObstacleLayer::ObstacleLayer(int nodeCount) : m_costs(nodeCount > 0 ? static_cast<size_t>(nodeCount) : 0, kNormal) {}

float ObstacleLayer::GetCost(int node) const
{
    if (node < 0 || node >= GetNodeCount())
        return kNormal;
    return std::atomic_ref<float>(m_costs[static_cast<size_t>(node)]).load(std::memory_order_relaxed);
}

void ObstacleLayer::SetCost(int node, float cost)
{
    if (node < 0 || node >= GetNodeCount())
        return;
    std::atomic_ref<float>(m_costs[static_cast<size_t>(node)]).store(cost, std::memory_order_relaxed);
}

void ObstacleLayer::AddBlock(int node)
{
    const float cost = GetCost(node);
    SetCost(node, cost > 0.0f ? kBlocked : cost - 1.0f);
}

void ObstacleLayer::RemoveBlock(int node)
{
    const float cost = GetCost(node);
    if (cost > 0.0f)
        return;
    SetCost(node, cost > -2.0f ? kNormal : cost + 1.0f);
}
