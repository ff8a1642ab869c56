// The rigid-body controllers: velocities and forces in engine units and
// world axes, mass, activation, the engine's body flags (kept off Bullet's
// collision flags), building shapes from definitions, elements, layers, CCD
// and the per-step event lists.
#include "physics_fixture.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

namespace qlr_test {
namespace {

using ControllerTest = PhysicsWorldTest;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(ControllerTest, TypeIdsAndNames)
{
    PhysEntity* a = New("a", Vector3(0, 0, 0));
    PhysEntity* b = New("b", Vector3(0, 0, 64));
    PhysEntity* c = New("c", Vector3(0, 0, 128));
    BulletController* s = StaticPlane(a);
    BulletDynamicController* d = DynamicBox(b, Vector3(32, 32, 32), 1);
    BulletDynamicController* nc = DynamicBox(c, Vector3(32, 32, 32), 1, Vector3(0, 0, 8));
    ASSERT_TRUE(s && d && nc);
    EXPECT_STREQ(s->GetTypeName(), "BulletController");
    EXPECT_STREQ(d->GetTypeName(), "BulletDynamicController");
    EXPECT_STREQ(nc->GetTypeName(), "BulletDynamicControllerNC");
    EXPECT_TRUE(s->HasType(3002) && s->HasType(3001) && !s->HasType(3003));
    EXPECT_TRUE(d->HasType(3003) && d->HasType(3002) && d->HasType(3001) && !d->HasType(3004));
    EXPECT_TRUE(nc->HasType(3004) && nc->HasType(3003) && nc->GetTypeID() == 3004);
    EXPECT_EQ(BulletDynamicControllerNC::SafeCast(d), nullptr);
    EXPECT_EQ(nc->GetCenterOfMass(), Vector3(0, 0, 8));
    EXPECT_EQ(d->GetCenterOfMass(), Vector3(0, 0, 0));
    // The centre-of-mass body's origin is the centre of mass; the entity
    // reads back its own matrix.
    EXPECT_EQ(Body(nc)->getWorldTransform().getOrigin(), btVector3(0, 0, 4.25f));
    EXPECT_EQ(nc->GetWorldTransform().m[3], Vector3(0, 0, 128));
    // Statics answer the defaults of a body that never moves.
    EXPECT_EQ(s->GetVelocity(), Vector3(0, 0, 0));
    EXPECT_EQ(s->GetMass(), 0.0f);
    EXPECT_FALSE(s->IsDynamic());
    EXPECT_FALSE(s->SetDynamic(true));
    EXPECT_TRUE(s->EnableGravity(false));
}

TEST_F(ControllerTest, VelocitiesReadBackInEngineUnits)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    c->SetVelocity(Vector3(32, 0, 0));
    EXPECT_EQ(c->GetVelocity(), Vector3(32, 0, 0));
    EXPECT_EQ(Body(c)->getLinearVelocity(), btVector3(1, 0, 0));
    c->AddVelocity(Vector3(0, 64, 0));
    EXPECT_EQ(c->GetVelocity(), Vector3(32, 64, 0));
    c->SetAngularVelocity(Vector3(0, 0, 32));
    EXPECT_EQ(Body(c)->getAngularVelocity(), btVector3(0, 0, 1));
    EXPECT_EQ(c->GetAngularVelocity(), Vector3(0, 0, 32));
    c->SetVelocity(Vector3(0, 0, 0));
    c->SetAngularVelocity(Vector3(0, 0, 0));
    c->ApplyImpulse(Vector3(64, 0, 0)); // mass 1: 2 physics units per second
    EXPECT_EQ(c->GetVelocity(), Vector3(64, 0, 0));
    c->SetLinearFactor(Vector3(0, 1, 1));
    c->ApplyImpulse(Vector3(64, 0, 0));
    EXPECT_EQ(c->GetVelocity(), Vector3(64, 0, 0));
    EXPECT_TRUE(c->SetSleepingTreshold(0.5f, 0.25f));
    EXPECT_FLOAT_EQ(Body(c)->getLinearSleepingThreshold(), 0.5f);
    c->SetDamping(0.2f, 0.3f);
    EXPECT_FLOAT_EQ(Body(c)->getLinearDamping(), 0.2f);
}

TEST_F(ControllerTest, PointOperationsUseWorldAxesOnATurnedBody)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    // Turned a quarter about Z: its X axis is the world's Y.
    Matrix43 turned(0, 1, 0, -1, 0, 0, 0, 0, 1, 64, 0, 0);
    e->ISetMatrix(turned);
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    c->EnableGravity(false);
    c->SetAngularVelocity(Vector3(0, 0, 32)); // 1 radian per second about world Z
    // A point one physics unit along world X from the body spins towards +Y.
    ExpectNear(c->GetVelocityAt(Vector3(96, 0, 0)), Vector3(0, 32, 0), 1e-4f, "velocity at");
    c->SetAngularVelocity(Vector3(0, 0, 0));
    // An impulse along world Y at that point turns the body about +Z.
    c->ApplyImpulseAt(Vector3(96, 0, 0), Vector3(0, 32, 0));
    EXPECT_GT(Body(c)->getAngularVelocity().z(), 0.0f);
    EXPECT_NEAR(Body(c)->getAngularVelocity().x(), 0.0f, 1e-6f);
    EXPECT_EQ(c->GetVelocity(), Vector3(0, 32, 0));
    c->ApplyForceAt(Vector3(96, 0, 0), Vector3(0, 5, 0));
    EXPECT_EQ(Body(c)->getTotalForce(), btVector3(0, 5, 0));
    EXPECT_NEAR(Body(c)->getTotalTorque().z(), 5.0f, 1e-5f);
}

