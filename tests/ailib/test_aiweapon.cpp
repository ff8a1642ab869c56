// The AI's record of a weapon: what a new record counts, the ammunition
// counters and ranges the weapon feeds it, the fire flags through shots and
// the scripts' switches, the reference it holds on its owner, the questions
// the scripts ask of it (can it fire, time to hit, range, line of sight and
// its cache); and the force fields that push AI objects away.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AILib/AIForceField.h"
#include "AILib/AIManager.h"
#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponInterface.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/AIWeaponOwner.h"
#include "sensing_fixture.h"
#include "support/fake_ai_weapon_owner.h"
#include "script/qlr_instance.h"

namespace {

// Its records' owner answers a reaction delay of 350 ms.
class Owner : public FakeAIWeaponOwner {
public:
    Owner() { reactionDelay = 350.0f; }
};

// The game's weapon as its record asks it: the answers the test sets, the
// points it was asked the time to hit for.
struct ScriptedWeapon : AIWeaponInterface {
    bool canFire = true;
    bool onTarget = true;
    float timeToHit = 0.0f;
    qlr::Vector3 muzzle{0.0f, 0.0f, 0.0f};
    std::vector<qlr::Vector3> asked;
    bool CanFire() override { return canFire; }
    float GetTimeToHit(const qlr::Vector3& target) override
    {
        asked.push_back(target);
        return timeToHit;
    }
    bool IsOnTarget() override { return onTarget; }
    void GetMuzzle(qlr::Vector3& out) override { out = muzzle; }
};

// The owner of a record as the AI object of a unit: its script object is
// the unit's AI object, whose targeting holds the line-of-sight tester.
class UnitOwner : public FakeAIWeaponOwner {
public:
    explicit UnitOwner(Object* object) : object(object) {}
    qlr::Instance* GetScriptObject() override { return object; }
    Object* object;
};

} // namespace

TEST(AIWeapon, ANewRecordCountsNothingAndFiresAutomatically)
{
    Owner owner;
    AIWeapon weapon(&owner, 250.0f, 901, nullptr);
    EXPECT_FLOAT_EQ(weapon.GetCadence(), 250.0f);
    EXPECT_EQ(weapon.GetType(), 901);
    EXPECT_EQ(weapon.GetAmmoType(), 0);
    EXPECT_EQ(weapon.GetMagazineCapacity(), 0);
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 0);
    EXPECT_EQ(weapon.GetBackupAmmoCapacity(), 0);
    EXPECT_EQ(weapon.GetRemainingBackupAmmo(), 0);
    EXPECT_FLOAT_EQ(weapon.GetMinShootRange(), 0.0f);
    EXPECT_FLOAT_EQ(weapon.GetOptimalShootRange(), 0.0f);
    EXPECT_FLOAT_EQ(weapon.GetMaxShootRange(), 0.0f);
    EXPECT_FLOAT_EQ(weapon.GetSpread(), 0.0f);
    EXPECT_FLOAT_EQ(weapon.GetLastShotTime(), 0.0f);
    EXPECT_EQ(weapon.GetFireFlags(), AIWeapon::kFire | AIWeapon::kAutoFire) << "line of sight clear";
    EXPECT_EQ(weapon.GetWeaponInterface(), nullptr);
    EXPECT_EQ(weapon.GetWeaponMatrix(), nullptr);
    auto* parent = dynamic_cast<Owner*>(weapon.GetParent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->references, 1) << "the owner, holding this record's reference";
    EXPECT_FLOAT_EQ(weapon.GetReactionDelay(), 350.0f);
    EXPECT_EQ(weapon.GetClass(), nullptr) << "no module: the record has no script class";
}

