// An agent overlay of one bit per own node of a graph: set (open, factor
// 1.0) or clear (closed, factor 0.0). Every bit is set when it is made.
// Nodes outside the mask read as closed and ignore writes.
#pragma once

#include "AILib/Pathfinding/AgentOverlay.h"
#include "AILib/Pathfinding/BitVector.h"

class AgentNodeMask : public AgentOverlay {
public:
    explicit AgentNodeMask(int nodeCount);

    float GetFactor(int node) const override;
    // Opens the node for a factor above 0, closes it otherwise.
    void SetFactor(int node, float factor) override;
    // A mask has nothing to hand on.
    void CopyTo(AgentOverlay&) const override {}

    int GetNodeCount() const { return m_bits.GetBitCount(); }

private:
    BitVector m_bits;
};
