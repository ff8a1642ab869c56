#include "models/qlr_skeleton.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/qlr_memory.h"
#include "models/qlr_meshanimatedinstance.h"

namespace qlr {

namespace {

template <class T> T* AllocAligned(uint n)
{
    return static_cast<T*>(MemoryManager::Alloc16(n * sizeof(T)));
}

// T = E x T, E acting in the node's own space.
inline void ApplyLocal(Matrix43& t, const Matrix43& e) { t = e * t; }

// The rotation rows of T turned by E's rotation; T's translation stays.
inline void ApplyGlobal(Matrix43& t, const Matrix43& e)
{
    for (int i = 0; i < 3; ++i)
        t.m[i] = e.TransformVector(t.m[i]);
}

// The rotation rows of a key's quaternion.
struct KeyRotation {
    float r[3][3];

    explicit KeyRotation(const Quaternion& q)
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        const float x2 = x + x, y2 = y + y, z2 = z + z;
        const float xx = x * x2, yy = y * y2, zz = z * z2;
        const float xy = x * y2, xz = x * z2, yz = y * z2;
        const float wx = w * x2, wy = w * y2, wz = w * z2;
        r[0][0] = 1.0f - (yy + zz);
        r[0][1] = xy + wz;
        r[0][2] = xz - wy;
        r[1][0] = xy - wz;
        r[1][1] = 1.0f - (xx + zz);
        r[1][2] = yz + wx;
        r[2][0] = xz + wy;
        r[2][1] = yz - wx;
        r[2][2] = 1.0f - (xx + yy);
    }
};

// T = R(key) x P with the key's translation carried through P: the rows of
// the key's rotation matrix weigh P's axis rows, and the translation is a
// point under P. The same as Matrix43::FromQKey(key) * p without the
// intermediate matrix.
#if defined(__SSE2__)
// A transform's four rows in registers (the fourth lane means nothing), so
// that a parent hands its transform to its first child without a reload.
struct Rows {
    __m128 row[4];
};

// The twelve floats of a transform as three loads, unpacked into rows.
inline Rows LoadRows(const Matrix43& m)
{
    const float* src = &m.m[0].x;
    const __m128 a = _mm_loadu_ps(src);     // r0x r0y r0z r1x
    const __m128 b = _mm_loadu_ps(src + 4); // r1y r1z r2x r2y
    const __m128 c = _mm_loadu_ps(src + 8); // r2z r3x r3y r3z
    const __m128 r1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 3, 3));
    return Rows{{a, _mm_shuffle_ps(r1, b, _MM_SHUFFLE(1, 1, 2, 0)), _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 0, 3, 2)),
                 _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 2, 1))}};
}

// The rows packed back into three stores that do not overlap.
inline void StoreRows(const Rows& rows, Matrix43& t)
{
    const __m128* r = rows.row;
    const __m128 ab = _mm_shuffle_ps(r[0], r[1], _MM_SHUFFLE(0, 0, 2, 2)); // r0z r0z r1x r1x
    const __m128 cd = _mm_shuffle_ps(r[2], r[3], _MM_SHUFFLE(0, 0, 2, 2)); // r2z r2z r3x r3x
    float* dst = &t.m[0].x;
    _mm_storeu_ps(dst, _mm_shuffle_ps(r[0], ab, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(dst + 4, _mm_shuffle_ps(r[1], r[2], _MM_SHUFFLE(1, 0, 2, 1)));
    _mm_storeu_ps(dst + 8, _mm_shuffle_ps(cd, r[3], _MM_SHUFFLE(2, 1, 2, 0)));
}

inline Rows ComposeKey(const QKey& key, const Rows& p)
{
    const KeyRotation k(key.rotation);
    const Vector3& o = key.translation;
    Rows t;
    for (int i = 0; i < 3; ++i)
        t.row[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(k.r[i][0]), p.row[0]),
                                         _mm_mul_ps(_mm_set1_ps(k.r[i][1]), p.row[1])),
                              _mm_mul_ps(_mm_set1_ps(k.r[i][2]), p.row[2]));
    t.row[3] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(o.x), p.row[0]),
                                                _mm_mul_ps(_mm_set1_ps(o.y), p.row[1])),
                                     _mm_mul_ps(_mm_set1_ps(o.z), p.row[2])),
                          p.row[3]);
    return t;
}
#else
struct Rows {
    Matrix43 m;
};

