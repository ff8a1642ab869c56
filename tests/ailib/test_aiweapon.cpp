// The AI's record of a weapon: what a new record counts, the ammunition
// counters and ranges the weapon feeds it, the fire flags through shots and
// the scripts' switches, and the reference it holds on its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponOwner.h"
#include "support/fake_ai_weapon_owner.h"
#include "script/qlr_instance.h"

namespace {

// Its records' owner answers a reaction delay of 350 ms.
class Owner : public FakeAIWeaponOwner {
public:
    Owner() { reactionDelay = 350.0f; }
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
