// Interaction layers and blocks: which bodies meet, at pair creation, in the
// per-step walk and between compound elements and other bodies.
#include "physics_fixture.h"

namespace qlr_test {
namespace {

using LayerTest = PhysicsWorldTest;

// A controller that is not one of the physics layer's own bodies.
class ForeignController : public PhysicsController {
public:
    explicit ForeignController(bool ragdoll) : m_bRagdoll(ragdoll) {}
    bool HasType(uint id) const override
    {
        if (m_bRagdoll && (id == TYPEID_BULLETRAGDOLLCONTROLLER || id == TYPEID_BULLETCONTROLLER))
            return true;
        return PhysicsController::HasType(id);
    }
    PhysicsBodyOwner* GetOwner() override { return nullptr; }
    Matrix43 GetWorldTransform() override { return Matrix43(true); }

private:
    bool m_bRagdoll;
};

struct Link {
    uint a;
    uint b;
    bool interact;
};

class LayersAndBlocks : public LayerTest {
protected:
    // Back to a fresh world's table: each layer meets only itself.
    void ResetLayers()
    {
        physics->SetInteractionLayer(~0u, ~0u, false);
        for (int i = 0; i < 32; ++i)
            physics->SetInteractionLayer(1u << i, 1u << i, true);
    }
    // A static slab whose top is at z = 0.
    BulletController* Ground(PhysEntity* e, uint layers)
    {
        PhysicsGeomDef def = Box(Vector3(256, 256, 32));
        def.layerBits = static_cast<int>(layers);
        Matrix43 m(true);
        m.m[3] = e->IGetMatrix().m[3] - Vector3(0, 0, 16);
        e->ISetMatrix(m);
        return physics->CreateStaticBody(e, &def, 1, ~0u);
    }
    BulletDynamicController* Cube(PhysEntity* e, uint layers)
    {
        PhysicsGeomDef def = Box(Vector3(32, 32, 32));
        def.layerBits = static_cast<int>(layers);
        return physics->CreateDynamicBody(e, Vector3(0, 0, 0), &def, 1, 1.0f, ~0u);
    }
    btBroadphasePair* PairOf(PhysicsController* a, PhysicsController* b)
    {
        return physics->GetPairCache()->findPair(
            static_cast<BulletController*>(a)->GetCollisionObject()->getBroadphaseHandle(),
            static_cast<BulletController*>(b)->GetCollisionObject()->getBroadphaseHandle());
    }
    static int Count(PhysicsController* c)
    {
        return BulletPairCache::GetBlockCount(static_cast<BulletController*>(c)->GetCollisionObject());
    }
    // The cube rests on the ground (centre at 16) or has fallen through it.
    static bool Rests(PhysEntity* cube) { return cube->IGetMatrix().m[3].z > 8.0f; }
};

TEST_F(LayersAndBlocks, TheLayerTableStaysSymmetric)
{
    BulletPairCache* cache = physics->GetPairCache();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(cache->GetLayerWord(i), 1u << i) << i;
    physics->SetInteractionLayer(1, 2 | 4, true);
    EXPECT_EQ(cache->GetLayerWord(0), 1u | 2 | 4);
    EXPECT_EQ(cache->GetLayerWord(1), 2u | 1);
    EXPECT_EQ(cache->GetLayerWord(2), 4u | 1);
    // Taking the link away from the other side removes both directions.
    physics->SetInteractionLayer(2, 1, false);
    EXPECT_EQ(cache->GetLayerWord(0), 1u | 4);
    EXPECT_EQ(cache->GetLayerWord(1), 2u);
    EXPECT_FALSE(cache->LayersInteract(1, 2));
    EXPECT_FALSE(cache->LayersInteract(2, 1));
    EXPECT_TRUE(cache->LayersInteract(4, 1));
    EXPECT_TRUE(cache->LayersInteract(~0u, 1u << 31));
    EXPECT_FALSE(cache->LayersInteract(~0u, 0));
    EXPECT_FALSE(cache->LayersInteract(0, ~0u));
}

TEST_F(LayersAndBlocks, LayersDecideWhichBodiesMeet)
{
    struct Case {
        const char* name;
        uint cube;
        uint ground;
        std::vector<Link> links;
        bool rests;
    };
    const Case cases[] = {
        {"apart", 1, 2, {}, false},
        {"joined", 1, 2, {{1, 2, true}}, true},
        {"joined then parted", 1, 2, {{1, 2, true}, {1, 2, false}}, false},
        {"parted from the other side", 1, 2, {{1, 2, true}, {2, 1, false}}, false},
        {"same layer", 1u << 7, 1u << 7, {}, true},
        {"all layers against one", ~0u, 1u << 20, {}, true},
        {"one against all layers", 1u << 3, ~0u, {}, true},
        {"no layers", 0, ~0u, {}, false},
        {"joined through a third layer", 1, 2 | 4, {{1, 4, true}}, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLayers();
        for (const Link& l : c.links)
            physics->SetInteractionLayer(l.a, l.b, l.interact);
        PhysEntity* ground = New("ground", Vector3(x, 0, 0));
        PhysEntity* cube = New("cube", Vector3(x, 0, 40));
        ASSERT_NE(Ground(ground, c.ground), nullptr);
        ASSERT_NE(Cube(cube, c.cube), nullptr);
        Steps(90);
        EXPECT_EQ(Rests(cube), c.rests) << cube->IGetMatrix().m[3].z;
        physics->DestroyBody(cube);
        physics->DestroyBody(ground);
        x += 2000;
    }
}

TEST_F(LayersAndBlocks, ALayerChangeActsOnPairsMadeAfterwards)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    PhysEntity* cube = New("cube", Vector3(0, 0, 16));
    BulletController* g = Ground(ground, 2);
    BulletDynamicController* c = Cube(cube, 1);
    Steps(1);
    EXPECT_EQ(PairOf(g, c), nullptr);
    physics->SetInteractionLayer(1, 2, true);
    Steps(1);
    EXPECT_EQ(PairOf(g, c), nullptr) << "no new overlap, no new pair";
    // Re-filing the body makes its pairs again.
    c->Synchronize();
    Steps(1);
    EXPECT_NE(PairOf(g, c), nullptr);
}

TEST_F(LayersAndBlocks, AWholeBodyBlockSeparatesRestingBodies)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    PhysEntity* cube = New("cube", Vector3(0, 0, 17));
    BulletController* g = Ground(ground, ~0u);
    BulletDynamicController* c = Cube(cube, ~0u);
    Steps(60);
    ASSERT_TRUE(Rests(cube));
    ASSERT_NE(PairOf(g, c), nullptr);

