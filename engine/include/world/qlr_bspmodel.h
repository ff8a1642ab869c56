// The world's partition: a binary tree of axial split planes built once
// from the world's bounds and a list of obstacle boxes. Its leaves hold
// what the world keeps spatially: entity lists, static lights, occluders
// and terrain blocks, and the wind marks. One area, one cluster, no
// portals.
#pragma once
#include <memory>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "world/qlr_brush.h"

namespace qlr {

class BaseWorld;
class Entity;
class VObject;
class StaticLight;
class DynamicLight;
class SceneIterator;
class Pipeline;
struct MNode;

// One obstacle of the build: the inner box, the size a cell must reach
// inside it before it stops being split, the outer box (the inner one grown
// by the caller's margin) and its size limit.
struct BSPCreateObstacleInfo {
    Vector3 innerMin;
    Vector3 innerMax;
    Vector3 innerLimit;
    Vector3 outerMin;
    Vector3 outerMax;
    Vector3 outerLimit;
};

// What inner nodes and leaves share; a non-zero first word marks a leaf.
struct _WNode {
    uint contents = 0;
    AAB bounds = AAB(0, 0, 0, 0, 0, 0);
    MNode* parent = nullptr;
    bool IsLeaf() const { return contents != 0; }
};

struct MNode : _WNode {
    uint axis = 0;
    float distance = 0.0f;
    // 0: front (coordinate >= distance), 1: back.
    _WNode* children[2] = {nullptr, nullptr};
};

// Leaf kind codes.
inline constexpr uint LEAF_INNER = 0x10;
inline constexpr uint LEAF_OUTER = 0x20;
inline constexpr uint LEAF_DEPTH = 0x40;
inline constexpr uint LEAF_OPEN = 0x80;

enum LeafObjectKind : uint { LOBJ_SLIGHT = 0, LOBJ_OCCLUDER = 1, LOBJ_TERRAIN = 2 };

struct LeafObject {
    void* object;
    uint kind;
};

struct StaticBatch {
    uint flags;
    uint end;
    VObject* object;
};

// The static entities of a leaf with their bounds and render batches (an
// empty batch array asks for a rebuild).
struct QLR_API StaticEntityList {
    QLR_SMALLBLOCK_OPERATORS
    Array<Entity*> entities;
    Array<StaticBatch> batches;
    AAB bounds = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
    Vector3 centre = Vector3(0.0f, 0.0f, 0.0f);
    float radius = 0.0f;

    void Append(Entity* entity);
    // False when the entity is not listed.
    bool Remove(Entity* entity);
    // Larger visual objects first, instances of one object and skin
    // together, then one batch per run.
    void RebuildBatches();

private:
    void Recompute();
};

// The moving entities of a leaf, by address; the bounds are those of the
// visible ones and are valid while the flag says so.
struct QLR_API DynamicEntityList {
    QLR_SMALLBLOCK_OPERATORS
    Set<Entity*> entities;
    AAB bounds = AAB(0, 0, 0, 0, 0, 0);
    uchar boundsValid = 0;

    // True when some listed entity is visible.
    bool ComputeVisibleBounds();
};

struct MLeaf : _WNode {
    StaticEntityList* statics = nullptr;
    DynamicEntityList* dynamics = nullptr;
    Array<LeafObject> objects; // sorted by object address
    uint windMask = 0;
    uint windStamp = 0;

