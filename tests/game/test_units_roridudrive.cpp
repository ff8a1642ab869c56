// The Roridu on the engine's Bullet raycast vehicle over a flat ground: its
// body gets six wheels at the steering bones, the player's full throttle
// takes it to the row's forward speed, a release brings it to Stopping and
// the wheels' contacts reach the ground records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/BulletWheeledBody.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "datalib/generated/TemplateRecords.h"
#include "ground_vehicle_bench.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"

namespace unit_test {
namespace {

using game::Roridu;
using game::RoriduDriveState;

// The bones of a six-wheeled model: three axles 64 units apart, the wheels
// 40 units either side of the middle, above the centre of mass so that the
// body sits low.
std::array<qlr::Vector3, 6> Bones()
{
    std::array<qlr::Vector3, 6> bones;
    for (unsigned i = 0; i < 6; ++i)
        bones[i] = qlr::Vector3(64.0f - 64.0f * float(i / 2), (i & 1) ? 40.0f : -40.0f, 8.0f);
    return bones;
}

// A Roridu of list 617 whose model has the bones above.
class PhysicalRoridu : public game::Roridu {
public:
    PhysicalRoridu() : Roridu(nullptr, nullptr) {}
    ~PhysicalRoridu() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }
    qlr::Entity* terrain = nullptr;

protected:
    std::array<qlr::Vector3, 6> GetSteeringBonePositions() override { return Bones(); }
    qlr::Entity* GetTerrainEntity() override { return terrain; }
};

class RoriduBulletTest : public GroundVehicleTest {
protected:
    void SetUp() override
    {
        GroundVehicleTest::SetUp();
        if (HasFatalFailure())
            return;
        Store(DrivenRoriduTables());

        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("roridu")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        groundMaterial = manager->CloneMaterial(qlr::CStr("material/ground"), 0, nullptr);
        groundMaterial->SetFlags(13u << 24);

        manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
        static const char* const names[] = {"hull", "metal", nullptr};
        qlr_test::CollWriter chassis;
        chassis.Box(0, 1, 80, 40, 6);
        geometry =
            manager->LoadGeometryData(qlr::CStr("models/roridu.xob"), chassis.bytes.data(),
                                      static_cast<qlr::uint>(chassis.bytes.size()), names, qlr::Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new qlr_test::GeometryModel("models/roridu.xob", geometry);

        ground = std::make_unique<game::GameEntity>(nullptr, nullptr);
        qlr::PhysicsGeomDef plane;
        plane.geometry = physics->CreatePlaneGeom(qlr::Vector3(0, 0, 1), 0.0f);
        plane.material = groundMaterial;
        ASSERT_NE(physics->CreateStaticBody(ground.get(), &plane, 1, 0xFFFFFFFFu), nullptr);

        qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n}\n");
        ASSERT_NE(data, nullptr);
        roridu = std::make_unique<PhysicalRoridu>();
        roridu->InitFromSource(data->GetEntity(0));
        qlr::Matrix43 at(true);
        at.m[3] = qlr::Vector3(0.0f, 0.0f, 60.0f);
        roridu->SetMatrix(at);
        roridu->SetObject(model, nullptr);
        roridu->BuildGroundContacts();
        roridu->CreatePhysics(0);
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        if (roridu) {
            roridu->DestroyPhysics();
            roridu->SetObject(nullptr, nullptr);
        }
        roridu.reset();
        if (ground && ground->GetPhysics())
            physics->DestroyBody(ground.get());
        ground.reset();
        if (world)
            world->SetPhysics(nullptr);
        if (physics)
            physics->Destroy();
        delete model;
        if (geometry)
            geometry->Release();
        if (manager)
            manager->Release();
        GroundVehicleTest::TearDown();
    }
    // One frame of 1/60 s: the drive, the physics step and the contacts.
    void Frame()
    {
        const float slice = 1.0f / 60.0f;
        Tick(slice);
        roridu->UpdateDrive();
        physics->Advance(slice);
        roridu->EOnPostSimulate(nullptr, slice);
        roridu->UpdateWheels();
    }
    float SpeedKmh() const
    {
        const qlr::Vector3 v = roridu->GetPhysics()->GetVelocity();
        return v.Length() / Roridu::KmhToUnits;
    }

    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    qlr::BulletPhysicsMaterial* groundMaterial = nullptr;
    qlr::ObjectGeometry* geometry = nullptr;
    qlr_test::GeometryModel* model = nullptr;
    std::unique_ptr<game::GameEntity> ground;
    std::unique_ptr<PhysicalRoridu> roridu;
};

TEST_F(RoriduBulletTest, TheBodyHasSixWheelsAtTheSteeringBones)
{
    auto* body = dynamic_cast<game::BulletWheeledBody*>(roridu->GetWheeledBody());
    ASSERT_NE(body, nullptr);
    btRaycastVehicle* vehicle = body->GetController()->GetVehicle();
    ASSERT_EQ(vehicle->getNumWheels(), 6);
    const std::array<qlr::Vector3, 6> bones = Bones();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const btWheelInfo& wheel = vehicle->getWheelInfo(i);
        // In metres.
        const qlr::Vector3 expected =
            (bones[unsigned(i)] + qlr::Vector3(0.0f, (i & 1) ? 8.0f : -8.0f, 14.0f)) * (1.0f / 32.0f);
        EXPECT_NEAR(wheel.m_chassisConnectionPointCS.x(), expected.x, 1e-4f);
        EXPECT_NEAR(wheel.m_chassisConnectionPointCS.y(), expected.y, 1e-4f);
        EXPECT_NEAR(wheel.m_chassisConnectionPointCS.z(), expected.z, 1e-4f);
        EXPECT_NEAR(wheel.m_suspensionRestLength1, 1.0f, 1e-4f);
        EXPECT_NEAR(wheel.m_suspensionStiffness, 30.0f, 1e-4f);
        EXPECT_NEAR(wheel.m_wheelsDampingRelaxation, 3.0f, 1e-4f);
        // 16 units and the engine's own margin.
        EXPECT_NEAR(wheel.m_wheelsRadius, 0.5f + 0.0125f, 1e-4f);
    }
    EXPECT_FALSE(roridu->GetPhysics()->IsActive());
}