TEST_F(ControllerTest, ZeroVectorsChangeNothingAndKeepASleepingBodyAsleep)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    c->SetActive(AS_DEACTIVATE);
    ASSERT_FALSE(c->IsActive());
    const Vector3 zero(0, 0, 0);
    c->SetVelocity(zero);
    c->AddVelocity(zero);
    c->ApplyImpulse(zero);
    c->ApplyForce(zero);
    c->ApplyForceAt(Vector3(32, 0, 0), zero);
    c->ApplyImpulseAt(Vector3(32, 0, 0), zero);
    c->ApplyTorque(zero);
    c->SetAngularVelocity(zero);
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(Body(c)->getTotalForce(), btVector3(0, 0, 0));
    EXPECT_EQ(Body(c)->getTotalTorque(), btVector3(0, 0, 0));
    EXPECT_EQ(c->GetVelocity(), zero);
    c->ApplyTorque(Vector3(0, 0, 1));
    EXPECT_TRUE(c->IsActive());
}

TEST_F(ControllerTest, MassInertiaAndDynamicState)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    c->SetMass(4.0f);
    EXPECT_FLOAT_EQ(c->GetMass(), 4.0f);
    c->SetInertiaTensor(Vector3(2, 0, 4));
    EXPECT_EQ(Body(c)->getInvInertiaDiagLocal(), btVector3(0.5f, 0, 0.25f));
    c->ComputeInertiaTensor();
    EXPECT_GT(Body(c)->getInvInertiaDiagLocal().y(), 0.0f);
    EXPECT_TRUE(c->IsDynamic());
    EXPECT_FALSE(c->SetDynamic(false)); // it was not static
    EXPECT_FALSE(c->IsDynamic());
    EXPECT_TRUE(Body(c)->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    EXPECT_TRUE(c->SetDynamic(true));
    EXPECT_TRUE(c->IsDynamic());
    EXPECT_EQ(Body(c)->getCollisionFlags(), btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

TEST_F(ControllerTest, ActivationRequests)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    btRigidBody* body = Body(c);
    struct Case {
        int state, request, after;
        bool resetTime;
    } cases[] = {
        {ACTIVE_TAG, AS_DEACTIVATE, ISLAND_SLEEPING, false},
        {DISABLE_SIMULATION, AS_DEACTIVATE, DISABLE_SIMULATION, false},
        {DISABLE_DEACTIVATION, AS_ACTIVATE, DISABLE_DEACTIVATION, true},
        {ISLAND_SLEEPING, AS_ACTIVATE, ACTIVE_TAG, true},
        {ACTIVE_TAG, AS_NEVERSLEEP, DISABLE_DEACTIVATION, false},
        {DISABLE_SIMULATION, AS_NEVERSLEEP, DISABLE_SIMULATION, false},
    };
    for (const Case& k : cases) {
        body->forceActivationState(k.state);
        body->setDeactivationTime(3.0f);
        const bool wasActive = k.state != ISLAND_SLEEPING && k.state != DISABLE_SIMULATION;
        EXPECT_EQ(c->SetActive(k.request), wasActive) << k.state << " " << k.request;
        EXPECT_EQ(body->getActivationState(), k.after) << k.state << " " << k.request;
        EXPECT_EQ(body->getDeactivationTime(), k.resetTime ? 0.0f : 3.0f) << k.state << " " << k.request;
    }
}

TEST_F(ControllerTest, EngineFlagsStayOffTheCollisionFlags)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->EnableGravity(false));
    EXPECT_TRUE(c->EnableGravity(false)); // it was disabled
    EXPECT_TRUE(c->SetCollisionResponse(false));
    EXPECT_TRUE(c->SetSolid(false));
    // Every body asks for the per-point material callback; beside it only
    // SetSolid (false) shows.
    constexpr int MATERIALS = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    const int flags = Body(c)->getCollisionFlags();
    EXPECT_EQ(flags & (128 | 256 | 512), 0);
    EXPECT_EQ(flags, btCollisionObject::CF_NO_CONTACT_RESPONSE | MATERIALS);
    EXPECT_EQ(BulletController::GetBodyFlags(Body(c)), BBF_NORESPONSE | BBF_NOGRAVITY | BBF_NOTSOLID);
    EXPECT_TRUE(Body(c)->getFlags() & BT_DISABLE_WORLD_GRAVITY);
    EXPECT_EQ(Body(c)->getGravity(), btVector3(0, 0, 0));
    // SetDynamic's flag 4 and SetSolid's are kept apart.
    c->SetDynamic(true);
    EXPECT_EQ(Body(c)->getCollisionFlags(), btCollisionObject::CF_NO_CONTACT_RESPONSE | MATERIALS);
    c->SetSolid(true);
    EXPECT_EQ(Body(c)->getCollisionFlags(), MATERIALS);
    c->SetDynamic(false);
    c->SetSolid(true);
    EXPECT_TRUE(Body(c)->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    c->SetDynamic(true);
    EXPECT_FALSE(c->EnableGravity(true) == false);
    EXPECT_EQ(Body(c)->getGravity(), btVector3(0, 0, -9.8f));
}