    int FindObject(const void* object) const;
    bool InsertObject(void* object, uint kind);
    bool RemoveObject(const void* object);
};

// The link an entity keeps to the leaves it is in. Static entities keep
// every leaf index (one leaf: its index with bit 31 in the count), moving
// ones at most four (a count of 4 means four or more).
class SceneTreeLink {
public:
    QLR_SMALLBLOCK_OPERATORS
    Entity* entity = nullptr;
    _WNode* top = nullptr;
    uint count = 0;
};

struct StaticSceneLink : SceneTreeLink {
    QLR_SMALLBLOCK_OPERATORS
    ushort* indices = nullptr; // two or more leaves; from the memory manager
};

struct DynamicSceneLink : SceneTreeLink {
    QLR_SMALLBLOCK_OPERATORS
    ushort leaves[4] = {0, 0, 0, 0};
};

// A process-wide scratch array of the world's passes (main thread only).
// The memory manager's flushes give its storage back: all of it at level
// 100, otherwise an empty array's, or the unused tail (at level 0 only when
// more than 256 bytes lie unused). While a pass uses it, flushes leave it
// alone.
template <class T> class ScratchArray : public FlushableObject {
public:
    // Created on first use and kept for the life of the process.
    static ScratchArray& Get()
    {
        static ScratchArray* s_pArray = [] {
            auto* array = new ScratchArray();
            MemoryManager::RegisterFlushableObject(array);
            return array;
        }();
        return *s_pArray;
    }
    void Flush(uint level) override
    {
        if (inUse)
            return;
        const uint count = items.Count();
        if (level == 100 || count == 0) {
            items.Clear();
            items.SetCapacity(0);
            return;
        }
        const uint unused = items.Capacity() - count;
        if (level == 0 ? unused * sizeof(T) > 256 : unused > 0)
            items.SetCapacity(count);
    }
    Array<T> items;
    bool inUse = false;
};

// Marks a scratch array in use for a scope.
template <class T> class ScratchUse {
public:
    explicit ScratchUse(ScratchArray<T>& array) : m_Array(array), m_bWas(array.inUse) { array.inUse = true; }
    ~ScratchUse() { m_Array.inUse = m_bWas; }
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;

private:
    ScratchArray<T>& m_Array;
    bool m_bWas;
};

// Where a segment swept by a box of extent `ext` on a split axis is cut:
// b and e are its ends' distances to the plane. The near child (0 front, 1
// back) takes the fraction range [0, f1], the other [f2, 1]; the ranges
// overlap around the plane by the extent and 1/32.
struct BevelSplit {
    int nearChild;
    float f1;
    float f2;
};
inline BevelSplit SplitBeveled(float b, float e, float ext)
{
    constexpr float eps = 0.03125f;
    BevelSplit s{0, 1.0f, 0.0f};
    if (e > b) {
        const float k = 1.0f / (b - e);
        s = BevelSplit{1, (b - ext - eps) * k, (b + ext + eps) * k};
    } else if (e < b) {
        const float k = 1.0f / (b - e);
        s = BevelSplit{0, (b + ext + eps) * k, (b - ext - eps) * k};
    }
    s.f1 = s.f1 < 0.0f ? 0.0f : (s.f1 > 1.0f ? 1.0f : s.f1);
    s.f2 = s.f2 < 0.0f ? 0.0f : (s.f2 > 1.0f ? 1.0f : s.f2);
    return s;
}

class QLR_API BSPModel {
public:
    // Leaf indices are stored in 16 bits: a build never makes more leaves.
    static constexpr uint MAX_LEAVES = 65536;
    static constexpr uint MAX_LIGHT_LEAVES = 1024;

    explicit BSPModel(BaseWorld* world) : m_pWorld(world) {}
    BSPModel(const BSPModel&) = delete;
    BSPModel& operator=(const BSPModel&) = delete;
    ~BSPModel();

    // Builds the tree; the box model of the bounds becomes models[0].
    void Create(const AAB& bounds, const Vector3& minCell, uint params, const BSPCreateObstacleInfo* obstacles,
                uint numObstacles);
    // Frees every leaf's lists and objects; nodes, leaves and models stay.
    void Cleanup();
    // Frees everything: models, nodes, leaves with their lists, the
    // visibility and area data. Walks then find no root.
    void Unload();
    void AfterEntityLoad() {}

    uint GetNumLeafs() const { return m_iNumLeaves; }
    uint GetNumNodes() const { return m_iNumNodes; }
    MLeaf* GetLeaf(uint i) const { return &m_pLeaves[i]; }
    MNode* GetNode(uint i) const { return &m_pNodes[i]; }
    uint LeafIndex(const MLeaf* leaf) const { return static_cast<uint>(leaf - m_pLeaves.get()); }
    MNode* GetRootNode() const { return m_iNumNodes ? &m_pNodes[0] : nullptr; }
    uint GetNumModels() const { return m_Models.Count(); }
    MModel* GetModel(uint i) const { return m_Models[i]; }
    uint GetHearabilityVersion() const { return m_iHearabilityVersion; }

