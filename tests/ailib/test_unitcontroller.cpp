// Aim solving: what each kind of aim request makes of the answer, the
// tracking point's acceleration and speed limits, the lead by the chosen
// weapon's time to hit, the one-update lag of the published point, and the
// allies told of the target engaged.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimSubject.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/AimWeapon.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/UnitController.h"

namespace {

struct FakeWeapon : AimWeapon {
    explicit FakeWeapon(unsigned serial, float timeToHit, bool fire = false)
        : serial(serial), timeToHit(timeToHit), fire(fire)
    {
    }
    unsigned GetAimSerial() const override { return serial; }
    bool IsFireEnabled() const override { return fire; }
    float GetTimeToHit(const qlr::Vector3&) override { return timeToHit; }
    unsigned serial;
    float timeToHit;
    bool fire;
};

// A unit as aim solving sees it: its position, velocity, life, hit zones
// (offsets from its position; zone -1 is the position), weapons, and the
// targets its allies were told of. The name tells the units apart.
struct FakeUnit : ChannelOwner, AimSubject {
    FakeUnit(const qlr::Vector3& at, std::string called) : name(std::move(called)), position(at) {}

    void AddReference() override { ++references; }
    void ReleaseReference() override { --references; }
    ControlChannel* GetChannel(int) const override { return nullptr; }
    void GetNavPoint(qlr::Vector3& out) const override { out = position; }
    const AITuningRecord* GetNavigationProfile() const override { return nullptr; }
    void MarkMoveReached(int) override {}
    void AddMove(int) override {}
    bool IsMoveReached(int) const override { return false; }
    void RemoveMove(int) override {}
    void WriteMove(int, qlr::SerializeOutputAdapter&) const override {}
    int ReadMove(qlr::SerializeInputAdapter&) override { return -1; }

    void GetAimPosition(qlr::Vector3& out) const override { out = position; }
    void GetAimVelocity(qlr::Vector3& out) const override { out = velocity; }
    bool IsAimAlive() const override { return alive; }
    int PickAimZone(const qlr::Vector3&) const override { return zones.empty() ? -1 : pickedZone; }
    void GetAimZonePosition(int zone, qlr::Vector3& out) const override
    {
        out = zone >= 0 && zone < static_cast<int>(zones.size()) ? position + zones[zone] : position;
    }
    void RecordEngagementByAllies(AimSubject& target) override { engaged.push_back(&target); }
    int GetAimWeaponCount() const override { return static_cast<int>(weapons.size()); }
    AimWeapon* GetAimWeapon(int index) const override { return weapons[index]; }
    float GetAimTimeSlice() const override { return timeSlice; }

    std::string name;
    qlr::Vector3 position;
    qlr::Vector3 velocity{0.0f, 0.0f, 0.0f};
    bool alive = true;
    std::vector<qlr::Vector3> zones;
    int pickedZone = 0;
    std::vector<AimWeapon*> weapons;
    std::vector<AimSubject*> engaged;
    float timeSlice = 0.05f;
    int references = 0;
};

// The name of the unit an answer or a report points at; "" for none or
// another kind of object.
template <class T> std::string NameOf(const T* seen)
{
    const auto* unit = dynamic_cast<const FakeUnit*>(seen);
    return unit ? unit->name : std::string();
}

// A unit's aim channel run by its controller.
class Aim : public ::testing::Test {
protected:
    void Build(float reactionTime)
    {
        channel = std::make_unique<ControlChannel>(ControlChannel::kAim);
        channel->SetInput(std::make_unique<AimTarget>());
        channel->SetOutput(std::make_unique<AimOutput>());
        auto made = std::make_unique<UnitController>(shooter, reactionTime);
        controller = made.get();
        channel->SetProcessor(std::move(made));
    }
    void SetUp() override { Build(0.0f); }
    void TearDown() override { channel.reset(); }
    AimTarget& Request() { return *static_cast<AimTarget*>(channel->GetInput()); }
    const AimOutput& Answer() const { return *static_cast<const AimOutput*>(channel->GetOutput()); }
    void Run() { channel->Update(shooter, shooter.timeSlice); }
    void AimAt(FakeUnit& unit)
    {
        Request().SetObject(&unit);
        Run();
    }

    FakeUnit shooter{qlr::Vector3(0.0f, 0.0f, 0.0f), "shooter"};
    FakeUnit target{qlr::Vector3(1000.0f, 0.0f, 0.0f), "target"};
    std::unique_ptr<ControlChannel> channel;
    UnitController* controller = nullptr;
};

} // namespace