inline Rows LoadRows(const Matrix43& m)
{
    return Rows{m};
}

inline void StoreRows(const Rows& rows, Matrix43& t)
{
    t = rows.m;
}

inline Rows ComposeKey(const QKey& key, const Rows& parent)
{
    const KeyRotation k(key.rotation);
    const Matrix43& p = parent.m;
    const Vector3& o = key.translation;
    Rows t;
    for (int i = 0; i < 3; ++i)
        t.m.m[i] = p.m[0] * k.r[i][0] + p.m[1] * k.r[i][1] + p.m[2] * k.r[i][2];
    t.m.m[3] = p.m[0] * o.x + p.m[1] * o.y + p.m[2] * o.z + p.m[3];
    return t;
}
#endif

} // namespace

void Skeleton::Init()
{
    m_iNumNodes = 0;
    m_pNodes = nullptr;
    m_pRestKeys = nullptr;
    m_pInverse = nullptr;
    m_pBoneToNode = nullptr;
    m_iLayerNode = -1;
    m_BoneMask = BitField64<128>();
    m_vReference = Vector3(0.0f, 0.0f, 0.0f);
}

void Skeleton::Free()
{
    // The memory manager takes no null blocks.
    if (m_pNodes)
        MemoryManager::Free(m_pNodes);
    if (m_pRestKeys)
        MemoryManager::Free16(m_pRestKeys);
    if (m_pInverse)
        MemoryManager::Free16(m_pInverse);
    if (m_pBoneToNode)
        MemoryManager::Free(m_pBoneToNode);
    m_pNodes = nullptr;
    m_pRestKeys = nullptr;
    m_pInverse = nullptr;
    m_pBoneToNode = nullptr;
}

void Skeleton::AllocHierarchy(uint n)
{
    Free();
    m_iNumNodes = n;
    if (n == 0)
        return;
    m_pNodes = static_cast<Node*>(MemoryManager::Alloc(n * sizeof(Node)));
    m_pRestKeys = AllocAligned<QKey>(n);
    m_pInverse = AllocAligned<NInvTransform>(n);
    m_pBoneToNode = static_cast<int*>(MemoryManager::Alloc(MAX_BONES * sizeof(int)));
    if (!m_pNodes || !m_pRestKeys || !m_pInverse || !m_pBoneToNode) {
        // Out of memory: no hierarchy at all, which the caller sees.
        Free();
        m_iNumNodes = 0;
        return;
    }
    for (uint i = 0; i < n; ++i) {
        m_pNodes[i] = Node{-1, -1, nullptr, -1};
        new (&m_pRestKeys[i]) QKey();
        m_pRestKeys[i].SetIdentity();
        m_pInverse[i].SetIdentity();
    }
    for (uint i = 0; i < MAX_BONES; ++i)
        m_pBoneToNode[i] = -1;
}

void Skeleton::Swap(Skeleton& other)
{
    std::swap(m_iNumNodes, other.m_iNumNodes);
    std::swap(m_pNodes, other.m_pNodes);
    std::swap(m_pRestKeys, other.m_pRestKeys);
    std::swap(m_pInverse, other.m_pInverse);
    std::swap(m_pBoneToNode, other.m_pBoneToNode);
    std::swap(m_iLayerNode, other.m_iLayerNode);
    std::swap(m_BoneMask, other.m_BoneMask);
    std::swap(m_vReference, other.m_vReference);
}

