// One agent's overlay of node costs over a graph's own nodes: what dynamic
// obstacles block for that kind of agent without touching the shared graph.
// A factor above 0 lets the agent pass the node; 0 or below does not. The
// graph that holds an overlay owns it.
#pragma once

class AgentOverlay {
public:
    virtual ~AgentOverlay() = default;
    virtual float GetFactor(int node) const = 0;
    virtual void SetFactor(int node, float factor) = 0;
    // Copies this overlay's state into an overlay of the same kind.
    virtual void CopyTo(AgentOverlay& target) const = 0;
};