TEST(AIWeapon, AmmunitionAndRangesAsTheWeaponFeedsThem)
{
    AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
    weapon.SetAmmo(1, 30, 90);
    EXPECT_EQ(weapon.GetAmmoType(), 1);
    EXPECT_EQ(weapon.GetMagazineCapacity(), 30);
    EXPECT_EQ(weapon.GetBackupAmmoCapacity(), 90);
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 0) << "SetAmmo empties both";
    EXPECT_EQ(weapon.GetRemainingBackupAmmo(), 0);
    weapon.Refill();
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 30);
    EXPECT_EQ(weapon.GetRemainingBackupAmmo(), 90);
    weapon.OnShot(1000.0f);
    weapon.OnShot(1100.0f);
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 28);
    EXPECT_EQ(weapon.GetRemainingBackupAmmo(), 90) << "shots come from the magazine";
    EXPECT_FLOAT_EQ(weapon.GetLastShotTime(), 1100.0f);
    weapon.SetAmmo(2, 5, 0);
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 0) << "a new ammunition empties the counts again";

    weapon.SetRanges(32.0f, 2400.0f, 3200.0f);
    EXPECT_FLOAT_EQ(weapon.GetMinShootRange(), 32.0f);
    EXPECT_FLOAT_EQ(weapon.GetOptimalShootRange(), 2400.0f);
    EXPECT_FLOAT_EQ(weapon.GetMaxShootRange(), 3200.0f);
}

TEST(AIWeapon, AShotWithAnEmptyMagazineChangesNeitherCountNorTime)
{
    AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
    weapon.SetAmmo(0, 1, 0);
    weapon.Refill();
    weapon.OnShot(500.0f);
    ASSERT_EQ(weapon.GetRemainingMagazineAmmo(), 0);
    weapon.EnableAutoFire(false);
    weapon.EnableFire();
    weapon.OnShot(900.0f);
    EXPECT_EQ(weapon.GetRemainingMagazineAmmo(), 0) << "it does not wrap";
    EXPECT_FLOAT_EQ(weapon.GetLastShotTime(), 500.0f);
    EXPECT_FALSE(weapon.IsFireEnabled()) << "the trigger is still released";
}

TEST(AIWeapon, FireFlagsThroughShotsAndTheScriptsSwitches)
{
    enum Step { kShot, kFire, kAutoOn, kAutoOff };
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool fire, autoFire;
    } cases[] = {
        {"new record after shots keeps firing", {kShot, kShot, kShot}, true, true},
        {"auto fire off releases the trigger too", {kAutoOff}, false, false},
        {"fire without auto fire lasts until a shot", {kAutoOff, kFire}, true, false},
        {"one shot releases it", {kAutoOff, kFire, kShot}, false, false},
        {"auto fire on pulls the trigger", {kAutoOff, kAutoOn}, true, true},
        {"auto fire keeps it pulled through shots", {kAutoOff, kAutoOn, kShot, kShot, kShot, kShot}, true, true},
        {"fire while auto fire is on changes nothing", {kFire, kShot}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
        weapon.SetAmmo(0, 100, 0);
        weapon.Refill();
        for (Step step : c.steps) {
            switch (step) {
            case kShot:
                weapon.OnShot(10.0f);
                break;
            case kFire:
                weapon.EnableFire();
                break;
            case kAutoOn:
                weapon.EnableAutoFire(true);
                break;
            case kAutoOff:
                weapon.EnableAutoFire(false);
                break;
            }
        }
        EXPECT_EQ(weapon.IsFireEnabled(), c.fire);
        EXPECT_EQ(weapon.IsAutoFireEnabled(), c.autoFire);
        EXPECT_EQ(weapon.GetFireFlags() & AIWeapon::kLineOfSight, 0);
    }
}

TEST(AIWeapon, ItsOwnerReferenceIsBalancedAndAnOwnerThatGoesFirstIsForgotten)
{
    Owner owner;
    {
        AIWeapon first(&owner, 100.0f, 1, nullptr);
        auto second = std::make_unique<AIWeapon>(&owner, 200.0f, 2, nullptr);
        EXPECT_EQ(owner.references, 2);
        const auto listedTypes = [&] {
            std::vector<int> types;
            for (const AIWeapon* listed : owner.weapons)
                types.push_back(listed->GetType());
            return types;
        };
        EXPECT_EQ(listedTypes(), (std::vector<int>{1, 2}));
        // The weapon lets the record go from the list before deleting it.
        second->RemoveFromOwner();
        EXPECT_EQ(listedTypes(), std::vector<int>{1});
        EXPECT_EQ(owner.references, 2) << "the reference stays until the record goes";
        second.reset();
        EXPECT_EQ(owner.references, 1);
    }
    EXPECT_EQ(owner.references, 0) << "a record deleted while listed leaves the list and releases its reference";
    EXPECT_TRUE(owner.weapons.empty());

    auto stray = std::make_unique<Owner>();
    AIWeapon orphan(stray.get(), 100.0f, 3, nullptr);
    stray.reset();
    EXPECT_EQ(orphan.GetParent(), nullptr);
    EXPECT_FLOAT_EQ(orphan.GetReactionDelay(), 0.0f);
    orphan.RemoveFromOwner(); // reaches no owner
}