int Skeleton::FindNode(CStr name) const
{
    for (uint i = 0; i < m_iNumNodes; ++i) {
        const char* n = m_pNodes[i].name;
        if (n == name.cstr())
            return static_cast<int>(i);
        if (n && !name.IsNull() && std::strcmp(n, name.cstr()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void Skeleton::GetTPose(NodeTarget* targets) const
{
    for (uint i = 0; i < m_iNumNodes; ++i)
        targets[i].key = m_pRestKeys[i];
}

int Skeleton::MapBone(uint bone, uint node)
{
    if (!m_pBoneToNode || bone >= MAX_BONES)
        return -1;
    const int old = m_pBoneToNode[bone];
    m_pBoneToNode[bone] = static_cast<int>(node);
    m_BoneMask.SetBit(bone);
    return old;
}

bool Skeleton::ComputeInverseBindPose()
{
    if (m_iNumNodes == 0)
        return true;
    Matrix43* pose = AllocAligned<Matrix43>(m_iNumNodes);
    if (!pose)
        return false;
    Matrix43 identity(true);
    UpdateNodes(nullptr, nullptr, pose, identity, 0);
    for (uint i = 0; i < m_iNumNodes; ++i)
        m_pInverse[i].Set(pose[i].Inverse());
    MemoryManager::Free16(pose);
    return true;
}

void Skeleton::UpdateNodes(const MeshObjectAnimatedInstance* instance, const NodeTarget* keys, Matrix43* transforms,
                           const Matrix43& parent, uint start) const
{
    // Pending (node, parent transform) pairs: each node is pushed at most
    // once, by its parent, so a skeleton of at most 96 nodes never has more
    // than 95 pending.
    struct Pending {
        uint node;
        const Matrix43* parent;
    };
    Pending stack[MAX_NODES];
    uint depth = 0;

    static const BitField64<128> none;
    const BitField64<128>& managed = instance ? instance->GetManaged() : none;
    const BitField64<128>& additional = instance ? instance->GetAdditionalMask() : none;
    const BitField64<128>& local = instance ? instance->GetLocalMask() : none;
    BitField64<128> animatorNodes;
    MeshObjectAnimator* animator = instance ? instance->GetAnimator(&animatorNodes) : nullptr;
    const MeshObject* model = instance ? reinterpret_cast<const MeshObject*>(instance->GetVObject()) : nullptr;

    // Without managed nodes, additional transforms or an animator every node
    // is its key times its parent.
    const bool plain = managed.IsZero() && additional.IsZero() && !animator;

    uint node = start;
    const Matrix43* p = &parent;
    // The parent's rows, carried from a parent to its last child without
    // reading them back.
    Rows parentRows = LoadRows(parent);
    for (;;) {
        Matrix43& t = transforms[node];
        Rows rows;
        if (plain) {
            rows = ComposeKey(keys ? keys[node].key : m_pRestKeys[node], parentRows);
            StoreRows(rows, t);
        } else {
            if (managed.IsSetBit(node)) {
                // Written from outside: kept, and the parent of the children.
            } else {
                const QKey& key = keys ? keys[node].key : m_pRestKeys[node];
                if (animator && animatorNodes.IsSetBit(node)) {
                    animator->TransformNode(model, node, t, key, *p);
                } else {
                    StoreRows(ComposeKey(key, parentRows), t);
                    if (additional.IsSetBit(node)) {
                        const Matrix43& e = instance->GetAdditionalNodeTransform(node);
                        if (local.IsSetBit(node))
                            ApplyLocal(t, e);
                        else
                            ApplyGlobal(t, e);
                    }
                }
            }
            rows = LoadRows(t);
        }
        int child = m_pNodes[node].child;
        if (child >= 0) {
            // All children but the last wait on the stack; the last goes now.
            int next = m_pNodes[child].sibling;
            while (next >= 0 && depth < MAX_NODES) {
                stack[depth++] = Pending{static_cast<uint>(child), &t};
                child = next;
                next = m_pNodes[child].sibling;
            }
            node = static_cast<uint>(child);
            p = &t;
            parentRows = rows;
            continue;
        }
        if (depth == 0)
            break;
        --depth;
        node = stack[depth].node;
        p = stack[depth].parent;
        parentRows = LoadRows(*p);
    }
}

} // namespace qlr
