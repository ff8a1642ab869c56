// A named obstacle layer of a graph: one cost per node, 1.0 (normal) when
// made, -1.0 where an obstacle was stamped into it. A layer may also count
// the obstacles on a node (AddBlock, RemoveBlock): its cost is then minus
// the count, and 1.0 again once the last one is gone. Costs may be read on
// one thread while another stamps or removes; nodes outside the layer read
// as 1.0 and ignore writes.
#pragma once

#include <vector>

class ObstacleLayer {
public:
    static constexpr float kNormal = 1.0f;
    static constexpr float kBlocked = -1.0f;

    explicit ObstacleLayer(int nodeCount);

    int GetNodeCount() const { return static_cast<int>(m_costs.size()); }
    float GetCost(int node) const;
    void SetCost(int node, float cost);
    // One obstacle more on the node: 1.0 becomes -1.0, -n becomes -(n + 1).
    // The writers of one layer are serialised by its graph.
    void AddBlock(int node);
    // One obstacle less: -1.0 (or any cost above -2) becomes 1.0, -n
    // becomes -(n - 1); nothing on a node without a block.
    void RemoveBlock(int node);

private:
    // Mutable for the atomic reads of a const layer.
    mutable std::vector<float> m_costs;
};
