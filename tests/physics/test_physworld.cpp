// The physics world: conversions, geoms, bodies, the step with its events,
// warm-up, and what the step settles (a box at rest on a plane).
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "coll_writer.h"
#include "physics_fixture.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include "support/identity.h"

namespace qlr_test {
namespace {

using WorldTest = PhysicsWorldTest;

int Index(const std::vector<std::string>& calls, const std::string& call, int from = 0)
{
    for (size_t i = static_cast<size_t>(from); i < calls.size(); ++i)
        if (calls[i] == call)
            return static_cast<int>(i);
    return -1;
}

TEST_F(WorldTest, ConversionsBetweenEngineAndPhysicsFrames)
{
    Matrix43 m(0, 1, 0, -1, 0, 0, 0, 0, 1, 64, 32, -96);
    const btTransform t = BulletWorld::Matrix2btTransform(m);
    EXPECT_EQ(t.getOrigin(), btVector3(2, 1, -3));
    // The axes are the basis's columns.
    EXPECT_EQ(t.getBasis().getColumn(0), btVector3(0, 1, 0));
    EXPECT_EQ(t.getBasis().getColumn(1), btVector3(-1, 0, 0));
    const Matrix43 back = BulletWorld::btTransform2Matrix(t);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.m[i], m.m[i]) << i;
    // About a centre of mass: the physics origin is the centre of mass.
    const Vector3 com(32, 0, 0);
    const btTransform c = BulletWorld::Matrix2btTransform(m, com);
    EXPECT_EQ(c.getOrigin(), btVector3(2, 2, -3));
    EXPECT_EQ(BulletWorld::btTransform2Matrix(c, com).m[3], m.m[3]);
    EXPECT_EQ(BulletWorld::btVector2Point(btVector3(1, 2, 3)), Vector3(32, 64, 96));
    EXPECT_EQ(BulletWorld::Vector2btVector(Vector3(1, 2, 3)), btVector3(1, 2, 3));
    EXPECT_EQ(physics->GetGravity(), Vector3(0, 0, -9.8f));
    physics->SetGravity(Vector3(0, 0, -20));
    EXPECT_EQ(physics->GetGravity(), Vector3(0, 0, -20));
}

TEST_F(WorldTest, LibrarySettings)
{
    btDiscreteDynamicsWorld* bullet = physics->GetBulletWorld();
    EXPECT_EQ(bullet->getGravity(), btVector3(0, 0, -9.8f));
    EXPECT_FALSE(bullet->getLatencyMotionStateInterpolation());
    EXPECT_FALSE(bullet->getForceUpdateAllAabbs());
    EXPECT_FALSE(bullet->getSynchronizeAllMotionStates());
    EXPECT_TRUE(bullet->getSolverInfo().m_splitImpulse);
    // The library's world knows ours: gravity set through it is ours.
    ASSERT_NE(bullet->getWorldUserInfo(), nullptr);
    static_cast<BulletWorld*>(bullet->getWorldUserInfo())->SetGravity(Vector3(0, 0, -64));
    EXPECT_EQ(physics->GetGravity(), Vector3(0, 0, -64));
    bullet->setGravity(btVector3(0, 0, -9.8f));
    // The world's collisions need the default material (base material 0).
    EXPECT_FALSE(physics->InitWorldCollisions(true, AAB(0, 0, 0, 1, 1, 1)));
    manager->GetBaseMaterials()[0] = material;
    EXPECT_TRUE(physics->InitWorldCollisions(true, AAB(0, 0, 0, 1, 1, 1)));
    manager->GetBaseMaterials()[0] = nullptr;
}

TEST_F(WorldTest, ContinuousCollisionClampsMotionWithoutPredictiveContacts)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    PhysEntity* e = New("ball", Vector3(0, 0, 400));
    PhysicsGeomDef sphere;
    sphere.geometry = physics->CreateSphereGeom(16);
    sphere.material = material;
    BulletDynamicController* c = physics->CreateDynamicBody(e, Vector3(0, 0, 0), &sphere, 1, 1.0f, ~0u);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->EnableCCD(true));
    c->SetVelocity(Vector3(0, 0, -32 * 1200)); // 20 physics units a step
    physics->Advance(1.0f / 60.0f);
    // The swept sphere met the plane within the step: the motion was
    // clamped; no predictive contact took the speed away in the solver.
    EXPECT_LT(c->GetVelocity().z, -32.0f * 1190.0f);
    EXPECT_GT(e->IGetMatrix().m[3].z, 0.0f);
    EXPECT_LT(e->IGetMatrix().m[3].z, 400.0f);
}

