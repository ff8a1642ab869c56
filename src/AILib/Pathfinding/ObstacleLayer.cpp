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