TEST(AIWeapon, CanFireAsksReadinessFirstAndTimeToHitGoesToTheWeapon)
{
    const struct {
        bool withWeapon, onTarget, canFire, expected;
    } cases[] = {
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
        {true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withWeapon << c.onTarget << c.canFire);
        ScriptedWeapon game;
        game.onTarget = c.onTarget;
        game.canFire = c.canFire;
        AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
        if (c.withWeapon)
            weapon.SetWeaponInterface(&game);
        EXPECT_EQ(weapon.CanFire(), c.expected);
    }
    ScriptedWeapon game;
    game.timeToHit = 0.75f;
    AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
    EXPECT_FLOAT_EQ(weapon.GetTimeToHit(qlr::Vector3(1.0f, 2.0f, 3.0f)), 0.0f) << "no weapon yet";
    weapon.SetWeaponInterface(&game);
    EXPECT_FLOAT_EQ(weapon.GetTimeToHit(qlr::Vector3(1.0f, 2.0f, 3.0f)), 0.75f);
    ASSERT_EQ(game.asked.size(), 1u);
    EXPECT_EQ(game.asked[0], qlr::Vector3(1.0f, 2.0f, 3.0f));
}

TEST(AIWeapon, RangeModIsOneFromTheMinimumToTheMaximumRangeBothIncluded)
{
    sensing_test::PosedUnit target(qlr::Vector3(0.0f, 0.0f, 0.0f));
    qlr::Matrix43 matrix;
    matrix.SetIdentity();
    AIWeapon weapon(nullptr, 100.0f, 7, nullptr);
    weapon.SetRanges(32.0f, 2400.0f, 3200.0f);
    EXPECT_FLOAT_EQ(weapon.ComputeRangeMod(target.object), 0.0f) << "no weapon matrix: no position to measure from";
    weapon.SetWeaponMatrix(&matrix);
    const struct {
        qlr::Vector3 weaponAt;
        float expected;
    } cases[] = {
        {{31.0f, 0.0f, 0.0f}, 0.0f},   {{32.0f, 0.0f, 0.0f}, 1.0f},   {{0.0f, 1000.0f, 0.0f}, 1.0f},
        {{0.0f, 0.0f, 3200.0f}, 1.0f}, {{0.0f, 0.0f, 3201.0f}, 0.0f}, {{1920.0f, 0.0f, 2560.0f}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.weaponAt.x << " " << c.weaponAt.y << " " << c.weaponAt.z);
        matrix[3] = c.weaponAt;
        EXPECT_FLOAT_EQ(weapon.ComputeRangeMod(target.object), c.expected) << "the distance is three-dimensional";
    }
    EXPECT_FLOAT_EQ(weapon.ComputeRangeMod(nullptr), 0.0f);
}

namespace {

// A unit carrying a weapon record whose line of sight the world's traces
// decide, in an AI whose world time the test sets.
class WeaponSight : public ::testing::Test {
protected:
    void SetUp() override
    {
        shooter.object->GetTargeting().SetVisibilityTester(&tester);
        weapon.SetWeaponInterface(&game);
        game.muzzle = qlr::Vector3(0.0f, 0.0f, 8.0f);
    }
    void SetTime(float t) { world.UpdateTimer(0.05, t); }

    sensing_test::ScriptedWorld traces;
    tideai::LineOfSightTester tester{&traces, 2000.0f};
    sensing_test::PosedUnit shooter{qlr::Vector3(0.0f, 0.0f, 0.0f)};
    sensing_test::PosedUnit first{qlr::Vector3(500.0f, 0.0f, 0.0f)};
    sensing_test::PosedUnit second{qlr::Vector3(0.0f, 500.0f, 0.0f)};
    UnitOwner owner{shooter.object};
    ScriptedWeapon game;
    AIWeapon weapon{&owner, 100.0f, 7, nullptr};
    // Made after the units, which it does not file.
    qlr::PlainWorld world;
    tideai::AIManager manager{&world};
};

} // namespace

