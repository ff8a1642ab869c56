// Animation graphs: the allowed transitions between the anim-IDs of one
// animation-set definition (one node per anim-ID, directed edges with the
// playback parameters of the transition), with the layout an editing tool
// keeps. Read from and written to the XML file of the graph's name.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memoryallocator.h"
#include "resources/qlr_vobjectresource.h"

namespace qlr {

class AnimsetDef;
class AnimGraphEdge;

class QLR_API AnimGraphNode {
public:
    QLR_SMALLBLOCK_OPERATORS
    using EdgeSet = Set<Pair<uint, AnimGraphEdge*>>;

    explicit AnimGraphNode(uint animDefIndex) : m_iAnimDefIndex(animDefIndex) {}
    // Edges are linked by pointer into their graph: a copy would share them.
    AnimGraphNode(const AnimGraphNode&) = delete;
    AnimGraphNode& operator=(const AnimGraphNode&) = delete;

    const EdgeSet& GetInputEdges() const { return m_Inputs; }
    const EdgeSet& GetOutputEdges() const { return m_Outputs; }
    uint GetAnimDefIndex() const { return m_iAnimDefIndex; }
    float GetGraphPosX() const { return m_fX; }
    float GetGraphPosY() const { return m_fY; }
    void SetGraphPos(float x, float y)
    {
        m_fX = x;
        m_fY = y;
    }
    // The output edge to that node's index, or null.
    AnimGraphEdge* GetEdgeTo(const AnimGraphNode* node) const;
    // The input edge from that node's index, or null.
    AnimGraphEdge* GetEdgeFrom(const AnimGraphNode* node) const;

private:
    friend class AnimGraph;
    bool LinkInputEdge(AnimGraphEdge* edge);
    bool LinkOutputEdge(AnimGraphEdge* edge);
    bool UnlinkInputEdge(AnimGraphEdge* edge);
    bool UnlinkOutputEdge(AnimGraphEdge* edge);

    EdgeSet m_Inputs;  // keyed by the source's anim-ID index
    EdgeSet m_Outputs; // keyed by the destination's anim-ID index
    uint m_iAnimDefIndex;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
};

class QLR_API AnimGraphEdge {
public:
    QLR_SMALLBLOCK_OPERATORS
    struct AnimParms {
        float blendIn = -1.0f;
        float blendOut = -1.0f;
        float fps = -1.0f;
    };

    AnimGraphEdge(AnimGraphNode* src, AnimGraphNode* dst) : m_pSrc(src), m_pDst(dst) {}
    AnimGraphEdge(const AnimGraphEdge&) = delete;
    AnimGraphEdge& operator=(const AnimGraphEdge&) = delete;

    AnimGraphNode* GetSrc() const { return m_pSrc; }
    AnimGraphNode* GetDst() const { return m_pDst; }
    const AnimParms& GetParms() const { return m_Parms; }
    void SetFPS(float fps) { m_Parms.fps = fps; }
    void SetBlendIn(float time) { m_Parms.blendIn = time; }
    void SetBlendOut(float time) { m_Parms.blendOut = time; }

private:
    AnimGraphNode* m_pSrc;
    AnimGraphNode* m_pDst;
    AnimParms m_Parms;
};

class QLR_API AnimGraph : public VObjectResource {
public:
    QLR_MEMORY_OPERATORS

    AnimGraph() = default;
    // Takes its own reference on the definition and makes one node per
    // anim-ID, in index order.
    explicit AnimGraph(AnimsetDef* def);
    // Nodes and edges are owned records: a copy would free them twice.
    AnimGraph(const AnimGraph&) = delete;
    AnimGraph& operator=(const AnimGraph&) = delete;
    ~AnimGraph() override;

    AnimGraphNode* CreateNode(uint animDefIndex) { return new AnimGraphNode(animDefIndex); }
    void DestroyNode(AnimGraphNode* node) { delete node; }
    // Appends the node; answers whether its name was registered (not when
    // a node of that name, ignoring case, already is).
    bool AddNode(AnimGraphNode* node);
    // Unregisters the node and takes it from the list; neither frees it nor
    // touches its edges.
    bool RemoveNode(AnimGraphNode* node);
    AnimGraphNode* FindNode(const char* name) const;
    AnimGraphNode* GetNode(uint position) const { return m_Nodes[position]; }
    const char* GetNodeName(const AnimGraphNode* node) const;

    AnimGraphEdge* CreateEdge(AnimGraphNode* src, AnimGraphNode* dst) { return new AnimGraphEdge(src, dst); }
    void DestroyEdge(AnimGraphEdge* edge) { delete edge; }
    // Links the edge into both nodes and appends it; false when a link is
    // refused (an edge between that pair already exists).
    bool AddEdge(AnimGraphEdge* edge);
    // Unlinks the edge (by key) and takes it from the list; false when it
    // was not listed. Does not free it.
    bool RemoveEdge(AnimGraphEdge* edge);
    AnimGraphEdge* GetEdge(uint i, uint j) const;
    AnimGraphEdge* GetEdge(const AnimGraphNode* a, const AnimGraphNode* b) const;

    AnimsetDef* GetAnimsetDef() const { return m_pDef; }
    const Array<AnimGraphNode*>& GetNodes() const { return m_Nodes; }
    const Array<AnimGraphEdge*>& GetEdges() const { return m_Edges; }
    float GetViewPosX() const { return m_fViewX; }
    float GetViewPosY() const { return m_fViewY; }
    uint GetZoomLevel() const { return m_iZoom; }
    void SetViewPos(float x, float y)
    {
        m_fViewX = x;
        m_fViewY = y;
    }
    void SetZoomLevel(uint level) { m_iZoom = level; }

    // Destroys all edges, then all nodes.
    void Clear();
    // Rebuilds the graph from the file of its name; false on a missing or
    // unreadable file, an unknown definition, or a node or edge naming
    // anim-IDs the definition lacks.
    bool Load();
    using VObjectResource::Load;
    // Writes the graph to the file of its name; false when it cannot be
    // opened.
    bool Save() const;

private:
    void DestroyEdges();
    void DestroyNodes();
    void CreateNodes();
    void SetDef(AnimsetDef* def); // takes over the caller's reference

    AnimsetDef* m_pDef = nullptr; // counted
    HashMap<CStr, AnimGraphNode*, HashTraitsI> m_NodeMap;
    Array<AnimGraphNode*> m_Nodes;
    Array<AnimGraphEdge*> m_Edges;
    float m_fViewX = 0.0f;
    float m_fViewY = 0.0f;
    uint m_iZoom = 5;
};

} // namespace qlr