TEST_F(ControllerTest, AGravityOffBodyFloats)
{
    PhysEntity* e = New("e", Vector3(0, 0, 100));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    c->EnableGravity(false);
    c->SetActive(AS_NEVERSLEEP);
    Steps(60);
    EXPECT_FLOAT_EQ(e->IGetMatrix().m[3].z, 100.0f);
    c->EnableGravity(true);
    Steps(10);
    EXPECT_LT(e->IGetMatrix().m[3].z, 100.0f);
}

TEST_F(ControllerTest, ANotSolidPairPassesThroughWithContactPoints)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    PhysEntity* e = New("e", Vector3(0, 0, 40));
    BulletDynamicController* c = DynamicBox(e, Vector3(64, 64, 64), 1);
    ASSERT_NE(c, nullptr);
    c->SetSolid(false);
    int touching = 0;
    btDispatcher* dispatcher = physics->GetBulletWorld()->getDispatcher();
    for (int i = 0; i < 60; ++i) {
        physics->Advance(1.0f / 60.0f);
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
            touching += dispatcher->getManifoldByIndexInternal(m)->getNumContacts() > 0;
    }
    EXPECT_GT(touching, 0);
    EXPECT_LT(e->IGetMatrix().m[3].z, -32.0f);
}

// Drops a box onto a support and answers where it rests and how far the
// support moved.
struct Rest {
    float z;
    float supportMoved;
};

TEST_F(ControllerTest, ABoxRestsOnANoResponseBodyAsOnAFixedOne)
{
    auto drop = [&](bool fixed, float x) {
        PhysEntity* support = New("support", Vector3(x, 0, 0));
        PhysEntity* box = New("box", Vector3(x, 0, 80));
        if (fixed) {
            PhysicsGeomDef def = Box(Vector3(128, 128, 32));
            physics->CreateStaticBody(support, &def, 1, ~0u);
        } else {
            BulletDynamicController* s = DynamicBox(support, Vector3(128, 128, 32), 1);
            s->EnableGravity(false);
            s->SetCollisionResponse(false);
        }
        DynamicBox(box, Vector3(32, 32, 32), 1);
        return std::make_pair(support, box);
    };
    auto [fixedSupport, fixedBox] = drop(true, 0);
    auto [freeSupport, freeBox] = drop(false, 1000);
    Steps(240);
    EXPECT_NEAR(fixedBox->IGetMatrix().m[3].z, 32.0f, 0.5f);
    EXPECT_NEAR(freeBox->IGetMatrix().m[3].z, fixedBox->IGetMatrix().m[3].z, 0.05f);
    EXPECT_EQ(freeSupport->IGetMatrix().m[3], Vector3(1000, 0, 0));
    EXPECT_EQ(freeSupport->GetPhysics()->GetVelocity(), Vector3(0, 0, 0));
}

