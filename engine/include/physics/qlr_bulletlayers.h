// Which bodies of a physics world may collide, on top of Bullet's own
// collision groups: interaction layers (a symmetric 32 x 32 table of layers
// that interact, and a layer word per body and per compound element) and
// interaction blocks (records naming two bodies, optionally one shape of
// each, that must not collide). The pair cache keeps both tables and applies
// them where pairs are created, where the existing pairs are walked each
// step and where compound children meet another object.
#pragma once
#include <cstdint>
#include <vector>

#include "physicsapi/qlr_physics.h"

#include <btBulletDynamicsCommon.h>

// One interaction block: the body with the lower address comes first, each
// shape staying with its body; a null shape means the whole body. The
// engine holds it as its handle, the scripts by the serial the world gives
// it as it files the block.
struct btInteractionBlock : qlr::InteractionBlock {
    btInteractionBlock(btCollisionObject* b1, btCollisionShape* s1, btCollisionObject* b2, btCollisionShape* s2)
        : body1(b1), shape1(s1), body2(b2), shape2(s2)
    {
    }
    using qlr::InteractionBlock::SetHandleSerial;

    btCollisionObject* body1;
    btCollisionShape* shape1;
    btCollisionObject* body2;
    btCollisionShape* shape2;
};

namespace qlr {

class QLR_API BulletPairCache : public btHashedOverlappingPairCache {
public:
    static constexpr int NUM_LAYERS = 32;
    static constexpr int NUM_BUCKETS = 256;

    BulletPairCache();

    // Pair creation: an installed overlap filter alone decides; otherwise
    // Bullet's group test, the layer test and the whole-body block test.
    bool needsBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    // The per-step walk drops pairs of bodies blocked as whole bodies.
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher) override;
    void processAllOverlappingPairs(btOverlapCallback* callback, btDispatcher* dispatcher,
                                    const btDispatcherInfo& info) override;

    // Layers.
    void SetInteractionLayer(uint layersA, uint layersB, bool interact);
    uint GetLayerWord(int layer) const { return m_Layers[layer]; }
    // Whether some layer of a shares a bit of its table word with b.
    bool LayersInteract(uint a, uint b) const;

    // Blocks. Insert orders the record's bodies, then files it.
    void InsertBlock(btInteractionBlock* block);
    // Answers whether the record was filed.
    bool RemoveBlock(btInteractionBlock* block);
    bool FindBlock(const btInteractionBlock& key) const;
    // The key of two bodies and their shapes, lower body first.
    static btInteractionBlock MakeKey(btCollisionObject* a, btCollisionShape* s, btCollisionObject* b,
                                      btCollisionShape* t);
    static std::size_t BucketOf(const btInteractionBlock& key);
    // Both bodies name blocks and a whole-body record joins them.
    bool WholeBodiesBlocked(const btCollisionObject* a, const btCollisionObject* b) const;

    // The number of blocks naming a body, kept in the body's first user
    // index (Bullet starts it at -1: no blocks).
    static int GetBlockCount(const btCollisionObject* object) { return object->getUserIndex(); }
    static void AddBlockCount(btCollisionObject* object, int delta)
    {
        const int count = object->getUserIndex() < 0 ? 0 : object->getUserIndex();
        object->setUserIndex(count + delta);
    }

    // The cache whose pairs are being processed, and the two objects of the
    // pair in the narrow phase: the compound child tests see shapes only.
    static void SetCurrent(BulletPairCache* cache, const btCollisionObject* a, const btCollisionObject* b);
    // Installs the near callback on a dispatcher and Bullet's compound
    // child callbacks (they are global and serve every world).
    static void Install(btCollisionDispatcher* dispatcher);
    // The compound child tests: element layers and shape blocks.
    static bool ChildPairAllowed(const btCollisionShape* other, const btCollisionShape* child);
    static bool ChildChildAllowed(const btCollisionShape* child0, const btCollisionShape* child1);

private:
    uint m_Layers[NUM_LAYERS];
    std::vector<btInteractionBlock*> m_Buckets[NUM_BUCKETS];
    // The records filed: without any, the per-step walk has nothing to drop.
    std::size_t m_iBlocks = 0;
};

} // namespace qlr
