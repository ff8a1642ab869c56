// The raycast vehicle: making it from a model's geometry, wheel set-up and
// units, ground and water contacts, sleeping, the suspension's dead zone,
// friction from the materials, and a four-wheeled vehicle that settles on a
// plane and drives.
#include "coll_writer.h"
#include "geometry_model.h"
#include "physics/qlr_bulletvehicle.h"
#include "physics_fixture.h"

#include <cmath>

namespace qlr_test {
namespace {

// Fills the stack below the caller with all-ones bytes, a NaN as a float:
// what a callee leaves unset there then reads as NaN instead of as what an
// earlier call happened to leave. Its bytes are on the thread's own stack
// (not the address sanitizer's), where the physics library's frames go.
[[gnu::noinline, gnu::no_sanitize_address]] void DirtyTheStack()
{
    volatile unsigned char bytes[64 * 1024];
    for (auto& b : bytes)
        b = 0xFF;
}

class VehicleTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        manager->CloneMaterial(CStr("metal"), 0, nullptr);
        static const char* const names[] = {"hull", "metal", nullptr};
        CollWriter chassis;
        chassis.Box(0, 1, 64, 32, 8);
        geometry = manager->LoadGeometryData(CStr("models/car.xob"), chassis.bytes.data(),
                                             static_cast<uint>(chassis.bytes.size()), names, Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new GeometryModel("models/car.xob", geometry);
    }
    void TearDown() override
    {
        for (PhysEntity* e : made) {
            physics->DestroyBody(e);
            e->SetObject(nullptr, nullptr);
        }
        delete model;
        geometry->Release();
        PhysicsWorldTest::TearDown();
    }
    BulletVehicleController* Car(const Vector3& at, float mass = 100.0f)
    {
        PhysEntity* e = New("car", at);
        e->SetObject(model, nullptr);
        return physics->CreateVehicle(e, Vector3(0, 0, 0), mass, 0xFFFFFFFFu);
    }
    // Four wheels at the corners, hanging down by `hang` engine units.
    void FourWheels(BulletVehicleController* car, float hang = 32.0f)
    {
        const VehicleWheelParams params;
        for (float x : {48.0f, -48.0f})
            for (float y : {32.0f, -32.0f})
                car->AddWheel(Vector3(x, y, 0), Vector3(0, 0, -hang), Vector3(0, 1, 0), 16.0f, params, material);
    }
    void NoGravity() { physics->SetGravity(Vector3(0, 0, 0)); }
    static btWheelInfo& Wheel(BulletVehicleController* car, int i) { return car->GetVehicle()->getWheelInfo(i); }

    ObjectGeometry* geometry = nullptr;
    GeometryModel* model = nullptr;
};

TEST_F(VehicleTest, MakerAndWheelSetUp)
{
    // Without a visual object there is no vehicle and the physics stays.
    PhysEntity* bare = New("bare", Vector3(0, 0, 0));
    BulletDynamicController* before = DynamicBox(bare, Vector3(32, 32, 32), 1.0f);
    ASSERT_NE(before, nullptr);
    before->SetVelocity(Vector3(32, -64, 96));
    EXPECT_EQ(physics->CreateVehicle(bare, Vector3(0, 0, 0), 100.0f, ~0u), nullptr);
    EXPECT_TRUE(HasVelocity(bare->GetPhysics(), Vector3(32, -64, 96)));
    before->SetVelocity(Vector3(0, 0, 0));

    BulletVehicleController* car = Car(Vector3(0, 0, 200), 50.0f);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->HasType(TYPEID_BULLETVEHICLECONTROLLER));
    ASSERT_NE(car->GetObjectGeometry(), nullptr);
    EXPECT_STREQ(car->GetObjectGeometry()->GetName().cstr(), "models/car.xob");
    EXPECT_NEAR(car->GetRigidBody()->getInvMass(), 1.0f / 50.0f, 1e-7f);
    EXPECT_EQ(car->GetVehicle()->getRightAxis(), 1);
    EXPECT_EQ(car->GetVehicle()->getUpAxis(), 2);
    EXPECT_EQ(car->GetVehicle()->getForwardAxis(), 0);
    EXPECT_EQ(physics->GetBulletWorld()->getNumCollisionObjects(), 2);

