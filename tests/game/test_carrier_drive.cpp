// The carrier's drive on a recording body: the throttles the four movement
// bits make of the record's engine vector, the speed limit, the gate that
// keeps a blocked, hidden, cruising or hand-steering-forbidden carrier
// still, the reverse force's share, and the engine power that fuel, the
// engine zone's health and the minimal engine ratio leave; the velocity a
// path gives it.
#include <gtest/gtest.h>

#include <cmath>

#include "carrier_bench.h"

namespace carrier_test {
namespace {

using game::Carrier;
using game::CarrierServices;

constexpr unsigned A = CarrierServices::MoveForward;
constexpr unsigned B = CarrierServices::MoveBackward;
constexpr unsigned C = CarrierServices::MoveLeft;
constexpr unsigned D = CarrierServices::MoveRight;

TEST(CarrierThrottles, EachCombinationOfBitsMovesTheThrottlesAsTheDriveSays)
{
    const struct {
        const char* what;
        float first, second;
        unsigned bits;
        float dt;
        float wantFirst, wantSecond;
    } cases[] = {
        {"forward, equal: both rise", 0.2f, 0.2f, A, 0.25f, 0.45f, 0.45f},
        {"forward, equal: capped at 1", 0.9f, 0.9f, A, 0.25f, 1.0f, 1.0f},
        {"forward, first ahead: the second catches up", 1.0f, 0.5f, A, 0.1f, 1.0f, 0.6f},
        {"forward, second catches up no further than the first", 1.0f, 0.95f, A, 0.1f, 1.0f, 1.0f},
        {"forward, second ahead: the first catches up", 0.2f, 0.8f, A, 0.1f, 0.3f, 0.8f},
        {"forward from reverse: the lagging one rises from 0", -0.5f, 0.0f, A, 0.1f, 0.0f, 0.0f},
        // Both reversed: the lagging one rises to 0 at once, as from equal
        // reversed throttles; the leader follows on the next step.
        {"forward, both reversed, first lagging", -1.0f, -0.5f, A, 0.1f, 0.0f, -0.5f},
        {"forward, both reversed, second lagging", -0.2f, -0.9f, A, 0.1f, -0.2f, 0.0f},
        {"nothing held: a forward setting holds", 0.6f, 0.6f, 0, 0.5f, 0.6f, 0.6f},
        {"nothing held: a reverse setting returns", -0.5f, -0.5f, 0, 0.1f, -0.45f, -0.45f},
        {"nothing held: only the reversed one returns", 0.4f, -0.8f, 0, 0.5f, 0.4f, -0.4f},
        {"left: the first towards 1, the second towards 0", 0.0f, 0.6f, C, 0.5f, 0.5f, 0.3f},
        {"right: the second towards 1", 0.0f, 0.0f, D, 0.5f, 0.0f, 0.5f},
        {"left and forward: the turn wins", 0.0f, 0.0f, A | C, 0.5f, 0.5f, 0.0f},
        {"back, equal: both fall", 0.0f, 0.0f, B, 0.25f, -0.25f, -0.25f},
        {"back, equal: floored at -1", -0.9f, -0.9f, B, 0.25f, -1.0f, -1.0f},
        {"back, first ahead: it falls no lower than the second", 0.0f, -0.5f, B, 0.25f, -0.25f, -0.5f},
        {"back, second ahead: it falls to the first", -0.5f, -0.4f, B, 0.25f, -0.5f, -0.5f},
        {"back from ahead: the leading one drops to 0 first", 0.6f, 0.6f, B, 0.1f, 0.0f, 0.0f},
        // Both ahead and turning: the leading one drops to 0 first, then
        // the other follows.
        {"back, both ahead, first leading", 1.0f, 0.95f, B, 0.1f, 0.0f, 0.95f},
        {"back, the first at 0 below the second", 0.0f, 0.95f, B, 0.1f, 0.0f, 0.0f},
        {"back, both ahead, second leading", 0.5f, 0.9f, B, 0.1f, 0.5f, 0.0f},
        {"back and left: the first towards -D, the second towards -C", 0.0f, 0.0f, B | C, 0.5f, 0.0f, -0.5f},
        {"back and right", 0.0f, 0.0f, B | D, 0.5f, -0.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float first = c.first, second = c.second;
        Carrier::StepThrottles(first, second, c.bits, c.dt);
        EXPECT_NEAR(first, c.wantFirst, 1e-6f);
        EXPECT_NEAR(second, c.wantSecond, 1e-6f);
    }
}

TEST(CarrierThrottles, HoldingForwardAndBackBringsBothThrottlesToTheirEnds)
{
    float first = 1.0f, second = 0.5f;
    for (int i = 0; i < 60; ++i)
        Carrier::StepThrottles(first, second, A, 1.0f / 60.0f);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 1.0f);
    EXPECT_EQ(first - second, 0.0f) << "no turn is left";
    for (int i = 0; i < 200; ++i)
        Carrier::StepThrottles(first, second, B, 1.0f / 60.0f);
    EXPECT_EQ(first, -1.0f);
    EXPECT_EQ(second, -1.0f);
}

TEST(CarrierThrottles, TheSpeedLimitScalesTheForceByTheSpeedLeft)
{
    const struct {
        float speed, share;
    } cases[] = {{0.0f, 1.0f},
                 {550.0f, 1.0f - std::pow(0.5f, 10.0f)},
                 {-550.0f, 1.0f - std::pow(0.5f, 10.0f)},
                 {1000.0f, 1.0f - std::pow(1000.0f / 1100.0f, 10.0f)},
                 {1100.0f, 0.0f},
                 {5000.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(Carrier::SpeedLimited(40000.0f, c.speed, 1100.0f, 10.0f), 40000.0f * c.share, 0.05f)
            << c.speed;
}

class CarrierDriveTest : public CarrierTest {
public:
    void SetUp() override
    {
        CarrierTest::SetUp();
        carrier = MakeCarrier();
        carrier->CreatePhysics(0);
        record = Record();
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(carrier->GetOwner(), record);
        owner = game.players[1].get();
        owner->local = true;
        game.localUnit = carrier.get();
        Carriers().movementOverride = true;
        // Open water under and ahead.
        carrier->CheckDepth();
    }
    void TearDown() override
    {
        game.localUnit = nullptr;
        carrier.reset();
        CarrierTest::TearDown();
    }
    // One tick's forward force along the carrier's axis (0 for none).
    float ForceOf(unsigned tick) const
    {
        const auto& forces = carrier->Body()->forces;
        return tick < forces.size() ? forces[tick].x : 0.0f;
    }
    std::unique_ptr<BenchCarrier> carrier;
    game::CarrierBasic* record = nullptr;
    interactive_test::FakePlayer* owner = nullptr;
};

TEST_F(CarrierDriveTest, TheGateKeepsTheDriveFromBlockedHiddenCruisingOrForbiddenCarriers)
{
    const struct {
        const char* what;
        std::function<void(CarrierDriveTest&)> change;
        bool drives;
    } cases[] = {
        {"free", [](CarrierDriveTest&) {}, true},
        {"drive blocked", [](CarrierDriveTest& t) { t.record->SetFlags2(0x40 | 0x10000000); }, false},
        {"static hull only", [](CarrierDriveTest& t) { t.record->SetFlags2(0x40 | 0x400); }, true},
        {"hidden", [](CarrierDriveTest& t) { t.record->HideEntity(); }, false},
        {"cruising", [](CarrierDriveTest& t) { t.SetCruising(true); }, false},
        {"no hand steering", [](CarrierDriveTest& t) { t.Carriers().manualEnabled = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record->SetFlags2(0x40);
        record->ShowEntity();
        SetCruising(false);
        Carriers().manualEnabled = true;
        record->SetEngineVector(qlr::Vector3(0.0f, 0.0f, 0.0f));
        c.change(*this);
        Carriers().movementBits = A;
        EXPECT_EQ(carrier->SimulateDrive(0.5f), c.drives);
        EXPECT_EQ(record->GetEngineVector().x, c.drives ? 0.5f : 0.0f);
    }
}

TEST_F(CarrierDriveTest, TheForceGrowsWithTheSquareOfTheThrottleAndReverseIsItsShare)
{
    const struct {
        float throttle, force;
    } cases[] = {{1.0f, 40000.0f}, {0.5f, 10000.0f}, {-1.0f, -14000.0f}, {-0.5f, -3500.0f}, {0.0f, 0.0f}};
    Carriers().movementBits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.throttle);
        carrier->Body()->forces.clear();
        carrier->Body()->velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        record->SetEngineVector(qlr::Vector3(c.throttle, 0.0f, c.throttle));
        // Released keys hold a forward setting; over a slice this short a
        // reverse one has not moved either.
        carrier->DriveStep(1e-6f, true);
        EXPECT_NEAR(ForceOf(0), c.force, std::fabs(c.force) * 1e-4f);
    }
}

TEST_F(CarrierDriveTest, AnUncontrolledCarrierTurnsItsRecordAndGroundsButIsNotPushed)
{
    game.localUnit = nullptr;
    record->SetEngineVector(qlr::Vector3(0.8f, 0.0f, 0.2f));
    carrier->bed = [](float, float) { return 10000.0f; }; // aground everywhere
    carrier->CheckDepth();
    Carriers().movementBits = A;
    EXPECT_TRUE(carrier->SimulateDrive(1.0f / 60.0f));
    EXPECT_FLOAT_EQ(record->GetEngineVector().y, 0.6f) << "the turn value is refreshed";
    EXPECT_EQ(record->GetEngineVector().x, 0.8f) << "the keys do not move its throttles";
    EXPECT_TRUE(carrier->IsGrounded());
    EXPECT_EQ(carrier->events, std::vector<std::string>{"grounded"});
    EXPECT_TRUE(carrier->Body()->forces.empty());
    EXPECT_TRUE(carrier->Body()->torques.empty());
}

TEST_F(CarrierDriveTest, TheTorqueFollowsTheTurnValueAndTheMass)
{
    record->SetEngineVector(qlr::Vector3(1.0f, 0.0f, 0.25f));
    Carriers().movementBits = 0;
    carrier->DriveStep(1.0f / 60.0f, true);
    ASSERT_EQ(carrier->Body()->torques.size(), 1u);
    EXPECT_FLOAT_EQ(carrier->Body()->torques[0].z, 0.75f * carrier->Body()->mass * 45.0f);
    EXPECT_EQ(carrier->Body()->torques[0].x, 0.0f);
    EXPECT_EQ(carrier->Body()->torques[0].y, 0.0f);
}

TEST_F(CarrierDriveTest, DampingSlowsTheHullMoreWithoutThrustAndSidewaysMost)
{
    const float dt = 0.5f;
    const struct {
        float throttle, forward;
    } cases[] = {{1.0f, std::pow(0.92f, dt)}, {0.0f, std::pow(0.5f, dt)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.throttle);
        record->SetEngineVector(qlr::Vector3(c.throttle, 0.0f, c.throttle));
        carrier->Body()->velocity = qlr::Vector3(100.0f, 100.0f, 0.0f);
        Carriers().movementBits = 0;
        carrier->DriveStep(dt, true);
        EXPECT_NEAR(carrier->Body()->velocity.x, 100.0f * c.forward, 1e-3f);
        EXPECT_NEAR(carrier->Body()->velocity.y, 100.0f * std::pow(0.6f, dt), 1e-3f);
    }
}

TEST_F(CarrierDriveTest, FuelAndTheEngineZoneLeaveTheirShareOfThePower)
{
    // Zone: none, or the engine zone (kind 1) at its health. The power is
    // the larger of the minimal ratio and that health; without fuel the
    // slow speed's share of the full one (10 of 40).
    const struct {
        const char* what;
        bool zone;
        float health, ratio, fuel, power;
    } cases[] = {
        {"no repair system", false, 0.0f, 0.0f, 1.0f, 1.0f},
        {"engine intact", true, 1.0f, 0.0f, 1.0f, 1.0f},
        {"engine at 0.8", true, 0.8f, 0.0f, 1.0f, 0.8f},
        {"engine at 0.2, no minimal ratio", true, 0.2f, 0.0f, 1.0f, 0.2f},
        {"engine at 0.2, minimal ratio 0.5", true, 0.2f, 0.5f, 1.0f, 0.5f},
        {"engine at 0.8, minimal ratio 0.5", true, 0.8f, 0.5f, 1.0f, 0.8f},
        {"engine destroyed, minimal ratio 0.3", true, 0.0f, 0.3f, 1.0f, 0.3f},
        {"engine destroyed", true, 0.0f, 0.0f, 1.0f, 0.0f},
        {"no fuel", false, 0.0f, 0.0f, 0.0f, 0.25f},
        {"no fuel, engine at 0.8", true, 0.8f, 0.0f, 0.0f, 0.2f},
    };
    Carriers().movementBits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Carriers().repairSystems.clear();
        if (c.zone)
            Carriers().SetZone(carrier.get(), 1, c.health);
        carrier->SetMinimalEngineRatio(c.ratio);
        record->SetFuel(c.fuel);
        record->SetEngineVector(qlr::Vector3(1.0f, 0.0f, 1.0f));
        carrier->Body()->forces.clear();
        carrier->Body()->velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(carrier->GetEnginePowerRatio(), c.zone ? std::max(c.health, c.ratio) : std::max(1.0f, c.ratio),
                    1e-6f);
        carrier->DriveStep(1.0f / 60.0f, true);
        // F stays the throttle's; P takes the shares.
        EXPECT_NEAR(ForceOf(0), 40000.0f * c.power, 0.5f);
    }
}

TEST_F(CarrierDriveTest, OnlyTheOwnersCurrentUnitIsPushed)
{
    // Controlled by the local player but not its side's current unit: no
    // thrust.
    owner->local = false;
    record->SetEngineVector(qlr::Vector3(1.0f, 0.0f, 1.0f));
    Carriers().movementBits = 0;
    carrier->DriveStep(1.0f / 60.0f, true);
    EXPECT_EQ(ForceOf(0), 0.0f);
    EXPECT_EQ(record->GetEngineVector(), qlr::Vector3(1.0f, 0.0f, 1.0f));
}

TEST_F(CarrierDriveTest, ASliceOfNoTimeLeavesThrottlesAndBodyAsTheyAre)
{
    const float slices[] = {0.0f, -1.0f, std::nanf(""), INFINITY};
    for (float dt : slices) {
        record->SetEngineVector(qlr::Vector3(0.5f, 0.0f, 0.5f));
        carrier->Body()->velocity = qlr::Vector3(10.0f, 0.0f, 0.0f);
        Carriers().movementBits = A;
        carrier->DriveStep(dt, true);
        EXPECT_EQ(record->GetEngineVector(), qlr::Vector3(0.5f, 0.0f, 0.5f)) << dt;
        EXPECT_EQ(carrier->Body()->velocity, qlr::Vector3(10.0f, 0.0f, 0.0f)) << dt;
    }
}

// The carrier's velocity: none without a record; while the record's path
// follower holds a path (moving or not) the forward axis at the follower's
// speed, whatever the body does; else the body's.
TEST_F(CarrierDriveTest, TheVelocityFollowsThePathWhileTheFollowerHoldsOne)
{
    carrier->SetMatrix(qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, 90.0f, 1.0f),
                                     qlr::Vector3(0.0f, 0.0f, 48.0f)));
    const qlr::Vector3 forward = carrier->IGetMatrix().m[0];
    const qlr::Vector3 body(3.0f, -4.0f, 0.5f);
    carrier->Body()->velocity = body;
    game::PathFollower* follower = record->EnsurePathFollower();
    ASSERT_NE(follower, nullptr);
    const struct {
        const char* what;
        bool path, moving;
        qlr::Vector3 want;
    } cases[] = {
        {"no path", false, false, body},
        {"a path, sailing", true, true, forward * 7.0f},
        {"a path, stopped", true, false, forward * 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        follower->Reset();
        if (c.path) {
            follower->SetStart(qlr::Vector3(0.0f, 0.0f, 0.0f));
            follower->AddPoint(qlr::Vector3(100.0f, 0.0f, 0.0f));
            follower->Start(7.0f);
            if (!c.moving)
                follower->Stop();
        }
        const qlr::Vector3 v = carrier->GetVelocity();
        EXPECT_NEAR(v.x, c.want.x, 1e-4f);
        EXPECT_NEAR(v.y, c.want.y, 1e-4f);
        EXPECT_NEAR(v.z, c.want.z, 1e-4f);
    }
    carrier->SetOwner(nullptr);
    EXPECT_EQ(carrier->GetVelocity(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    carrier->SetOwner(record);
}

// The speed the carrier reports: the follower's while the record cruises,
// the body's forward speed (km/h) otherwise, a stopped path included. The
// frame's engine level follows the reported speed over the full speed of
// 40, and the follower's speed while it holds a path.
TEST_F(CarrierDriveTest, ACruisingRecordReportsItsFollowersSpeedAndTheEngineLevelFollows)
{
    carrier->SetMatrix(qlr::Matrix43(qlr::Matrix33::FromAngles(0.0f, 0.0f, 0.0f, 1.0f),
                                     qlr::Vector3(0.0f, 0.0f, 48.0f)));
    // 100 units a second ahead: 100 / 32 m/s, 11.25 km/h.
    constexpr float bodyKmh = 100.0f * 0.03125f * 3.6f;
    game::PathFollower* follower = record->EnsurePathFollower();
    ASSERT_NE(follower, nullptr);
    const struct {
        const char* what;
        bool path, moving;
        float followerSpeed;
        float wantSpeed, wantLevel;
    } cases[] = {
        {"no path: the body's speed", false, false, 30.0f, bodyKmh, bodyKmh / 40.0f},
        {"cruising: the follower's speed", true, true, 30.0f, 30.0f, 0.75f},
        {"cruising faster than full speed: the level is not held to 1", true, true, 60.0f, 60.0f, 1.5f},
        {"a stopped path: the body's speed, the follower's level", true, false, 10.0f, bodyKmh, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        follower->Reset();
        if (c.path) {
            follower->SetStart(qlr::Vector3(0.0f, 0.0f, 0.0f));
            follower->AddPoint(qlr::Vector3(100000.0f, 0.0f, 0.0f));
            follower->Start(c.followerSpeed);
            if (!c.moving)
                follower->Stop();
        }
        ASSERT_EQ(record->IsCruising(), c.moving);
        carrier->Body()->velocity = qlr::Vector3(100.0f, 0.0f, 0.0f);
        EXPECT_NEAR(carrier->GetSpeed(), c.wantSpeed, 1e-4f);
        carrier->SetEngineLevel(-1.0f);
        carrier->UpdateFrame(1.0f / 60.0f);
        EXPECT_NEAR(carrier->GetEngineLevel(), c.wantLevel, 1e-4f);
    }
}

} // namespace
} // namespace carrier_test