TEST_F(WorldTest, Geoms)
{
    auto cylinder = [&](float r, Vector3 axis) {
        return reinterpret_cast<btCylinderShape*>(physics->CreateCylinderGeom(r, axis));
    };
    btCylinderShape* y = cylinder(8, Vector3(0, 3, 0));
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->getUpAxis(), 1);
    EXPECT_FLOAT_EQ(y->getHalfExtentsWithMargin().y(), 3.0f / 32.0f);
    btCylinderShape* z = cylinder(8, Vector3(1, 0, 2));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getUpAxis(), 2);
    auto* capsule = reinterpret_cast<btCapsuleShape*>(physics->CreateCapsuleGeom(16, Vector3(32, 0, 0)));
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->getUpAxis(), 0);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 1.0f);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.5f);
    // A thin box keeps its outer size: the margin shrinks to its smallest
    // half extent.
    auto* thin = reinterpret_cast<btBoxShape*>(physics->CreateBoxGeom(Vector3(1, 64, 64)));
    EXPECT_FLOAT_EQ(thin->getMargin(), 0.5f / 32.0f);
    EXPECT_FLOAT_EQ(thin->getHalfExtentsWithMargin().x(), 0.5f / 32.0f);
    EXPECT_GE(thin->getHalfExtentsWithoutMargin().x(), 0.0f);
    for (PhysicsGeometry* g : {reinterpret_cast<PhysicsGeometry*>(y), reinterpret_cast<PhysicsGeometry*>(z),
                               reinterpret_cast<PhysicsGeometry*>(capsule), reinterpret_cast<PhysicsGeometry*>(thin)})
        physics->DestroyGeom(g);
    physics->DestroyGeom(nullptr);
    // No axis, negative or non-finite sizes: no shape.
    EXPECT_EQ(physics->CreateCylinderGeom(8, Vector3(0, 0, 0)), nullptr);
    EXPECT_EQ(physics->CreateCapsuleGeom(8, Vector3(0, 0, 0)), nullptr);
    EXPECT_EQ(physics->CreateCapsuleGeom(8, Vector3(0, 0, -4)), nullptr);
    EXPECT_EQ(physics->CreateBoxGeom(Vector3(8, -1, 8)), nullptr);
    EXPECT_EQ(physics->CreateBoxGeom(Vector3(8, INFINITY, 8)), nullptr);
    EXPECT_EQ(physics->CreateSphereGeom(std::nanf("")), nullptr);
    EXPECT_EQ(physics->CreatePlaneGeom(Vector3(0, 0, 1), INFINITY), nullptr);
}

TEST_F(WorldTest, BoxDroppedOnAPlaneComesToRest)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    PhysEntity* box = New("box", Vector3(0, 0, 200));
    ASSERT_NE(DynamicBox(box, Vector3(64, 64, 64), 1.0f), nullptr);
    Steps(300);
    EXPECT_NEAR(box->IGetMatrix().m[3].z, 32.0f, 0.1f);
    EXPECT_FALSE(box->GetPhysics()->IsActive()); // at rest, asleep
}

TEST_F(WorldTest, AdvanceStepsThenRaisesPostSimulateThenPhysicsMove)
{
    PhysEntity* e = New("e", Vector3(0, 0, 100), EV_SIMULATE | EV_POSTSIMULATE | EV_PHYSICSMOVE);
    ASSERT_NE(DynamicBox(e, Vector3(32, 32, 32), 1.0f), nullptr);
    physics->Advance(0.1f);
    ASSERT_EQ(e->steps.size(), 5u);
    for (float step : e->steps)
        EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
    EXPECT_EQ(identity::SerialOf(e->simulateOther), identity::SerialOf(e));
    EXPECT_FLOAT_EQ(e->postSlice, 0.1f);
    const std::vector<std::string>& calls = log.calls;
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(Index(calls, "e:postsimulate"), 5);
    EXPECT_EQ(Index(calls, "e:physicsmove"), 6);
    EXPECT_EQ(e->moveOther, nullptr); // no world entity
    EXPECT_FALSE(physics->IsLocked());

    // Clamped to half a second; a zero slice steps nothing but still raises
    // post-simulate.
    log.calls.clear();
    e->steps.clear();
    physics->Advance(2.0f);
    EXPECT_FLOAT_EQ(e->postSlice, 0.5f);
    EXPECT_EQ(e->steps.size(), 5u);
    log.calls.clear();
    e->steps.clear();
    physics->Advance(0.0f);
    EXPECT_TRUE(e->steps.empty());
    EXPECT_EQ(log.Count("e:postsimulate"), 1);
    EXPECT_EQ(log.Count("e:physicsmove"), 0);
}