TEST_F(RoriduBulletTest, FullThrottleReachesTheForwardSpeedAndAReleaseStops)
{
    roridu->GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);
    game.localUnit = roridu.get();
    GroundServices().hasInput = true;
    for (int i = 0; i < 60; ++i)
        Frame(); // settles on its wheels
    EXPECT_GT(roridu->GetGroundContacts()[0].contactFraction, 0.0f);
    EXPECT_LT(roridu->GetGroundContacts()[0].contactFraction, 1.0f);
    EXPECT_EQ(roridu->GetGroundContacts()[0].SurfaceIndex(), 13u);
    roridu->SetDriveState(RoriduDriveState::Braked);
    GroundServices().input.throttle[0] = 1.0f;
    for (int i = 0; i < 15 * 60; ++i)
        Frame();
    EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Driving);
    EXPECT_NEAR(SpeedKmh(), 40.0f, 40.0f * 0.05f);
    EXPECT_GT(roridu->GetOrigin().x, 1000.0f) << "it drove forwards";
    EXPECT_GT(roridu->IGetMatrix().m[2].z, 0.9f) << "upright";

    // Released: after the coasting throttle it stops, braking without force
    // while faster than 7 km/h.
    GroundServices().input.throttle[0] = 0.0f;
    for (int i = 0; i < 90; ++i)
        Frame();
    ASSERT_EQ(roridu->GetDriveState(), RoriduDriveState::Stopping);
    const float released = SpeedKmh();
    EXPECT_LT(released, 40.0f);
    auto* body = dynamic_cast<game::BulletWheeledBody*>(roridu->GetWheeledBody());
    btRaycastVehicle* vehicle = body->GetController()->GetVehicle();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vehicle->getWheelInfo(i).m_engineForce, 0.0f) << i;
}

