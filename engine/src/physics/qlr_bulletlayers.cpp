// Interaction layers and blocks in the world's overlapping-pair cache.
#include "physics/qlr_bulletlayers.h"

#include <algorithm>

#include "physics/qlr_bulletworld.h"
#include "world/qlr_entity.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace qlr {

namespace {

// What the narrow phase is processing now. Bullet's compound child
// callbacks are global and see shapes only; the near callback records the
// pair's objects before the algorithm runs.
BulletPairCache* s_pCurrentCache = nullptr;
const btCollisionObject* s_pCurrentA = nullptr;
const btCollisionObject* s_pCurrentB = nullptr;

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionObject* savedA = s_pCurrentA;
    const btCollisionObject* savedB = s_pCurrentB;
    s_pCurrentA = a;
    s_pCurrentB = b;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    s_pCurrentA = savedA;
    s_pCurrentB = savedB;
}

bool CompoundChildCallback(const btCollisionShape* other, const btCollisionShape* child)
{
    return BulletPairCache::ChildPairAllowed(other, child);
}

bool CompoundCompoundCallback(const btCollisionShape* child0, const btCollisionShape* child1)
{
    return BulletPairCache::ChildChildAllowed(child0, child1);
}

// Walks the pairs as the caller asked, but first drops the pairs of bodies
// blocked as whole bodies (answering true removes the pair).
class BlockedPairFilter : public btOverlapCallback {
public:
    BlockedPairFilter(const BulletPairCache* cache, btOverlapCallback* inner) : m_pCache(cache), m_pInner(inner) {}
    bool processOverlap(btBroadphasePair& pair) override
    {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (a && b && m_pCache->WholeBodiesBlocked(a, b))
            return true;
        return m_pInner->processOverlap(pair);
    }

private:
    const BulletPairCache* m_pCache;
    btOverlapCallback* m_pInner;
};

// The layer word of a compound child of an object: the controller keeps
// one per element; the object's own word stands in where the child is not
// found or the object has no controller any more.
uint ChildLayers(const btCollisionObject* object, const btCollisionShape* child)
{
    const btCollisionShape* shape = object->getCollisionShape();
    const BulletController* controller = BulletController::Of(object);
    if (!shape || !shape->isCompound() || !controller)
        return BulletController::GetLayers(object);
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i) == child)
            return controller->GetChildLayers(static_cast<uint>(i));
    return BulletController::GetLayers(object);
}

bool IsChildOf(const btCollisionObject* object, const btCollisionShape* child)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape || !shape->isCompound())
        return false;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i) == child)
            return true;
    return false;
}

} // namespace

BulletPairCache::BulletPairCache()
{
    for (int i = 0; i < NUM_LAYERS; ++i)
        m_Layers[i] = 1u << i;
}

bool BulletPairCache::LayersInteract(uint a, uint b) const
{
    for (int i = 0; i < NUM_LAYERS && a; ++i, a >>= 1)
        if ((a & 1u) && (m_Layers[i] & b))
            return true;
    return false;
}

void BulletPairCache::SetInteractionLayer(uint layersA, uint layersB, bool interact)
{
    for (int i = 0; i < NUM_LAYERS; ++i) {
        if (layersA & (1u << i))
            m_Layers[i] = interact ? (m_Layers[i] | layersB) : (m_Layers[i] & ~layersB);
        if (layersB & (1u << i))
            m_Layers[i] = interact ? (m_Layers[i] | layersA) : (m_Layers[i] & ~layersA);
    }
}

bool BulletPairCache::needsBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    if (btOverlapFilterCallback* filter = const_cast<BulletPairCache*>(this)->getOverlapFilterCallback())
        return filter->needBroadphaseCollision(proxy0, proxy1);
    if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
        !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
        return false;
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (!a || !b)
        return true;
    if (!LayersInteract(BulletController::GetLayers(a), BulletController::GetLayers(b)))
        return false;
    return !WholeBodiesBlocked(a, b);
}

void BulletPairCache::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher)
{
    BulletPairCache* saved = s_pCurrentCache;
    s_pCurrentCache = this;
    BlockedPairFilter filter(this, callback);
    btHashedOverlappingPairCache::processAllOverlappingPairs(m_iBlocks ? &filter : callback, dispatcher);
    s_pCurrentCache = saved;
}

void BulletPairCache::processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                                 const btDispatcherInfo& info)
{
    BulletPairCache* saved = s_pCurrentCache;
    s_pCurrentCache = this;
    BlockedPairFilter filter(this, callback);
    btHashedOverlappingPairCache::processAllOverlappingPairs(m_iBlocks ? &filter : callback, dispatcher, info);
    s_pCurrentCache = saved;
}

// ---------------------------------------------------------------------------
// Blocks

btInteractionBlock BulletPairCache::MakeKey(btCollisionObject* a, btCollisionShape* s, btCollisionObject* b,
                                            btCollisionShape* t)
{
    if (reinterpret_cast<std::uintptr_t>(b) < reinterpret_cast<std::uintptr_t>(a))
        return btInteractionBlock{b, t, a, s};
    return btInteractionBlock{a, s, b, t};
}