    const VehicleWheelParams defaults;
    EXPECT_FLOAT_EQ(defaults.suspensionStiffness, 20.0f);
    EXPECT_FLOAT_EQ(defaults.suspensionCompression, 4.4f);
    EXPECT_FLOAT_EQ(defaults.suspensionDamping, 2.3f);
    EXPECT_FLOAT_EQ(defaults.rollInfluence, 0.1f);

    car->AddWheel(Vector3(64, 32, -16), Vector3(0, 0, -64), Vector3(0, 1, 0), 16.0f, defaults, material);
    car->AddWheel(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), 8.0f, defaults, nullptr);
    ASSERT_EQ(car->GetNumWheels(), 2u);
    const btWheelInfo& w = Wheel(car, 0);
    EXPECT_FLOAT_EQ(w.m_wheelsRadius, 0.5125f);
    EXPECT_FLOAT_EQ(w.getSuspensionRestLength(), 2.0f);
    EXPECT_EQ(w.m_wheelDirectionCS, btVector3(0, 0, -1));
    EXPECT_EQ(w.m_chassisConnectionPointCS, btVector3(2, 1, -0.5f));
    EXPECT_FLOAT_EQ(w.m_suspensionStiffness, 20.0f);
    EXPECT_FLOAT_EQ(w.m_wheelsDampingCompression, 4.4f);
    EXPECT_FLOAT_EQ(w.m_wheelsDampingRelaxation, 2.3f);
    // 32 engine units of travel are one physics unit (100 of the
    // library's centimetres).
    EXPECT_FLOAT_EQ(w.m_maxSuspensionTravelCm, 100.0f);
    EXPECT_FLOAT_EQ(w.m_maxSuspensionForce, 6000.0f);
    EXPECT_FLOAT_EQ(w.m_rollInfluence, 0.1f);
    // A zero direction stays zero with no rest length.
    EXPECT_EQ(Wheel(car, 1).m_wheelDirectionCS, btVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(Wheel(car, 1).getSuspensionRestLength(), 0.0f);

    // The lowest reach: hard point + direction x (rest + radius), engine
    // units, whatever the contact.
    const Vector3 end = car->GetWheelEndPosition(0);
    EXPECT_NEAR(end.x, 64.0f, 1e-3f);
    EXPECT_NEAR(end.y, 32.0f, 1e-3f);
    EXPECT_NEAR(end.z, 200.0f - 16.0f - 2.5125f * 32.0f, 1e-3f);

    car->SetSteering(0, 0.25f);
    EXPECT_FLOAT_EQ(car->GetSteering(0), 0.25f);
    // Indices past the wheels are ignored and answer nothing.
    car->ApplyEngineForce(7, 10.0f);
    car->SetSteering(7, 1.0f);
    EXPECT_EQ(car->GetSteering(7), 0.0f);
    EXPECT_EQ(car->HasWheelContact(7), nullptr);
    WheelContactInfo info;
    EXPECT_FALSE(car->GetWheelContact(7, info));

    // Going, the vehicle leaves the dynamics world with its chassis.
    physics->DestroyBody(made.back());
    EXPECT_EQ(physics->GetBulletWorld()->getNumCollisionObjects(), 1);
}

