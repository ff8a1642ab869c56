// The bone hierarchy of one mesh model: node links, bone names and extern
// bone indices, the bind pose with its inverse transforms, and the walk that
// turns an animated instance's per-node keys into model-space transforms.
// A skeleton is filled by the model reader and shared by every instance of
// its model.
#pragma once
#include "common/qlr_bitfield.h"
#include "common/qlr_strings.h"
#include "math/qlr_matrix.h"

namespace qlr {

class Entity;
class MeshObjectAnimatedInstance;
struct AnimMovement;

// One per-node key of an instance and the float the blending code keeps
// with it.
struct NodeTarget {
    QKey key;
    float time = 0.0f;
};

// The inverse bind-pose transform of a node as three rows of four floats:
// row i gives output coordinate i from the three coefficients and the
// translation in the fourth column.
struct alignas(16) NInvTransform {
    float row[3][4];

    void SetIdentity()
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                row[i][j] = i == j ? 1.0f : 0.0f;
    }
    // From a row-vector transform (three axis rows and a translation row).
    void Set(const Matrix43& m)
    {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                row[i][j] = m.m[j][i];
            row[i][3] = m.m[3][i];
        }
    }
    Vector3 TransformPoint(const Vector3& p) const
    {
        return Vector3(row[0][0] * p.x + row[0][1] * p.y + row[0][2] * p.z + row[0][3],
                       row[1][0] * p.x + row[1][1] * p.y + row[1][2] * p.z + row[1][3],
                       row[2][0] * p.x + row[2][1] * p.y + row[2][2] * p.z + row[2][3]);
    }
};

class QLR_API Skeleton {
public:
    static constexpr uint MAX_NODES = 96;
    static constexpr uint MAX_BONES = 96;

    struct Node {
        int sibling;
        int child;
        const char* name;
        int externIndex;
    };

    Skeleton() { Init(); }
    ~Skeleton() { Free(); }
    // A skeleton owns its arrays: it is exchanged, never copied.
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    uint GetNumNodes() const { return m_iNumNodes; }
    int FindNode(CStr name) const;
    CStr GetNodeName(uint node) const { return node < m_iNumNodes && m_pNodes ? CStr(m_pNodes[node].name) : CStr(); }
    int GetNodeChildren(uint node) const { return m_pNodes[node].child; }
    int GetNodeSibling(uint node) const { return m_pNodes[node].sibling; }
    int ExternNodeIndex(uint node) const { return m_pNodes[node].externIndex; }
    int InternNodeIndex(uint bone) const
    {
        return m_pBoneToNode && bone < MAX_BONES ? m_pBoneToNode[bone] : -1;
    }
    const NInvTransform& GetNodeInverse(uint node) const { return m_pInverse[node]; }
    NInvTransform& GetNodeInverse(uint node) { return m_pInverse[node]; }
    // Copies the rest keys into the targets; their floats stay.
    void GetTPose(NodeTarget* targets) const;

    // Frees the arrays and makes n empty nodes with identity keys and
    // inverses and an empty bone map; when memory refuses them, no nodes.
    void AllocHierarchy(uint n);
    void Free();
    void Init();
    void Swap(Skeleton& other);

    // Writes the model-space transform of the start node and all of its
    // descendants from the instance's keys.
    void UpdateNodes(const MeshObjectAnimatedInstance* instance, const NodeTarget* keys, Matrix43* transforms,
                     const Matrix43& parent, uint start) const;

    // ---- playing an instance's animation slots
    // Advances the slots' frames by dt (firing hooks and end events),
    // samples them into the instance's keys with blending and fills the
    // movement of the layer node when asked. Answers the whole frame of the
    // first slot that sampled a channel, -1 when none did.
    int BumpAnim(Entity* entity, MeshObjectAnimatedInstance* instance, float dt, int unused,
                 AnimMovement* movement) const;
    // The same without writing keys.
    int BumpAnim2(Entity* entity, MeshObjectAnimatedInstance* instance, float dt, int unused,
                  AnimMovement* movement) const;
    // Samples the current frames of the bones in the mask into out (one per
    // node), nothing advanced.
    void Animate(const MeshObjectAnimatedInstance* instance, const BitField64<128>& mask, NodeTarget* out) const;
    // The node's key at the current frames.
    QKey Animate(const MeshObjectAnimatedInstance* instance, uint node) const;

    // What the model reader fills.
    Node& GetNode(uint node) { return m_pNodes[node]; }
    const Node& GetNode(uint node) const { return m_pNodes[node]; }
    QKey& GetRestKey(uint node) { return m_pRestKeys[node]; }
    const QKey& GetRestKey(uint node) const { return m_pRestKeys[node]; }
    // Maps the bone to the node and answers the node that held it before
    // (-1 when none).
    int MapBone(uint bone, uint node);
    int GetLayerNode() const { return m_iLayerNode; }
    void SetLayerNode(int node) { m_iLayerNode = node; }
    const BitField64<128>& GetBoneMask() const { return m_BoneMask; }
    const Vector3& GetReferencePoint() const { return m_vReference; }
    void SetReferencePoint(const Vector3& p) { m_vReference = p; }
    // The model-space bind pose of every node from the rest keys, and its
    // inverse into the inverse transforms. False, the inverses untouched,
    // when memory refuses the pose.
    bool ComputeInverseBindPose();

private:
    uint m_iNumNodes;
    Node* m_pNodes;
    QKey* m_pRestKeys;
    NInvTransform* m_pInverse;
    int* m_pBoneToNode;
    int m_iLayerNode;
    BitField64<128> m_BoneMask;
    Vector3 m_vReference;
};

} // namespace qlr