TEST_F(WorldTest, NoStepWithoutAWorldOrBodiesAndNoEventsForDeletedEntities)
{
    PhysEntity* e = New("e", Vector3(0, 0, 100), EV_SIMULATE | EV_POSTSIMULATE);
    physics->Advance(0.1f); // no body yet
    EXPECT_TRUE(log.calls.empty());
    ASSERT_NE(DynamicBox(e, Vector3(32, 32, 32), 1.0f), nullptr);
    physics->InitWorld(nullptr, false, AAB(0, 0, 0, 0, 0, 0));
    physics->Advance(0.1f);
    EXPECT_TRUE(log.calls.empty());
    physics->InitWorld(world, false, AAB(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(identity::SerialOf(physics->GetWorld()), identity::SerialOf(world));
    e->SetFlags(TFL_DELETED);
    physics->Advance(0.1f);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(WorldTest, WorldEntityIsSimulatedFirstAndIsTheOtherOfPhysicsMove)
{
    PhysEntity* root = New("root", Vector3(0, 0, 0), EV_SIMULATE);
    world->SetWorldEntity(root);
    PhysEntity* e = New("e", Vector3(0, 0, 100), EV_SIMULATE | EV_PHYSICSMOVE);
    ASSERT_NE(DynamicBox(e, Vector3(32, 32, 32), 1.0f), nullptr);
    physics->Advance(1.0f / 60.0f);
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0], "root:simulate");
    EXPECT_EQ(log.calls[1], "e:simulate");
    EXPECT_EQ(identity::SerialOf(e->moveOther), identity::SerialOf(root));
    world->SetWorldEntity(nullptr);
}

TEST_F(WorldTest, MotionStatesExtrapolateFromTheLastStep)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1.0f);
    ASSERT_NE(c, nullptr);
    c->EnableGravity(false);
    c->SetDamping(0, 0);
    c->SetVelocity(Vector3(32, 0, 0));
    // One step of 1/60 and 1/120 of a second left over: the entity shows the
    // body 0.025 s on, not one tick behind.
    physics->Advance(0.025f);
    EXPECT_NEAR(e->IGetMatrix().m[3].x, 0.8f, 0.01f);
}

TEST_F(WorldTest, HandlersMayChangeMasksAndDestroyBodiesDuringTheStep)
{
    PhysEntity* a = New("a", Vector3(0, 0, 100), EV_SIMULATE | EV_POSTSIMULATE);
    PhysEntity* b = New("b", Vector3(100, 0, 100), EV_SIMULATE | EV_POSTSIMULATE);
    ASSERT_NE(DynamicBox(a, Vector3(32, 32, 32), 1.0f), nullptr);
    ASSERT_NE(DynamicBox(b, Vector3(32, 32, 32), 1.0f), nullptr);
    static BulletWorld* s_World;
    static PhysEntity* s_Other;
    s_World = physics;
    s_Other = b; // made later: its events come after a's
    PhysEntity* first = a;
    first->onSimulate = [](PhysEntity* self) {
        s_Other->ClearEventMask(EV_SIMULATE);
        s_World->DestroyBody(self);
        self->onSimulate = nullptr;
    };
    const uint before = physics->GetNumDynamicBodies();
    physics->Advance(0.05f);
    EXPECT_EQ(first->GetPhysics(), nullptr);
    EXPECT_TRUE(s_Other->steps.empty());
    EXPECT_EQ(first->steps.size(), 1u); // its body went in its first event
    // The body left the dynamics world when the step was over.
    EXPECT_EQ(physics->GetNumDynamicBodies(), before - 1);
    EXPECT_EQ(physics->GetSimulateSet().Find(first), -1);
    EXPECT_EQ(physics->GetPostSimulateSet().Find(first), -1);
}