TEST_F(ControllerTest, ANoResponseBodyOnAStaticOneHasNothingToSolve)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    PhysEntity* e = New("e", Vector3(0, 0, 40));
    BulletDynamicController* c = DynamicBox(e, Vector3(64, 64, 64), 1);
    ASSERT_NE(c, nullptr);
    c->SetCollisionResponse(false);
    Steps(60);
    // Both sides fixed: no constraint, so it falls on, with finite values.
    const float z = e->IGetMatrix().m[3].z;
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_LT(z, -32.0f);
}

TEST_F(ControllerTest, AddGeomsBuildsPlainShapesAndCompounds)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletController* s = physics->CreateStaticBody(e, nullptr, 0, ~0u);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetCollisionObject()->getCollisionShape(), nullptr);
    EXPECT_EQ(s->GetNumElements(), 0u);
    PhysicsGeomDef first = Box(Vector3(32, 32, 32));
    first.layerBits = 0x5;
    CStr name = CStr("first").Static();
    reinterpret_cast<btCollisionShape*>(first.geometry)->setUserPointer(const_cast<char*>(name.cstr()));
    // The definition's shape is told again by a mark set on it.
    reinterpret_cast<btCollisionShape*>(first.geometry)->setUserIndex2(0x11);
    ASSERT_TRUE(s->AddGeoms(&first, 1, 0xFFu));
    btCollisionShape* shape = s->GetCollisionObject()->getCollisionShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->isCompound());
    EXPECT_EQ(shape->getUserIndex2(), 0x11); // the definition's own shape
    EXPECT_EQ(first.childIndex, 0);
    EXPECT_EQ(s->GetInteractionLayer(-1), 0x5u);
    // The shape carries its material's record number.
    EXPECT_EQ(shape->getUserIndex(), material->GetRecord()->number);
    EXPECT_EQ(s->FindElement(name), 0u);
    char copy[] = "first";
    EXPECT_EQ(s->FindElement(CStr(copy)), 0xFFFFFFFFu); // names compare as pointers

    PhysicsGeomDef second = Box(Vector3(16, 16, 16), Vector3(64, 0, 0));
    second.layerBits = 0x100;
    ASSERT_TRUE(s->AddGeoms(&second, 1, 0xFFFu));
    shape = s->GetCollisionObject()->getCollisionShape();
    ASSERT_TRUE(shape->isCompound());
    auto* compound = static_cast<btCompoundShape*>(shape);
    EXPECT_EQ(compound->getNumChildShapes(), 2);
    EXPECT_EQ(compound->getChildShape(0)->getUserIndex2(), 0x11);
    EXPECT_NE(compound->getChildShape(1)->getUserIndex2(), 0x11);
    EXPECT_EQ(second.childIndex, 1);
    EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(2, 0, 0));
    EXPECT_EQ(s->GetNumElements(), 2u);
    EXPECT_EQ(s->GetInteractionLayer(-1), 0x105u);
    EXPECT_EQ(s->FindElement(name), 0u);
    // Element transforms: in range only.
    Matrix43 moved(true);
    moved.m[3] = Vector3(0, 96, 0);
    s->SetElementTransform(1, moved);
    EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(0, 3, 0));
    s->SetElementTransform(7, moved);
    // Definitions without geometry or material are skipped and reported.
    PhysicsGeomDef bad[2] = {Box(Vector3(8, 8, 8)), PhysicsGeomDef()};
    bad[0].material = nullptr;
    EXPECT_FALSE(s->AddGeoms(bad, 2, ~0u));
    EXPECT_EQ(compound->getNumChildShapes(), 2);
    physics->DestroyGeom(bad[0].geometry);
    EXPECT_FALSE(s->AddGeoms(nullptr, 0, ~0u));
    // A named shape belongs to an object geometry: the body leaves it.
    physics->DestroyBody(e);
    physics->DestroyGeom(first.geometry);
}