TEST_F(RoriduBulletTest, OnTheWaterPlaneItsAxlesEnterTheWater)
{
    // The ground lies deep below a sea whose rendered level is 53 above
    // the physics water plane at z = 0.
    physics->DestroyBody(ground.get());
    qlr::PhysicsGeomDef bottom;
    bottom.geometry = physics->CreatePlaneGeom(qlr::Vector3(0, 0, 1), -600.0f * (1.0f / 32.0f));
    bottom.material = groundMaterial;
    ASSERT_NE(physics->CreateStaticBody(ground.get(), &bottom, 1, 0xFFFFFFFFu), nullptr);
    qlr::BulletPhysicsMaterial* liquid = manager->CloneMaterial(qlr::CStr("material/liquid"), 0, nullptr);
    liquid->SetFlags(5u << 24);
    auto water = std::make_unique<game::GameEntity>(nullptr, nullptr);
    qlr::PhysicsGeomDef box;
    box.geometry = physics->CreateBoxGeom(qlr::Vector3(1, 1, 1));
    box.material = liquid;
    box.transform.m[3] = qlr::Vector3(0.0f, 0.0f, -5000.0f);
    ASSERT_NE(physics->CreateStaticBody(water.get(), &box, 1, 0xFFFFFFFFu), nullptr);
    game.waterBody = water->GetPhysics();
    game.hasWater = true;
    game.waterLevel = 53.0f;
    // The water waves by one phase that every physics world of the program
    // shares: the steps start where a wave begins, whatever ran before.
    for (float last = qlr::BulletWorld::GetWavePhase();;) {
        physics->Advance(1.0f / 60.0f);
        const float now = qlr::BulletWorld::GetWavePhase();
        if (now < last)
            break;
        last = now;
    }
    roridu->CreatePhysics(0);
    roridu->GetPhysics()->SetActive(qlr::AS_NEVERSLEEP);

    // The last second: the wheels' water tests and the water mode.
    int wetWheels = 0;
    int framesInWater = 0;
    for (int i = 0; i < 180; ++i) {
        Frame();
        roridu->UpdateGroundEffects();
        if (i < 120)
            continue;
        for (unsigned w = 0; w < 6; ++w)
            wetWheels += roridu->IsWheelInWater(w) ? 1 : 0;
        framesInWater += roridu->IsInWater() && (roridu->GetGroundFlags() & 0x300u) ? 1 : 0;
    }
    EXPECT_GT(roridu->GetOrigin().z, -100.0f) << "it floats";
    // The wheels rest on the (waving) water; the one under the dust cursor
    // reads the default surface in its frame.
    EXPECT_GE(wetWheels, 60 * 3);
    EXPECT_EQ(framesInWater, 60);
    EXPECT_EQ(roridu->GetSurfaceType(), game::GroundVehicle::SurfaceSailing);
    bool splashed = false;
    for (auto& effect : GroundServices().effects)
        splashed = splashed || effect->entity->IsFlagSet(0x8000);
    EXPECT_FALSE(splashed) << "no splash particle in the naval row";

    roridu->DestroyPhysics();
    physics->DestroyBody(water.get());
    game.waterBody = nullptr;
}

TEST_F(RoriduBulletTest, UndockedItGetsAnActiveBodyBrakedWithItsEvents)
{
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        game.localUnit = selected ? roridu.get() : nullptr;
        roridu->ClearEventMask(0x84000000u);
        roridu->ClearFlags(3);
        roridu->OnUndocked();
        auto* body = dynamic_cast<game::BulletWheeledBody*>(roridu->GetWheeledBody());
        ASSERT_NE(body, nullptr);
        btRaycastVehicle* vehicle = body->GetController()->GetVehicle();
        EXPECT_EQ(vehicle->getNumWheels(), 6);
        EXPECT_EQ(vehicle->getRigidBody()->getActivationState(), selected ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        EXPECT_EQ(roridu->GetDriveState(), RoriduDriveState::Braked);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(vehicle->getWheelInfo(i).m_brake, 100.0f) << i;
        EXPECT_EQ(roridu->GetEventMask() & 0x84000000u, 0x84000000u);
        EXPECT_TRUE(roridu->IsFlagSet(1) && roridu->IsFlagSet(2)) << "visible and solid";
    }
    game.localUnit = nullptr;
}

