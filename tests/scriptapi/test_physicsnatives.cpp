// The physics natives through scripts on a physics world over Bullet:
// body state and forces with the position-first order of the "At" forms,
// velocities that are not finite, body makers on entities that have a
// body, the physics world of an entity's world, geometry handles checked
// against the ones handed out, material types, the "Contact" methods and
// the neutral results on entities without a body.
#include <cmath>
#include <limits>
#include <iterator>
#include <string>

#include "../physics/physics_fixture.h"
#include "support/identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class _entity\n{\n}\n"
    "class Contact\n{\n"
    " proto native float GetRelativeVelocityBefore(out vector v);\n"
    " proto native float GetRelativeVelocityAfter(out vector v);\n"
    " proto native vector GetNormalImpulse();\n"
    "}\n"
    "proto native void SetVelocity(_entity e, vector v);\n"
    "proto native vector GetVelocity(_entity e);\n"
    "proto native vector dBodyGetVelocityAt(_entity e, vector p);\n"
    "proto native float dBodyGetMass(_entity e);\n"
    "proto native void dBodySetMass(_entity e, float m);\n"
    "proto native void dBodyDynamic(_entity e, int d);\n"
    "proto native int dBodyIsDynamic(_entity e);\n"
    "proto native int dBodyIsActive(_entity e);\n"
    "proto native int dBodyEnableGravity(_entity e, int g);\n"
    "proto native int dBodyGetInteractionLayer(_entity e);\n"
    "proto native int dBodyIsSet(_entity e);\n"
    "proto native vector dBodyGetCenterOfMass(_entity e);\n"
    "proto void dBodyApplyImpulse(_entity e, vector i);\n"
    "proto void dBodyApplyImpulseAt(_entity e, vector i, vector p);\n"
    "proto void dBodySetAngularVelocity(_entity e, vector v);\n"
    "proto vector dBodyGetAngularVelocity(_entity e);\n"
    "proto native float dBodyGetKineticEnergy(_entity e);\n"
    "proto native void dBodyDestroy(_entity e);\n"
    "proto native int dBodyCreateStatic(_entity e, int layers);\n"
    "proto native int dBodyCreateDynamic(_entity e, vector c, int mass);\n"
    "proto native void dSetGravity(_entity e, vector g);\n"
    "proto native int dGetNumDynamicBodies(_entity e);\n"
    "proto native _entity dGetDynamicBody(_entity e, int index);\n"
    "proto int dGeomCreateBox(vector size);\n"
    "proto int dGeomCreateSphere(float radius);\n"
    "proto int dGeomCreateCapsule(float radius, vector axis);\n"
    "proto void dGeomDestroy(int geom);\n"
    "proto int dRagdollCreate(_entity e);\n"
    "proto int dBodyCollisionBlock(_entity e1, _entity e2);\n"
    "proto void dBodyRemoveBlock(_entity e, int block);\n"
    "proto native int dMaterialSetType(string name, int type);\n"
    "proto native int dMaterialGetType(string name);\n"
    "_entity a; _entity b; _entity got; _entity none; _entity minus;\n"
    "vector v; vector w; vector bad; float f; int i; int j; int k; int box; int sphere; int capsule;\n"
    "Contact c;\n";

class PhysicsNativesTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        engine.physics = manager;
        a = New("a", Vector3(64, 64, 64));
        b = New("b", Vector3(128, 64, 64));
        ASSERT_NE(DynamicBox(a, Vector3(4, 4, 4), 2.0f), nullptr);
    }
    // Loads the declarations with the functions given and points "a" and
    // "b" at the entities (a with a dynamic box body, b without one).
    bool LoadFunctions(const std::string& functions)
    {
        if (!Load(std::string(kDecls) + functions))
            return false;
        Global("a")->value.SetPtr(static_cast<Instance*>(a));
        Global("b")->value.SetPtr(static_cast<Instance*>(b));
        return true;
    }
    bool RunMain(const std::string& body)
    {
        return LoadFunctions("void main()\n{\n" + body + "\n}\n") && Call("main");
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    Vector3 VecOf(const char* name)
    {
        const std::vector<float> f = FloatsOf(name, 3);
        return f.size() == 3 ? Vector3(f[0], f[1], f[2]) : Vector3(0, 0, 0);
    }
    void SetVec(const char* name, const Vector3& v) { *static_cast<Vector3*>(Global(name)->value.p) = v; }

    PhysEntity* a = nullptr;
    PhysEntity* b = nullptr;
};

