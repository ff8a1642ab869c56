#include "world/qlr_bspmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/qlr_memory.h"
#include "math/qlr_intersection.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"
#include "world/qlr_light.h"
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_worldvisual.h"

namespace qlr {

namespace {

constexpr float OBSTACLE_SHRINK = 0.03125f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Box side code on a node: 1 front only, 2 back only, 3 both.
int BoxSide(const MNode* node, const AAB& box)
{
    const float m = box.min[static_cast<int>(node->axis)];
    const float M = box.max[static_cast<int>(node->axis)];
    return 2 * (node->distance > m) + (M >= node->distance);
}

// Reaches every leaf a box touches below a node (a node the box straddles
// sends it down both sides, front first) and hands each to onLeaf. The
// link's top becomes the first node the box straddles, or the parent of
// the one leaf it reaches.
template <class OnLeaf> void ReachBoxLeaves(_WNode* node, const AAB& box, SceneTreeLink* link, OnLeaf& onLeaf)
{
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        const int s = BoxSide(n, box);
        if (s == 3) {
            if (!link->top)
                link->top = n;
            ReachBoxLeaves(n->children[0], box, link, onLeaf);
            node = n->children[1];
        } else {
            node = n->children[s == 1 ? 0 : 1];
        }
    }
    if (!node)
        return;
    auto* leaf = static_cast<MLeaf*>(node);
    if (!link->top)
        link->top = leaf->parent;
    onLeaf(leaf);
}

int SphereSide(const MNode* node, const Vector3& c, float r)
{
    const float d = c[static_cast<int>(node->axis)] - node->distance;
    if (std::fabs(d) > r)
        return d >= 0.0f ? 1 : 2;
    return 3;
}

AAB OBBBounds(const AAB& box, const Matrix43& m)
{
    const Vector3 centre = m.TransformPoint((box.min + box.max) * 0.5f);
    const Vector3 half = (box.max - box.min) * 0.5f;
    Vector3 extent;
    for (int j = 0; j < 3; ++j)
        extent[j] = std::fabs(m.m[0][j]) * half.x + std::fabs(m.m[1][j]) * half.y + std::fabs(m.m[2][j]) * half.z;
    return AAB(centre - extent, centre + extent);
}

void Extend(AAB& a, const AAB& b)
{
    for (int j = 0; j < 3; ++j) {
        a.min[j] = std::min(a.min[j], b.min[j]);
        a.max[j] = std::max(a.max[j], b.max[j]);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Leaf lists

void StaticEntityList::Recompute()
{
    centre = (bounds.min + bounds.max) * 0.5f;
    radius = (bounds.max - bounds.min).Length() * 0.5f;
}

void StaticEntityList::Append(Entity* entity)
{
    entities.Insert(entity);
    Extend(bounds, entity->GetBBox());
    Recompute();
    batches.Clear();
}

bool StaticEntityList::Remove(Entity* entity)
{
    const int at = entities.Find(entity);
    if (at < 0)
        return false;
    entities.RemoveAt(static_cast<uint>(at));
    batches.Clear();
    const AAB& box = entity->GetBBox();
    bool touched = false;
    for (int j = 0; j < 3; ++j)
        touched |= box.min[j] <= bounds.min[j] || box.max[j] >= bounds.max[j];
    if (touched && entities.Count()) {
        bounds = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
        for (Entity* e : entities)
            Extend(bounds, e->GetBBox());
        Recompute();
    }
    return true;
}

void StaticEntityList::RebuildBatches()
{
    auto compare = [](Entity* a, Entity* b) -> bool {
        const VObjectInstance* ia = a->GetInstance();
        const VObjectInstance* ib = b->GetInstance();
        if (!ia || !ib)
            return !ia && ib;
        const VObject* oa = ia->GetVObject();
        const VObject* ob = ib->GetVObject();
        if (oa == ob)
            return static_cast<ushort>(ia->GetSkinIndex()) < static_cast<ushort>(ib->GetSkinIndex());
        const float ra = oa ? oa->GetBoundingSphere() : 0.0f;
        const float rb = ob ? ob->GetBoundingSphere() : 0.0f;
        const float diff = std::floor(rb - ra);
        if (diff != 0.0f)
            return diff < 0.0f;
        return oa < ob;
    };
    std::stable_sort(entities.begin(), entities.begin() + entities.Count(), compare);
    batches.Clear();
    const VObject* prevObject = nullptr;
    uint prevSkin = 0;
    for (uint i = 0; i < entities.Count(); ++i) {
        const VObjectInstance* inst = entities[i]->GetInstance();
        VObject* object = inst ? inst->GetVObject() : nullptr;
        const uint skin = inst ? static_cast<ushort>(inst->GetSkinIndex()) : 0;
        const bool fresh = !batches.Count() || !batches[batches.Count() - 1].object || object != prevObject ||
                           skin != prevSkin;
        if (fresh)
            batches.Insert(StaticBatch{0, i, object});
        StaticBatch& batch = batches[batches.Count() - 1];
        if (inst)
            batch.flags |= inst->GetFlags();
        batch.end = i + 1;
        prevObject = object;
        prevSkin = skin;
    }
}

bool DynamicEntityList::ComputeVisibleBounds()
{
    if (!entities.Count())
        return false;
    bounds = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
    bool any = false;
    for (uint i = 0; i < entities.Count(); ++i) {
        if (entities[i]->GetFlags() & TFL_VISIBLE) {
            Extend(bounds, entities[i]->GetBBox());
            any = true;
        }
    }
    return any;
}

int MLeaf::FindObject(const void* object) const
{
    uint lo = 0, hi = objects.Count();
    while (lo < hi) {
        const uint mid = (lo + hi) / 2;
        if (objects[mid].object < object)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < objects.Count() && objects[lo].object == object ? static_cast<int>(lo) : -static_cast<int>(lo) - 1;
}

bool MLeaf::InsertObject(void* object, uint kind)
{
    const int at = FindObject(object);
    if (at >= 0)
        return false;
    const uint pos = static_cast<uint>(-at - 1);
    if (objects.Insert(LeafObject{object, kind}) < 0)
        return false;
    for (uint i = objects.Count() - 1; i > pos; --i)
        objects[i] = objects[i - 1];
    objects[pos] = LeafObject{object, kind};
    return true;
}

bool MLeaf::RemoveObject(const void* object)
{
    const int at = FindObject(object);
    if (at < 0)
        return false;
    objects.RemoveAt(static_cast<uint>(at));
    return true;
}

// ---------------------------------------------------------------------------
// Build

struct BSPModel::Builder {
    struct BNode {
        int parent;
        AAB cell;
        uint axis;
        float distance;
        uint children[2];
    };
    struct BLeaf {
        int parent;
        uint code;
        AAB cell;
    };
    struct Plane {
        uint axis;
        float value;
        int next;
    };
    struct Work {
        int parent;
        int slot; // which child of the parent this fills, -1 at the root
        AAB cell;
        uint depth;
        std::vector<const BSPCreateObstacleInfo*> obstacles;
    };

    Vector3 minCell;
    uint depthLimit = 0;
    uint axes = 3;
    float planeScale = 1.0f;
    std::vector<BNode> nodes;
    std::vector<BLeaf> leaves;
    std::vector<Plane> planes;
    int hash[3][32];

    uint PlaneIndex(uint axis, float value)
    {
        // Bounds so small that a 32nd of them is no float put every plane
        // (0 / 0 among them) in the last bucket.
        const float q = std::fabs(value) / (planeScale / 32.0f);
        const int bucket = q < 31.0f ? static_cast<int>(q) : 31;
        for (int i = hash[axis][bucket]; i >= 0; i = planes[static_cast<uint>(i)].next)
            if (planes[static_cast<uint>(i)].value == value)
                return static_cast<uint>(i);
        planes.push_back(Plane{axis, value, hash[axis][bucket]});
        hash[axis][bucket] = static_cast<int>(planes.size() - 1);
        return static_cast<uint>(planes.size() - 1);
    }

    uint MakeLeaf(int parent, const AAB& cell, uint code)
    {
        leaves.push_back(BLeaf{parent, code, cell});
        return static_cast<uint>(leaves.size() - 1) | 0x80000000u;
    }

    // The leaf code the cell gets, or 0 with the split value set.
    uint ChooseSplit(const Work& w, uint& axis, float& split) const
    {
        axis = 0;
        float largest = w.cell.max[0] - w.cell.min[0];
        for (uint k = 1; k < axes; ++k) {
            const float e = w.cell.max[static_cast<int>(k)] - w.cell.min[static_cast<int>(k)];
            if (e > largest) {
                largest = e;
                axis = k;
            }
        }
        const int a = static_cast<int>(axis);
        const float lo = w.cell.min[a];
        const float hi = w.cell.max[a];
        for (const BSPCreateObstacleInfo* o : w.obstacles) {
            const float omin = o->outerMin[a], omax = o->outerMax[a];
            const float imin = o->innerMin[a], imax = o->innerMax[a];
            if (!(omin < hi && omax > lo))
                continue;
            if (omin <= lo && omax >= hi) {
                if (imin <= lo && imax >= hi) {
                    if (o->innerLimit[a] >= largest)
                        return LEAF_INNER;
                } else if (o->outerLimit[a] >= largest) {
                    return LEAF_OUTER;
                }
                split = (lo + hi) / 2;
                return 0;
            }
            if (omin > lo && omax < hi) {
                split = (imin + imax) / 2;
                return 0;
            }
            const float c = (imin + imax) / 2;
            if (lo >= c) {
                if (lo < imax && imax < hi) {
                    split = imax;
                    return 0;
                }
                if (imax <= lo && omax < hi) {
                    split = omax;
                    return 0;
                }
            } else {
                if (lo < imin && imin < hi) {
                    split = imin;
                    return 0;
                }
                if (imin >= hi && omin > lo) {
                    split = omin;
                    return 0;
                }
            }
        }
        if (minCell[a] >= largest)
            return LEAF_OPEN;
        split = (lo + hi) / 2;
        return 0;
    }

    void Run(const AAB& bounds, std::vector<const BSPCreateObstacleInfo*> all)
    {
        // Explicit stack, front child first: nodes come out in pre-order
        // without recursion whatever the depth.
        std::vector<Work> stack;
        stack.push_back(Work{-1, -1, bounds, 0, std::move(all)});
        while (!stack.empty()) {
            Work w = std::move(stack.back());
            stack.pop_back();
            uint result;
            uint axis = 0;
            float split = 0.0f;
            uint code = 0;
            // Every pending cell still makes at least one leaf; a split adds one.
            if (w.depth > depthLimit || leaves.size() + stack.size() + 2 > MAX_LEAVES)
                code = LEAF_DEPTH;
            else
                code = ChooseSplit(w, axis, split);
            if (code) {
                result = MakeLeaf(w.parent, w.cell, code);
            } else {
                BNode node{w.parent, w.cell, axis, split, {0, 0}};
                PlaneIndex(axis, split);
                nodes.push_back(node);
                const int self = static_cast<int>(nodes.size() - 1);
                result = static_cast<uint>(self);
                const int a = static_cast<int>(axis);
                std::vector<const BSPCreateObstacleInfo*> front, back;
                for (const BSPCreateObstacleInfo* o : w.obstacles) {
                    const float omin = o->outerMin[a] + OBSTACLE_SHRINK;
                    const float omax = o->outerMax[a] - OBSTACLE_SHRINK;
                    const float c = (omin + omax) / 2, h = (omax - omin) / 2;
                    const float d = c - split;
                    if (d - h > 0.0f)
                        front.push_back(o);
                    else if (d + h < 0.0f)
                        back.push_back(o);
                    else {
                        front.push_back(o);
                        back.push_back(o);
                    }
                }
                AAB frontCell = w.cell, backCell = w.cell;
                frontCell.min[a] = split;
                backCell.max[a] = split;
                stack.push_back(Work{self, 1, backCell, w.depth + 1, std::move(back)});
                stack.push_back(Work{self, 0, frontCell, w.depth + 1, std::move(front)});
            }
            if (w.parent >= 0)
                nodes[static_cast<uint>(w.parent)].children[w.slot] = result;
        }
    }
};

BSPModel::~BSPModel()
{
    Cleanup();
    FreeModels();
}

void BSPModel::FreeModels()
{
    for (MModel* model : m_Models)
        delete model;
    m_Models.Clear();
    m_Models.SetCapacity(0);
}

void BSPModel::Create(const AAB& bounds, const Vector3& minCell, uint params, const BSPCreateObstacleInfo* obstacles,
                      uint numObstacles)
{
    Cleanup();
    FreeModels();
    m_pLeaves.reset();
    m_pNodes.reset();
    m_iNumLeaves = m_iNumNodes = 0;

    auto* box = new MModel();
    box->CreateFromBox(bounds.min, bounds.max);
    m_Models.Insert(box);

    Builder b;
    b.minCell = minCell;
    b.depthLimit = params & 0xFFFFFFu;
    b.axes = params >> 24 ? std::min(params >> 24, 3u) : 3u;
    float scale = 0.0f;
    for (int j = 0; j < 3; ++j)
        scale = std::max(scale, std::max(std::fabs(bounds.min[j]), std::fabs(bounds.max[j])));
    b.planeScale = scale;
    for (auto& axis : b.hash)
        for (int& head : axis)
            head = -1;
    // Bounds the plane table cannot scale by get the empty build.
    if (Finite(bounds.min) && Finite(bounds.max) && scale > 0.0f && std::isfinite(scale)) {
        std::vector<const BSPCreateObstacleInfo*> all;
        for (uint i = 0; obstacles && i < numObstacles; ++i) {
            const BSPCreateObstacleInfo& o = obstacles[i];
            // An obstacle with a non-finite coordinate offers no split.
            if (Finite(o.innerMin) && Finite(o.innerMax) && Finite(o.outerMin) && Finite(o.outerMax))
                all.push_back(&o);
        }
        b.Run(bounds, std::move(all));
    }

    m_iNumNodes = static_cast<uint>(b.nodes.size());
    m_iNumLeaves = static_cast<uint>(b.leaves.size());
    if (!m_iNumNodes) {
        if (!m_iNumLeaves)
            b.leaves.push_back(Builder::BLeaf{0, 0, bounds});
        m_iNumLeaves = static_cast<uint>(b.leaves.size());
        b.leaves[0].parent = 0;
        m_iNumNodes = 1;
        b.nodes.push_back(Builder::BNode{-1, bounds, 2, bounds.min.z, {0x80000000u, 0x80000000u}});
    }
    m_pNodes.reset(new MNode[m_iNumNodes]);
    m_pLeaves.reset(new MLeaf[m_iNumLeaves]);
    auto child = [this](uint code) -> _WNode* {
        return (code & 0x80000000u) ? static_cast<_WNode*>(&m_pLeaves[code & 0x7FFFFFFFu])
                                    : static_cast<_WNode*>(&m_pNodes[code]);
    };
    for (uint i = 0; i < m_iNumNodes; ++i) {
        const Builder::BNode& s = b.nodes[i];
        MNode& n = m_pNodes[i];
        n.contents = 0;
        n.bounds = s.cell;
        n.parent = s.parent >= 0 ? &m_pNodes[static_cast<uint>(s.parent)] : nullptr;
        n.axis = s.axis;
        n.distance = s.distance;
        n.children[0] = child(s.children[0]);
        n.children[1] = child(s.children[1]);
    }
    for (uint i = 0; i < m_iNumLeaves; ++i) {
        const Builder::BLeaf& s = b.leaves[i];
        MLeaf& l = m_pLeaves[i];
        l.contents = s.code | C_LEAF;
        l.bounds = s.cell;
        l.parent = s.parent >= 0 ? &m_pNodes[static_cast<uint>(s.parent)] : nullptr;
    }
    // One area without portals, one cluster that sees everything.
    m_Area = Area{nullptr, 0};
    m_iNumAreas = 0;
    m_ClusterVis = ClusterVis{1, 0};
    m_bHasClusterVis = true;
    for (uchar& byte : m_ClusterBits)
        byte = 0xFF;
    m_bHasClusterBits = true;
}

void BSPModel::Cleanup()
{
    m_Area = Area{nullptr, 0};
    for (uint i = 0; i < m_iNumLeaves; ++i) {
        MLeaf& leaf = m_pLeaves[i];
        leaf.objects.Clear();
        leaf.objects.SetCapacity(0);
        delete leaf.statics;
        leaf.statics = nullptr;
        delete leaf.dynamics;
        leaf.dynamics = nullptr;
    }
    m_iLastPVSFrame = 0;
    m_iHearabilityVersion = 1;
}

// ---------------------------------------------------------------------------
// Searches. Their state lives in each call, so a search may run inside
// another one's callback.

MLeaf* BSPModel::FindPointLeaf(_WNode* start, const Vector3& p) const
{
    _WNode* node = start ? start : GetRootNode();
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        node = n->children[p[static_cast<int>(n->axis)] - n->distance >= 0.0f ? 0 : 1];
    }
    return static_cast<MLeaf*>(node);
}

namespace {

struct LeafCollect {
    MLeaf** out;
    uint capacity;
    uint count;
    _WNode* top;
};

template <class SideFn> void CollectLeaves(_WNode* node, LeafCollect& c, SideFn side)
{
    while (node) {
        if (node->IsLeaf()) {
            if (c.count < c.capacity)
                c.out[c.count++] = static_cast<MLeaf*>(node);
            return;
        }
        auto* n = static_cast<MNode*>(node);
        const int s = side(n);
        if (s == 3) {
            if (!c.top)
                c.top = n;
            CollectLeaves(n->children[0], c, side);
            node = n->children[1];
        } else {
            node = n->children[s == 1 ? 0 : 1];
        }
    }
}

} // namespace

uint BSPModel::FindSphereLeaf(_WNode* start, const Vector3& centre, float radius, MLeaf** out, uint capacity,
                              _WNode** top) const
{
    LeafCollect c{out, capacity, 0, nullptr};
    CollectLeaves(start ? start : GetRootNode(), c, [&](const MNode* n) { return SphereSide(n, centre, radius); });
    if (top)
        *top = c.top;
    return c.count;
}

uint BSPModel::FindBBoxLeaf(_WNode* start, const AAB& box, MLeaf** out, uint capacity, _WNode** top) const
{
    LeafCollect c{out, capacity, 0, nullptr};
    CollectLeaves(start ? start : GetRootNode(), c, [&](const MNode* n) { return BoxSide(n, box); });
    if (c.count == 1 && !c.top)
        c.top = out[0];
    if (top)
        *top = c.top;
    return c.count;
}

_WNode* BSPModel::FindBBoxTopNode(_WNode* start, const AAB& box) const
{
    _WNode* node = start ? start : GetRootNode();
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        const int s = BoxSide(n, box);
        if (s == 3)
            return n;
        node = n->children[s == 1 ? 0 : 1];
    }
    return node;
}

bool BSPModel::UpdatePVS(uint frame, const Vector3&)
{
    if (!m_bHasClusterVis || !m_ClusterVis.bytesPerRow || !m_iNumLeaves)
        return false;
    if (frame != m_iLastPVSFrame) {
        ++m_iHearabilityVersion;
        m_iLastPVSFrame = frame;
    }
    return true;
}

bool BSPModel::IsClusterVisible(int cluster) const
{
    if (cluster < 0)
        return false;
    if (!m_bHasClusterBits)
        return true;
    // The bit set covers 64 clusters; the single cluster is bit 0.
    return cluster < 64 && (m_ClusterBits[cluster / 8] >> (cluster % 8) & 1);
}

bool BSPModel::ClusterToClusterVisibility(int a, int b) const
{
    if (!m_ClusterVis.bytesPerRow)
        return true;
    if (a < 0 || b < 0)
        return false;
    return a == b;
}

namespace {

template <class SideFn> bool Walk(_WNode* node, SceneIterator* it, SideFn side)
{
    while (node) {
        if (node->IsLeaf())
            return it->OnLeaf(node);
        auto* n = static_cast<MNode*>(node);
        if (!it->OnNode(n))
            return false;
        const int s = side(n);
        if (s == 3) {
            if (!Walk(n->children[0], it, side))
                return false;
            node = n->children[1];
        } else {
            node = n->children[s == 1 ? 0 : 1];
        }
    }
    return true;
}

} // namespace

bool BSPModel::QueryByAABB(_WNode* start, const AAB& box, SceneIterator* it) const
{
    return Walk(start ? start : GetRootNode(), it, [&](const MNode* n) { return BoxSide(n, box); });
}

bool BSPModel::QueryBySphere(_WNode* start, const Vector3& centre, float radius, SceneIterator* it) const
{
    return Walk(start ? start : GetRootNode(), it, [&](const MNode* n) { return SphereSide(n, centre, radius); });
}

bool BSPModel::QueryByOBB(_WNode* start, const AAB& box, const Matrix43& m, SceneIterator* it) const
{
    const AAB bounds = OBBBounds(box, m);
    return Walk(start ? start : GetRootNode(), it, [&](const MNode* n) { return BoxSide(n, bounds); });
}

// ---------------------------------------------------------------------------
// Entity links

void BSPModel::Link(Entity* entity, const AAB& box, uint)
{
    if (!m_iNumLeaves)
        return;
    if (!entity->GetSceneTreeLink())
        m_pWorld->AllocSceneLink(entity);
    SceneTreeLink* link = entity->GetSceneTreeLink();
    if (!link)
        return;
    // Linked already: leave the old leaves first. The link records only the
    // latest leaves (and a moving one only below its first top node), so
    // the old entries would otherwise stay behind the entity.
    if (link->top || link->count)
        Unlink(entity);
    if (!(entity->GetFlags() & TFL_STATIC)) {
        r_LinkDynamicEntity(GetRootNode(), entity, box, static_cast<DynamicSceneLink*>(link));
        return;
    }
    auto* slink = static_cast<StaticSceneLink*>(link);
    ScratchArray<ushort>& scratch = ScratchArray<ushort>::Get();
    ScratchUse<ushort> use(scratch);
    Array<ushort>& s_Indices = scratch.items;
    s_Indices.Clear();
    r_LinkStaticEntity(GetRootNode(), entity, box, slink, s_Indices);
    MemoryManager::Free(slink->indices);
    slink->indices = nullptr;
    if (s_Indices.Count() == 1) {
        slink->count = s_Indices[0] | 0x80000000u;
        return;
    }
    slink->count = s_Indices.Count();
    if (s_Indices.Count()) {
        slink->indices = static_cast<ushort*>(MemoryManager::Alloc(s_Indices.Count() * sizeof(ushort)));
        if (!slink->indices) {
            slink->count = 0;
            return;
        }
        for (uint i = 0; i < s_Indices.Count(); ++i)
            slink->indices[i] = s_Indices[i];
    }
}

void BSPModel::r_LinkDynamicEntity(_WNode* node, Entity* entity, const AAB& box, DynamicSceneLink* link)
{
    auto onLeaf = [&](MLeaf* leaf) {
        if (!(entity->GetFlags() & TFL_LINKBITS))
            return;
        if (link->count < 4)
            link->leaves[link->count++] = static_cast<ushort>(LeafIndex(leaf));
        if (!leaf->dynamics)
            leaf->dynamics = new DynamicEntityList();
        if (leaf->dynamics && leaf->dynamics->entities.Insert(entity))
            leaf->dynamics->boundsValid = 0;
    };
    ReachBoxLeaves(node, box, link, onLeaf);
}

void BSPModel::r_LinkStaticEntity(_WNode* node, Entity* entity, const AAB& box, StaticSceneLink* link,
                                  Array<ushort>& indices)
{
    auto onLeaf = [&](MLeaf* leaf) {
        if (!(entity->GetFlags() & TFL_LINKBITS))
            return;
        if (!leaf->statics)
            leaf->statics = new StaticEntityList();
        if (!leaf->statics)
            return;
        leaf->statics->Append(entity);
        indices.Insert(static_cast<ushort>(LeafIndex(leaf)));
    };
    ReachBoxLeaves(node, box, link, onLeaf);
}

void BSPModel::RemoveFromDynamicLeaf(MLeaf* leaf, Entity* entity)
{
    if (!leaf->dynamics || !leaf->dynamics->entities.Remove(entity))
        return;
    leaf->dynamics->boundsValid = 0;
    if (!leaf->dynamics->entities.Count()) {
        delete leaf->dynamics;
        leaf->dynamics = nullptr;
    }
}

void BSPModel::RemoveFromStaticLeaf(MLeaf* leaf, Entity* entity)
{
    if (!leaf->statics || !leaf->statics->Remove(entity))
        return;
    if (!leaf->statics->entities.Count()) {
        delete leaf->statics;
        leaf->statics = nullptr;
    }
}

void BSPModel::r_UnlinkDynamic(_WNode* node, Entity* entity)
{
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        r_UnlinkDynamic(n->children[0], entity);
        node = n->children[1];
    }
    if (node)
        RemoveFromDynamicLeaf(static_cast<MLeaf*>(node), entity);
}

void BSPModel::Unlink(Entity* entity)
{
    SceneTreeLink* link = entity->GetSceneTreeLink();
    if (!link)
        return;
    if (entity->GetFlags() & TFL_STATIC) {
        auto* slink = static_cast<StaticSceneLink*>(link);
        if (slink->count & 0x80000000u) {
            const uint i = slink->count & 0x7FFFFFFFu;
            if (i < m_iNumLeaves)
                RemoveFromStaticLeaf(&m_pLeaves[i], entity);
        } else {
            for (uint k = 0; slink->indices && k < slink->count; ++k)
                if (slink->indices[k] < m_iNumLeaves)
                    RemoveFromStaticLeaf(&m_pLeaves[slink->indices[k]], entity);
        }
        MemoryManager::Free(slink->indices);
        slink->indices = nullptr;
    } else {
        auto* dlink = static_cast<DynamicSceneLink*>(link);
        if (dlink->count >= 4) {
            r_UnlinkDynamic(dlink->top, entity);
        } else {
            for (uint k = 0; k < dlink->count; ++k)
                if (dlink->leaves[k] < m_iNumLeaves)
                    RemoveFromDynamicLeaf(&m_pLeaves[dlink->leaves[k]], entity);
        }
    }
    link->count = 0;
    link->top = nullptr;
}

// ---------------------------------------------------------------------------
// Static and dynamic lights

void BSPModel::Link(StaticLight* light, uint)
{
    if (light->flags & LFL_WORLDLIGHT)
        return;
    std::vector<MLeaf*> leaves(MAX_LIGHT_LEAVES);
    _WNode* top = nullptr;
    const uint n = FindSphereLeaf(nullptr, light->position, light->range, leaves.data(), MAX_LIGHT_LEAVES, &top);
    light->link[0] = FindPointLeaf(top, light->position);
    for (uint i = 0; i < n; ++i) {
        MLeaf* leaf = leaves[i];
        if (leaf->statics)
            for (Entity* e : leaf->statics->entities)
                if (VObjectInstance* inst = e->GetInstance())
                    inst->MakeInteractionsDirty();
        if (leaf->dynamics)
            for (uint k = 0; k < leaf->dynamics->entities.Count(); ++k)
                if (VObjectInstance* inst = leaf->dynamics->entities[k]->GetInstance())
                    inst->MakeInteractionsDirty();
        for (uint k = 0; k < leaf->objects.Count(); ++k)
            if (leaf->objects[k].kind == LOBJ_TERRAIN)
                static_cast<TerrainBlock*>(leaf->objects[k].object)->AddSLight(light);
        leaf->InsertObject(light, LOBJ_SLIGHT);
    }
}

void BSPModel::Unlink(StaticLight* light, uint)
{
    if (light->flags & LFL_WORLDLIGHT) {
        for (uint i = 0; i < m_iNumLeaves; ++i)
            m_pLeaves[i].RemoveObject(light);
        return;
    }
    std::vector<MLeaf*> leaves(MAX_LIGHT_LEAVES);
    const uint n = FindSphereLeaf(nullptr, light->position, light->range, leaves.data(), MAX_LIGHT_LEAVES, nullptr);
    for (uint i = 0; i < n; ++i) {
        MLeaf* leaf = leaves[i];
        if (!leaf->RemoveObject(light))
            continue;
        for (uint k = 0; k < leaf->objects.Count(); ++k)
            if (leaf->objects[k].kind == LOBJ_TERRAIN)
                static_cast<TerrainBlock*>(leaf->objects[k].object)->RemoveSLight(light);
    }
}

namespace {

bool MarkEntity(Entity* e, DynamicLight* light, uint mask, uint frame, uint stamp)
{
    if (!(e->GetFlags() & TFL_VISIBLE))
        return false;
    VObjectInstance* inst = e->GetInstance();
    if (!inst || !inst->AcceptsLight())
        return false;
    if (inst->IsDLightSet(frame, mask))
        return false;
    const AAB& box = e->GetBBox();
    if (!IntersectionSphereAABB(light->position, double(light->range) * light->range, box.min, box.max))
        return false;
    if (light->type == LT_SPOT) {
        const Vector3 c = (box.min + box.max) * 0.5f;
        const float r = (box.max - box.min).Length() * 0.5f;
        const float cone = std::clamp(light->cone, -1.0f, 1.0f);
        if (!IntersectionSphereCone(c, r, light->position, light->direction, std::acos(cone)))
            return false;
    }
    VObject* object = inst->GetVObject();
    if (object && !WorldVisual::Of(object)->MarkDLight(e, light, frame, stamp))
        return false;
    inst->SetDLight(frame, mask);
    if ((light->flags & LFL_FLASHLIGHT) && (e->GetEventMask() & EV_FLASHLIGHT) &&
        Vector3::DistanceSq(e->GetOrigin(), light->position) <= (light->range * 0.5f) * (light->range * 0.5f)) {
        Entity* owner = light->owner;
        if (!e->IsDeleted() && !(owner && owner->IsDeleted()))
            e->_ThrowEvent(owner, EV_FLASHLIGHT, nullptr);
    }
    return true;
}

} // namespace

bool BSPModel::MarkDLight(DynamicLight* light, uint mask, uint frame, uint stamp)
{
    light->link[1] = nullptr;
    return r_MarkDLight(GetRootNode(), light, mask, frame, stamp);
}

bool BSPModel::r_MarkDLight(_WNode* node, DynamicLight* light, uint mask, uint frame, uint stamp)
{
    bool marked = false;
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        const int a = static_cast<int>(n->axis);
        const float d = light->position[a] - n->distance;
        if (std::fabs(d) >= light->range) {
            node = n->children[d >= 0.0f ? 0 : 1];
            continue;
        }
        if (!light->link[1])
            light->link[1] = n;
        if (light->type == LT_SPOT) {
            const float g = light->direction[a];
            const float h = 1.0f - light->cone;
            if (d < 0.0f && g < -h) {
                node = n->children[1];
                continue;
            }
            if (d >= 0.0f && g > h) {
                node = n->children[0];
                continue;
            }
        }
        marked |= r_MarkDLight(n->children[0], light, mask, frame, stamp);
        node = n->children[1];
    }
    if (!node)
        return marked;
    auto* leaf = static_cast<MLeaf*>(node);
    if (leaf->statics)
        for (uint i = 0; i < leaf->statics->entities.Count(); ++i)
            marked |= MarkEntity(leaf->statics->entities[i], light, mask, frame, stamp);
    if (leaf->dynamics)
        for (uint i = 0; i < leaf->dynamics->entities.Count(); ++i)
            marked |= MarkEntity(leaf->dynamics->entities[i], light, mask, frame, stamp);
    for (uint k = 0; k < leaf->objects.Count(); ++k) {
        if (leaf->objects[k].kind != LOBJ_TERRAIN)
            continue;
        auto* block = static_cast<TerrainBlock*>(leaf->objects[k].object);
        if (block->SetTraceCount(stamp))
            marked |= block->MarkDynamicLight(light, mask, frame);
    }
    return marked;
}

// ---------------------------------------------------------------------------
// Areas

void BSPModel::FloodAreas(int area, bool* visited) const
{
    if (area < 0 || visited[area])
        return;
    visited[area] = true;
    // A built world has no portals to follow.
}

void BSPModel::CreateAreaPortals()
{
    m_iPortalsUsed = 0;
    m_Area.portals = nullptr;
    m_Area.numPortals = 0;
}

} // namespace qlr

namespace qlr {

void BSPModel::Unload()
{
    Cleanup();
    FreeModels();
    m_pNodes.reset();
    m_iNumNodes = 0;
    m_pLeaves.reset();
    m_iNumLeaves = 0;
    m_ClusterVis = ClusterVis{0, 0};
    m_bHasClusterVis = false;
    m_bHasClusterBits = false;
    m_Area = Area{nullptr, 0};
    m_iNumAreas = 0;
    m_iPortalsUsed = 0;
}

} // namespace qlr