TEST_F(Aim, APointRequestAimsAtThePointAndAZeroPointGivesNothing)
{
    Request().SetPoint(qlr::Vector3(0.0f, 300.0f, 400.0f));
    Run();
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(0.0f, 300.0f, 400.0f));
    EXPECT_NEAR(Answer().GetDirection().y, 0.6f, 1e-6f);
    EXPECT_NEAR(Answer().GetDirection().z, 0.8f, 1e-6f);
    EXPECT_EQ(Answer().GetTargetObject(), nullptr);
    EXPECT_EQ(Answer().GetHitZone(), -1);

    Request().SetPoint(qlr::Vector3(0.0f, 0.0f, 0.0f));
    Run();
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Answer().GetDirection(), qlr::Vector3(0.0f, 0.0f, 0.0f)) << "the cleared answer stays cleared";
    EXPECT_EQ(controller->GetLastHitZone(), -1);
    EXPECT_TRUE(shooter.engaged.empty()) << "no allies hear of a point";
}

TEST_F(Aim, RequestsWithoutALiveObjectLeaveNoTarget)
{
    target.zones = {qlr::Vector3(0.0f, 0.0f, 5.0f)};
    const struct {
        const char* name;
        int mode;
        bool withObject;
        int zone;
        bool alive;
    } cases[] = {
        {"object request without an object", AimTarget::kModeObject, false, -1, true},
        {"zone request with zone -1", AimTarget::kModeHitZone, true, -1, true},
        {"a dead object", AimTarget::kModeObject, true, -1, false},
        {"a dead object's zone", AimTarget::kModeHitZone, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.alive = c.alive;
        if (c.mode == AimTarget::kModeObject)
            Request().SetObject(c.withObject ? &target : nullptr);
        else
            Request().SetObjectHitZone(&target, c.zone);
        Run();
        EXPECT_EQ(Answer().GetTargetObject(), nullptr);
        EXPECT_EQ(Answer().GetHitZone(), -1);
        EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(Answer().GetDirection(), qlr::Vector3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(controller->GetLastHitZone(), -1);
    }
    EXPECT_TRUE(shooter.engaged.empty());
    EXPECT_EQ(target.references, 0) << "nothing holds the target";
}

TEST_F(Aim, TheChosenZoneIsAimedAtAndTheAlliesHearOfTheTarget)
{
    target.zones = {qlr::Vector3(0.0f, 0.0f, 5.0f), qlr::Vector3(0.0f, 0.0f, 50.0f)};
    target.pickedZone = 1;
    AimAt(target);
    EXPECT_EQ(NameOf(Answer().GetTargetObject()), "target");
    EXPECT_EQ(Answer().GetHitZone(), 1) << "picked by proximity";
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(1000.0f, 0.0f, 50.0f));
    ASSERT_EQ(shooter.engaged.size(), 1u);
    EXPECT_EQ(NameOf(shooter.engaged[0]), "target");

    Request().SetObjectHitZone(&target, 0);
    Run();
    EXPECT_EQ(Answer().GetHitZone(), 0) << "the zone the request names";
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(1000.0f, 0.0f, 5.0f)) << "a new zone restarts tracking there";
    EXPECT_EQ(shooter.engaged.size(), 2u);
}

TEST_F(Aim, ThePublishedPointTrailsTheDirectionByOneUpdate)
{
    // Without a time constant the tracked point is the zone itself.
    AimAt(target);
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(1000.0f, 0.0f, 0.0f));
    target.position = qlr::Vector3(0.0f, 1000.0f, 0.0f);
    AimAt(target);
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(1000.0f, 0.0f, 0.0f)) << "the point of the previous update";
    EXPECT_NEAR(Answer().GetDirection().y, 1.0f, 1e-6f) << "the direction of this one";
    AimAt(target);
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(0.0f, 1000.0f, 0.0f));
}

TEST_F(Aim, TrackingAccelerationAndSpeedLimitWithATimeConstantOfOne)
{
    // The target stands still 32 (one gap scale) beyond the tracked point:
    // the acceleration is ai_ftmaxaccel / T = 640 and the speed is held at
    // 1.3 * (0 + 3200 * 1) = 4160.
    const struct {
        float timeSlice;
        float speed;
    } cases[] = {{1.0f, 640.0f}, {0.5f, 320.0f}, {7.0f, 4160.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeSlice);
        Build(1.0f);
        target.position = qlr::Vector3(1000.0f, 0.0f, 0.0f);
        AimAt(target);
        EXPECT_EQ(controller->GetTrackedPoint(), qlr::Vector3(1000.0f, 0.0f, 0.0f)) << "tracking starts at the zone";
        target.position = qlr::Vector3(1032.0f, 0.0f, 0.0f);
        shooter.timeSlice = c.timeSlice;
        AimAt(target);
        EXPECT_NEAR(controller->GetTrackingVelocity().x, c.speed, 1e-3f);
        EXPECT_NEAR(controller->GetTrackedPoint().x, 1000.0f + c.speed * c.timeSlice, 1e-2f);
        shooter.timeSlice = 0.05f;
    }
}