// An element set to the placement it was added with stays where it is,
// whatever the body's centre of mass: both place a child at its placement's
// position less the centre, turned by its rotation.
TEST_F(ControllerTest, AnElementSetToItsOwnPlacementStaysPut)
{
    Matrix43 turned(true);
    turned.m[0] = Vector3(0, 1, 0);
    turned.m[1] = Vector3(-1, 0, 0);
    turned.m[3] = Vector3(0, 64, 32);
    const Vector3 centres[] = {Vector3(0, 0, 0), Vector3(32, -16, 8)};
    for (const Vector3& centre : centres) {
        SCOPED_TRACE(centre.x);
        PhysEntity* e = New("e", Vector3(0, 0, 0));
        PhysicsGeomDef defs[2] = {Box(Vector3(32, 32, 32), Vector3(64, 0, 0)), Box(Vector3(16, 16, 16))};
        defs[1].transform = turned;
        ASSERT_NE(physics->CreateDynamicBody(e, centre, defs, 2, 1.0f, ~0u), nullptr);
        auto* compound = static_cast<btCompoundShape*>(Body(e->GetPhysics())->getCollisionShape());
        ASSERT_TRUE(compound->isCompound());
        for (const PhysicsGeomDef& def : defs) {
            const btTransform added = compound->getChildTransform(def.childIndex);
            e->GetPhysics()->SetElementTransform(uint(def.childIndex), def.transform);
            const btTransform set = compound->getChildTransform(def.childIndex);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(set.getOrigin()[k], added.getOrigin()[k], 1e-6f) << def.childIndex;
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(set.getBasis()[k][j], added.getBasis()[k][j]) << def.childIndex;
            }
        }
        // Moved by 32 engine units: one physics unit.
        Matrix43 moved = defs[1].transform;
        moved.m[3] += Vector3(32, 0, 0);
        const btVector3 before = compound->getChildTransform(defs[1].childIndex).getOrigin();
        e->GetPhysics()->SetElementTransform(uint(defs[1].childIndex), moved);
        const btVector3 shift = compound->getChildTransform(defs[1].childIndex).getOrigin() - before;
        EXPECT_NEAR(shift.x(), 1.0f, 1e-6f);
        EXPECT_NEAR(shift.y(), 0.0f, 1e-6f);
        EXPECT_NEAR(shift.z(), 0.0f, 1e-6f);
        physics->DestroyBody(e);
    }
}

TEST_F(ControllerTest, WrappingAPlainShapeNeedsTheFirstMaterial)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    PhysicsGeomDef first = Box(Vector3(32, 32, 32));
    reinterpret_cast<btCollisionShape*>(first.geometry)->setUserIndex2(0x11);
    BulletController* s = physics->CreateStaticBody(e, &first, 1, ~0u);
    ASSERT_NE(s, nullptr);
    PhysicsGeomDef second = Box(Vector3(16, 16, 16));
    second.material = nullptr;
    EXPECT_FALSE(s->AddGeoms(&second, 1, ~0u));
    // The body keeps the first shape alone, not wrapped in a compound.
    const btCollisionShape* kept = s->GetCollisionObject()->getCollisionShape();
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isCompound());
    EXPECT_EQ(kept->getUserIndex2(), 0x11);
    physics->DestroyGeom(second.geometry);
}

TEST_F(ControllerTest, LargeCompoundsOfStaticBodiesUseTheBoundingTree)
{
    auto build = [&](bool dynamic, uint flags) {
        PhysEntity* e = New("e", Vector3(0, 0, 0));
        std::vector<PhysicsGeomDef> defs;
        for (int i = 0; i < 7; ++i) {
            defs.push_back(Box(Vector3(8, 8, 8), Vector3(float(i) * 16, 0, 0)));
            defs.back().flags = flags;
        }
        PhysicsController* c =
            dynamic ? static_cast<PhysicsController*>(
                          physics->CreateDynamicBody(e, Vector3(0, 0, 0), defs.data(), 7, 1.0f, ~0u))
                    : physics->CreateStaticBody(e, defs.data(), 7, ~0u);
        auto* shape = static_cast<btCompoundShape*>(
            static_cast<BulletController*>(c)->GetCollisionObject()->getCollisionShape());
        return shape->getDynamicAabbTree() != nullptr;
    };
    EXPECT_TRUE(build(false, 0));
    EXPECT_FALSE(build(true, 0));
    EXPECT_FALSE(build(false, 2));
}

