// The carrier on the engine's Bullet world: its hull body (mass, the
// inertia about the vertical axis only, no vertical motion, its damping),
// driven by the world's simulation ticks, one thread, a fixed step of 1/60
// s. Held forward for 20 s it reaches the speed the drive's law gives; at
// full left rudder it turns left at the rate its torque and damping give,
// level and at its height. A record that asks for a static hull gets one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "carrier_bench.h"
#include "physics/coll_writer.h"
#include "physics/geometry_model.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"

namespace carrier_test {
namespace {

using game::Carrier;
using game::CarrierServices;

constexpr float kStep = 1.0f / 60.0f;

class WorldCarrier : public game::Carrier {
public:
    WorldCarrier() : Carrier(nullptr, nullptr) {}
    ~WorldCarrier() override { DestroyPhysics(); }
    int GetTemplateListId() override { return 617; }
};
using SeaCarrier = ShapedCarrierOf<WorldCarrier>;

class CarrierSeaTest : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = new qlr::BulletManager();
        manager->SetCurrent();
        physics = static_cast<qlr::BulletWorld*>(manager->CreatePhysicsWorld(qlr::CStr("carrier")));
        ASSERT_NE(physics, nullptr);
        physics->InitWorld(world, false, qlr::AAB(0, 0, 0, 0, 0, 0));
        world->SetPhysics(physics);
        manager->CloneMaterial(qlr::CStr("metal"), 0, nullptr);
        if (WithCarrierMetal())
            manager->CloneMaterial(qlr::CStr("material/carriermetal"), 0, nullptr);
        static const char* const names[] = {"ShipHull", "metal", nullptr};
        qlr_test::CollWriter hull;
        hull.Box(0, 1, 144, 72, 40);
        geometry = manager->LoadGeometryData(qlr::CStr("models/carrier.xob"), hull.bytes.data(),
                                             static_cast<qlr::uint>(hull.bytes.size()), names,
                                             qlr::Vector3(0, 0, 0));
        ASSERT_NE(geometry, nullptr);
        model = new qlr_test::GeometryModel("models/carrier.xob", geometry);
        model->SetBoundingBox(qlr::AAB(-144, -72, -40, 144, 72, 40), 170.0f);
        data = LoadEntities("$ent InteractiveEntity {\n}\n");
        ASSERT_NE(data, nullptr);
    }
    virtual bool WithCarrierMetal() const { return true; }
    void TearDown() override
    {
        game.localUnit = nullptr;
        if (carrier) {
            carrier->DestroyPhysics();
            carrier->SetObject(nullptr, nullptr);
        }
        carrier.reset();
        if (world)
            world->SetPhysics(nullptr);
        if (physics)
            physics->Destroy();
        delete model;
        if (geometry)
            geometry->Release();
        if (manager)
            manager->Release();
        CarrierTest::TearDown();
    }
    // The local player's carrier in open water, its current unit, with its
    // hull body.
    void Launch(std::uint32_t flags2 = 0x40)
    {
        carrier = std::make_unique<SeaCarrier>();
        carrier->InitFromSource(data->GetEntity(0));
        carrier->SetEntityStyle(11);
        carrier->ApplyModel(nullptr, 0);
        carrier->SetObject(model, nullptr);
        TakeRecord(*carrier);
        game::CarrierBasic* record = Record();
        ASSERT_NE(record, nullptr);
        game.players[1]->local = true;
        record->SetFlags2(flags2);
        game.localUnit = carrier.get();
        // The hull as the record asks for it now.
        carrier->DestroyPhysics();
        carrier->CreatePhysics(0);
        ASSERT_NE(carrier->GetPhysics(), nullptr);
        Carriers().movementOverride = true;
    }
    // One frame: the clock, the frame's steps, the physics step with its
    // simulation tick (the drive).
    void Frame()
    {
        Tick(kStep);
        carrier->UpdateFrame(kStep);
        physics->Advance(kStep);
    }
    float ForwardSpeed() const
    {
        const qlr::Vector3 v = carrier->GetPhysics()->GetVelocity();
        const qlr::Vector3 forward = carrier->IGetMatrix().m[0];
        return v.x * forward.x + v.y * forward.y + v.z * forward.z;
    }
    float Heading() const
    {
        const qlr::Vector3 forward = carrier->IGetMatrix().m[0];
        return std::atan2(forward.y, forward.x);
    }

    qlr::BulletManager* manager = nullptr;
    qlr::BulletWorld* physics = nullptr;
    qlr::ObjectGeometry* geometry = nullptr;
    qlr_test::GeometryModel* model = nullptr;
    qlr::EntityData* data = nullptr;
    std::unique_ptr<SeaCarrier> carrier;
};

// The drive's law along the forward axis for a throttle history, as the
// body integrates it: the drive damps the speed and pushes, the body
// damps it by its own linear damping and takes the force over its mass
// (physics units of 32 world units).
float LawSpeedAfter(int steps, unsigned bits)
{
    float first = 0.0f, second = 0.0f, v = 0.0f;
    for (int i = 0; i < steps; ++i) {
        Carrier::StepThrottles(first, second, bits, kStep);
        const float p = (first + second) * 0.5f;
        const float force = Carrier::SpeedLimited(p * p * 40000.0f, v, 1100.0f, 10.0f);
        v *= std::pow(p != 0.0f ? 0.92f : 0.5f, kStep);
        v *= std::pow(1.0f - 0.1f, kStep);
        v += force / 5100.0f * kStep * 32.0f;
    }
    return v;
}

