// The carrier's depth check over a shaped sea bed (the water under the
// keel, the clearance ahead of the bow, one "grounded" per grounding) and
// its collisions (debounced for half a second, the damage of the last hard
// one dealt to the hull zone in the next frame, the sounds and the shake).
#include <gtest/gtest.h>

#include "carrier_bench.h"
#include "physicsapi/qlr_physics.h"

namespace carrier_test {
namespace {

// The naval row's probes in world units: 50 and 30 template units.
constexpr float kDepth = 50.0f * 32.0f;
constexpr float kAhead = 30.0f * 32.0f / 0.9f;

class CarrierHullTest : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        carrier = MakeCarrier();
        carrier->CreatePhysics(0);
        record = Record();
        ASSERT_NE(record, nullptr);
        owner = game.players[1].get();
        Carriers().movementOverride = true;
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        carrier.reset();
        CarrierTest::TearDown();
    }
    // A frame's depth check and a drive tick, uncontrolled.
    void Step()
    {
        carrier->CheckDepth();
        carrier->SimulateDrive(1.0f / 60.0f);
    }
    qlr::Contact ContactAt(const qlr::Vector3& at, float speed) const
    {
        qlr::Contact contact;
        contact.m_Position = at;
        contact.m_RelVelocityBefore = qlr::Vector3(speed, 0.0f, 0.0f);
        return contact;
    }
    std::unique_ptr<BenchCarrier> carrier;
    game::CarrierBasic* record = nullptr;
    interactive_test::FakePlayer* owner = nullptr;
};

TEST_F(CarrierHullTest, TheProbesMeasureTheWaterUnderAndAheadOfTheKeel)
{
    // The carrier sits at (0, 0, 48) heading along x; the downward probe
    // runs from -400 to -400 - 1600, the forward one at 48 - 200 from x =
    // 2700 on for 30 x 32 / 0.9 units.
    const struct {
        const char* what;
        std::function<float(float, float)> bed;
        float depth, clearance;
    } cases[] = {
        {"open water", nullptr, kDepth, 30.0f},
        {"deep everywhere", [](float, float) { return -5000.0f; }, kDepth, 30.0f},
        {"a bed 800 below the probe's top", [](float, float) { return -1200.0f; }, 800.0f, 30.0f},
        {"a shoal half way along the forward probe",
         [](float x, float) { return x >= 2700.0f + kAhead * 0.5f ? 0.0f : -5000.0f; }, kDepth,
         30.0f * (0.5f - 0.1f)},
        {"a shoal within the margin", [](float x, float) { return x >= 2700.0f + kAhead * 0.05f ? 0.0f : -5000.0f; },
         kDepth, 0.0f},
        {"aground under the bow", [](float, float) { return 0.0f; }, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        carrier->bed = c.bed;
        carrier->CheckDepth();
        EXPECT_NEAR(carrier->GetDepthBelow(), c.depth, kDepth * 0.002f);
        EXPECT_NEAR(carrier->GetClearanceAhead(), c.clearance, 30.0f * 0.002f);
    }
}

TEST_F(CarrierHullTest, AGroundingRaisesItsEventOnceUntilTheWaterAheadIsFreeAgain)
{
    const auto deep = [](float, float) { return -5000.0f; };
    const auto shallowAhead = [](float x, float) { return x >= 3000.0f ? 0.0f : -5000.0f; };
    const auto aground = [](float, float) { return 0.0f; };
    carrier->bed = deep;
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_FALSE(carrier->IsGrounded());
    carrier->bed = shallowAhead;
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_GT(carrier->GetClearanceAhead(), 0.0f);
    EXPECT_FALSE(carrier->IsGrounded()) << "shallow water ahead is no grounding";
    carrier->bed = aground;
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_TRUE(carrier->IsGrounded());
    EXPECT_EQ(carrier->events, std::vector<std::string>{"grounded"});
    carrier->bed = deep;
    Step();
    EXPECT_FALSE(carrier->IsGrounded());
    carrier->bed = aground;
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(carrier->events, (std::vector<std::string>{"grounded", "grounded"}));
}

TEST_F(CarrierHullTest, ACarrierThatHasNotMeasuredTheWaterIsNotGrounded)
{
    // Its first drive tick before its first frame.
    carrier->SimulateDrive(1.0f / 60.0f);
    EXPECT_FALSE(carrier->IsGrounded());
    EXPECT_TRUE(carrier->events.empty());
}

TEST_F(CarrierHullTest, TwoCollisionsWithinHalfASecondDealDamageOnce)
{
    owner->local = true;
    Carriers().SetZone(carrier.get(), 10, 1.0f);
    auto other = MakeCarrier();
    const struct {
        float apart;
        int hits;
    } cases[] = {{400.0f, 1}, {499.0f, 1}, {500.0f, 2}, {600.0f, 2}};
    float start = 10000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        Carriers().hits.clear();
        sounds->played.clear();
        for (float at : {start, start + c.apart}) {
            carrier->now = at;
            carrier->HandleContact(other.get(), ContactAt(qlr::Vector3(100.0f, 0.0f, 48.0f), 20.0f), at);
            carrier->UpdateFrame(1.0f / 60.0f);
        }
        ASSERT_EQ(int(Carriers().hits.size()), c.hits);
        EXPECT_EQ(Carriers().hits[0].kind, 10) << "repair zone index 0";
        EXPECT_FLOAT_EQ(Carriers().hits[0].damage, 10.0f) << "a carrier at rest: speed x 0.1 + 10";
        EXPECT_EQ(Carriers().hits[0].point, qlr::Vector3(100.0f, 0.0f, 0.0f)) << "in the carrier's frame";
        EXPECT_EQ(Count(Played(), "vehicles/carrier_collision"), c.hits);
        EXPECT_EQ(carrier->GetCollisionDamage(), 0.0f);
        start += 5000.0f;
    }
}

