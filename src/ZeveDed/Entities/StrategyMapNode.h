// A node of the strategic map's graph: an island (kind 1) or a dock point
// (kind 2). The map keeps its own record of the node in the node link.
#pragma once

namespace game {

class StrategyMapNode {
public:
    static constexpr int IslandNode = 1;
    static constexpr int DockNode = 2;

    virtual ~StrategyMapNode() = default;
    virtual int GetNodeKind() const = 0;
    virtual void* GetNodeLink() const = 0;
    virtual void SetNodeLink(void* link) = 0;
    // The node's dock record; none for a node that is no dock record.
    virtual void* GetDockRecord() const = 0;
};

} // namespace game