void ExpectNear(const Vector3& got, const Vector3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST_F(PhysicsNativesTest, BodyStateGoesToTheBulletBodyAndBack)
{
    ASSERT_TRUE(RunMain("SetVelocity(a, \"1 2 3\"); v = GetVelocity(a);\n"
                        "dBodySetMass(a, 5); f = dBodyGetMass(a);\n"
                        "dBodySetAngularVelocity(a, \"0 0 2\"); w = dBodyGetAngularVelocity(a);\n"
                        "i = dBodyIsSet(a); j = dBodyIsDynamic(a);"))
        << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    ExpectNear(VecOf("v"), Vector3(1, 2, 3));
    ExpectNear(a->GetPhysics()->GetVelocity(), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(FloatOf("f"), 5.0f);
    EXPECT_FLOAT_EQ(a->GetPhysics()->GetMass(), 5.0f);
    ExpectNear(VecOf("w"), Vector3(0, 0, 2));
    ExpectNear(a->GetPhysics()->GetAngularVelocity(), Vector3(0, 0, 2));
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(IntOf("j"), 1);
}

// A velocity with any component not finite stops the body instead.
TEST_F(PhysicsNativesTest, VelocityThatIsNotFiniteStopsTheBody)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n SetVelocity(a, bad);\n}\n")) << LogText();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3 rows[] = {Vector3(nan, 1, 1), Vector3(1, inf, 1), Vector3(1, 1, -inf)};
    for (const Vector3& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << " " << row.y << " " << row.z);
        a->GetPhysics()->SetVelocity(Vector3(5, 5, 5));
        SetVec("bad", row);
        ASSERT_TRUE(Call("main")) << LogText();
        const Vector3 now = a->GetPhysics()->GetVelocity();
        EXPECT_EQ(now.x, 0.0f);
        EXPECT_EQ(now.y, 0.0f);
        EXPECT_EQ(now.z, 0.0f);
    }
}

// The script gives the impulse first; the body must get the position first.
// An impulse straight up, off the centre along x, spins the body about -y
// and leaves x still.
TEST_F(PhysicsNativesTest, ImpulseAtSpinsAboutTheAxisItsPositionGives)
{
    ASSERT_TRUE(RunMain("dBodyApplyImpulseAt(a, \"0 0 10\", \"66 64 64\");")) << LogText();
    const Vector3 linear = a->GetPhysics()->GetVelocity();
    const Vector3 angular = a->GetPhysics()->GetAngularVelocity();
    EXPECT_NEAR(linear.x, 0.0f, 1e-4f);
    EXPECT_GT(linear.z, 0.0f);
    EXPECT_NEAR(angular.x, 0.0f, 1e-4f);
    EXPECT_NEAR(angular.z, 0.0f, 1e-4f);
    EXPECT_LT(angular.y, 0.0f);
}

// The argument form raises the entity check; the value form stays silent.
TEST_F(PhysicsNativesTest, NullEntityRaisesOnlyInTheArgumentForm)
{
    ASSERT_TRUE(LoadFunctions("void Applied()\n{\n dBodyApplyImpulse(none, \"0 0 1\");\n}\n"
                              "void Valued()\n{\n SetVelocity(none, \"0 0 1\"); i = dBodyIsSet(none);"
                              " f = dBodyGetMass(none);\n}\n"))
        << LogText();
    Call("Applied");
    EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError);
    ASSERT_TRUE(Call("Valued")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("i"), 0);
    EXPECT_EQ(FloatOf("f"), 0.0f);
}