TEST_F(WeaponSight, TheAnswerIsKeptForTheSameTargetForASecond)
{
    traces.value = 100.0f;
    SetTime(5000.0f);
    EXPECT_TRUE(weapon.HasLoS(first.object));
    ASSERT_EQ(traces.traces.size(), 1u);
    EXPECT_EQ(traces.traces[0].from, game.muzzle) << "traced from the firing position";
    EXPECT_EQ(traces.traces[0].to, qlr::Vector3(500.0f, 0.0f, 0.0f));
    EXPECT_EQ(traces.traces[0].flags, tideai::LineOfSightTester::kShotFlags) << "a shooter's test (flags 1)";
    EXPECT_NE(weapon.GetFireFlags() & AIWeapon::kLineOfSight, 0);

    // The line is blocked now, but the cached answer holds within 1000 ms.
    traces.blocked.push_back(qlr::Vector3(500.0f, 0.0f, 0.0f));
    SetTime(5800.0f);
    EXPECT_TRUE(weapon.HasLoS(first.object));
    EXPECT_EQ(traces.traces.size(), 1u) << "800 ms later: no new test";
    SetTime(6000.0f);
    EXPECT_TRUE(weapon.HasLoS(first.object));
    EXPECT_EQ(traces.traces.size(), 1u) << "1000 ms after the test still counts";
    SetTime(6001.0f);
    EXPECT_FALSE(weapon.HasLoS(first.object));
    EXPECT_EQ(traces.traces.size(), 2u) << "1001 ms later: a new test";
    EXPECT_EQ(weapon.GetFireFlags() & AIWeapon::kLineOfSight, 0);
    EXPECT_FLOAT_EQ(weapon.GetLineOfSightTime(), 6001.0f);
}

TEST_F(WeaponSight, ANewTargetIsAlwaysTestedAndTakesTheCache)
{
    traces.value = 100.0f;
    SetTime(1000.0f);
    EXPECT_TRUE(weapon.HasLoS(first.object));
    traces.blocked.push_back(qlr::Vector3(0.0f, 500.0f, 0.0f));
    SetTime(1100.0f);
    EXPECT_FALSE(weapon.HasLoS(second.object)) << "tested at once";
    EXPECT_EQ(traces.traces.size(), 2u);
    EXPECT_EQ(weapon.GetLineOfSightTarget(), second.object->GetSerial());
    SetTime(1200.0f);
    EXPECT_TRUE(weapon.HasLoS(first.object)) << "the first target is new again";
    EXPECT_EQ(traces.traces.size(), 3u);
}

TEST_F(WeaponSight, NoTargetOrNoTesterSeesNothing)
{
    EXPECT_FALSE(weapon.HasLoS(nullptr));
    EXPECT_EQ(weapon.GetLineOfSightTarget(), 0u) << "no target leaves the cache alone";
    shooter.object->GetTargeting().SetVisibilityTester(nullptr);
    EXPECT_FALSE(weapon.HasLoS(first.object));
    EXPECT_TRUE(traces.traces.empty());
}

namespace {

// A field's owner and the objects it pushes, in an AI without a world.
struct FieldUnits {
    FieldUnits()
    {
        profile.radius = 10.0f;
        other.object->SetNavigationProfile(&profile);
    }
    AITuningRecord profile;
    sensing_test::PosedUnit centre{qlr::Vector3(100.0f, 100.0f, 0.0f)};
    sensing_test::PosedUnit other{qlr::Vector3(0.0f, 0.0f, 0.0f)};
};

qlr::Matrix43 Identity()
{
    qlr::Matrix43 m;
    m.SetIdentity();
    return m;
}

} // namespace