// The turn rate (radians a second) the torque of the turn value and the
// body's angular damping give after the steps.
float LawTurnRateAfter(int steps, unsigned bits)
{
    float first = 0.0f, second = 0.0f, w = 0.0f;
    const float inertia = 5100.0f / 12.0f * (72.0f * 72.0f + 72.0f * 72.0f);
    for (int i = 0; i < steps; ++i) {
        Carrier::StepThrottles(first, second, bits, kStep);
        w *= std::pow(1.0f - 0.4f, kStep);
        w += (first - second) * 5100.0f * 45.0f / inertia * kStep;
    }
    return w;
}

TEST_F(CarrierSeaTest, TheHullIsAHeavyBodyThatStaysOnTheWater)
{
    Launch();
    auto* body = carrier->GetPhysics();
    EXPECT_TRUE(body->IsDynamic());
    EXPECT_NEAR(body->GetMass(), 5100.0f, 0.01f);
    const qlr::Vector3 start = carrier->GetOrigin();
    // Pushed sideways under the world's gravity for a second, not driven:
    // no height is lost.
    physics->SetGravity(qlr::Vector3(0.0f, 0.0f, -9.81f));
    Carriers().movementBits = 0;
    body->SetVelocity(qlr::Vector3(0.0f, 100.0f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_NEAR(carrier->GetOrigin().z, start.z, 0.01f) << "no vertical motion";
    EXPECT_LT(std::fabs(carrier->GetPhysics()->GetVelocity().y), 100.0f * std::pow(0.6f, 1.0f)) << "side damping";
}

TEST_F(CarrierSeaTest, TwentySecondsAheadReachTheSpeedOfTheDrivesLaw)
{
    Launch();
    Carriers().movementBits = CarrierServices::MoveForward;
    const int steps = 20 * 60;
    for (int i = 0; i < steps; ++i)
        Frame();
    const float expected = LawSpeedAfter(steps, CarrierServices::MoveForward);
    // Tolerance: 5 % of the law's speed.
    EXPECT_GT(expected, 500.0f);
    EXPECT_NEAR(ForwardSpeed(), expected, expected * 0.05f);
    EXPECT_LT(ForwardSpeed(), 1100.0f) << "below the speed limit";
    EXPECT_NEAR(Record()->GetEngineVector().x, 1.0f, 1e-6f);
    EXPECT_NEAR(Heading(), 0.0f, 1e-3f) << "straight ahead";
    EXPECT_TRUE(std::isfinite(carrier->GetOrigin().x));
    EXPECT_NEAR(carrier->GetMeasuredSpeed(), ForwardSpeed(), expected * 0.05f) << "the position samples agree";
}

TEST_F(CarrierSeaTest, FullLeftRudderTurnsLeftAtTheRateOfItsTorque)
{
    Launch();
    Carriers().movementBits = CarrierServices::MoveLeft;
    const float startZ = carrier->GetOrigin().z;
    float turned = 0.0f;
    float last = Heading();
    float lastRate = 0.0f;
    const int steps = 20 * 60;
    for (int i = 0; i < steps; ++i) {
        Frame();
        float delta = Heading() - last;
        if (delta > 3.14159265f)
            delta -= 6.28318531f;
        if (delta < -3.14159265f)
            delta += 6.28318531f;
        turned += delta;
        last = Heading();
        lastRate = delta / kStep;
    }
    const float expectedRate = LawTurnRateAfter(steps, CarrierServices::MoveLeft);
    // Tolerance: 5 % of the law's turn rate.
    EXPECT_GT(turned, 0.5f) << "left, anticlockwise seen from above";
    EXPECT_NEAR(lastRate, expectedRate, expectedRate * 0.05f);
    EXPECT_NEAR(Record()->GetEngineVector().y, 1.0f, 1e-5f) << "the turn value";
    EXPECT_NEAR(carrier->GetOrigin().z, startZ, 0.01f);
    EXPECT_NEAR(carrier->IGetMatrix().m[2].z, 1.0f, 1e-4f) << "level: no roll or pitch";
    EXPECT_GT(ForwardSpeed(), 0.0f) << "half thrust ahead";
}

TEST_F(CarrierSeaTest, ARecordAskingForAStaticHullGetsOne)
{
    Launch(0x40 | Carrier::StaticHull);
    EXPECT_FALSE(carrier->GetPhysics()->IsDynamic());
}

// A world without the carrier's metal: the body is the model's alone, and
// the cylinder it could not take is let go (the sanitizers' leak check
// sees it otherwise).
class CarrierBareSeaTest : public CarrierSeaTest {
protected:
    bool WithCarrierMetal() const override { return false; }
};

TEST_F(CarrierBareSeaTest, AHullCylinderWithoutItsMaterialIsNotKept)
{
    Launch();
    EXPECT_TRUE(carrier->GetPhysics()->IsDynamic());
    EXPECT_NEAR(carrier->GetPhysics()->GetMass(), 5100.0f, 0.01f);
}

} // namespace
} // namespace carrier_test