// Every body native on an entity without a body (or on none) gives its
// neutral result.
TEST_F(PhysicsNativesTest, EntityWithoutBodyGivesNeutralResults)
{
    const char* ints[] = {"dBodyIsSet(b)",
                          "dBodyIsActive(b)",
                          "dBodyIsDynamic(b)",
                          "dBodyEnableGravity(b, true)",
                          "dBodyGetInteractionLayer(b)",
                          "dGetNumDynamicBodies(none)",
                          "dBodyCreateStatic(none, -1)",
                          "dBodyCreateDynamic(none, \"0 0 0\", 1)",
                          "dRagdollCreate(a)"};
    const char* vectors[] = {"GetVelocity(b)", "dBodyGetVelocityAt(b, \"1 1 1\")", "dBodyGetCenterOfMass(b)"};
    std::string functions;
    for (size_t n = 0; n < std::size(ints); ++n)
        functions += "void I" + std::to_string(n) + "()\n{\n i = 7; i = " + ints[n] + ";\n}\n";
    for (size_t n = 0; n < std::size(vectors); ++n)
        functions += "void V" + std::to_string(n) + "()\n{\n v = \"7 7 7\"; v = " + vectors[n] + ";\n}\n";
    functions += "void Angular()\n{\n w = \"7 7 7\"; w = dBodyGetAngularVelocity(b); f = 7;"
                 " f = dBodyGetKineticEnergy(b);\n}\n";
    ASSERT_TRUE(LoadFunctions(functions)) << LogText();
    for (size_t n = 0; n < std::size(ints); ++n) {
        SCOPED_TRACE(ints[n]);
        ASSERT_TRUE(Call(("I" + std::to_string(n)).c_str()));
        EXPECT_TRUE(errors.reports.empty()) << errors.First();
        EXPECT_EQ(IntOf("i"), 0);
    }
    for (size_t n = 0; n < std::size(vectors); ++n) {
        SCOPED_TRACE(vectors[n]);
        ASSERT_TRUE(Call(("V" + std::to_string(n)).c_str()));
        ExpectNear(VecOf("v"), Vector3(0, 0, 0));
    }
    // Without a body the angular velocity result is left as it was and
    // the kinetic energy is 0.
    ASSERT_TRUE(Call("Angular"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(FloatOf("f"), 0.0f);
}

TEST_F(PhysicsNativesTest, MakingABodyWhereThereIsOneChangesNothing)
{
    PhysicsController* before = a->GetPhysics();
    ASSERT_TRUE(RunMain("i = dBodyCreateDynamic(a, \"0 0 0\", 9); j = dBodyCreateStatic(a, -1);")) << LogText();
    EXPECT_EQ(IntOf("i"), 0);
    EXPECT_EQ(IntOf("j"), 0);
    // The body kept: a mass set through the entity's is read in it.
    ASSERT_NE(a->GetPhysics(), nullptr);
    a->GetPhysics()->SetMass(5.0f);
    EXPECT_FLOAT_EQ(before->GetMass(), 5.0f);
    before->SetMass(2.0f);
    EXPECT_FLOAT_EQ(before->GetMass(), 2.0f);
    EXPECT_EQ(physics->GetNumDynamicBodies(), 1u);
}

TEST_F(PhysicsNativesTest, DestroyTakesTheBodyAway)
{
    ASSERT_TRUE(RunMain("i = dGetNumDynamicBodies(a); dBodyDestroy(a); j = dBodyIsSet(a); dBodyDestroy(b);"))
        << LogText();
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(IntOf("j"), 0);
    EXPECT_EQ(a->GetPhysics(), nullptr);
    EXPECT_EQ(physics->GetNumDynamicBodies(), 0u);
}

TEST_F(PhysicsNativesTest, WorldNativesReachTheEntitysPhysicsWorld)
{
    ASSERT_TRUE(RunMain("dSetGravity(a, \"0 0 -5\"); i = dGetNumDynamicBodies(a);\n"
                        "got = dGetDynamicBody(a, 0); none = dGetDynamicBody(a, 1); minus = a; minus = dGetDynamicBody(a, -1);"))
        << LogText();
    ExpectNear(physics->GetGravity(), Vector3(0, 0, -5));
    EXPECT_EQ(IntOf("i"), 1);
    ASSERT_NE(identity::SerialOf(a), 0u);
    EXPECT_EQ(EntitySerialOf(Global("got")->value.p), identity::SerialOf(a));
    EXPECT_EQ(Global("none")->value.p, nullptr);
    EXPECT_EQ(Global("minus")->value.p, nullptr);
}

// A block ties two bodies of one physics world and goes once: a second
// removal, or a handle never made, is refused with a run-time error; an
// entity without a body gets no block, and a null entity or a null handle
// removes nothing.
TEST_F(PhysicsNativesTest, BlocksTieTwoBodiesAndGoOnce)
{
    ASSERT_NE(DynamicBox(b, Vector3(4, 4, 4), 2.0f), nullptr);
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n box = dBodyCollisionBlock(a, b); sphere = dBodyCollisionBlock(a, none);\n}\n"
                              "void Remove()\n{\n dBodyRemoveBlock(a, box);\n}\n"
                              "void MadeUp()\n{\n dBodyRemoveBlock(a, i);\n}\n"
                              "void Nothing()\n{\n dBodyRemoveBlock(none, box); dBodyRemoveBlock(a, 0);\n}\n"))
        << LogText();
    Global("i")->value.i = static_cast<int>(HandleSerial::Next()); // a serial nothing was given
    ASSERT_TRUE(Call("Make"));
    const uint serial = HandleSerial::FromHandle(Global("box")->value.p);
    ASSERT_NE(physics->FindInteractionBlock(serial), nullptr);
    EXPECT_EQ(Global("sphere")->value.p, nullptr);
    const struct {
        const char* function;
        bool refused;
    } calls[] = {{"Remove", false}, {"Remove", true}, {"MadeUp", true}, {"Nothing", false}};
    for (const auto& call : calls) {
        ASSERT_TRUE(Call(call.function)) << call.function;
        EXPECT_EQ(errors.reports.size(), call.refused ? 1u : 0u) << call.function << ": " << errors.First();
        if (call.refused) {
            EXPECT_NE(errors.First().find("dBodyRemoveBlock: the handle names no live block"), std::string::npos)
                << errors.First();
        }
        EXPECT_EQ(physics->FindInteractionBlock(serial), nullptr) << call.function;
    }
}

