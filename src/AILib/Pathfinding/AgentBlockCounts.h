// An agent overlay that counts the blocks on each node: every obstacle that
// blocks a node adds one, every removal takes one away, and a node is open
// again when its count falls to 0.
#pragma once

#include <map>

#include "AILib/Pathfinding/AgentOverlay.h"

class AgentBlockCounts : public AgentOverlay {
public:
    // 1.0 for a node without blocks, else minus its block count.
    float GetFactor(int node) const override;
    // A factor not above 0 adds a block; above 0 removes one (nothing for a
    // node without blocks).
    void SetFactor(int node, float factor) override;
    // The target, when it counts blocks too, takes a copy of the counts.
    void CopyTo(AgentOverlay& target) const override;

    int GetBlockCount(int node) const;
    bool IsEmpty() const { return m_counts.empty(); }

private:
    std::map<int, int> m_counts;
};