    btInteractionBlock* block = physics->CreateInteractionBlock(cube, ground);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(physics->IsInteractionBlock(block));
    // Lower address first, no shapes.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(block->body1), reinterpret_cast<std::uintptr_t>(block->body2));
    EXPECT_EQ(block->shape1, nullptr);
    EXPECT_EQ(block->shape2, nullptr);
    Steps(1);
    EXPECT_EQ(PairOf(g, c), nullptr);
    c->SetActive(1);
    Steps(60);
    EXPECT_FALSE(Rests(cube));

    // Unblocked, the bodies meet again when their boxes next overlap.
    physics->DestroyInteractionBlock(block);
    EXPECT_FALSE(physics->IsInteractionBlock(block));
    EXPECT_EQ(Count(c), 0);
    EXPECT_EQ(Count(g), 0);
    Matrix43 up(true);
    up.m[3] = Vector3(0, 0, 40);
    c->SetMatrix(up);
    c->SetVelocity(Vector3(0, 0, 0));
    c->SetActive(1);
    Steps(90);
    EXPECT_TRUE(Rests(cube)) << cube->IGetMatrix().m[3].z;
}

TEST_F(LayersAndBlocks, BlocksCountPerBody)
{
    PhysEntity* a = New("a", Vector3(0, 0, 0));
    PhysEntity* b = New("b", Vector3(100, 0, 0));
    PhysEntity* other = New("other", Vector3(200, 0, 0));
    BulletDynamicController* ca = Cube(a, ~0u);
    BulletDynamicController* cb = Cube(b, ~0u);
    BulletDynamicController* co = Cube(other, ~0u);
    BulletPairCache* cache = physics->GetPairCache();
    btCollisionObject* oa = ca->GetCollisionObject();
    btCollisionObject* ob = cb->GetCollisionObject();
    EXPECT_FALSE(cache->WholeBodiesBlocked(oa, ob));

    btInteractionBlock* first = physics->CreateInteractionBlock(a, b);
    btInteractionBlock* second = physics->CreateInteractionBlock(b, a);
    btInteractionBlock* third = physics->CreateInteractionBlock(a, other);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(Count(ca), 3);
    EXPECT_EQ(Count(cb), 2);
    EXPECT_EQ(Count(co), 1);
    EXPECT_TRUE(cache->WholeBodiesBlocked(oa, ob));
    EXPECT_TRUE(cache->WholeBodiesBlocked(ob, oa));
    EXPECT_FALSE(cache->WholeBodiesBlocked(ob, co->GetCollisionObject()));

    physics->DestroyInteractionBlock(first);
    EXPECT_TRUE(cache->WholeBodiesBlocked(oa, ob)) << "the second block still holds";
    EXPECT_EQ(Count(cb), 1);
    physics->DestroyInteractionBlock(second);
    EXPECT_FALSE(cache->WholeBodiesBlocked(oa, ob));
    // A handle destroyed already names nothing.
    physics->DestroyInteractionBlock(second);
    EXPECT_EQ(Count(ca), 1);
    EXPECT_EQ(Count(cb), 0);
}

TEST_F(LayersAndBlocks, TheBucketFormula)
{
    struct Case {
        std::uintptr_t a, s, b, t;
        std::size_t bucket;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {208, 0, 0, 0, 1},
        {207, 15, 207, 15, 0},
        {208 * 10, 16 * 3, 208 * 2, 16 * 1, 16},
        {208 * 300, 0, 0, 0, 300 % 256},
        {~std::uintptr_t(0), ~std::uintptr_t(0), 0, 0,
         static_cast<std::size_t>((~std::uintptr_t(0) / 208 + ~std::uintptr_t(0) / 16) % 256)},
    };
    for (const Case& c : cases) {
        btInteractionBlock key{reinterpret_cast<btCollisionObject*>(c.a), reinterpret_cast<btCollisionShape*>(c.s),
                               reinterpret_cast<btCollisionObject*>(c.b), reinterpret_cast<btCollisionShape*>(c.t)};
        EXPECT_EQ(BulletPairCache::BucketOf(key), c.bucket) << c.a << " " << c.s << " " << c.b << " " << c.t;
    }
}

TEST_F(LayersAndBlocks, OnlyTheLayersOwnBodiesTakeBlocks)
{
    PhysEntity* body = New("body", Vector3(0, 0, 0));
    ASSERT_NE(Cube(body, ~0u), nullptr);
    PhysEntity* bare = New("bare", Vector3(100, 0, 0));
    PhysEntity* ragdoll = New("ragdoll", Vector3(200, 0, 0));
    ragdoll->SetPhysicsController(new ForeignController(true));
    PhysEntity* foreign = New("foreign", Vector3(300, 0, 0));
    foreign->SetPhysicsController(new ForeignController(false));
    for (PhysEntity* e : {bare, ragdoll, foreign}) {
        SCOPED_TRACE(e->name);
        EXPECT_EQ(physics->CreateInteractionBlock(body, e), nullptr);
        EXPECT_EQ(physics->CreateInteractionBlock(e, body), nullptr);
        EXPECT_EQ(physics->CreateInteractionBlock(e, 0, body), nullptr);
        EXPECT_EQ(physics->CreateInteractionBlock(body, 0, e), nullptr);
    }
    EXPECT_EQ(physics->CreateInteractionBlock(nullptr, body), nullptr);
    EXPECT_EQ(Count(body->GetPhysics()), -1) << "untouched";
    ragdoll->SetPhysicsController(nullptr);
    foreign->SetPhysicsController(nullptr);
}

TEST_F(LayersAndBlocks, ABodyTakesItsBlocksWithIt)
{
    for (bool inStep : {false, true}) {
        SCOPED_TRACE(inStep ? "inside a step" : "between steps");
        PhysEntity* a = New("a", Vector3(0, 0, 100));
        PhysEntity* b = New("b", Vector3(0, 0, 40), EV_SIMULATE);
        PhysEntity* c = New("c", Vector3(100, 0, 40));
        BulletDynamicController* ca = Cube(a, ~0u);
        ASSERT_NE(Cube(b, ~0u), nullptr);
        BulletDynamicController* cc = Cube(c, ~0u);
        btInteractionBlock* ab = physics->CreateInteractionBlock(a, b);
        btInteractionBlock* bc = physics->CreateInteractionBlock(b, 0, c);
        ASSERT_TRUE(ab && bc);
        if (inStep) {
            b->onSimulate = [](PhysEntity* self) {
                if (self->GetPhysics())
                    self->GetWorld()->GetPhysics()->DestroyBody(self);
            };
            Steps(2);
        } else {
            physics->DestroyBody(b);
        }
        EXPECT_EQ(b->GetPhysics(), nullptr);
        EXPECT_FALSE(physics->IsInteractionBlock(ab));
        EXPECT_FALSE(physics->IsInteractionBlock(bc));
        EXPECT_EQ(Count(ca), 0);
        EXPECT_EQ(Count(cc), 0);
        // Stale handles name nothing.
        physics->DestroyInteractionBlock(ab);
        physics->DestroyInteractionBlock(bc);
        Steps(2);
        physics->DestroyBody(a);
        physics->DestroyBody(c);
    }
}

// A body of two cubes side by side (element 0 at -x, element 1 at +x)
// dropped on the ground; whatever touches the ground must be element 1.
class ElementTest : public LayersAndBlocks {
protected:
    BulletDynamicController* Pair(PhysEntity* e, uint layers0, uint layers1)
    {
        PhysicsGeomDef defs[2] = {Box(Vector3(32, 32, 32), Vector3(-40, 0, 0)),
                                  Box(Vector3(32, 32, 32), Vector3(40, 0, 0))};
        defs[0].layerBits = static_cast<int>(layers0);
        defs[1].layerBits = static_cast<int>(layers1);
        return physics->CreateDynamicBody(e, Vector3(0, 0, 0), defs, 2, 1.0f, ~0u);
    }
    // Steps until the body first touches the ground and answers the lowest
    // x (engine units) of the touching points, or a large value when
    // nothing touched.
    float FirstTouchX(BulletController* body, BulletController* ground, int steps)
    {
        btDispatcher* dispatcher = physics->GetBulletWorld()->getDispatcher();
        for (int i = 0; i < steps; ++i) {
            physics->Advance(1.0f / 60.0f);
            float lowest = 1e9f;
            for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
                btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
                const btCollisionObject* objects[2] = {manifold->getBody0(), manifold->getBody1()};
                if (!((objects[0] == body->GetCollisionObject() && objects[1] == ground->GetCollisionObject()) ||
                      (objects[1] == body->GetCollisionObject() && objects[0] == ground->GetCollisionObject())))
                    continue;
                for (int p = 0; p < manifold->getNumContacts(); ++p) {
                    const btManifoldPoint& point = manifold->getContactPoint(p);
                    if (point.getDistance() <= 0.0f)
                        lowest = std::min(lowest, point.getPositionWorldOnA().x() * 32.0f);
                }
            }
            if (lowest < 1e9f)
                return lowest;
        }
        return 1e9f;
    }
};