TEST_F(RoriduBulletTest, EquipmentJoinsTheBodyAndKeepsOffTheTerrainWhileUpright)
{
    // A body with a capsule (a line element whatever its name) and a sphere
    // named as a line (only hulls are lines by name), and a gun of five
    // elements carried as the Roridu's child.
    static const char* const names[] = {"hull", "metal", "axle", "ballLine", nullptr};
    qlr_test::CollWriter lined;
    lined.Box(0, 1, 80, 40, 6).Header(2, 2, 1).Floats({4, 6});
    lined.Sphere(3, 1, 4);
    qlr::ObjectGeometry* body =
        manager->LoadGeometryData(qlr::CStr("models/lined.xob"), lined.bytes.data(), qlr::uint(lined.bytes.size()),
                                  names, qlr::Vector3(0, 0, 0));
    ASSERT_NE(body, nullptr);
    qlr_test::GeometryModel bodyModel("models/lined.xob", body);
    static const char* const gunNames[] = {"barrel", "metal", nullptr};
    qlr_test::CollWriter barrels;
    for (int i = 0; i < 5; ++i)
        barrels.Sphere(0, 1, 2);
    qlr::ObjectGeometry* gunGeometry =
        manager->LoadGeometryData(qlr::CStr("models/gun.xob"), barrels.bytes.data(), qlr::uint(barrels.bytes.size()),
                                  gunNames, qlr::Vector3(0, 0, 0));
    ASSERT_NE(gunGeometry, nullptr);
    qlr_test::GeometryModel gunModel("models/gun.xob", gunGeometry);
    // The gun is an item of the rack: its entity, a child of the Roridu,
    // shows the gun's model.
    roridu->AddEquipmentByTemplate(501, true);
    ASSERT_NE(roridu->GetRack(), nullptr);
    game::GearAncestor* gun = MakeItem(700);
    ASSERT_NE(gun, nullptr);
    roridu->GetRack()->RackAdd(-1, gun, false, true);
    gun->SetObject(&gunModel, nullptr);
    ASSERT_TRUE(roridu->AddChild(gun, qlr::uint(-1)));

    roridu->SetObject(&bodyModel, nullptr);
    roridu->CreatePhysics(0);
    qlr::PhysicsController* controller = roridu->GetPhysics();
    ASSERT_NE(controller, nullptr);
    // Element names are interned: asked by the geometry's own.
    auto* elements = dynamic_cast<qlr::BulletObjectGeometry*>(body);
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->GetNumElements(), 3u);
    const qlr::uint line = controller->FindElement(elements->GetElement(1).name);
    const qlr::uint ball = controller->FindElement(elements->GetElement(2).name);
    ASSERT_NE(line, 0xFFFFFFFFu);
    ASSERT_NE(ball, 0xFFFFFFFFu);
    auto* bullet = dynamic_cast<qlr::BulletController*>(controller);
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->GetChildLayers(line), Roridu::LineLayer);
    EXPECT_NE(bullet->GetChildLayers(ball), Roridu::LineLayer);
    // All five of the gun's elements join the body; four are kept.
    EXPECT_EQ(controller->GetNumElements(), 3u + 5u);
    ASSERT_EQ(roridu->GetLineElementCount(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(roridu->GetLineElement(i), 3u + i);

    // Without a terrain nothing is blocked.
    roridu->UpdateTerrainBlocks();
    EXPECT_FALSE(roridu->HasTerrainBlocks());
    // Upright: one block for each kept element, none for the fifth.
    roridu->terrain = ground.get();
    roridu->UpdateTerrainBlocks();
    std::vector<qlr::uint> blocks;
    for (unsigned i = 0; i < 4; ++i) {
        blocks.push_back(roridu->GetTerrainBlockSerial(i));
        ASSERT_NE(blocks.back(), 0u) << i;
        EXPECT_TRUE(physics->IsInteractionBlock(roridu->GetTerrainBlock(i))) << i;
    }
    roridu->UpdateTerrainBlocks();
    // Made once: the Roridu holds the blocks first made, and they still live.
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(roridu->GetTerrainBlockSerial(i), blocks[i]) << i << ": made once";
        EXPECT_NE(physics->FindInteractionBlock(blocks[i]), nullptr) << i;
    }
    // Tipped over the blocks go; upright again they come back.
    qlr::Matrix43 tipped(true);
    tipped.m[1] = qlr::Vector3(0.0f, 0.0f, 1.0f);
    tipped.m[2] = qlr::Vector3(0.0f, -1.0f, 0.0f);
    tipped.m[3] = roridu->GetOrigin();
    roridu->SetMatrix(tipped);
    roridu->UpdateTerrainBlocks();
    EXPECT_FALSE(roridu->HasTerrainBlocks());
    for (qlr::uint serial : blocks)
        EXPECT_EQ(physics->FindInteractionBlock(serial), nullptr);
    qlr::Matrix43 upright(true);
    upright.m[3] = roridu->GetOrigin();
    roridu->SetMatrix(upright);
    roridu->UpdateTerrainBlocks();
    ASSERT_TRUE(roridu->HasTerrainBlocks());
    const qlr::uint last = roridu->GetTerrainBlockSerial(3);
    ASSERT_NE(physics->FindInteractionBlock(last), nullptr);
    // The body's end takes its blocks with it.
    roridu->DestroyPhysics();
    EXPECT_FALSE(roridu->HasTerrainBlocks());
    EXPECT_EQ(physics->FindInteractionBlock(last), nullptr);

    roridu->RemoveChild(gun, false);
    gun->SetObject(nullptr, nullptr);
    roridu->SetObject(model, nullptr);
    body->Release();
    gunGeometry->Release();
}

} // namespace
} // namespace unit_test