TEST_F(CarrierHullTest, WhatACollisionDealsDependsOnWhoOwnsAndWhatIsHit)
{
    auto ship = MakeCarrier();
    auto block = MakeUnit<unit_test::BenchUnit>();
    const struct {
        const char* what;
        bool local;
        qlr::Entity* other;
        float speed;
        bool damage, sound;
    } cases[] = {
        {"a ship hits the local player's carrier", true, ship.get(), 20.0f, true, true},
        {"a ship hits another side's carrier", false, ship.get(), 20.0f, true, true},
        {"a slow touch of a ship: no sound", true, ship.get(), 10.0f, true, false},
        {"any other entity is ignored", true, block.get(), 20.0f, false, false},
        {"no entity is ignored", true, nullptr, 20.0f, false, false},
    };
    float now = 1000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        owner->local = c.local;
        sounds->played.clear();
        now += 1000.0f;
        carrier->HandleContact(c.other, ContactAt(qlr::Vector3(0.0f, 50.0f, 48.0f), c.speed), now);
        EXPECT_EQ(carrier->GetCollisionDamage() > 0.0f, c.damage);
        EXPECT_EQ(Count(Played(), "vehicles/carrier_collision"), c.sound ? 1 : 0);
        carrier->ApplyCollisionDamage();
    }
}

TEST_F(CarrierHullTest, CollisionDamageOnADestroyedHullZoneOrWithoutRepairsIsDropped)
{
    owner->local = true;
    auto ship = MakeCarrier();
    const struct {
        const char* what;
        bool system;
        float health;
    } cases[] = {{"no repair system", false, 0.0f}, {"hull zone destroyed", true, 0.0f}};
    float now = 1000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Carriers().repairSystems.clear();
        if (c.system)
            Carriers().SetZone(carrier.get(), 10, c.health);
        now += 1000.0f;
        carrier->HandleContact(ship.get(), ContactAt(qlr::Vector3(0.0f, 0.0f, 48.0f), 20.0f), now);
        EXPECT_GT(carrier->GetCollisionDamage(), 0.0f);
        carrier->ApplyCollisionDamage();
        EXPECT_EQ(carrier->GetCollisionDamage(), 0.0f);
        EXPECT_TRUE(Carriers().hits.empty());
    }
}

TEST_F(CarrierHullTest, AHardHitShakesTheControllingPlayersCamera)
{
    owner->local = true;
    auto ship = MakeCarrier();
    const struct {
        float speed;
        bool controlled;
        int shakes;
        float strength;
    } cases[] = {{8.0f, true, 0, 0.0f}, {9.0f, true, 1, 0.0f}, {14.0f, true, 1, 0.5f},
                 {30.0f, true, 1, 0.7f}, {30.0f, false, 0, 0.0f}};
    float now = 1000.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Carriers().shakes.clear();
        game.localUnit = c.controlled ? carrier.get() : nullptr;
        now += 1000.0f;
        carrier->HandleContact(ship.get(), ContactAt(qlr::Vector3(0.0f, 0.0f, 48.0f), c.speed), now);
        ASSERT_EQ(int(Carriers().shakes.size()), c.shakes);
        if (c.shakes) {
            const auto& shake = Carriers().shakes[0];
            EXPECT_NEAR(shake.strength, c.strength, 1e-6f);
            EXPECT_NEAR(shake.strength2, c.strength * 0.5f, 1e-6f);
            EXPECT_EQ(shake.duration, 0.5f);
            EXPECT_EQ(shake.frequency, 50.0f);
            EXPECT_EQ(shake.kind, 3);
        }
    }
}

} // namespace
} // namespace carrier_test
