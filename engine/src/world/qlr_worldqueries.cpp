// The world's line walks and its entity queries.
#include <cmath>

#include "math/qlr_intersection.h"
#include "world/qlr_world.h"
#include "world/qlr_worldspatial.h"

namespace qlr {

namespace {

constexpr float EPS = World::EPSILON;

bool LineWalk(_WNode* node, Vector3 a, const Vector3& b, SceneIterator* it)
{
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        if (!it->OnNode(n))
            return false;
        const int axis = static_cast<int>(n->axis);
        const float da = a[axis] - n->distance;
        const float db = b[axis] - n->distance;
        if (da >= -EPS && db >= -EPS) {
            node = n->children[0];
        } else if (da < EPS && db < EPS) {
            node = n->children[1];
        } else {
            const Vector3 p = a + (b - a) * (da / (da - db));
            const int first = da < 0.0f ? 1 : 0;
            if (!LineWalk(n->children[first], a, p, it))
                return false;
            node = n->children[first ^ 1];
            a = p;
        }
    }
    return node ? it->OnLeaf(node) : true;
}

bool BeveledWalk(_WNode* node, Vector3 a, const Vector3& b, const Vector3& ext, SceneIterator* it)
{
    while (node && !node->IsLeaf()) {
        auto* n = static_cast<MNode*>(node);
        if (!it->OnNode(n))
            return false;
        const int axis = static_cast<int>(n->axis);
        const float e = ext[axis];
        const float da = a[axis] - n->distance;
        const float db = b[axis] - n->distance;
        if (da > e && db > e) {
            node = n->children[0];
        } else if (da < -e && db < -e) {
            node = n->children[1];
        } else {
            const BevelSplit s = SplitBeveled(da, db, e);
            const Vector3 d = b - a;
            if (!BeveledWalk(n->children[s.nearChild], a, a + d * s.f1, ext, it))
                return false;
            node = n->children[s.nearChild ^ 1];
            a = a + d * s.f2;
        }
    }
    return node ? it->OnLeaf(node) : true;
}

// The leaf side of every entity query: the selected lists, each entity once
// per query, the caller's filter, then the shape test.
template <class Test> class EntityLeafIterator : public SceneIterator {
public:
    EntityLeafIterator(EntityIterator* it, uint flags, uint stamp, Test test)
        : m_pIt(it), m_iFlags(flags), m_iStamp(stamp), m_Test(test)
    {
    }
    bool OnLeaf(_WNode* node) override
    {
        auto* leaf = static_cast<MLeaf*>(node);
        // The lists are read again after each call: OnEntity may link or
        // unlink entities.
        if (m_iFlags & 1)
            for (uint i = 0; leaf->statics && i < leaf->statics->entities.Count(); ++i)
                if (!Visit(leaf->statics->entities[i]))
                    return false;
        if (m_iFlags & 2)
            for (uint i = 0; leaf->dynamics && i < leaf->dynamics->entities.Count(); ++i)
                if (!Visit(leaf->dynamics->entities[i]))
                    return false;
        return true;
    }

private:
    bool Visit(Entity* entity)
    {
        if (!entity->SetTraceCount(m_iStamp))
            return true;
        if (!m_pIt->FilterEntity(entity))
            return true;
        if (!m_Test(entity))
            return true;
        return m_pIt->OnEntity(entity);
    }

    EntityIterator* m_pIt;
    uint m_iFlags;
    uint m_iStamp;
    Test m_Test;
};

template <class Test>
EntityLeafIterator<Test> MakeLeafIterator(EntityIterator* it, uint flags, uint stamp, Test test)
{
    return EntityLeafIterator<Test>(it, flags, stamp, test);
}

Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

} // namespace

bool BSPModel::QueryByLine(_WNode* start, const Vector3& a, const Vector3& b, SceneIterator* it) const
{
    return LineWalk(start ? start : GetRootNode(), a, b, it);
}

bool BSPModel::QueryByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                                  SceneIterator* it) const
{
    return BeveledWalk(start ? start : GetRootNode(), a, b, extents, it);
}

bool World::QuerySceneByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                                    SceneIterator* it)
{
    return m_Model.QueryByBeveledLine(start, a, b, Abs(extents), it);
}

// Without tree nodes there is nothing to visit: every query answers true
// at once (and takes no count).

bool World::QueryEntitiesByLine(_WNode* start, const Vector3& a, const Vector3& b, EntityIterator* it, uint flags)
{
    if (!GetRootNode())
        return true;
    auto leafIt = MakeLeafIterator(it, flags, GetNextTraceCount(), [&](const Entity* e) {
        return SegmentMeetsBox(a, b, e->GetBBox().min, e->GetBBox().max);
    });
    return QuerySceneByLine(start, a, b, &leafIt);
}

bool World::QueryEntitiesByAABB(_WNode* start, const AAB& box, EntityIterator* it, uint flags)
{
    if (!GetRootNode())
        return true;
    auto leafIt =
        MakeLeafIterator(it, flags, GetNextTraceCount(), [&](const Entity* e) { return BoxesTouch(box, e->GetBBox()); });
    return QuerySceneByAABB(start, box, &leafIt);
}

bool World::QueryEntitiesBySphere(_WNode* start, const Vector3& centre, float radius, EntityIterator* it,
                                  uint flags)
{
    if (!GetRootNode())
        return true;
    const double r2 = double(radius) * radius;
    auto leafIt = MakeLeafIterator(it, flags, GetNextTraceCount(), [&](const Entity* e) {
        return IntersectionSphereAABB(centre, r2, e->GetBBox().min, e->GetBBox().max);
    });
    return QuerySceneBySphere(start, centre, radius, &leafIt);
}

bool World::QueryEntitiesByBeveledLine(_WNode* start, const Vector3& a, const Vector3& b, const Vector3& extents,
                                       EntityIterator* it, uint flags)
{
    if (!GetRootNode())
        return true;
    const Vector3 ext = Abs(extents);
    auto leafIt = MakeLeafIterator(it, flags, GetNextTraceCount(), [&](const Entity* e) {
        return SegmentMeetsBox(a, b, e->GetBBox().min - ext, e->GetBBox().max + ext);
    });
    return QuerySceneByBeveledLine(start, a, b, ext, &leafIt);
}

bool World::QueryEntitiesByOBB(_WNode* start, const AAB& box, const Matrix43& m, EntityIterator* it, uint flags)
{
    if (!GetRootNode())
        return true;
    const AAB worldBox = AAB::Transform(box, m);
    auto leafIt = MakeLeafIterator(it, flags, GetNextTraceCount(), [&](Entity* e) {
        VObjectInstance* instance = e->GetInstance();
        if (!instance || !BoxesTouch(worldBox, e->GetBBox()))
            return false;
        const Matrix43& em = e->IGetMatrix();
        return IntersectionOBBOBB(box, m, instance->ComputeLocalBoundBox(em, 0), em);
    });
    return QuerySceneByAABB(start, worldBox, &leafIt);
}

} // namespace qlr