std::size_t BulletPairCache::BucketOf(const btInteractionBlock& key)
{
    const auto a = reinterpret_cast<std::uintptr_t>(key.body1);
    const auto s = reinterpret_cast<std::uintptr_t>(key.shape1);
    const auto b = reinterpret_cast<std::uintptr_t>(key.body2);
    const auto t = reinterpret_cast<std::uintptr_t>(key.shape2);
    return static_cast<std::size_t>((a / 208 + s / 16 + b / 208 + t / 16) % NUM_BUCKETS);
}

void BulletPairCache::InsertBlock(btInteractionBlock* block)
{
    *block = MakeKey(block->body1, block->shape1, block->body2, block->shape2);
    std::vector<btInteractionBlock*>& bucket = m_Buckets[BucketOf(*block)];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), block);
    if (at != bucket.end() && *at == block)
        return;
    if (bucket.size() == bucket.capacity())
        bucket.reserve(bucket.empty() ? 1 : bucket.capacity() * 2);
    bucket.insert(std::lower_bound(bucket.begin(), bucket.end(), block), block);
    ++m_iBlocks;
}

bool BulletPairCache::RemoveBlock(btInteractionBlock* block)
{
    std::vector<btInteractionBlock*>& bucket = m_Buckets[BucketOf(*block)];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), block);
    if (at == bucket.end() || *at != block)
        return false;
    bucket.erase(at);
    --m_iBlocks;
    return true;
}

bool BulletPairCache::FindBlock(const btInteractionBlock& key) const
{
    for (const btInteractionBlock* block : m_Buckets[BucketOf(key)])
        if (block->body1 == key.body1 && block->shape1 == key.shape1 && block->body2 == key.body2 &&
            block->shape2 == key.shape2)
            return true;
    return false;
}

bool BulletPairCache::WholeBodiesBlocked(const btCollisionObject* a, const btCollisionObject* b) const
{
    if (GetBlockCount(a) <= 0 || GetBlockCount(b) <= 0)
        return false;
    return FindBlock(MakeKey(const_cast<btCollisionObject*>(a), nullptr, const_cast<btCollisionObject*>(b), nullptr));
}

// ---------------------------------------------------------------------------
// Compound children

void BulletPairCache::SetCurrent(BulletPairCache* cache, const btCollisionObject* a, const btCollisionObject* b)
{
    s_pCurrentCache = cache;
    s_pCurrentA = a;
    s_pCurrentB = b;
}

void BulletPairCache::Install(btCollisionDispatcher* dispatcher)
{
    dispatcher->setNearCallback(NearCallback);
    gCompoundChildShapePairCallback = CompoundChildCallback;
    gCompoundCompoundChildShapePairCallback = CompoundCompoundCallback;
}

bool BulletPairCache::ChildPairAllowed(const btCollisionShape* other, const btCollisionShape* child)
{
    BulletPairCache* cache = s_pCurrentCache;
    const btCollisionObject* a = s_pCurrentA;
    const btCollisionObject* b = s_pCurrentB;
    if (!cache || !a || !b)
        return true;
    // The compound side is the object one of whose children is this child
    // while the other side's shape is the other object's.
    const btCollisionObject* compound = nullptr;
    const btCollisionObject* rest = nullptr;
    if (IsChildOf(a, child) && b->getCollisionShape() == other) {
        compound = a;
        rest = b;
    } else if (IsChildOf(b, child) && a->getCollisionShape() == other) {
        compound = b;
        rest = a;
    } else {
        return true;
    }
    if (!cache->LayersInteract(ChildLayers(compound, child), BulletController::GetLayers(rest)))
        return false;
    if (GetBlockCount(compound) > 0 && GetBlockCount(rest) > 0 &&
        cache->FindBlock(MakeKey(const_cast<btCollisionObject*>(compound), const_cast<btCollisionShape*>(child),
                                 const_cast<btCollisionObject*>(rest),
                                 const_cast<btCollisionShape*>(rest->getCollisionShape()))))
        return false;
    return true;
}

bool BulletPairCache::ChildChildAllowed(const btCollisionShape* child0, const btCollisionShape* child1)
{
    BulletPairCache* cache = s_pCurrentCache;
    const btCollisionObject* a = s_pCurrentA;
    const btCollisionObject* b = s_pCurrentB;
    if (!cache || !a || !b)
        return true;
    if (!IsChildOf(a, child0) || !IsChildOf(b, child1)) {
        if (!IsChildOf(a, child1) || !IsChildOf(b, child0))
            return true;
        std::swap(child0, child1);
    }
    if (!cache->LayersInteract(ChildLayers(a, child0), ChildLayers(b, child1)))
        return false;
    if (GetBlockCount(a) <= 0 || GetBlockCount(b) <= 0)
        return true;
    auto* oa = const_cast<btCollisionObject*>(a);
    auto* ob = const_cast<btCollisionObject*>(b);
    auto* sa = const_cast<btCollisionShape*>(child0);
    auto* sb = const_cast<btCollisionShape*>(child1);
    return !cache->FindBlock(MakeKey(oa, sa, ob, ob->getCollisionShape())) &&
           !cache->FindBlock(MakeKey(oa, oa->getCollisionShape(), ob, sb)) && !cache->FindBlock(MakeKey(oa, sa, ob, sb));
}

} // namespace qlr
