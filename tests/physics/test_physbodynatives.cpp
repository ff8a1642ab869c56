// The body natives of the Bullet layer through scripts: the vehicle maker
// and its wheels (parameters and contacts in script objects, wheel indices
// the vehicle does not have), ragdolls made and destroyed by handle, the
// kinetic energy of bodies and ragdolls, the joint break, and the 6-DOF
// limit of an axis outside the six.
#include "coll_writer.h"
#include "geometry_model.h"
#include "physics/qlr_bulletvehicle.h"
#include "ragdoll_fixture.h"

#include <cstdint>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofConstraint.h>
#include <limits>
#include <vector>

#include "script/qlr_scriptlibrary.h"

namespace qlr_test {
namespace {

const char* kDecls =
    "class _entity\n{\n}\n"
    "class WheelParams\n{\n float stiffness; float compression; float damping; float travel; float roll;\n}\n"
    "class WheelContact\n{\n int type; int one; float length; float fraction; int four; string material;"
    " _entity entity;\n float px; float py; float pz; float nx; float ny; float nz;\n}\n"
    "class Named\n{\n string name; float a;\n}\n"
    "proto native int dBodyCreateVehicle(_entity e, vector c, float mass, int layers);\n"
    "proto native int dVehicleAddWheel(_entity e, vector at, vector dir, vector axle, float radius,"
    " WheelParams p, string material);\n"
    "proto native void dVehicleApplyEngineForce(_entity e, int wheel, float force);\n"
    "proto native void dVehicleSetBrake(_entity e, int wheel, float brake);\n"
    "proto native void dVehicleSetSteering(_entity e, int wheel, float angle);\n"
    "proto native float dVehicleGetSteering(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelAngle(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelAngularVelocity(_entity e, int wheel);\n"
    "proto native float dVehicleGetWheelSuspensionLength(_entity e, int wheel);\n"
    "proto native vector dVehicleGetWheelEndPosition(_entity e, int wheel);\n"
    "proto native _entity dVehicleHasWheelContact(_entity e, int wheel);\n"
    "proto native int dVehicleGetWheelContact(_entity e, int wheel, WheelContact c);\n"
    "proto int dRagdollCreate(_entity e, string name, float mass, int layers);\n"
    "proto void dRagdollDestroy(_entity e, int ragdoll);\n"
    "proto native float dBodyGetKineticEnergy(_entity e);\n"
    "proto native void dJointBreak();\n"
    "_entity car; _entity box; _entity man; _entity ground; _entity none; _entity touched;\n"
    "WheelParams wp; WheelContact wc; string mat; int wheel; float value; float f; float g; int i; int j;"
    " int handle; vector v; Named nm;\n";

class BodyNativesTest : public RagdollTest {
protected:
    void SetUp() override
    {
        RagdollTest::SetUp();
        manager->CloneMaterial(CStr("metal"), 0, nullptr);
        static const char* const names[] = {"hull", "metal", nullptr};
        CollWriter chassis;
        chassis.Box(0, 1, 64, 32, 8);
        geometry = manager->LoadGeometryData(CStr("models/car.xob"), chassis.bytes.data(),
                                             static_cast<uint>(chassis.bytes.size()), names, Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new GeometryModel("models/car.xob", geometry);
        car = New("car", Vector3(0, 0, 40));
        car->SetObject(model, nullptr);
        box = New("box", Vector3(256, 0, 64));
        ASSERT_NE(DynamicBox(box, Vector3(4, 4, 4), 2.0f), nullptr);
        man = Man(Vector3(512, 0, 64));
        ground = New("ground", Vector3(0, 0, 0));
        ASSERT_NE(StaticPlane(ground), nullptr);
    }
    void TearDown() override
    {
        for (const char* global : {"wp", "wc", "nm", "touched", "none"})
            if (Variable* v = Global(global))
                v->value.SetPtr(nullptr);
        for (qlr::Instance* object : objects)
            object->Delete();
        // The bodies and the entities let go of the car's model and its
        // geometry before they go, and those before the manager.
        for (PhysEntity* e : made) {
            if (e == man)
                continue;
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        delete model;
        geometry->Release();
        RagdollTest::TearDown();
    }
    bool LoadFunctions(const std::string& functions)
    {
        if (!Load(std::string(kDecls) + functions))
            return false;
        const std::pair<const char*, Entity*> entities[] = {{"car", car}, {"box", box}, {"man", man}, {"ground", ground}};
        for (const auto& e : entities)
            Global(e.first)->value.SetPtr(static_cast<qlr::Instance*>(e.second));
        return true;
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    qlr::Instance* Object(const char* cls, const char* global)
    {
        qlr::Instance* object = context->New(cls, true, nullptr);
        if (object) {
            objects.push_back(object);
            Global(global)->value.SetPtr(object);
        }
        return object;
    }
    // The serial of the entity a script slot holds (only entities go there
    // in these tests); 0 for none.
    static unsigned EntitySerial(const void* slot)
    {
        return identity::SerialOf(static_cast<const Entity*>(static_cast<const qlr::Instance*>(slot)));
    }
    // Whether the entity's physics is a ragdoll whose first bone moves at
    // that velocity (a velocity set on a ragdoll's bone tells it again).
    static bool RagdollMovesAt(PhysicsController* body, const Vector3& v)
    {
        if (!body || !body->HasType(TYPEID_BULLETRAGDOLLCONTROLLER))
            return false;
        const auto* ragdoll = static_cast<const BulletRagdollController*>(body);
        return ragdoll->GetNumBones() > 0 && HasVelocity(ragdoll->GetBone(0), v);
    }
    BulletVehicleController* Vehicle() const
    {
        PhysicsController* body = car->GetPhysics();
        return body && body->HasType(TYPEID_BULLETVEHICLECONTROLLER) ? static_cast<BulletVehicleController*>(body)
                                                                      : nullptr;
    }
    // Makes the car a vehicle with four wheels through the natives.
    void FourWheels()
    {
        qlr::Instance* params = Object("WheelParams", "wp");
        ASSERT_NE(params, nullptr);
        const float values[] = {20.0f, 4.4f, 2.3f, 32.0f, 0.1f};
        for (uint i = 0; i < 5; ++i)
            params->GetIVariable(i)->SetFloat(values[i]);
        ASSERT_TRUE(Call("MakeCar")) << LogText();
        ASSERT_EQ(IntOf("i"), 1);
        ASSERT_NE(Vehicle(), nullptr);
        ASSERT_EQ(Vehicle()->GetNumWheels(), 4u);
    }

    ObjectGeometry* geometry = nullptr;
    GeometryModel* model = nullptr;
    PhysEntity* car = nullptr;
    PhysEntity* box = nullptr;
    PhysEntity* man = nullptr;
    PhysEntity* ground = nullptr;
    std::vector<qlr::Instance*> objects;
};

const char* kMakeCar = "void MakeCar()\n{\n i = dBodyCreateVehicle(car, \"0 0 0\", 100, -1);\n"
                       " dVehicleAddWheel(car, \"48 32 0\", \"0 0 -32\", \"0 1 0\", 16, wp, \"metal\");\n"
                       " dVehicleAddWheel(car, \"48 -32 0\", \"0 0 -32\", \"0 1 0\", 16, wp, \"metal\");\n"
                       " dVehicleAddWheel(car, \"-48 32 0\", \"0 0 -32\", \"0 1 0\", 16, wp, \"metal\");\n"
                       " dVehicleAddWheel(car, \"-48 -32 0\", \"0 0 -32\", \"0 1 0\", 16, wp, \"metal\");\n}\n";

TEST_F(BodyNativesTest, VehicleMakerAndWheelParameters)
{
    ASSERT_TRUE(LoadFunctions(std::string(kMakeCar) +
                              "void Again()\n{\n i = dBodyCreateVehicle(car, \"0 0 0\", 100, -1);"
                              " j = dBodyCreateVehicle(box, \"0 0 0\", 100, -1);\n}\n"
                              "void Add()\n{\n i = dVehicleAddWheel(car, \"0 0 0\", \"0 0 -64\", \"0 1 0\", 8,"
                              " wp, mat);\n}\n"
                              "void NotFinite()\n{\n i = dBodyCreateVehicle(none, \"0 0 0\", value, -1);\n}\n"))
        << LogText();
    qlr::Instance* params = Object("WheelParams", "wp");
    ASSERT_NE(params, nullptr);
    const float values[] = {30.0f, 5.0f, 3.0f, 64.0f, 0.25f};
    for (uint i = 0; i < 5; ++i)
        params->GetIVariable(i)->SetFloat(values[i]);
    ASSERT_TRUE(Call("MakeCar")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("i"), 1);
    BulletVehicleController* vehicle = Vehicle();
    ASSERT_NE(vehicle, nullptr);
    ASSERT_EQ(vehicle->GetNumWheels(), 4u);
    const btWheelInfo& w = vehicle->GetVehicle()->getWheelInfo(0);
    EXPECT_FLOAT_EQ(w.m_suspensionStiffness, 30.0f);
    EXPECT_FLOAT_EQ(w.m_wheelsDampingCompression, 5.0f);
    EXPECT_FLOAT_EQ(w.m_wheelsDampingRelaxation, 3.0f);
    EXPECT_FLOAT_EQ(w.m_maxSuspensionTravelCm, 200.0f);
    EXPECT_FLOAT_EQ(w.m_rollInfluence, 0.25f);
    EXPECT_FLOAT_EQ(w.m_wheelsRadius, 0.5125f);

    // A body already there, or none to build from, makes no vehicle: the
    // car keeps its own, told by a velocity set on it before.
    const Vector3 was = vehicle->GetVelocity();
    vehicle->SetVelocity(Vector3(32, -64, 96));
    ASSERT_TRUE(Call("Again"));
    EXPECT_EQ(IntOf("i"), 0);
    EXPECT_EQ(IntOf("j"), 0);
    ASSERT_NE(Vehicle(), nullptr);
    EXPECT_TRUE(HasVelocity(Vehicle(), Vector3(32, -64, 96)));
    Vehicle()->SetVelocity(was);

    // Each row gives "Add" something it must refuse, and no wheel comes.
    qlr::Instance* named = Object("Named", "nm"); // a class with other members
    struct Row {
        const char* what;
        qlr::Instance* params;
        const char* material;
        float slot4;
    };
    const Row rows[] = {
        {"null parameters", nullptr, "metal", 0.25f},
        {"unknown material", params, "material/none", 0.25f},
        {"members of other kinds", named, "metal", 0.25f},
        {"a value that is not finite", params, "metal", std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Global("wp")->value.SetPtr(row.params);
        params->GetIVariable(4u)->SetFloat(row.slot4);
        scriptlib::StoreText(&Global("mat")->value, row.material);
        ASSERT_TRUE(Call("Add")) << LogText();
        EXPECT_EQ(IntOf("i"), 0);
        EXPECT_EQ(vehicle->GetNumWheels(), 4u);
    }
    // And a wheel on a body that is not a vehicle.
    Global("wp")->value.SetPtr(params);
    params->GetIVariable(4u)->SetFloat(0.25f);
    Global("car")->value.SetPtr(static_cast<qlr::Instance*>(box));
    ASSERT_TRUE(Call("Add"));
    EXPECT_EQ(IntOf("i"), 0);
    Global("car")->value.SetPtr(static_cast<qlr::Instance*>(car));
    ASSERT_TRUE(Call("Add"));
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(vehicle->GetNumWheels(), 5u);

    Global("value")->value.SetFloat(std::numeric_limits<float>::infinity());
    Global("none")->value.SetPtr(static_cast<qlr::Instance*>(New("other", Vector3(0, 0, 0))));
    static_cast<Entity*>(static_cast<qlr::Instance*>(Global("none")->value.p))->SetObject(model, nullptr);
    ASSERT_TRUE(Call("NotFinite"));
    EXPECT_EQ(IntOf("i"), 0);
    EXPECT_EQ(static_cast<Entity*>(static_cast<qlr::Instance*>(Global("none")->value.p))->GetPhysics(), nullptr);
    static_cast<Entity*>(static_cast<qlr::Instance*>(Global("none")->value.p))->SetObject(nullptr, nullptr);
}

TEST_F(BodyNativesTest, DrivingReachesOnlyWheelsTheVehicleHas)
{
    ASSERT_TRUE(LoadFunctions(std::string(kMakeCar) +
                              "void Drive()\n{\n dVehicleApplyEngineForce(car, wheel, 50);"
                              " dVehicleSetBrake(car, wheel, 2); dVehicleSetSteering(car, wheel, value);\n"
                              " f = dVehicleGetSteering(car, wheel); g = dVehicleGetWheelSuspensionLength(car, wheel);"
                              " v = dVehicleGetWheelEndPosition(car, wheel);\n}\n"
                              "void Angles()\n{\n f = dVehicleGetWheelAngle(car, wheel);"
                              " g = dVehicleGetWheelAngularVelocity(car, wheel);\n}\n"))
        << LogText();
    FourWheels();
    BulletVehicleController* vehicle = Vehicle();

    // Indices the vehicle does not have change nothing and answer 0.
    for (int index : {-1, 4, 7, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(index);
        Global("wheel")->value.SetInt(index);
        Global("value")->value.SetFloat(0.5f);
        ASSERT_TRUE(Call("Drive")) << LogText();
        EXPECT_TRUE(errors.reports.empty()) << errors.First();
        EXPECT_EQ(FloatOf("f"), 0.0f);
        EXPECT_EQ(FloatOf("g"), 0.0f);
        EXPECT_EQ(Vector3(FloatsOf("v", 3)[0], FloatsOf("v", 3)[1], FloatsOf("v", 3)[2]), Vector3(0, 0, 0));
        for (uint w = 0; w < 4; ++w) {
            EXPECT_EQ(vehicle->GetVehicle()->getWheelInfo(static_cast<int>(w)).m_engineForce, 0.0f);
            EXPECT_EQ(vehicle->GetSteering(w), 0.0f);
        }
    }

    Global("wheel")->value.SetInt(1);
    Global("value")->value.SetFloat(0.25f);
    ASSERT_TRUE(Call("Drive")) << LogText();
    const btWheelInfo& w = vehicle->GetVehicle()->getWheelInfo(1);
    EXPECT_FLOAT_EQ(w.m_engineForce, 50.0f);
    EXPECT_FLOAT_EQ(w.m_brake, 2.0f);
    EXPECT_FLOAT_EQ(FloatOf("f"), 0.25f);
    EXPECT_FLOAT_EQ(FloatOf("g"), vehicle->GetWheelSuspensionLength(1));
    const Vector3 end = vehicle->GetWheelEndPosition(1);
    const std::vector<float> got = FloatsOf("v", 3);
    EXPECT_FLOAT_EQ(got[0], end.x);
    EXPECT_FLOAT_EQ(got[1], end.y);
    EXPECT_FLOAT_EQ(got[2], end.z);

    // Driven on the ground the wheel turns; its angle and its angular
    // velocity are the same value.
    Steps(20);
    ASSERT_TRUE(Call("Angles")) << LogText();
    EXPECT_NE(FloatOf("f"), 0.0f);
    EXPECT_EQ(FloatOf("f"), FloatOf("g"));
    EXPECT_EQ(FloatOf("f"), vehicle->GetWheelAngle(1));
}

// An int cannot hold an entity's address on a 64-bit machine: declared
// int, the native answers whether the wheel touches a body (1 or 0);
// declared with an entity result, the entity it touches.
TEST_F(BodyNativesTest, WheelContactAnswersWhatItsDeclarationHolds)
{
    std::string decls = kDecls;
    const std::string entityForm = "proto native _entity dVehicleHasWheelContact(";
    decls.replace(decls.find(entityForm), entityForm.size(), "proto native int dVehicleHasWheelContact(");
    ASSERT_TRUE(Load(decls + kMakeCar +
                     "void Touch()\n{\n j = dVehicleHasWheelContact(car, wheel);"
                     " i = dVehicleHasWheelContact(box, 0);\n}\n"))
        << LogText();
    const std::pair<const char*, Entity*> entities[] = {{"car", car}, {"box", box}, {"man", man}, {"ground", ground}};
    for (const auto& e : entities)
        Global(e.first)->value.SetPtr(static_cast<qlr::Instance*>(e.second));
    FourWheels();
    Steps(2);
    ASSERT_EQ(identity::SerialOf(Vehicle()->HasWheelContact(0)), identity::SerialOf(ground));
    const struct {
        int wheel;
        int touches;
    } wheels[] = {{0, 1}, {3, 1}, {7, 0}, {-1, 0}};
    for (const auto& w : wheels) {
        Global("wheel")->value.SetInt(w.wheel);
        Global("j")->value.SetInt(-5);
        ASSERT_TRUE(Call("Touch")) << LogText();
        EXPECT_EQ(IntOf("j"), w.touches) << w.wheel;
        EXPECT_EQ(IntOf("i"), 0) << "a body that is no vehicle";
    }
}

// The contact lands in the object's slots by the map; slots 1 and 4 keep
// what they held, and a class with fewer or other members is written only
// where it has a member of the right kind.
TEST_F(BodyNativesTest, WheelContactSlotsFollowTheMap)
{
    ASSERT_TRUE(LoadFunctions(std::string(kMakeCar) +
                              "void Contact()\n{\n i = dVehicleGetWheelContact(car, wheel, wc);"
                              " touched = none; touched = dVehicleHasWheelContact(car, wheel);\n}\n"))
        << LogText();
    FourWheels();
    Steps(2);
    BulletVehicleController* vehicle = Vehicle();
    WheelContactInfo info;
    ASSERT_TRUE(vehicle->GetWheelContact(0, info));
    ASSERT_EQ(info.type, static_cast<uint>(WheelContactInfo::GROUND));

    qlr::Instance* contact = Object("WheelContact", "wc");
    ASSERT_NE(contact, nullptr);
    contact->GetIVariable(1u)->SetInt(77);
    contact->GetIVariable(4u)->SetInt(78);
    Global("wheel")->value.SetInt(0);
    ASSERT_TRUE(Call("Contact")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(EntitySerial(Global("touched")->value.p), identity::SerialOf(ground));
    EXPECT_EQ(contact->GetIVariable(0u)->i, 1);
    EXPECT_EQ(contact->GetIVariable(1u)->i, 77);
    EXPECT_FLOAT_EQ(contact->GetIVariable(2u)->f, info.suspensionLength);
    EXPECT_FLOAT_EQ(contact->GetIVariable(3u)->f, info.fraction);
    EXPECT_EQ(contact->GetIVariable(4u)->i, 78);
    ASSERT_NE(contact->GetIVariable(5u)->GetString(), nullptr);
    EXPECT_STREQ(contact->GetIVariable(5u)->GetString(), "material/test");
    EXPECT_EQ(EntitySerial(contact->GetIVariable(6u)->p), identity::SerialOf(ground));
    const float point[] = {info.point.x, info.point.y, info.point.z};
    const float normal[] = {info.normal.x, info.normal.y, info.normal.z};
    for (uint k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(contact->GetIVariable(7 + k)->f, point[k]) << k;
        EXPECT_FLOAT_EQ(contact->GetIVariable(10 + k)->f, normal[k]) << k;
    }
    EXPECT_NEAR(contact->GetIVariable(12u)->f, 1.0f, 1e-4f);

    // A parameters object in place of the contact: its five float members
    // are slots 0 to 4, so only slots 2 and 3 take values; nothing past it
    // is written.
    qlr::Instance* params = Object("WheelParams", "wp");
    for (uint k = 0; k < 5; ++k)
        params->GetIVariable(k)->SetFloat(-1.0f);
    Global("wc")->value.SetPtr(params);
    ASSERT_TRUE(Call("Contact")) << LogText();
    EXPECT_EQ(IntOf("i"), 1);
    EXPECT_EQ(params->GetIVariable(0u)->f, -1.0f);
    EXPECT_EQ(params->GetIVariable(1u)->f, -1.0f);
    EXPECT_FLOAT_EQ(params->GetIVariable(2u)->f, info.suspensionLength);
    EXPECT_FLOAT_EQ(params->GetIVariable(3u)->f, info.fraction);
    EXPECT_EQ(params->GetIVariable(4u)->f, -1.0f);

    // No object, a wheel the vehicle does not have, and a body that is not
    // a vehicle give false; the last two touch no entity either.
    const struct {
        const char* what;
        qlr::Instance* object;
        int wheel;
        Entity* entity;
        Entity* touching;
    } refusals[] = {{"null object", nullptr, 0, car, ground},
                    {"wheel 4", contact, 4, car, nullptr},
                    {"wheel -1", contact, -1, car, nullptr},
                    {"not a vehicle", contact, 0, box, nullptr}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        Global("wc")->value.SetPtr(r.object);
        Global("wheel")->value.SetInt(r.wheel);
        Global("car")->value.SetPtr(static_cast<qlr::Instance*>(r.entity));
        contact->GetIVariable(0u)->SetInt(-7);
        ASSERT_TRUE(Call("Contact")) << LogText();
        EXPECT_EQ(IntOf("i"), 0);
        EXPECT_EQ(EntitySerial(Global("touched")->value.p), identity::SerialOf(r.touching));
        EXPECT_EQ(contact->GetIVariable(0u)->i, -7);
    }
}

TEST_F(BodyNativesTest, RagdollHandlesNameTheEntitysLiveRagdoll)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n handle = dRagdollCreate(man, mat, 80, -1);\n}\n"
                              "void NoEntity()\n{\n i = dRagdollCreate(none, \"Human\", 80, -1);\n}\n"
                              "void Destroy()\n{\n dRagdollDestroy(man, handle);\n}\n"
                              "void DestroyElsewhere()\n{\n dRagdollDestroy(box, handle); dRagdollDestroy(none, handle);"
                              " dRagdollDestroy(man, 12345);\n}\n"))
        << LogText();

    // An unknown definition, and a model that is not animated, make none.
    const struct {
        const char* name;
        Entity* entity;
    } refusals[] = {{"Nobody", man}, {"Human", box}, {"Human", car}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        scriptlib::StoreText(&Global("mat")->value, r.name);
        Global("man")->value.SetPtr(static_cast<qlr::Instance*>(r.entity));
        ASSERT_TRUE(Call("Make")) << LogText();
        EXPECT_EQ(Global("handle")->value.p, nullptr);
    }
    EXPECT_TRUE(Has(4, "Can't found ragdoll definition Nobody"));
    EXPECT_TRUE(Has(4, "from other than animated MeshObject"));
    Global("man")->value.SetPtr(static_cast<qlr::Instance*>(man));
    ASSERT_TRUE(Call("NoEntity"));
    EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError);

    scriptlib::StoreText(&Global("mat")->value, "human");
    ASSERT_TRUE(Call("Make")) << LogText();
    void* handle = Global("handle")->value.p;
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(man->GetPhysics(), nullptr);
    ASSERT_TRUE(man->GetPhysics()->HasType(TYPEID_BULLETRAGDOLLCONTROLLER));
    // The handle names the entity's ragdoll: a velocity set on its first
    // bone through the entity is seen through the handle.
    const Vector3 mark(32, -64, 96);
    auto* own = static_cast<BulletRagdollController*>(man->GetPhysics());
    ASSERT_GT(own->GetNumBones(), 0u);
    own->GetBone(0)->SetVelocity(mark);
    ASSERT_TRUE(RagdollMovesAt(static_cast<BulletRagdollController*>(handle), mark));
    EXPECT_TRUE(Instance(man)->GetManaged().IsSetBit(0));
    const uint joints = physics->GetNumJoints();
    EXPECT_GT(joints, 0u);

    // A second ragdoll on a body already there is refused.
    ASSERT_TRUE(Call("Make"));
    EXPECT_EQ(Global("handle")->value.p, nullptr);
    EXPECT_TRUE(RagdollMovesAt(man->GetPhysics(), mark));

    // The handle acts only with the entity that holds it.
    Global("handle")->value.SetPtr(handle);
    ASSERT_TRUE(Call("DestroyElsewhere")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_TRUE(RagdollMovesAt(man->GetPhysics(), mark));
    EXPECT_NE(box->GetPhysics(), nullptr);

    ASSERT_TRUE(Call("Destroy")) << LogText();
    EXPECT_EQ(man->GetPhysics(), nullptr);
    EXPECT_EQ(physics->GetNumJoints(), 0u);
    EXPECT_FALSE(Instance(man)->GetManaged().IsSetBit(0));
    // The stale handle names nothing now.
    ASSERT_TRUE(Call("Destroy")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
}

TEST_F(BodyNativesTest, KineticEnergyReadsZeroForEveryEntity)
{
    ASSERT_TRUE(LoadFunctions("void Energy()\n{\n f = dBodyGetKineticEnergy(box); g = dBodyGetKineticEnergy(man);\n"
                              " value = dBodyGetKineticEnergy(ground); dJointBreak();\n}\n"
                              "void Make()\n{\n handle = dRagdollCreate(man, \"Stiff\", 80, -1);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("Energy")) << LogText();
    EXPECT_EQ(FloatOf("f"), 0.0f); // at rest
    EXPECT_EQ(FloatOf("g"), 0.0f); // no body
    EXPECT_EQ(FloatOf("value"), 0.0f); // static

    // Moving and spinning bodies and ragdolls read 0 as well.
    box->GetPhysics()->SetVelocity(Vector3(32, 0, 0));
    Body(box->GetPhysics())->setAngularVelocity(btVector3(0, 2, 0));
    ASSERT_TRUE(Call("Make")) << LogText();
    ASSERT_NE(Global("handle")->value.p, nullptr);
    auto* ragdoll = static_cast<BulletRagdollController*>(man->GetPhysics());
    for (uint k = 0; k < ragdoll->GetNumBones(); ++k)
        ragdoll->GetBone(k)->SetVelocity(Vector3(0, 0, 64));
    const uint joints = physics->GetNumJoints();
    ASSERT_TRUE(Call("Energy")) << LogText();
    EXPECT_EQ(FloatOf("f"), 0.0f);
    EXPECT_EQ(FloatOf("g"), 0.0f);
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    // The break names no joint and leaves every one.
    EXPECT_EQ(physics->GetNumJoints(), joints);
}

// Axes 0 to 2 are linear and take the values as they come; 3 to 5 are
// angular; any other axis reaches no limit (the library's arrays hold six).
TEST_F(BodyNativesTest, SixDofLimitOnAnAxisOutsideTheSixDoesNothing)
{
    ASSERT_TRUE(LoadFunctions("proto native int dJointCreate6DOF(_entity a, _entity b, vector fa[4], vector fb[4],"
                              " int nc);\n"
                              "proto native void dJoint6DOFSetLimit(int joint, int axis, float low, float high);\n"
                              "vector fa[4]; vector fb[4];\n"
                              "void Make()\n{\n handle = dJointCreate6DOF(box, man, fa, fb, 0);\n}\n"
                              "void Limit()\n{\n dJoint6DOFSetLimit(handle, wheel, -2, 3);\n}\n"))
        << LogText();
    ASSERT_NE(DynamicBox(man, Vector3(4, 4, 4), 1.0f), nullptr);
    for (const char* name : {"fa", "fb"}) {
        auto* rows = static_cast<Vector3*>(Global(name)->value.p);
        const Matrix43 identity(true);
        for (int k = 0; k < 4; ++k)
            rows[k] = identity.m[k];
    }
    ASSERT_TRUE(Call("Make")) << LogText();
    auto* joint = static_cast<btGeneric6DofConstraint*>(Global("handle")->value.p);
    ASSERT_NE(joint, nullptr);
    auto limits = [&] {
        btVector3 linLow, linHigh, angLow, angHigh;
        joint->getLinearLowerLimit(linLow);
        joint->getLinearUpperLimit(linHigh);
        joint->getAngularLowerLimit(angLow);
        joint->getAngularUpperLimit(angHigh);
        return std::vector<float>{linLow.x(), linLow.y(), linLow.z(), linHigh.x(), linHigh.y(), linHigh.z(),
                                  angLow.x(), angLow.y(), angLow.z(), angHigh.x(), angHigh.y(), angHigh.z()};
    };
    const std::vector<float> before = limits();
    for (int axis : {-1, 6, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(axis);
        Global("wheel")->value.SetInt(axis);
        ASSERT_TRUE(Call("Limit")) << LogText();
        EXPECT_EQ(limits(), before);
    }
    Global("wheel")->value.SetInt(1);
    ASSERT_TRUE(Call("Limit")) << LogText();
    EXPECT_FLOAT_EQ(limits()[1], -2.0f);
    EXPECT_FLOAT_EQ(limits()[4], 3.0f);
    Global("wheel")->value.SetInt(5);
    ASSERT_TRUE(Call("Limit")) << LogText();
    EXPECT_FLOAT_EQ(limits()[8], -2.0f);
    EXPECT_FLOAT_EQ(limits()[11], 3.0f);
}

} // namespace
} // namespace qlr_test
