// Weapons: set-up from the Item row (records, range, barrels, the shared
// recoil flags), the AI's records, and what the AI asks of a weapon: can
// it fire, is it on target, when does its shot arrive, with what spread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AILib/AIWeaponComponent.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/WeaponDataInfo.h"
#include "item_bench.h"
#include "AILib/AIAttribute.h"
#include "weapon_record.h"

using namespace item_test;
using game::Weapon;

namespace {

constexpr float kPi = 3.14159265358979f;

// The point at distance d from the origin, a degrees off the x axis in
// the horizontal plane.
qlr::Vector3 OffAxis(float degrees, float d = 1000.0f)
{
    return qlr::Vector3(d * std::cos(degrees * kPi / 180.0f), d * std::sin(degrees * kPi / 180.0f), 0.0f);
}

class RecordingComponent : public AIWeaponComponent {
public:
    void SetWeapon(AIWeapon* weapon) override { given = weapon; }
    AIWeapon* given = nullptr;
};

TEST_F(ItemTest, TheImpactManagerKeepsAWeaponRecordPerItemRow)
{
    ImpactManager& impacts = *GetImpactManager();
    const ItemWeaponInfo* gun = impacts.GetItemWeaponInfo(901);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->weaponId, 80);
    ASSERT_NE(gun->projectileInfo, nullptr);
    EXPECT_EQ(gun->projectileInfo->id, 300);
    ASSERT_NE(gun->GetWeaponData(), nullptr);
    const WeaponDataInfo& data = *gun->GetWeaponData();
    EXPECT_FLOAT_EQ(data.range, 3200.0f);
    EXPECT_FLOAT_EQ(data.playerAimHelp, 96.0f);
    EXPECT_FLOAT_EQ(data.aiAimHelp, 192.0f);
    EXPECT_FLOAT_EQ(data.heatingRate, 0.5f);
    EXPECT_FLOAT_EQ(data.coolingRate, -0.25f);
    EXPECT_EQ(data.magazine, 40);
    EXPECT_EQ(data.backup, 10);
    // 62 has neither WarmUp nor CoolDown: it never heats or cools.
    const ItemWeaponInfo* empty = impacts.GetItemWeaponInfo(903);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->GetWeaponData(), nullptr);
    EXPECT_EQ(empty->GetWeaponData()->heatingRate, 0.0f);
    EXPECT_EQ(empty->GetWeaponData()->coolingRate, 0.0f);
    // No Weapon row: no weapon id, no data, and the dummy projectile gives
    // no projectile record.
    const ItemWeaponInfo* plain = impacts.GetItemWeaponInfo(905);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->weaponId, -1);
    EXPECT_EQ(plain->GetWeaponData(), nullptr);
    EXPECT_EQ(plain->projectileInfo, nullptr);
    EXPECT_EQ(impacts.GetItemWeaponInfo(4242), nullptr);
    impacts.Shutdown();
    EXPECT_EQ(impacts.GetItemWeaponInfoCount(), 0u);
}

