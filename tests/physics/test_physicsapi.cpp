// The physics interfaces: the abstract controller's answers, the joint
// handle and the contact record.
#include <gtest/gtest.h>

#include "physicsapi/qlr_physics.h"

namespace qlr_test {
namespace {

using namespace qlr;

// Only what the abstract class leaves open.
class BareController : public PhysicsController {
public:
    PhysicsBodyOwner* GetOwner() override { return nullptr; }
    Matrix43 GetWorldTransform() override { return Matrix43(true); }
};

TEST(PhysicsInterfaces, AbstractControllerAnswersAsABodyWithoutTestsOfItsOwn)
{
    BareController c;
    EXPECT_TRUE(c.HasType(3001));
    EXPECT_FALSE(c.HasType(3002));
    EXPECT_STREQ(c.GetTypeName(), "PhysicsController");
    EXPECT_EQ(c.FindElement(CStr("x")), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetInteractionLayer(-1), 0xFFFFFFFFu);
    // Without tests of its own a controller counts as hit.
    EXPECT_TRUE(c.TraceMove(nullptr));
    EXPECT_TRUE(c.Intersects(Vector3(0, 0, 0), Vector3(1, 1, 1), 0));
    EXPECT_TRUE(c.IsActive());
    EXPECT_FALSE(c.IsDynamic());
    EXPECT_TRUE(c.EnableGravity(false));
    EXPECT_TRUE(c.SetActive(AS_DEACTIVATE));
    EXPECT_FALSE(c.SetDynamic(true));
    EXPECT_FALSE(c.SetLinearFactor(Vector3(1, 1, 1)));
    EXPECT_FALSE(c.AddGeoms(nullptr, 0, 0));
    EXPECT_FALSE(c.EnableCCD(true));
    EXPECT_EQ(c.GetNumElements(), 0u);
    EXPECT_EQ(c.GetMass(), 0.0f);
    EXPECT_EQ(c.GetVelocity(), Vector3(0, 0, 0));
    EXPECT_EQ(c.GetCenterOfMass(), Vector3(0, 0, 0));
    EXPECT_EQ(c.GetObjectGeometry(), nullptr);
    const AAB box = c.GetBoundBox();
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(0, 0, 0));
    // A copy shares nothing.
    BareController copy(c);
    EXPECT_EQ(copy.GetOwner(), nullptr);
}

TEST(PhysicsInterfaces, JointHandlesAndGeometryDefinitions)
{
    PhysicsJoint empty;
    EXPECT_TRUE(empty.IsNull());
    int target = 0;
    PhysicsJoint joint(&target);
    PhysicsJoint copy = joint;
    EXPECT_FALSE(copy.IsNull());
    // The copy names the same joint: written through it, seen in the target.
    ASSERT_NE(copy.GetJoint(), nullptr);
    *static_cast<int*>(copy.GetJoint()) = 7;
    EXPECT_EQ(target, 7);
    PhysicsGeomDef def;
    EXPECT_EQ(def.geometry, nullptr);
    EXPECT_EQ(def.material, nullptr);
    EXPECT_EQ(def.layerBits, -1);
    EXPECT_EQ(def.childIndex, -1);
    EXPECT_EQ(def.flags, 0u);
    EXPECT_EQ(def.transform.m[0], Vector3(1, 0, 0));
    EXPECT_EQ(def.transform.m[3], Vector3(0, 0, 0));
}

TEST(PhysicsInterfaces, ContactRecord)
{
    Contact contact;
    EXPECT_EQ(contact.m_pMaterial1, nullptr);
    EXPECT_EQ(contact.m_pMaterial2, nullptr);
    EXPECT_EQ(contact.m_iMaterialType1, 0u);
    EXPECT_EQ(contact.m_iMaterialType2, 0u);
    contact.m_Normal = Vector3(0, 0, 1);
    contact.m_fImpulse = 2.0f;
    contact.m_RelVelocityBefore = Vector3(1, 2, 3);
    contact.m_fNormalVelocityBefore = -3.0f;
    contact.m_RelVelocityAfter = Vector3(4, 5, 6);
    contact.m_fNormalVelocityAfter = 1.5f;
    Vector3 v;
    EXPECT_EQ(contact.GetRelativeVelocityBefore(v), -3.0f);
    EXPECT_EQ(v, Vector3(1, 2, 3));
    EXPECT_EQ(contact.GetRelativeVelocityAfter(v), 1.5f);
    EXPECT_EQ(v, Vector3(4, 5, 6));
    EXPECT_EQ(contact.GetNormalImpulse(), Vector3(0, 0, 2));
    EXPECT_EQ(contact.GetRelativeTangentialVelocityBefore(), Vector3(0, 0, 0));
    const Contact copy(contact);
    EXPECT_EQ(copy.m_RelVelocityAfter, Vector3(4, 5, 6));
    EXPECT_EQ(copy.m_fImpulse, 2.0f);
}

} // namespace
} // namespace qlr_test