    MLeaf* FindPointLeaf(_WNode* start, const Vector3& p) const;
    uint FindSphereLeaf(_WNode* start, const Vector3& centre, float radius, MLeaf** out, uint capacity,
                        _WNode** top) const;
    uint FindBBoxLeaf(_WNode* start, const AAB& box, MLeaf** out, uint capacity, _WNode** top) const;
    _WNode* FindBBoxTopNode(_WNode* start, const AAB& box) const;

    bool UpdatePVS(uint frame, const Vector3& view);
    bool IsClusterVisible(int cluster) const;
    bool ClusterToClusterVisibility(int a, int b) const;
    bool IsLeafVisible(const MLeaf*) const { return true; }
    // A world built by Create holds no visibility data.
    bool HasVisibilityData() const { return m_bHasClusterVis && m_ClusterVis.bytesPerRow != 0; }
    // True without visibility data.
    bool P2PVisibility(const Vector3&, const Vector3&) const { return !HasVisibilityData(); }
    uint GetNumAreas() const { return m_iNumAreas; }

    // The scene walks: OnNode for each inner node, OnLeaf for each leaf; a
    // false answer ends the walk and returns false.
    bool QueryByAABB(_WNode* start, const AAB& box, SceneIterator* it) const;
    bool QueryBySphere(_WNode* start, const Vector3& centre, float radius, SceneIterator* it) const;
    bool QueryByOBB(_WNode* start, const AAB& box, const Matrix43& m, SceneIterator* it) const;
    // A segment; within 1/32 of a split plane it stays on that side.
    bool QueryByLine(_WNode* start, const Vector3& a, const Vector3& b, SceneIterator* it) const;
    // A segment swept by a box of the given half extents (each at least 0):
    // the two pieces around a split plane overlap by the extent and 1/32.
    bool QueryByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                            SceneIterator* it) const;

    // Entities.
    void Link(Entity* entity, const AAB& box, uint stamp);
    void Unlink(Entity* entity);

    // Static lights.
    void Link(StaticLight* light, uint stamp);
    void Unlink(StaticLight* light, uint stamp);
    // True when the light reached an entity or a terrain block.
    bool MarkDLight(DynamicLight* light, uint mask, uint frame, uint stamp);

    // The leaf step of a render pass for its occluder and terrain links:
    // each occluder once per frame becomes a volume (and, in the view, a
    // box drawn into the depth passes), each terrain block
    // once per frame that the view sees goes to its terrain.
    void RenderLeaf(Pipeline* pipeline, MLeaf* leaf, uint mask, const Vector3& eye, const Matrix43& camera,
                    uint cameraIndex, uint frame);

    void FloodAreas(int area, bool* visited) const;
    void CreateAreaPortals();

private:
    struct Builder;
    void r_LinkDynamicEntity(_WNode* node, Entity* entity, const AAB& box, DynamicSceneLink* link);
    void r_LinkStaticEntity(_WNode* node, Entity* entity, const AAB& box, StaticSceneLink* link,
                            Array<ushort>& indices);
    bool r_MarkDLight(_WNode* node, DynamicLight* light, uint mask, uint frame, uint stamp);
    void RemoveFromDynamicLeaf(MLeaf* leaf, Entity* entity);
    void RemoveFromStaticLeaf(MLeaf* leaf, Entity* entity);
    void r_UnlinkDynamic(_WNode* node, Entity* entity);
    void FreeModels();

    struct Area {
        void* portals;
        uint numPortals;
    };
    struct ClusterVis {
        uint rows;
        uint bytesPerRow;
    };

    BaseWorld* m_pWorld;
    std::unique_ptr<MLeaf[]> m_pLeaves;
    uint m_iNumLeaves = 0;
    std::unique_ptr<MNode[]> m_pNodes;
    uint m_iNumNodes = 0;
    Array<MModel*> m_Models;
    uchar m_ClusterBits[8] = {};
    bool m_bHasClusterBits = false;
    ClusterVis m_ClusterVis = {0, 0};
    bool m_bHasClusterVis = false;
    Area m_Area = {nullptr, 0};
    uint m_iNumAreas = 0;
    uint m_iPortalsUsed = 0;
    uint m_iHearabilityVersion = 1;
    uint m_iLastPVSFrame = 0;
};

} // namespace qlr