TEST_F(ElementTest, AnElementOutsideTheOtherBodysLayersOrBlockedNeverTouchesIt)
{
    enum How { NONE, LAYERS, BLOCK, BLOCK_WHOLE_SHAPE };
    struct Case {
        const char* name;
        How how;
        bool element0Touches;
    };
    const Case cases[] = {
        {"both elements meet the ground", NONE, true},
        {"element 0 outside the ground's layers", LAYERS, false},
        {"element 0 blocked against the ground", BLOCK, false},
        // An element past the last names the compound itself: a key with
        // the touching child's shape does not find it.
        {"a block on the compound's own shape", BLOCK_WHOLE_SHAPE, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysEntity* ground = New("ground", Vector3(x, 0, 0));
        PhysEntity* body = New("body", Vector3(x, 0, 30));
        BulletController* g = Ground(ground, 1);
        BulletDynamicController* b = Pair(body, c.how == LAYERS ? 2u : 1u, 1u);
        ASSERT_TRUE(g && b);
        btInteractionBlock* block = nullptr;
        if (c.how == BLOCK || c.how == BLOCK_WHOLE_SHAPE) {
            block = physics->CreateInteractionBlock(body, c.how == BLOCK ? 0 : 2, ground);
            ASSERT_NE(block, nullptr);
            // The shapes are told by marks set on them: the body's first
            // element 1, its compound 2, the ground's shape 3.
            auto* compound = static_cast<btCompoundShape*>(b->GetCollisionObject()->getCollisionShape());
            compound->getChildShape(0)->setUserIndex2(1);
            compound->setUserIndex2(2);
            g->GetCollisionObject()->getCollisionShape()->setUserIndex2(3);
            const auto mark = [](const btCollisionShape* shape) { return shape ? shape->getUserIndex2() : 0; };
            ASSERT_GE(BodyIndex(b->GetCollisionObject()), 0);
            const bool bodyFirst = BodyIndex(block->body1) == BodyIndex(b->GetCollisionObject());
            EXPECT_EQ(mark(bodyFirst ? block->shape1 : block->shape2), c.how == BLOCK ? 1 : 2);
            EXPECT_EQ(mark(bodyFirst ? block->shape2 : block->shape1), 3);
        }
        const float touch = FirstTouchX(b, g, 120);
        ASSERT_LT(touch, 1e9f) << "element 1 touches in every case";
        if (c.element0Touches)
            EXPECT_LT(touch, x - 16.0f);
        else
            EXPECT_GT(touch, x + 16.0f);
        if (block)
            physics->DestroyInteractionBlock(block);
        physics->DestroyBody(body);
        physics->DestroyBody(ground);
        x += 2000;
    }
}

} // namespace
} // namespace qlr_test