TEST_F(ControllerTest, EventListsFollowTheEventMask)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0), EV_SIMULATE);
    ASSERT_NE(DynamicBox(e, Vector3(32, 32, 32), 1), nullptr);
    EXPECT_EQ(physics->GetSimulateSet().Find(e), 0);
    e->SetEventMask(EV_SIMULATE | EV_POSTSIMULATE);
    e->SetEventMask(EV_SIMULATE);
    EXPECT_EQ(physics->GetSimulateSet().Count(), 1u);
    EXPECT_EQ(physics->GetPostSimulateSet().Count(), 1u);
    e->ClearEventMask(EV_SIMULATE);
    EXPECT_EQ(physics->GetSimulateSet().Count(), 0u);
    e->ClearEventMask(EV_POSTSIMULATE);
    EXPECT_EQ(physics->GetPostSimulateSet().Count(), 0u);
}

TEST_F(ControllerTest, TeleportsAndBounds)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    Matrix43 m(true);
    m.m[3] = Vector3(64, 0, 0);
    c->ForceUpdateFrame(m);
    EXPECT_EQ(Body(c)->getWorldTransform().getOrigin(), btVector3(2, 0, 0));
    EXPECT_EQ(Body(c)->getInterpolationWorldTransform().getOrigin(), btVector3(2, 0, 0));
    EXPECT_EQ(c->GetWorldTransform().m[3], Vector3(64, 0, 0));
    const AAB box = c->GetBoundBox();
    EXPECT_NEAR(box.min.x, 48.0f, 0.01f);
    EXPECT_NEAR(box.max.z, 16.0f, 0.01f);
    // The same frame again changes nothing, velocities included.
    c->SetVelocity(Vector3(32, 0, 0));
    c->ForceUpdateFrame(m);
    EXPECT_EQ(c->GetVelocity(), Vector3(32, 0, 0));
    Matrix33 r;
    r.m[0] = Vector3(0, 1, 0);
    r.m[1] = Vector3(-1, 0, 0);
    r.m[2] = Vector3(0, 0, 1);
    c->ForceUpdateOrientation(r);
    EXPECT_EQ(Body(c)->getWorldTransform().getBasis().getColumn(0), btVector3(0, 1, 0));
    EXPECT_EQ(Body(c)->getWorldTransform().getOrigin(), btVector3(2, 0, 0));
}

TEST_F(ControllerTest, LayersAndContinuousCollision)
{
    PhysEntity* e = New("e", Vector3(0, 0, 0));
    PhysEntity* ball = New("ball", Vector3(0, 0, 100));
    BulletDynamicController* c = DynamicBox(e, Vector3(32, 64, 16), 1);
    PhysicsGeomDef sphere;
    sphere.geometry = physics->CreateSphereGeom(16);
    sphere.material = material;
    BulletDynamicController* b = physics->CreateDynamicBody(ball, Vector3(0, 0, 0), &sphere, 1, 1.0f, ~0u);
    ASSERT_TRUE(c && b);
    EXPECT_EQ(c->GetInteractionLayer(-1), 0xFFFFFFFFu);
    btBroadphaseProxy* proxy = Body(c)->getBroadphaseHandle();
    c->SetInteractionLayer(0x3, -1);
    EXPECT_EQ(c->GetInteractionLayer(-1), 0x3u);
    EXPECT_NE(Body(c)->getBroadphaseHandle(), nullptr);
    (void)proxy;
    EXPECT_TRUE(b->EnableCCD(true));
    EXPECT_FLOAT_EQ(Body(b)->getCcdSweptSphereRadius(), 0.45f * 0.5f);
    EXPECT_FLOAT_EQ(Body(b)->getCcdMotionThreshold(), 3.125e-8f);
    EXPECT_TRUE(c->EnableCCD(true));
    EXPECT_NEAR(Body(c)->getCcdSweptSphereRadius(), 0.225f * 0.5f, 1e-5f);
    EXPECT_FALSE(c->EnableCCD(false));
    EXPECT_EQ(Body(c)->getCcdSweptSphereRadius(), 0.0f);
    c->SetCCDThreshold(32, 64);
    EXPECT_FLOAT_EQ(Body(c)->getCcdMotionThreshold(), 1.0f);
    EXPECT_FLOAT_EQ(Body(c)->getCcdSweptSphereRadius(), 2.0f);
}

TEST_F(ControllerTest, BulletAllocatesThroughTheEngineMemoryManager)
{
    const int before = MemoryManager::GetTotalAllocations();
    PhysicsGeometry* g = physics->CreateSphereGeom(8);
    EXPECT_GT(MemoryManager::GetTotalAllocations(), before);
    physics->DestroyGeom(g);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before);
}

} // namespace
} // namespace qlr_test