TEST_F(WorldTest, BodiesAndTheirCount)
{
    PhysEntity* still = New("still", Vector3(0, 0, 0));
    PhysEntity* moving = New("moving", Vector3(0, 0, 64));
    PhysEntity* kinematic = New("kinematic", Vector3(0, 0, 128));
    BulletController* s = StaticPlane(still);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCollisionObject()->getCollisionFlags(), 33 | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_FALSE(s->IsActive());
    EXPECT_EQ(OwnerSerial(s), identity::SerialOf(still));
    BulletDynamicController* m = DynamicBox(moving, Vector3(32, 32, 32), 2.0f);
    BulletDynamicController* k = DynamicBox(kinematic, Vector3(32, 32, 32), 0.0f);
    ASSERT_TRUE(m && k);
    EXPECT_EQ(Body(k)->getCollisionFlags(),
              btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(Body(m)->getCollisionFlags(), btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(Body(k)->getInvInertiaDiagLocal(), btVector3(0, 0, 0));
    EXPECT_EQ(k->GetMass(), 0.0f);
    EXPECT_FLOAT_EQ(m->GetMass(), 2.0f);
    EXPECT_EQ(physics->GetNumDynamicBodies(), 2u);
    ASSERT_GE(BodyIndex(m), 0);
    ASSERT_GE(BodyIndex(k), 0);
    EXPECT_EQ(BodyIndex(physics->GetDynamicBody(0)), BodyIndex(m));
    EXPECT_EQ(BodyIndex(physics->GetDynamicBody(1)), BodyIndex(k));
    EXPECT_EQ(physics->GetDynamicBody(2), nullptr);
    // The body starts where its entity stands.
    EXPECT_EQ(Body(m)->getWorldTransform().getOrigin(), btVector3(0, 0, 2));
    // Without a visual object there is no geometry to build from.
    EXPECT_EQ(physics->CreateStaticBody(New("bare", Vector3(0, 0, 0)), 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(physics->CreateDynamicBody(New("bare2", Vector3(0, 0, 0)), Vector3(0, 0, 0), 1.0f, ~0u), nullptr);
    physics->DestroyBody(moving);
    EXPECT_EQ(moving->GetPhysics(), nullptr);
    EXPECT_EQ(physics->GetNumDynamicBodies(), 1u);
    // The moved set keeps an entity once.
    physics->MoveBulletEntity(still);
    physics->MoveBulletEntity(still);
    EXPECT_EQ(physics->GetMovedSet().Count(), 1u);
}

TEST_F(WorldTest, WarmUpStepsWithSimulateEvents)
{
    PhysEntity* e = New("e", Vector3(0, 0, 100), EV_SIMULATE);
    ASSERT_NE(DynamicBox(e, Vector3(32, 32, 32), 1.0f), nullptr);
    const float phase = BulletWorld::GetWavePhase();
    physics->WarmUp(0.5f);
    // Half a second of fixed ticks (the remainder is accumulated in float).
    EXPECT_NEAR(static_cast<double>(e->steps.size()), 30.0, 1.0);
    EXPECT_FALSE(physics->IsWarmingUp());
    EXPECT_FALSE(physics->IsLocked());
    EXPECT_LT(e->IGetMatrix().m[3].z, 100.0f);
    // The wave phase moved on and stays within one turn.
    EXPECT_NE(BulletWorld::GetWavePhase(), phase);
    Steps(400, 0.1f);
    EXPECT_GE(BulletWorld::GetWavePhase(), 0.0f);
    EXPECT_LE(BulletWorld::GetWavePhase(), 6.2831855f);
}

TEST_F(WorldTest, LockCountAndSaves)
{
    EXPECT_FALSE(physics->IsLocked());
    physics->Lock();
    physics->Lock();
    physics->Unlock();
    EXPECT_TRUE(physics->IsLocked());
    physics->Unlock();
    EXPECT_FALSE(physics->IsLocked());
    EXPECT_FALSE(physics->InitWorldCollisions(true, AAB(0, 0, 0, 1, 1, 1))); // no default material yet

    // The physics world writes nothing into a save.
    auto save = [&](bool withWorld) {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        out.SetStaticBuffer(pool);
        out.BeginObject(1, pool->AddString("World"), physics);
        if (withWorld)
            physics->Serialize(out);
        out.EndObject();
        out.Close();
        return std::vector<uchar>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    EXPECT_EQ(save(true), save(false));

    // Nor does it read anything: what follows in the save is read next.
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    {
        SerializeOutputAdapter out(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, &stream);
        out.SetStaticBuffer(pool);
        out.BeginObject(1, pool->AddString("World"), physics);
        physics->Serialize(out);
        out.WriteUInt32(0xC0FFEEu);
        out.EndObject();
        out.Close();
    }
    struct Reader : SerializeInputAdapter {
        Reader(CInputStream* in, StaticBuffer* strings, BulletWorld* w)
            : SerializeInputAdapter(MakeTypeCode('S', 'A', 'V', 'E'), 1, 0, in, strings), world(w)
        {
        }
        void* CreateObject(uint, uint, const char*) override { return world; }
        void RestoreObject(void*, uint, const char*) override
        {
            world->Serialize(*this);
            marker = ReadUInt32();
        }
        BulletWorld* world;
        uint marker = 0;
    };
    CBufferInputStream input(buffer.GetData(), static_cast<int>(buffer.GetSize()));
    Reader reader(&input, pool, physics);
    ASSERT_TRUE(reader.IsValid());
    ASSERT_TRUE(reader.CreateAllObjects());
    ASSERT_TRUE(reader.RestoreAllObjects());
    EXPECT_EQ(reader.marker, 0xC0FFEEu);
}

} // namespace
} // namespace qlr_test

namespace qlr_test {
namespace {

// A visual object that may carry collision geometry of its own.
class GeomObject : public VObject {
public:
    explicit GeomObject(const char* name, ObjectGeometry* own = nullptr) : m_pOwn(own) { SetName(name); }
    void* GetGeometry() override { return m_pOwn; }

private:
    ObjectGeometry* m_pOwn;
};

TEST_F(PhysicsWorldTest, BodiesFromTheGeometryOfTheVisualObject)
{
    manager->CloneMaterial(CStr("metal"), 0, nullptr);
    static const char* const names[] = {"hull", "metal", nullptr};
    CollWriter crate, other;
    crate.Box(0, 1, 16, 16, 16);
    other.Box(0, 1, 8, 8, 8);
    other.Sphere(0, 1, 8);
    ObjectGeometry* registered = manager->LoadGeometryData(CStr("models/crate.xob"), crate.bytes.data(),
                                                           static_cast<uint>(crate.bytes.size()), names,
                                                           Vector3(0, 0, 0));
    ObjectGeometry* own = manager->LoadGeometryData(CStr("models/own.xob"), other.bytes.data(),
                                                    static_cast<uint>(other.bytes.size()), names, Vector3(0, 0, 16));
    ASSERT_TRUE(registered && own);
    GeomObject byName("MODELS/CRATE.XOB");
    GeomObject withOwn("models/crate.xob", own);

    PhysEntity* a = New("a", Vector3(0, 0, 0));
    a->SetObject(&byName, nullptr);
    BulletController* s = physics->CreateStaticBody(a, ~0u);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetObjectGeometry(), nullptr);
    EXPECT_STREQ(s->GetObjectGeometry()->GetName().cstr(), "models/crate.xob");
    EXPECT_EQ(registered->RefCount(), 2);
    // The body's shape is the geometry's own: a mark on one shows on the other.
    static_cast<BulletObjectGeometry*>(registered)->GetElement(0).shape->setUserIndex2(0x5151);
    EXPECT_EQ(s->GetCollisionObject()->getCollisionShape()->getUserIndex2(), 0x5151);
    EXPECT_EQ(s->FindElement(CStr("hull").Static()), 0u);

    // An object's own geometry wins over the name; the reference point adds
    // to the centre of mass.
    PhysEntity* b = New("b", Vector3(0, 0, 100));
    b->SetObject(&withOwn, nullptr);
    BulletDynamicController* d = physics->CreateDynamicBody(b, Vector3(0, 0, 0), 1.0f, ~0u);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetObjectGeometry(), nullptr);
    EXPECT_STREQ(d->GetObjectGeometry()->GetName().cstr(), "models/own.xob");
    EXPECT_EQ(d->GetCenterOfMass(), Vector3(0, 0, 16));
    EXPECT_EQ(d->GetNumElements(), 2u);
    EXPECT_EQ(registered->RefCount(), 2);

    physics->DestroyBody(a);
    physics->DestroyBody(b);
    EXPECT_EQ(registered->RefCount(), 1);
    EXPECT_EQ(own->RefCount(), 1);
    a->SetObject(nullptr, nullptr);
    b->SetObject(nullptr, nullptr);
    registered->Release();
    own->Release();
    EXPECT_EQ(manager->GetNumGeometries(), 0u);
}

} // namespace
} // namespace qlr_test