TEST_F(Aim, AtNoGapTheTrackingSpeedIsHeldNearTheTargetsOwnSpeed)
{
    Build(1.0f);
    target.velocity = qlr::Vector3(0.0f, 100.0f, 0.0f);
    AimAt(target);
    // At gap 0 nothing accelerates; a velocity of its own (from a step
    // while the gap was wide) is held at 1.3 * v and braked.
    target.position = qlr::Vector3(1000.0f, 3200.0f, 0.0f);
    shooter.timeSlice = 0.01f;
    AimAt(target);
    const float fast = controller->GetTrackingVelocity().Length();
    EXPECT_GT(fast, 130.0f) << "a wide gap lets it run faster than the target";
    // Put the target where the tracked point is: the gap closes, and the
    // ceiling falls to 1.3 times the target's speed.
    target.position = controller->GetTrackedPoint();
    AimAt(target);
    EXPECT_LE(controller->GetTrackingVelocity().Length(), 1.3f * 100.0f + 1e-3f);
}

TEST_F(Aim, TheLeadComesFromTheWeaponChosen)
{
    // The target moves at 100 along y; each weapon's time to hit gives its
    // lead: 100 * t.
    target.velocity = qlr::Vector3(0.0f, 100.0f, 0.0f);
    FakeWeapon slow(1, 2.0f);
    FakeWeapon quick(2, 0.5f);
    FakeWeapon other(3, 1.0f);
    const auto lead = [&] {
        AimAt(target);
        AimAt(target);
        return Answer().GetPoint().y;
    };
    EXPECT_FLOAT_EQ(lead(), 0.0f) << "without weapons: the tracked point itself";
    EXPECT_EQ(controller->GetCurrentWeapon(), 0u);

    shooter.weapons = {&slow, &quick};
    EXPECT_FLOAT_EQ(lead(), 200.0f) << "none enabled, none used yet: the first";
    EXPECT_EQ(controller->GetCurrentWeapon(), 0u) << "a weapon led with is not chosen";

    quick.fire = true;
    EXPECT_FLOAT_EQ(lead(), 50.0f) << "the first with fire enabled";
    EXPECT_EQ(controller->GetCurrentWeapon(), 2u);

    quick.fire = false;
    EXPECT_FLOAT_EQ(lead(), 50.0f) << "none enabled: the one used last while it is listed";
    shooter.weapons = {&other, &slow};
    EXPECT_FLOAT_EQ(lead(), 100.0f) << "the one used last is gone: the first";
    EXPECT_EQ(controller->GetCurrentWeapon(), 0u);

    slow.fire = true;
    other.fire = true;
    EXPECT_FLOAT_EQ(lead(), 100.0f) << "the first enabled in list order";
    EXPECT_EQ(controller->GetCurrentWeapon(), 3u);
}

TEST_F(Aim, AnObjectAfterAPointRequestRestartsTracking)
{
    target.zones = {qlr::Vector3(0.0f, 0.0f, 0.0f)};
    Build(1.0f);
    AimAt(target);
    target.position = qlr::Vector3(1032.0f, 0.0f, 0.0f);
    AimAt(target);
    ASSERT_NE(controller->GetTrackedPoint(), target.position);
    Request().SetPoint(qlr::Vector3(5.0f, 5.0f, 5.0f));
    Run();
    AimAt(target);
    EXPECT_EQ(Answer().GetPoint(), qlr::Vector3(1032.0f, 0.0f, 0.0f)) << "the same object counts as new";
    EXPECT_EQ(controller->GetTrackingVelocity(), qlr::Vector3(0.0f, 0.0f, 0.0f));
}

TEST_F(Aim, ATimeConstantThatIsNoNumberSnapsToTheZone)
{
    for (float t : {0.001f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(t);
        Build(t);
        target.position = qlr::Vector3(1000.0f, 0.0f, 0.0f);
        AimAt(target);
        target.position = qlr::Vector3(1500.0f, 0.0f, 0.0f);
        AimAt(target);
        EXPECT_EQ(controller->GetTrackedPoint(), target.position);
        EXPECT_EQ(controller->GetTrackingVelocity(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    }
}