// Until the first step casts its ray a new wheel touches nothing: its
// suspension at the rest length, its contact point at the ray's end and its
// transform at the rest length too, however the stack was left (the
// physics library sets up none of these for a new wheel).
TEST_F(VehicleTest, ANewWheelTouchesNothingUntilTheFirstStep)
{
    BulletVehicleController* car = Car(Vector3(0, 0, 200));
    ASSERT_NE(car, nullptr);
    const VehicleWheelParams params;
    DirtyTheStack();
    car->AddWheel(Vector3(64, 32, -16), Vector3(0, 0, -64), Vector3(0, 1, 0), 16.0f, params, material);
    ASSERT_EQ(car->GetNumWheels(), 1u);

    EXPECT_FLOAT_EQ(car->GetWheelSuspensionLength(0), 2.0f);
    EXPECT_EQ(car->HasWheelContact(0), nullptr);
    WheelContactInfo info;
    EXPECT_FALSE(car->GetWheelContact(0, info));
    EXPECT_EQ(info.type, WheelContactInfo::NONE);
    EXPECT_FLOAT_EQ(info.suspensionLength, 64.0f);
    const Vector3 end = car->GetWheelEndPosition(0);
    EXPECT_NEAR(info.point.x, end.x, 1e-3f);
    EXPECT_NEAR(info.point.y, end.y, 1e-3f);
    EXPECT_NEAR(info.point.z, end.z, 1e-3f);

    const btWheelInfo& w = Wheel(car, 0);
    EXPECT_FALSE(w.m_raycastInfo.m_isInContact);
    EXPECT_EQ(w.m_raycastInfo.m_groundObject, nullptr);
    EXPECT_EQ(w.m_raycastInfo.m_contactNormalWS, btVector3(0, 0, 1));
    EXPECT_EQ(w.m_suspensionRelativeVelocity, 0.0f);
    EXPECT_EQ(w.m_clippedInvContactDotSuspension, 1.0f);
    EXPECT_EQ(w.m_wheelsSuspensionForce, 0.0f);
    EXPECT_EQ(w.m_skidInfo, 1.0f);
    // The hard point (2, 1, 5.75) lowered by the rest length.
    const btVector3 centre = car->GetVehicle()->getWheelTransformWS(0).getOrigin();
    EXPECT_NEAR(centre.x(), 2.0f, 1e-5f);
    EXPECT_NEAR(centre.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(centre.z(), 3.75f, 1e-5f);
}

// One wheel hanging 128 units below a chassis at height 96 (ray from
// z = 3 to -1.5125 physics units) over a plane at 0 and water above or
// below it.
struct ContactCase {
    const char* name;
    bool ground;
    bool water;
    float waterLevel; // engine units
    uint type;
};

TEST_F(VehicleTest, WheelContactsWithGroundAndWater)
{
    const ContactCase cases[] = {
        {"nothing below", false, false, 0.0f, WheelContactInfo::NONE},
        {"water over the ray's end", false, true, 24.0f, WheelContactInfo::WATER},
        {"water under the ray's end", false, true, -80.0f, WheelContactInfo::NONE},
        {"ground only", true, false, 0.0f, WheelContactInfo::GROUND},
        {"ground nearer than the water", true, true, -24.0f, WheelContactInfo::GROUND},
        {"water nearer than the ground", true, true, 24.0f, WheelContactInfo::WATER},
    };
    NoGravity();
    PhysEntity* sea = New("sea", Vector3(0, 0, -4000));
    BulletController* seaBody = physics->CreateStaticBody(sea, nullptr, 0, ~0u);
    ASSERT_NE(seaBody, nullptr);
    BulletPhysicsMaterial* water = manager->CloneMaterial(CStr("water"), 0, nullptr);
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysEntity* ground = nullptr;
        if (c.ground)
            StaticPlane(ground = New("ground", Vector3(0, 0, 0)));
        BulletVehicleController* car = Car(Vector3(0, 0, 96));
        ASSERT_NE(car, nullptr);
        car->AddWheel(Vector3(0, 0, 0), Vector3(0, 0, -128), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(),
                      material);
        if (c.water)
            car->SetWaterLevel(c.waterLevel, water, seaBody);
        Steps(1);

        WheelContactInfo info;
        info.type = 99;
        const bool touching = car->GetWheelContact(0, info);
        EXPECT_EQ(touching, c.type != WheelContactInfo::NONE);
        EXPECT_EQ(info.type, c.type);
        Entity* expected = c.type == WheelContactInfo::WATER    ? sea
                           : c.type == WheelContactInfo::GROUND ? ground
                                                                : nullptr;
        EXPECT_EQ(identity::SerialOf(car->HasWheelContact(0)), identity::SerialOf(expected));
        if (c.type == WheelContactInfo::NONE) {
            // At rest, the point at the ray's end.
            EXPECT_NEAR(info.point.z, 96.0f - 4.5125f * 32.0f, 1e-3f);
            EXPECT_NEAR(info.suspensionLength, 128.0f, 1e-3f);
        } else if (c.type == WheelContactInfo::GROUND) {
            EXPECT_EQ(identity::SerialOf(info.entity), identity::SerialOf(ground));
            EXPECT_EQ(MaterialNumber(info.material), MaterialNumber(material));
            EXPECT_NEAR(info.point.z, 0.0f, 1e-3f);
            EXPECT_NEAR(info.fraction, 3.0f / 4.5125f, 1e-4f);
            EXPECT_NEAR(info.normal.z, 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(identity::SerialOf(info.entity), identity::SerialOf(sea));
            EXPECT_EQ(MaterialNumber(info.material), MaterialNumber(water));
            EXPECT_EQ(info.normal, Vector3(0, 0, 1));
            // On the surface, within the waves' reach (0.2 physics units).
            EXPECT_NEAR(info.point.z, c.waterLevel, 0.2f * 32.0f + 1e-3f);
        }
        physics->DestroyBody(made.back());
        if (ground)
            physics->DestroyBody(ground);
    }
    // Without a material the water goes.
    BulletVehicleController* car = Car(Vector3(0, 0, 96));
    car->AddWheel(Vector3(0, 0, 0), Vector3(0, 0, -128), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(), material);
    car->SetWaterLevel(24.0f, water, seaBody);
    car->SetWaterLevel(24.0f, nullptr, seaBody);
    Steps(1);
    EXPECT_EQ(car->HasWheelContact(0), nullptr);
}

TEST_F(VehicleTest, ASleepingVehicleWakesOnlyForEngineForceAboveOne)
{
    NoGravity();
    BulletVehicleController* car = Car(Vector3(0, 0, 200));
    ASSERT_NE(car, nullptr);
    FourWheels(car);
    btRigidBody* body = car->GetRigidBody();
    body->setActivationState(ISLAND_SLEEPING);
    for (uint i = 0; i < 4; ++i)
        car->ApplyEngineForce(i, 0.5f);
    Steps(1);
    EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
    car->ApplyEngineForce(2, -2.0f);
    Steps(1);
    EXPECT_EQ(body->getActivationState(), ACTIVE_TAG);
}

TEST_F(VehicleTest, SuspensionHasADeadZoneOfOneHundredth)
{
    // Plane at 0; the wheel hangs 64 units (rest 2.0, ray 2.5125): a
    // chassis at z physics units compresses the spring by 2.5125 - z.
    NoGravity();
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    const struct {
        float compression;
        bool force;
    } cases[] = {{0.005f, false}, {0.009f, false}, {0.05f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compression);
        BulletVehicleController* car = Car(Vector3(0, 0, (2.5125f - c.compression) * 32.0f));
        car->AddWheel(Vector3(0, 0, 0), Vector3(0, 0, -64), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(), material);
        Steps(1);
        EXPECT_NEAR(car->GetWheelSuspensionLength(0), 2.0f - c.compression, 1e-4f);
        EXPECT_EQ(Wheel(car, 0).m_wheelsSuspensionForce > 0.0f, c.force);
        EXPECT_EQ(car->GetVelocity().z > 0.0f, c.force);
        physics->DestroyBody(made.back());
    }
}

TEST_F(VehicleTest, FourWheelsSettleOnAPlaneAndDriveForward)
{
    StaticPlane(New("ground", Vector3(0, 0, 0)));
    BulletVehicleController* car = Car(Vector3(0, 0, 64));
    ASSERT_NE(car, nullptr);
    FourWheels(car);
    Steps(300);
    // At rest on its springs (compressed, within their travel) it falls
    // asleep; asleep, its wheels touch no body.
    btRigidBody* body = car->GetRigidBody();
    EXPECT_EQ(body->getActivationState(), ISLAND_SLEEPING);
    const float settled = body->getCenterOfMassPosition().z();
    EXPECT_GT(settled, 1.0f);
    EXPECT_LT(settled, 1.5125f);
    for (uint i = 0; i < 4; ++i) {
        EXPECT_LT(car->GetWheelSuspensionLength(i), 1.0f) << i;
        EXPECT_EQ(car->HasWheelContact(i), nullptr) << i;
    }

    // With axles along +Y a positive engine force drives along +X.
    for (uint i = 0; i < 4; ++i)
        car->ApplyEngineForce(i, 40.0f);
    Steps(60);
    EXPECT_GT(body->getCenterOfMassPosition().x(), 0.1f);
    EXPECT_NEAR(body->getCenterOfMassPosition().y(), 0.0f, 0.01f);
    EXPECT_EQ(body->getActivationState(), ACTIVE_TAG);
    for (uint i = 0; i < 4; ++i) {
        WheelContactInfo info;
        EXPECT_TRUE(car->GetWheelContact(i, info)) << i;
        EXPECT_EQ(info.type, WheelContactInfo::GROUND) << i;
        EXPECT_EQ(identity::SerialOf(info.entity), identity::SerialOf(made.front())) << i;
    }
    // The speed of the step's start: within one step's change of the end.
    EXPECT_GT(car->GetSpeed(), 0.0f);
    EXPECT_NEAR(car->GetSpeed(), 3.6f * body->getLinearVelocity().length(), 0.2f);
    EXPECT_GT(car->GetWheelAngle(0), 0.0f);
    EXPECT_EQ(car->GetWheelAngle(0), car->GetWheelAngularVelocity(0));

    // Backwards, the speed turns negative.
    for (uint i = 0; i < 4; ++i)
        car->ApplyEngineForce(i, -80.0f);
    Steps(120);
    EXPECT_LT(car->GetSpeed(), 0.0f);
}

TEST_F(VehicleTest, FrictionComesFromTheMaterialsOrTheirCombiner)
{
    // The skid value of a driven wheel: 1 while the impulse stays within
    // the friction, lower as the friction falls.
    BulletPhysicsMaterial* tyre = manager->CloneMaterial(CStr("tyre"), 0, nullptr);
    BulletPhysicsMaterial* road = manager->CloneMaterial(CStr("road"), 0, nullptr);
    BulletMaterialCombiner slick;
    slick.GetRecord()->friction = 0.0f;
    auto skid = [&](float tyreFriction, bool combined) {
        tyre->GetRecord()->friction = tyreFriction;
        tyre->GetRecord()->pairs.Clear();
        if (combined)
            tyre->GetRecord()->InsertPair(road->GetRecord(), slick.GetRecord());
        PhysEntity* ground = New("ground", Vector3(0, 0, 0));
        PhysicsGeomDef def;
        def.geometry = physics->CreatePlaneGeom(Vector3(0, 0, 1), 0.0f);
        def.material = road;
        physics->CreateStaticBody(ground, &def, 1, ~0u);
        BulletVehicleController* car = Car(Vector3(0, 0, 40));
        for (float x : {48.0f, -48.0f})
            for (float y : {32.0f, -32.0f})
                car->AddWheel(Vector3(x, y, 0), Vector3(0, 0, -32), Vector3(0, 1, 0), 16.0f, VehicleWheelParams(),
                              tyre);
        for (uint i = 0; i < 4; ++i)
            car->ApplyEngineForce(i, 20.0f);
        Steps(1);
        const float value = Wheel(car, 0).m_skidInfo;
        physics->DestroyBody(made.back());
        physics->DestroyBody(ground);
        return value;
    };
    EXPECT_EQ(skid(2.0f, false), 1.0f);
    const float low = skid(0.001f, false);
    EXPECT_GT(low, 0.0f);
    EXPECT_LT(low, 1.0f);
    // The combiner's friction replaces the product.
    EXPECT_EQ(skid(2.0f, true), 0.0f);
    tyre->GetRecord()->pairs.Clear();
}

} // namespace
} // namespace qlr_test