TEST(ItemWeaponInfoClass, TheProjectileClassByType)
{
    struct Case {
        int type;
        const char* name;
    };
    const Case cases[] = {{1, "ProjectileTracer"}, {2, "ProjectileLaser"},   {3, "ProjectileRocket"},
                          {4, "ProjectileRocket"}, {5005, "ProjectileRocket"}, {7407, "ProjectileRocket"},
                          {7408, "ProjectileRocket"}, {5206, nullptr},       {10311, nullptr},
                          {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(ItemWeaponInfo::ProjectileClassOf(c.type), c.name);
    }
}

TEST_F(ItemTest, AWeaponIsSetUpFromItsItemRow)
{
    struct Case {
        const char* name;
        int item;
        bool records;
        std::size_t barrels;
        float range;
        bool warning;
    };
    const Case cases[] = {
        {"two barrels, range by the mount's RangeMod", 901, true, 2, 6400.0f, false},
        {"a Weapon row with five barrels keeps four", 904, true, 4, 6400.0f, true},
        {"no Weapon row: no records, no barrels", 905, false, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        Weapon* weapon = MakeWeapon(c.item);
        ASSERT_NE(weapon, nullptr) << LogText();
        EXPECT_EQ(weapon->GetWeaponInfo() != nullptr, c.records);
        EXPECT_EQ(weapon->GetBarrelCount(), c.barrels);
        EXPECT_FLOAT_EQ(weapon->GetRange(), c.range);
        EXPECT_EQ(LogText().find("barrels; the first 4 are used") != std::string::npos, c.warning) << LogText();
        if (c.records) {
            EXPECT_EQ(weapon->GetComponentStyle(), store->GetComponentList()->Get(95));
        }
    }
}

TEST_F(ItemTest, AWeaponWithoutAnAnimatedMeshClearsTheRecoilOfItsWeaponRowOnly)
{
    WeaponImpactInfo* sliding = GetImpactManager()->GetWeaponInfo(80);
    WeaponImpactInfo* turning = GetImpactManager()->GetWeaponInfo(84);
    ASSERT_NE(sliding, nullptr);
    ASSERT_NE(turning, nullptr);
    ASSERT_EQ(sliding->recoilFlags & WeaponImpactInfo::RECOIL_SLIDE, WeaponImpactInfo::RECOIL_SLIDE);
    const std::uint32_t turningFlags = turning->recoilFlags;
    ASSERT_EQ(turningFlags & WeaponImpactInfo::RECOIL_ANGLE, WeaponImpactInfo::RECOIL_ANGLE);
    ASSERT_NE(MakeWeapon(901), nullptr) << LogText();
    EXPECT_EQ(sliding->recoilFlags, 0u);
    EXPECT_EQ(turning->recoilFlags, turningFlags);
    // Another weapon of row 80 (item 903) finds the flags cleared already.
    Weapon* other = MakeWeapon(903);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetWeaponInfo(), sliding);
}

TEST_F(ItemTest, TheAmmunitionQueries)
{
    struct Case {
        int ammo, capacity;
        float fraction;
        bool full;
    };
    const Case cases[] = {{0, 0, 0.0f, true}, {3, 0, 0.0f, true}, {0, 1, 0.0f, false},
                          {1, 1, 1.0f, true}, {10, 40, 0.25f, false}, {40, 40, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ammo << " of " << c.capacity);
        Weapon* weapon = MakeWeapon(901);
        ASSERT_NE(weapon, nullptr);
        WeaponRecord record;
        record.ammo = c.ammo;
        record.ammoCapacity = c.capacity;
        ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
        EXPECT_EQ(weapon->GetAmmo(), c.ammo);
        EXPECT_EQ(weapon->GetAmmoCapacity(), c.capacity);
        EXPECT_FLOAT_EQ(weapon->GetAmmoFraction(), c.fraction);
        EXPECT_EQ(weapon->IsAmmoFull(), c.full);
        EXPECT_EQ(weapon->GetLowAmmo(), 5);
    }
}

TEST_F(ItemTest, CreateAIDataMakesTheRecordsTheAIKeeps)
{
    FakeAIObject ai;
    struct Case {
        const char* name;
        int item;
        float cadence;
        int ammoType;
        int shootKind;
        float shootValue, impactValue;
    };
    const Case cases[] = {
        {"a tracer gun firing 4 times a second", 901, 250.0f, 0, 1, 320.0f, 640.0f},
        {"a single-shot homing launcher", 902, 500.0f, 1, 0, 960.0f, 1280.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingComponent component;
        Weapon* weapon = MakeWeapon(c.item);
        ASSERT_NE(weapon, nullptr);
        WeaponRecord record;
        record.ammoCapacity = 40;
        ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
        weapon->SetMountComponent(&component);
        weapon->CreateAIData(&ai);
        AIWeapon* made = RecordOf(*weapon);
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->GetCadence(), c.cadence);
        EXPECT_EQ(made->GetType(), c.item);
        EXPECT_EQ(made->GetAmmoType(), c.ammoType);
        EXPECT_EQ(made->GetMagazineCapacity(), 40);
        EXPECT_EQ(made->GetBackupAmmoCapacity(), 0);
        EXPECT_EQ(made->GetRemainingMagazineAmmo(), 40);
        EXPECT_FLOAT_EQ(made->GetMinShootRange(), 32.0f);
        EXPECT_FLOAT_EQ(made->GetOptimalShootRange(), 2400.0f);
        EXPECT_FLOAT_EQ(made->GetMaxShootRange(), 3200.0f);
        EXPECT_EQ(made->GetWeaponInterface(), static_cast<AIWeaponInterface*>(weapon));
        EXPECT_EQ(component.given, made);
        // The AI object lists the record, which holds one reference on it.
        ASSERT_EQ(ai.weapons.size(), 1u);
        EXPECT_EQ(ai.weapons[0]->GetType(), c.item);
        EXPECT_EQ(ai.references, 1);
        AIAttribute* shoot = weapon->GetShootNoise();
        AIAttribute* impact = weapon->GetNoise();
        ASSERT_NE(shoot, nullptr);
        ASSERT_NE(impact, nullptr);
        EXPECT_EQ(shoot->GetKind(), c.shootKind);
        EXPECT_FLOAT_EQ(shoot->GetValue(), c.shootValue);
        EXPECT_EQ(impact->GetKind(), 0);
        EXPECT_FLOAT_EQ(impact->GetValue(), c.impactValue);
        // Made once: a second call keeps the records.
        const unsigned madeBefore = records.weaponsMade;
        weapon->CreateAIData(&ai);
        EXPECT_EQ(RecordOf(*weapon), made);
        EXPECT_EQ(records.weaponsMade, madeBefore);
        // Deactivation deletes the record and the component lets go of it.
        weapon->Deactivate();
        EXPECT_EQ(weapon->GetAIWeapon(), nullptr);
        EXPECT_EQ(component.given, nullptr);
        EXPECT_TRUE(ai.weapons.empty());
        EXPECT_EQ(ai.references, 0) << "the record gave its reference back";
    }
    // Without projectile records nothing is made.
    Weapon* plain = MakeWeapon(905);
    ASSERT_NE(plain, nullptr);
    plain->CreateAIData(&ai);
    EXPECT_EQ(plain->GetAIWeapon(), nullptr);
    EXPECT_EQ(plain->GetShootNoise(), nullptr);
    EXPECT_EQ(plain->GetNoise(), nullptr);
}

TEST_F(ItemTest, CanFire)
{
    FakeAIObject ai;
    struct Case {
        const char* name;
        int item;
        std::uint32_t state;
        int ammo;
        float overheat;
        float health;
        bool withAI;
        float sinceShot; // ms since the record's last shot
        bool can;
    };
    const std::uint32_t active = Weapon::WEAPON_ACTIVE;
    const Case cases[] = {
        {"ready, no AI record", 901, active, 5, 0.0f, 1.0f, false, 0.0f, true},
        {"overheated", 901, active, 5, 2.0f, 1.0f, false, 0.0f, false},
        {"inactive", 901, 0, 5, 0.0f, 1.0f, false, 0.0f, false},
        {"out of the mount's arc", 901, active | Weapon::WEAPON_OUT_OF_ARC, 5, 0.0f, 1.0f, false, 0.0f, false},
        {"no ammunition", 901, active, 0, 0.0f, 1.0f, false, 0.0f, false},
        {"health 0", 901, active, 5, 0.0f, 0.0f, false, 0.0f, false},
        {"cadence 250 ms not yet over", 901, active, 5, 0.0f, 1.0f, true, 249.0f, false},
        {"cadence 250 ms over", 901, active, 5, 0.0f, 1.0f, true, 250.0f, true},
        {"SingleShot ignores the cadence", 902, active, 5, 0.0f, 1.0f, true, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = MakeWeapon(c.item);
        ASSERT_NE(weapon, nullptr);
        WeaponRecord record;
        record.state = c.state;
        record.ammo = c.ammo;
        record.overheatTimer = c.overheat;
        ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
        weapon->SetHealth(c.health);
        if (c.withAI) {
            weapon->CreateAIData(&ai);
            ASSERT_NE(RecordOf(*weapon), nullptr);
            // A counted shot at 10000 ms.
            RecordOf(*weapon)->SetRemainingMagazine(1);
            RecordOf(*weapon)->OnShot(10000.0f);
            records.gameTime = 10000.0f + c.sinceShot;
        }
        EXPECT_EQ(weapon->CanFire(), c.can);
    }
}

TEST_F(ItemTest, IsOnTargetWithinTheAimCone)
{
    struct Case {
        const char* name;
        int item; // 901: AimAngle 1; 902: AimAngle 10
        float skill; // <0: no holder
        float degrees;
        bool on;
    };
    const Case cases[] = {
        {"AimAngle 1 still takes 3 degrees", 901, -1.0f, 3.0f, true},
        {"AimAngle 1 takes just under 4 degrees", 901, -1.0f, 3.99f, true},
        {"AimAngle 1 refuses 5 degrees", 901, -1.0f, 5.0f, false},
        {"AimAngle 10 takes 5 degrees", 902, -1.0f, 5.0f, true},
        {"AimAngle 10 refuses 11 degrees", 902, -1.0f, 11.0f, false},
        {"a skilled holder narrows 10 to 2, held at 4", 902, 1.0f, 5.0f, false},
        {"a skilled holder still takes 3.9", 902, 1.0f, 3.9f, true},
        {"an unskilled holder widens 10 to 12", 902, 0.0f, 11.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHolder holder;
        holder.skill = c.skill;
        Weapon* weapon = MakeWeapon(c.item);
        ASSERT_NE(weapon, nullptr);
        WeaponRecord record;
        record.targetPoint = OffAxis(c.degrees);
        ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
        // A record alone names no holder that it could find again.
        weapon->SetOwner(c.skill < 0.0f ? nullptr : &holder);
        EXPECT_EQ(weapon->IsOnTarget(), c.on);
        EXPECT_EQ(weapon->GetOnTargetSince(), -1.0f);
    }
}

TEST_F(ItemTest, IsOnTargetRefusesNoTargetAndOneOutOfRange)
{
    Weapon* weapon = MakeWeapon(901);
    ASSERT_NE(weapon, nullptr);
    WeaponRecord record;
    record.targetPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(record.LoadInto(*weapon));
    EXPECT_FALSE(weapon->IsOnTarget());
    record.range = 999.0f;
    record.targetPoint = OffAxis(0.0f, 1000.0f);
    ASSERT_TRUE(record.LoadInto(*weapon));
    EXPECT_FALSE(weapon->IsOnTarget());
}

TEST_F(ItemTest, ALoweredWeaponIsOnTargetForTheReactionDelay)
{
    FakeAIObject ai;
    Weapon* weapon = MakeWeapon(901);
    ASSERT_NE(weapon, nullptr);
    WeaponRecord record;
    // Far off the bore: only the lowered weapon's window lets it fire.
    record.state = Weapon::WEAPON_ACTIVE | Weapon::WEAPON_LOWERED;
    record.targetPoint = OffAxis(90.0f);
    ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
    weapon->CreateAIData(&ai);
    ASSERT_NE(RecordOf(*weapon), nullptr);
    ai.reactionDelay = 500.0f;
    records.gameTime = 2000.0f;
    EXPECT_TRUE(weapon->IsOnTarget());
    EXPECT_FLOAT_EQ(weapon->GetOnTargetSince(), 2000.0f);
    records.gameTime = 2499.0f;
    EXPECT_TRUE(weapon->IsOnTarget());
    records.gameTime = 2500.0f;
    EXPECT_FALSE(weapon->IsOnTarget());
    // Raised again, the window closes.
    weapon->SetStateBit(Weapon::WEAPON_LOWERED, false);
    EXPECT_FALSE(weapon->IsOnTarget());
    EXPECT_EQ(weapon->GetOnTargetSince(), -1.0f);
}

TEST_F(ItemTest, GetTimeToHitByProjectileKind)
{
    const float cos30 = std::cos(kPi / 6.0f);
    const float sin30 = std::sin(kPi / 6.0f);
    struct Case {
        const char* name;
        int item;
        qlr::Vector3 forward;
        qlr::Vector3 target;
        float seconds;
    };
    const Case cases[] = {
        {"a tracer (kind 6) arrives at once", 901, {1, 0, 0}, {3200, 0, 0}, 0.0f},
        {"a laser (kind 8) arrives at once", 907, {1, 0, 0}, {3200, 0, 0}, 0.0f},
        {"a rocket: distance over speed", 902, {1, 0, 0}, {3200, 0, 0}, 1.0f},
        // Level barrel, 19.62 m drop: t = sqrt(2 g h) / g = 2.
        {"a shell falling 19.62 m", 906, {1, 0, 0}, {3200, 0, -19.62f * 32.0f}, 2.0f},
        // 30 degrees up: c = cos^2 30 = 0.75, e = acos 0.75, t = 2 v sin e / g.
        {"a shell fired 30 degrees up, to its own height", 906, {cos30, 0, sin30}, {3200, 0, 0},
         2.0f * 100.0f * std::sin(std::acos(0.75f)) / 9.81f},
        // A target too high to reach: no root, d / v x c.
        {"a shell to a point out of reach", 906, {cos30, 0, sin30}, {3200, 0, 8000}, 100.0f / 100.0f * 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = MakeWeapon(c.item);
        ASSERT_NE(weapon, nullptr);
        qlr::Matrix43 matrix(true);
        matrix.m[0] = c.forward;
        weapon->ISetMatrix(matrix);
        EXPECT_NEAR(weapon->GetTimeToHit(c.target), c.seconds, 1e-3f);
    }
}

TEST_F(ItemTest, GetSpreadFor)
{
    FakeAIObject ownAI, targetAI;
    struct Case {
        const char* name;
        bool holder;
        bool local;
        bool targetHolds;
        float skill;
        float pair;
        float spread;
    };
    // Projectile 300's spread: 0.25 m, 8 world units.
    const Case cases[] = {
        {"no holder", false, false, true, 0.5f, 0.5f, 8.0f},
        {"the local player's unit", true, true, true, 0.5f, 0.5f, 8.0f},
        {"a target that is no interactive entity", true, false, false, 0.5f, 0.5f, 8.0f},
        // (2 - 0.5) x 8 = 12, then 12 + 12 x 0.5 x 10 = 72.
        {"an AI holder of skill 0.5 against a target", true, false, true, 0.5f, 0.5f, 72.0f},
        {"a perfect AI holder, pair factor 1", true, false, true, 1.0f, 1.0f, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHolder holder;
        holder.skill = c.skill;
        holder.local = c.local;
        holder.ai = &ownAI;
        FakeHolder target;
        target.ai = &targetAI;
        records.pairFactor = c.pair;
        Weapon* weapon = MakeWeapon(901, c.holder ? &holder : nullptr);
        ASSERT_NE(weapon, nullptr);
        game::GameEntity* aimedAt = c.targetHolds ? static_cast<game::GameEntity*>(&target) : weapon;
        EXPECT_FLOAT_EQ(weapon->GetSpreadFor(aimedAt), c.spread);
    }
}

TEST_F(ItemTest, TheSpreadForAnAIHolderIsStoredInItsRecord)
{
    FakeAIObject ownAI, targetAI;
    FakeHolder holder;
    holder.skill = 0.5f;
    holder.ai = &ownAI;
    FakeHolder target;
    target.ai = &targetAI;
    records.pairFactor = 0.5f;
    Weapon* weapon = MakeWeapon(901, &holder);
    ASSERT_NE(weapon, nullptr);
    weapon->CreateAIData(&ownAI);
    ASSERT_NE(RecordOf(*weapon), nullptr);
    weapon->GetSpreadFor(&target);
    EXPECT_FLOAT_EQ(RecordOf(*weapon)->GetSpread(), 72.0f);
}

TEST_F(ItemTest, TheWeaponsSoundsPlayAtItsHolder)
{
    FakeHolder holder;
    holder.soundCenter = qlr::Vector3(5.0f, 6.0f, 7.0f);
    Weapon* weapon = MakeWeapon(901, &holder);
    ASSERT_NE(weapon, nullptr);
    const qlr::Vector3 centre = weapon->GetSoundCenter();
    EXPECT_EQ(centre.x, 5.0f);
    EXPECT_EQ(centre.y, 6.0f);
    EXPECT_EQ(centre.z, 7.0f);
}

} // namespace
