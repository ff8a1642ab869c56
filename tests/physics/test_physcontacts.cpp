// Contact events: which manifolds and points raise them, the velocities
// before and after the step, the materials and the normal each side sees.
#include "physics_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

class ContactTest : public PhysicsWorldTest {
protected:
    // Points count as touching only at distance 0 or less.
    static void Touching(PhysicsController* c)
    {
        static_cast<BulletController*>(c)->GetCollisionObject()->setContactProcessingThreshold(0.0f);
    }
    bool Touches(PhysicsController* x, PhysicsController* y)
    {
        const btCollisionObject* a = static_cast<BulletController*>(x)->GetCollisionObject();
        const btCollisionObject* b = static_cast<BulletController*>(y)->GetCollisionObject();
        btDispatcher* dispatcher = physics->GetBulletWorld()->getDispatcher();
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            if (!((manifold->getBody0() == a && manifold->getBody1() == b) ||
                  (manifold->getBody0() == b && manifold->getBody1() == a)))
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
                if (manifold->getContactPoint(p).getDistance() <= 0.0f)
                    return true;
        }
        return false;
    }
    // Two cubes without gravity flying at each other along X.
    void HeadOn(PhysEntity*& left, PhysEntity*& right, BulletPhysicsMaterial* leftMaterial,
                BulletPhysicsMaterial* rightMaterial)
    {
        physics->SetGravity(Vector3(0, 0, 0));
        left = New("left", Vector3(-40, 0, 0), EV_CONTACT);
        right = New("right", Vector3(40, 0, 0), EV_CONTACT);
        PhysicsGeomDef l = Box(Vector3(32, 32, 32));
        l.material = leftMaterial;
        PhysicsGeomDef r = Box(Vector3(32, 32, 32));
        r.material = rightMaterial;
        auto* cl = physics->CreateDynamicBody(left, Vector3(0, 0, 0), &l, 1, 1.0f, ~0u);
        auto* cr = physics->CreateDynamicBody(right, Vector3(0, 0, 0), &r, 1, 1.0f, ~0u);
        ASSERT_TRUE(cl && cr);
        Touching(cl);
        Touching(cr);
        cl->SetVelocity(Vector3(64, 0, 0));
        cr->SetVelocity(Vector3(-64, 0, 0));
    }
};

TEST_F(ContactTest, ABoxDroppedOnAPlaneReportsTheStepOfFirstTouchWithItsFallSpeed)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    PhysEntity* box = New("box", Vector3(0, 0, 40), EV_CONTACT | EV_SIMULATE);
    BulletController* plane = StaticPlane(ground);
    BulletDynamicController* c = DynamicBox(box, Vector3(32, 32, 32), 1);
    ASSERT_TRUE(plane && c);
    Touching(plane);
    Touching(c);
    // The box's velocity as each step begins (physics units).
    static std::vector<Vector3> fallSpeeds;
    fallSpeeds.clear();
    box->onSimulate = [](PhysEntity* self) { fallSpeeds.push_back(self->GetPhysics()->GetVelocity() * 0.03125f); };

    int firstTouch = -1;
    int firstEvent = -1;
    for (int step = 0; step < 120 && firstEvent < 0; ++step) {
        physics->Advance(1.0f / 60.0f);
        if (firstTouch < 0 && Touches(plane, c))
            firstTouch = step;
        if (!box->contacts.empty())
            firstEvent = step;
    }
    ASSERT_GE(firstTouch, 0);
    EXPECT_EQ(firstEvent, firstTouch);
    const Contact& first = box->contacts.front();
    EXPECT_EQ(identity::SerialOf(box->contactOthers.front()), identity::SerialOf(ground));
    const Vector3 fall = fallSpeeds.back();
    ASSERT_LT(fall.z, -0.5f);
    // Against a static body: the box's own velocity (negated when it is the
    // manifold's first object); the normal points from the plane to the box.
    EXPECT_NEAR(std::fabs(first.m_RelVelocityBefore.z), -fall.z, 1e-4f);
    EXPECT_NEAR(first.m_RelVelocityBefore.x, 0.0f, 1e-4f);
    EXPECT_NEAR(first.m_Normal.z, 1.0f, 1e-4f);
    Vector3 before;
    EXPECT_NEAR(first.GetRelativeVelocityBefore(before), -fall.z, 1e-4f);
    EXPECT_EQ(MaterialNumber(first.m_pMaterial1), MaterialNumber(material));
    EXPECT_EQ(MaterialNumber(first.m_pMaterial2), MaterialNumber(material));
    EXPECT_GT(first.m_fImpulse, 0.0f);
    // On the box's surface, which went at most one step's fall into the plane.
    EXPECT_NEAR(first.m_Position.z, 0.0f, 3.0f);
    // The solver stopped the fall: less approach after than before.
    Vector3 after;
    EXPECT_LT(std::fabs(first.GetRelativeVelocityAfter(after)), -fall.z);
    EXPECT_FALSE(ground->contacts.size()) << "the plane's entity asked for nothing";

    // At rest the pair is silent.
    Steps(120);
    box->contacts.clear();
    Steps(30);
    EXPECT_TRUE(box->contacts.empty());
}