TEST(AIForceField, StrengthFallsFromTwoAtTheInnerRadiusToNothingAtTheOuter)
{
    FieldUnits units;
    tideai::AIForceField repel(Identity(), units.centre.object, 4.0f, 8.0f, true);
    tideai::AIForceField pull(Identity(), units.centre.object, 4.0f, 8.0f, false);
    ASSERT_TRUE(repel.IsValid());
    const struct {
        float distance;
        float length;
    } cases[] = {
        {3.0f, 1.0f}, {0.0f, 0.0f}, {4.0f, 2.0f}, {6.0f, 1.0f}, {8.0f, 0.0f}, {8.5f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const qlr::Vector3 at(100.0f, 100.0f + c.distance, 0.0f);
        qlr::Vector3 force;
        repel.GetForceAtPoint(force, at);
        EXPECT_NEAR(force.Length(), c.length, 1e-5f);
        if (c.length > 0.0f)
            EXPECT_GT(force.y, 0.0f) << "away from the owner";
        qlr::Vector3 pulled;
        pull.GetForceAtPoint(pulled, at);
        EXPECT_NEAR(pulled.y, -force.y, 1e-5f) << "a pulling field turns it round";
    }
}

TEST(AIForceField, AnObjectFeelsItAtTheSideOfItsCircleFacingTheOwner)
{
    FieldUnits units;
    tideai::AIForceField field(Identity(), units.centre.object, 4.0f, 8.0f, true);
    // The other object's centre is 16 away; its radius of 10 brings its
    // near side to 6, halfway between the radii.
    units.other.MoveTo(qlr::Vector3(100.0f, 116.0f, 0.0f));
    qlr::Vector3 force;
    field.GetForceOnObject(force, *units.other.object);
    EXPECT_NEAR(force.x, 0.0f, 1e-5f);
    EXPECT_NEAR(force.y, 1.0f, 1e-5f);
}

TEST(AIForceField, AFieldWithoutWidthIsRefusedAndGivesNoForce)
{
    FieldUnits units;
    qlr::PlainWorld world;
    tideai::AIManager manager(&world);
    for (float outer : {4.0f, 3.0f}) {
        SCOPED_TRACE(outer);
        tideai::AIForceField field(Identity(), units.centre.object, 4.0f, outer, true);
        EXPECT_FALSE(field.IsValid());
        qlr::Vector3 force(9.0f, 9.0f, 9.0f);
        field.GetForceAtPoint(force, qlr::Vector3(100.0f, 104.0f, 0.0f));
        EXPECT_EQ(force, qlr::Vector3(0.0f, 0.0f, 0.0f)) << "at the radius, where 0 / 0 would be";
        field.GetForceAtPoint(force, qlr::Vector3(100.0f, 102.0f, 0.0f));
        EXPECT_EQ(force, qlr::Vector3(0.0f, 0.0f, 0.0f));
        manager.AddShape(&field);
        EXPECT_TRUE(manager.GetForceFields().empty()) << "the manager does not list it";
    }
    tideai::AIForceField good(Identity(), units.centre.object, 4.0f, 8.0f, true);
    manager.AddShape(&good);
    ASSERT_EQ(manager.GetForceFields().size(), 1u);
    manager.RemoveShape(&good);
    EXPECT_TRUE(manager.GetForceFields().empty());
}

TEST_F(WeaponSight, ARecordJoinsItsOwnersTargetingUntilItLeavesTheOwner)
{
    tideai::TargetingComponent& targeting = shooter.object->GetTargeting();
    ASSERT_EQ(targeting.GetWeaponCount(), 1);
    ASSERT_NE(targeting.GetWeapon(0), nullptr);
    EXPECT_EQ(targeting.GetWeapon(0)->GetAimSerial(), weapon.GetAimSerial());
    {
        AIWeapon second(&owner, 50.0f, 8, nullptr);
        ASSERT_NE(second.GetAimSerial(), weapon.GetAimSerial());
        EXPECT_EQ(targeting.GetWeaponCount(), 2);
        ASSERT_NE(shooter.object->GetAimWeapon(1), nullptr);
        EXPECT_EQ(shooter.object->GetAimWeapon(1)->GetAimSerial(), second.GetAimSerial())
            << "aiming sees them in order";
    }
    EXPECT_EQ(targeting.GetWeaponCount(), 1) << "a record that goes leaves the list";
    weapon.RemoveFromOwner();
    EXPECT_EQ(targeting.GetWeaponCount(), 0);
}