// A block goes with either of its bodies. Its handle, kept by the script,
// names nothing after that, even when a block made later between the same
// bodies lies in its memory: the stale handle is refused and the new block
// stays until its own handle removes it.
TEST_F(PhysicsNativesTest, ABlockGoneWithItsBodyIsRefusedAndSparesTheOneMadeAfter)
{
    ASSERT_NE(DynamicBox(b, Vector3(4, 4, 4), 2.0f), nullptr);
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n box = dBodyCollisionBlock(a, b);\n}\n"
                              "void Again()\n{\n sphere = dBodyCollisionBlock(a, b);\n}\n"
                              "void RemoveOld()\n{\n dBodyRemoveBlock(a, box);\n}\n"
                              "void RemoveNew()\n{\n dBodyRemoveBlock(a, sphere);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("Make"));
    const uint first = HandleSerial::FromHandle(Global("box")->value.p);
    ASSERT_NE(physics->FindInteractionBlock(first), nullptr);
    physics->DestroyBody(b);
    EXPECT_EQ(physics->FindInteractionBlock(first), nullptr);
    ASSERT_NE(DynamicBox(b, Vector3(4, 4, 4), 2.0f), nullptr);
    ASSERT_TRUE(Call("Again"));
    const uint second = HandleSerial::FromHandle(Global("sphere")->value.p);
    ASSERT_NE(physics->FindInteractionBlock(second), nullptr);

    ASSERT_TRUE(Call("RemoveOld"));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_NE(errors.First().find("dBodyRemoveBlock"), std::string::npos) << errors.First();
    EXPECT_NE(physics->FindInteractionBlock(second), nullptr);

    ASSERT_TRUE(Call("RemoveNew"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(physics->FindInteractionBlock(second), nullptr);
}

// A second destroy, or a handle never handed out, is refused with a
// run-time error (the sanitizer would see a second delete); a null handle
// does nothing.
TEST_F(PhysicsNativesTest, GeometryHandlesAreCheckedAgainstTheOnesHandedOut)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n box = dGeomCreateBox(\"2 2 2\"); sphere = dGeomCreateSphere(1);\n"
                              " capsule = dGeomCreateCapsule(1, \"0 0 2\");\n}\n"
                              "void Box()\n{\n dGeomDestroy(box);\n}\n"
                              "void MadeUp()\n{\n dGeomDestroy(i);\n}\n"
                              "void Rest()\n{\n dGeomDestroy(0); dGeomDestroy(sphere); dGeomDestroy(capsule);\n}\n"))
        << LogText();
    Global("i")->value.i = static_cast<int>(HandleSerial::Next()); // a serial nothing was given
    ASSERT_TRUE(Call("Make"));
    EXPECT_NE(Global("box")->value.p, nullptr);
    EXPECT_NE(Global("sphere")->value.p, nullptr);
    EXPECT_NE(Global("capsule")->value.p, nullptr);
    const struct {
        const char* function;
        bool refused;
    } calls[] = {{"Box", false}, {"Box", true}, {"MadeUp", true}, {"Rest", false}, {"Rest", true}};
    for (const auto& call : calls) {
        ASSERT_TRUE(Call(call.function)) << call.function;
        EXPECT_EQ(errors.reports.size(), call.refused ? 1u : 0u) << call.function << ": " << errors.First();
        if (call.refused) {
            EXPECT_NE(errors.First().find("dGeomDestroy: the handle names no geometry"), std::string::npos)
                << errors.First();
        }
    }
}