TEST_F(ContactTest, EachSideSeesItsOwnMaterialFirstAndTheNormalTowardsItself)
{
    BulletPhysicsMaterial* other = manager->CloneMaterial(CStr("material/other"), 5, nullptr);
    material->SetTypeIndex(3);
    PhysEntity* left = nullptr;
    PhysEntity* right = nullptr;
    HeadOn(left, right, material, other);
    Steps(60);
    ASSERT_FALSE(left->contacts.empty());
    ASSERT_EQ(left->contacts.size(), right->contacts.size());
    const Contact& l = left->contacts.front();
    const Contact& r = right->contacts.front();
    EXPECT_EQ(identity::SerialOf(left->contactOthers.front()), identity::SerialOf(right));
    EXPECT_EQ(identity::SerialOf(right->contactOthers.front()), identity::SerialOf(left));
    EXPECT_EQ(MaterialNumber(l.m_pMaterial1), MaterialNumber(material));
    EXPECT_EQ(MaterialNumber(l.m_pMaterial2), MaterialNumber(other));
    EXPECT_EQ(MaterialNumber(r.m_pMaterial1), MaterialNumber(other));
    EXPECT_EQ(MaterialNumber(r.m_pMaterial2), MaterialNumber(material));
    // From the other body towards the receiver.
    EXPECT_LT(l.m_Normal.x, -0.9f);
    EXPECT_GT(r.m_Normal.x, 0.9f);
    // What does not depend on the receiver stays.
    EXPECT_EQ(l.m_iMaterialType1, r.m_iMaterialType1);
    EXPECT_EQ(l.m_iMaterialType2, r.m_iMaterialType2);
    EXPECT_EQ(l.m_iMaterialType1 + l.m_iMaterialType2, 8u);
    EXPECT_EQ(l.m_RelVelocityBefore, r.m_RelVelocityBefore);
    EXPECT_EQ(l.m_Position, r.m_Position);
    // They set off at 4 physics units per second; damping slows them a
    // little.
    EXPECT_NEAR(std::fabs(l.m_RelVelocityBefore.x), 3.8f, 0.2f);
    EXPECT_NEAR(l.m_fNormalVelocityBefore, r.m_fNormalVelocityBefore, 1e-5f);
}

TEST_F(ContactTest, ContactEventsArePhysicsEventsOfTheWorldsStepOnly)
{
    struct Case {
        const char* name;
        bool warmUp;
        uint events;
        uint flags;
        bool raised;
    };
    const Case cases[] = {
        {"a step", false, EV_CONTACT, 0, true},
        {"warming up", true, EV_CONTACT, 0, false},
        {"no contact events asked", false, EV_SIMULATE, 0, false},
        {"deleted entity", false, EV_CONTACT, TFL_DELETED, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysEntity* ground = New("ground", Vector3(x, 0, 0));
        PhysEntity* box = New("box", Vector3(x, 0, 40), c.events);
        PhysicsGeomDef slab = Box(Vector3(128, 128, 32), Vector3(0, 0, -16));
        BulletController* g = physics->CreateStaticBody(ground, &slab, 1, ~0u);
        BulletDynamicController* b = DynamicBox(box, Vector3(32, 32, 32), 1);
        ASSERT_TRUE(g && b);
        Touching(b);
        Touching(g);
        box->SetFlags(box->GetFlags() | c.flags);
        if (c.warmUp)
            physics->WarmUp(2.0f);
        else
            Steps(60);
        EXPECT_EQ(!box->contacts.empty(), c.raised);
        box->SetFlags(box->GetFlags() & ~c.flags);
        physics->DestroyBody(box);
        physics->DestroyBody(ground);
        x += 1000;
    }
}

TEST_F(ContactTest, AHandlerThatDestroysItsBodyEndsTheBodysEvents)
{
    PhysEntity* left = nullptr;
    PhysEntity* right = nullptr;
    HeadOn(left, right, material, material);
    auto destroy = [](PhysEntity* self, const Contact*) {
        self->GetWorld()->GetPhysics()->DestroyBody(self);
    };
    left->onContact = destroy;
    right->onContact = destroy;
    Steps(60);
    // Whichever side heard first took its body away: the other hears
    // nothing of that pair.
    EXPECT_EQ(left->contacts.size() + right->contacts.size(), 1u);
    EXPECT_TRUE(left->GetPhysics() == nullptr || right->GetPhysics() == nullptr);
}

// A manifold passed over before a step (its entity did not want contacts
// then) and heard after it (another entity's handler turned them back on)
// must not take the velocities recorded before an earlier step.
TEST_F(ContactTest, AManifoldSkippedBeforeAStepTakesThatStepsVelocitiesNotOlderOnes)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    PhysEntity* box = New("box", Vector3(0, 0, 16), EV_CONTACT);
    BulletController* plane = StaticPlane(ground);
    BulletDynamicController* c = DynamicBox(box, Vector3(32, 32, 32), 1);
    ASSERT_TRUE(plane && c);
    Steps(30);
    ASSERT_TRUE(Touches(plane, c));
    const float step = 1.0f / 60.0f;

    c->SetVelocity(Vector3(0, 0, -5 * 32));
    physics->BulletSimulateEvent(step); // recorded at -5
    box->ClearEventMask(EV_CONTACT);
    c->SetVelocity(Vector3(0, 0, -1 * 32));
    physics->BulletSimulateEvent(step); // passed over at -1
    box->SetEventMask(EV_CONTACT);
    box->contacts.clear();
    physics->BulletAfterSimulateEvent(step);
    ASSERT_FALSE(box->contacts.empty());
    EXPECT_NEAR(std::fabs(box->contacts.front().m_RelVelocityBefore.z), 1.0f, 1e-4f);
}

} // namespace
} // namespace qlr_test