// The handle of a destroyed geometry does not reach the geometry made next
// (of the same kind and size, so that it may get the same memory): it is
// refused, and the new geometry is still there for its own handle, which
// destroys it without an error.
TEST_F(PhysicsNativesTest, AStaleGeometryHandleSparesTheGeometryMadeAfter)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n box = dGeomCreateBox(\"2 2 2\"); dGeomDestroy(box);\n"
                              " sphere = dGeomCreateBox(\"2 2 2\");\n}\n"
                              "void DestroyOld()\n{\n dGeomDestroy(box);\n}\n"
                              "void DestroyNew()\n{\n dGeomDestroy(sphere);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("Make"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    ASSERT_NE(Global("sphere")->value.p, nullptr);
    ASSERT_TRUE(Call("DestroyOld"));
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_NE(errors.First().find("dGeomDestroy"), std::string::npos) << errors.First();
    ASSERT_TRUE(Call("DestroyNew"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    ASSERT_TRUE(Call("DestroyNew"));
    EXPECT_EQ(errors.reports.size(), 1u);
}

// A geometry is destroyed only while the physics world that made it is the
// current world's; without one nothing is made.
TEST_F(PhysicsNativesTest, GeometryOutsideItsPhysicsWorldStays)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n box = dGeomCreateBox(\"2 2 2\");\n}\n"
                              "void Elsewhere()\n{\n dGeomDestroy(box); sphere = dGeomCreateSphere(1);\n}\n"
                              "void Destroy()\n{\n dGeomDestroy(box);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("Make"));
    ASSERT_NE(Global("box")->value.p, nullptr);
    world->SetPhysics(nullptr);
    ASSERT_TRUE(Call("Elsewhere"));
    EXPECT_EQ(Global("sphere")->value.p, nullptr);
    world->SetPhysics(physics);
    ASSERT_TRUE(Call("Destroy"));
}

TEST_F(PhysicsNativesTest, MaterialTypeReadsBackItsLowEightBits)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n i = dMaterialSetType(\"material/test\", 0x1234);"
                              " j = dMaterialGetType(\"material/test\");\n"
                              " k = dMaterialSetType(\"material/none\", 3);\n}\n"
                              "void Again()\n{\n i = dMaterialSetType(\"material/test\", 5);"
                              " j = dMaterialGetType(\"material/test\");\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main"));
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(IntOf("j"), 0x34);
    EXPECT_EQ(material->GetFlags(), 0x34000000u);
    EXPECT_EQ(IntOf("k"), 0);

    // Without the engine's physics manager nothing is found.
    engine.physics = nullptr;
    ASSERT_TRUE(Call("Again"));
    EXPECT_EQ(IntOf("i"), 0);
    EXPECT_EQ(IntOf("j"), 0);
    EXPECT_EQ(material->GetFlags(), 0x34000000u);
}

TEST_F(PhysicsNativesTest, ContactRecordAnswersThroughItsMethods)
{
    ASSERT_TRUE(LoadFunctions("float g;\nvoid main()\n{\n"
                              " f = c.GetRelativeVelocityBefore(v); g = c.GetRelativeVelocityAfter(w);\n"
                              " bad = c.GetNormalImpulse();\n}\n"))
        << LogText();
    Contact& contact = context->GetContact();
    ASSERT_EQ(identity::SerialOf(contact.GetClass()), identity::SerialOf(context->FindClass("Contact")));
    contact.m_RelVelocityBefore = Vector3(1, 2, 3);
    contact.m_fNormalVelocityBefore = 4.0f;
    contact.m_RelVelocityAfter = Vector3(-1, 0, 0);
    contact.m_fNormalVelocityAfter = 0.5f;
    contact.m_Normal = Vector3(0, 0, 1);
    contact.m_fImpulse = 6.0f;
    Global("c")->value.SetPtr(static_cast<Instance*>(&contact));
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_FLOAT_EQ(FloatOf("f"), 4.0f);
    EXPECT_FLOAT_EQ(FloatOf("g"), 0.5f);
    ExpectNear(VecOf("v"), Vector3(1, 2, 3));
    ExpectNear(VecOf("w"), Vector3(-1, 0, 0));
    ExpectNear(VecOf("bad"), Vector3(0, 0, 6));
    Global("c")->value.SetPtr(nullptr);
}

// Names of the API that no script declares stay unbound without a word.
TEST_F(PhysicsNativesTest, UndeclaredNamesAreSkippedSilently)
{
    ScriptAPITest::log.lines.clear();
    ASSERT_TRUE(Load("class _entity\n{\n}\n_entity a; int i;\nproto native int dBodyIsSet(_entity e);\n"
                     "void main()\n{\n i = dBodyIsSet(a);\n}\n"))
        << LogText();
    Global("a")->value.SetPtr(static_cast<Instance*>(a));
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(LogText().find("dBody"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("dGeom"), std::string::npos) << LogText();
}

} // namespace
